// The loop that adds an export's images to its file set one after the other, reading the next images and drawing
// their annotation overlays on threads of their own while the image before them is added, and writing the files of
// the images added on those threads while the next images are added.
#pragma once

#include "dicom/dicomdir/DicomDirExport.h"
#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/toolkit/DicomFile.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace mervok::tarn {

// One image of an export from being read until it has been added to the file set. A caller that must keep more
// alive for that long (its private copy of the file, say) derives from it.
struct ExportImage {
    virtual ~ExportImage() = default;
    CDicomFile file;
    FileMetaInfo meta;
    // Left by an add that passed it to ElemListToDicomDir: the image's file, which the loop writes on another
    // thread and then has finished (ExportImageSteps::finish). The image lives until it is finished.
    std::unique_ptr<PendingImageFile> pendingFile;
};

struct ExportImageSteps {
    // Reads image `index`, with everything the job changes in it applied; nullptr when there is none to add. What
    // it throws is raised at that image's turn, after the images before it were added.
    std::function<std::unique_ptr<ExportImage>(std::size_t index)> load;
    // Reads image `index`'s file into what load gave (its data set, its meta information, the job's changes to
    // them). Optional: without it, load reads the file. Without overlays it runs on a read-ahead thread, beside the
    // reads of the next images, while the images before it are added and written, so it must touch nothing add
    // touches and only read what images share; with overlays it follows load on the export's own thread. What it
    // throws is raised at that image's turn, as load's is.
    std::function<void(std::size_t index, ExportImage& image)> read;
    // Adds image `index` (nullptr when load gave none) to the file set.
    std::function<void(std::size_t index, ExportImage* image)> add;
    // Finishes image `index` once the file its add left (pendingFile) is written: FinishImageFile, and what the
    // caller does with its outcome. Called in the order of the images, on the export's own thread; needed when
    // add leaves files. What it throws ends the export as add's does, after the images added before it were
    // finished.
    std::function<void(std::size_t index, ExportImage& image)> finish;
    // Asked before each image's turn and before an image is read ahead of its turn: true ends the export there.
    // Optional.
    std::function<bool()> stop;
    // How many overlays are drawn at the same time, each on a thread of its own, when the export draws them; 0 for
    // OverlayDrawingThreadCount of the machine's cores.
    std::size_t drawingThreads = 0;
};

// The drawing threads for a machine of that many cores: one core is left to the thread that reads and writes the
// images, and no more than four are used.
std::size_t OverlayDrawingThreadCount(std::size_t cores);

// Reads and adds `count` images in their order. Images i + 1 to i + 3 are loaded before image i is added; their
// files are read (read) and the values they left in their files (their pixel data) are read into memory on three
// other threads while image i is added, unless a file is very large. When the export draws annotation overlays,
// one image is read ahead for each drawing thread (fewer when they are large), and their overlays are drawn
// (BurnOverlaysIntoPixelData) on those threads while image i is added: drawing an image costs more than writing
// it, and the writing no longer waits for it. What the export does to an image before drawing its overlay (identity
// keys, anonymisation) touches nothing the drawing reads, and no drawing reads another image's, so the files are the
// same as when each image is drawn in its turn. An image's list is not touched by the loop while it is worked on
// ahead of its turn. The file an add leaves (pendingFile) is written on the same threads while the next images are
// added, and finished in the order of the images, as soon as it is written or when as many files as there are
// threads wait (one, once the images in flight pass the bound on the pixels held); every file left is finished
// before the loop returns.
void ExportImagesInOrder(const TElemListDicomDir& state, std::size_t count, const ExportImageSteps& steps);

} // namespace mervok::tarn
