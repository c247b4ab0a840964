// The loop that adds an export's images to its file set one after the other, drawing the annotation overlay of the
// next image on a thread of its own while the image before it is written.
#pragma once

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
};

struct ExportImageSteps {
    // Reads image `index`, with everything the job changes in it applied; nullptr when there is none to add. What
    // it throws is raised at that image's turn, after the images before it were added.
    std::function<std::unique_ptr<ExportImage>(std::size_t index)> load;
    // Adds image `index` (nullptr when load gave none) to the file set.
    std::function<void(std::size_t index, ExportImage* image)> add;
    // Asked before each image's turn and before an image is read ahead of its turn: true ends the export there.
    // Optional.
    std::function<bool()> stop;
};

// Reads and adds `count` images in their order. When the export draws annotation overlays, image i + 1 is read
// before image i is added, and its overlay is drawn (BurnOverlaysIntoPixelData) on a thread of its own while image
// i is added: the drawing costs about as much as writing the image, and the two no longer wait for each other.
// What the export does to an image before drawing its overlay (identity keys, anonymisation) touches nothing the
// drawing reads, so the files are the same as when each image is drawn in its turn. Only one overlay is drawn at a
// time, and an image's list is not touched by the loop while its overlay is drawn.
void ExportImagesInOrder(const TElemListDicomDir& state, std::size_t count, const ExportImageSteps& steps);

} // namespace mervok::tarn
