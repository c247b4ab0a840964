// Subcommands over the annotation overlay: an image written with its overlay plane as the export writes it (or
// with its annotations drawn into its pixels), and the annotations of an XML file drawn as the overlay builder
// draws them, listing every text they draw.
#include "DevtoolCommand.h"
#include "TextRecordingCairoCanvas.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/framework/TarnAnnotation.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/dicomdir/ElemListDicomDir.h"
#include "dicom/dicomdir/ExportConversion.h"
#include "dicom/toolkit/DicomFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;

namespace {

// The overlay command calls this once its arguments are accepted and before it loads the image, so
// a usage error opens no log. The private dictionary has to be registered before elements such as
// TarnAnnotation are read or written.
void StartLog()
{
    LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
    RegisterPrivateDictionary();
}

// Reads in binary mode, so the XML keeps its exact bytes on every platform. An empty file gives an
// empty string, while a file that cannot be opened throws.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        TARN_THROW("unable to open [" + path + "]");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text between quotes with backslash, quote, newline and tab escaped, so one text stays on one line.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // The backslash is escaped too, so the listing stays unambiguous: a real newline prints as
        // \n, while a backslash followed by the letter n prints as \\n.
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\' || c == '"')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Loads the image, puts the chosen annotations into its dataset, draws them one of two ways and
// saves the result to the second path. It returns 2 for wrong arguments and 1 when drawing into
// the pixels fails, and main passes that value on as the exit code.
TARN_DEVTOOL_COMMAND("overlay",
                     "<in.dcm> <out.dcm> [--xml FILE] [--into-pixels]  (writes the image with its annotation "
                     "overlay plane as the export does, or with the annotations drawn into its pixel data; the "
                     "annotations of (2111,1010) or of the XML file)",
                     [](const auto& args) {
                         if (args.size() < 2)
                             return 2;
                         std::string xmlPath;
                         bool intoPixels = false;
                         // The first two arguments are the paths, so options start at index 2. A
                         // closing --xml with no file after it fails the first test, falls through
                         // to the last branch and returns 2.
                         for (std::size_t i = 2; i < args.size(); ++i) {
                             if (args[i] == "--xml" && i + 1 < args.size())
                                 xmlPath = args[++i];
                             else if (args[i] == "--into-pixels")
                                 intoPixels = true;
                             else
                                 return 2;
                         }
                         StartLog();
                         CDicomFile file = CDicomFile::Load(args[0]);
                         FileMetaInfo meta = file.Meta();
                         // A header without a transfer syntax takes the one the file object
                         // reports, because the decode, the export path and the save below are all
                         // handed meta or its syntax.
                         if (meta.transferSyntax.empty())
                             meta.transferSyntax = file.TransferSyntax();
                         // A reference into file, so edits made through list land in the loaded
                         // dataset, and file has to stay alive until the save.
                         CElementList& list = file.Dataset();
                         // The XML replaces the image's own annotation element, so both branches
                         // below find their annotations in the same place. Without --xml the
                         // image's own annotations are drawn.
                         if (!xmlPath.empty())
                             list.PutText(tags::TarnAnnotation, ReadText(xmlPath));
                         if (intoPixels) {
                             // frame is handed to the decode and source carries a pointer to
                             // pixels, so both are declared outside the try block and last until
                             // the drawing is done.
                             CPixelImage frame;
                             BurnSourceImage source;
                             try {
                                 // When the decode throws, the assignment does not happen and
                                 // source keeps its default state.
                                 source = DecodeBurnSource(meta, list, frame);
                             } catch (...) {
                                 // Drawn without region statistics, as the builder is when given no frame.
                                 LogCurrentException();
                             }
                             // A false result ends the command before the save, so no output file
                             // is written.
                             if (!BurnAnnotationsToOverlay(list, true, std::string(), source, false, 0))
                                 return 1;
                         } else {
                             TElemListDicomDir state;
                             // With this flag set, the export path draws through the installed
                             // overlay builder, which main sets up before it runs any command.
                             state.annotationOverlay = true;
                             BurnOverlaysIntoPixelData(state, list, meta);
                         }
                         CDicomFile::Save(list, args[1], meta.transferSyntax);
                         return 0;
                     });

// Builds an element list from the image or from the given size, lays an overlay image over it and
// draws the annotations one by one on a canvas that records their texts. The listing goes to
// standard output and messages go to standard error, so the output can be compared as it stands.
TARN_DEVTOOL_COMMAND("draw",
                     "--xml FILE (--image IN.dcm | --size COLSxROWS [--spacing ROW\\COL]) [--png OUT.png]  "
                     "(draws the annotations as the overlay builder does; prints 'annotation TYPE' per "
                     "annotation and 'text X Y \"TEXT\"' per text drawn)",
                     [](const auto& args) {
                         std::string xmlPath, imagePath, size, spacing, pngPath;
                         // Options come in pairs of name and value. With three arguments the loop
                         // reads the first pair and stops at index 2, and the odd count is then
                         // turned down by the check below.
                         for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
                             if (args[i] == "--xml")
                                 xmlPath = args[i + 1];
                             else if (args[i] == "--image")
                                 imagePath = args[i + 1];
                             else if (args[i] == "--size")
                                 size = args[i + 1];
                             else if (args[i] == "--spacing")
                                 spacing = args[i + 1];
                             else if (args[i] == "--png")
                                 pngPath = args[i + 1];
                             else
                                 return 2;
                         }
                         // Comparing the two empty() results turns down both cases at once:
                         // neither --image nor --size given, and both given. Spacing goes with
                         // --size only, since an image brings its own dataset.
                         if (args.size() % 2 != 0 || xmlPath.empty() || imagePath.empty() == size.empty() ||
                             (!spacing.empty() && size.empty()))
                             return 2;
                         // The log is not started: it would write onto standard output, which holds only the listing.
                         RegisterPrivateDictionary();

                         CElementList list;
                         CPixelImage frame;
                         BurnSourceImage source;
                         if (!imagePath.empty()) {
                             CDicomFile file = CDicomFile::Load(imagePath);
                             list = file.Dataset();
                             FileMetaInfo meta = file.Meta();
                             if (meta.transferSyntax.empty())
                                 meta.transferSyntax = file.TransferSyntax();
                             // A frame that cannot be decoded is no failure here: source.pixels
                             // stays null, and the drawing goes on without statistics.
                             try {
                                 source = DecodeBurnSource(meta, list, frame);
                             } catch (const std::exception& e) {
                                 std::cerr << "tarn-devtool draw: no statistics, the frame of [" << imagePath
                                           << "] cannot be decoded: " << e.what() << "\n";
                             }
                         } else {
                             int columns = 0, rows = 0;
                             char x = 0;
                             // All three conversions must succeed: 512x256 gives 512, 'x' and 256,
                             // while 512 alone gives one conversion and 512*256 stops at the
                             // separator check. Zero or negative sizes are turned down as well.
                             if (std::sscanf(size.c_str(), "%d%c%d", &columns, &x, &rows) != 3 || x != 'x' ||
                                 columns <= 0 || rows <= 0)
                                 return 2;
                             // The list made here holds just the size and, if given, the spacing,
                             // which is what the geometry and the annotations have to work from.
                             list.PutInteger(tags::Columns, columns);
                             list.PutInteger(tags::Rows, rows);
                             if (!spacing.empty())
                                 list.PutText(tags::PixelSpacing, spacing);
                         }

                         AnnotationList annotations;
                         if (!ParseAnnotationList(ReadText(xmlPath), annotations)) {
                             std::cerr << "tarn-devtool draw: [" << xmlPath << "] is not XML\n";
                             return 1;
                         }
                         // A dataset without these elements gives 0 for the missing dimension.
                         const int columns = int(list.GetInteger(tags::Columns).value_or(0));
                         const int rows = int(list.GetInteger(tags::Rows).value_or(0));
                         CBurnAnnoOverlayImage image(list, columns, rows, OverlayGeometryFor(list),
                                                     source.pixels != nullptr ? &source : nullptr);
                         // The recording canvas draws onto the image's own bitmap, so the PNG
                         // saved at the end shows the shapes. It takes over the interpolation mode
                         // of the image's own canvas to draw the same way.
                         TextRecordingCairoCanvas canvas(image.GetBitmap());
                         canvas.SetInterpolationMode(image.GetCanvas().GetInterpolationMode());
                         for (auto& [type, annotation] : annotations) {
                             std::cout << "annotation " << type << "\n";
                             annotation->Draw(image, canvas);
                             // Texts are taken after each Draw, so they print below the annotation
                             // that drew them.
                             for (const DrawnText& text : canvas.TakeTexts())
                                 std::cout << "text " << FormatText("%g %g", text.x, text.y) << " " << Quoted(text.text)
                                           << "\n";
                         }
                         if (!pngPath.empty())
                             image.GetBitmap().SavePng(pngPath);
                         return 0;
                     });

} // namespace
