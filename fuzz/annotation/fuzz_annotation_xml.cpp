// Any bytes read as an image's annotation list, as the burn reads (2111,1010): every annotation the factory
// makes is drawn on a 512 x 512 burn overlay, once with a pixel spacing and once without, over a frame of
// pixels so the region tools measure, and then written back to XML. Nothing may crash, and what is written
// must read back as the same annotation: the written XML of the re-read annotation is the same text.
#include "FuzzSupport.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/framework/TarnAnnotation.h"
#include "common/xml/XMLTree.h"
#include "dicom/toolkit/ElementList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;

namespace {

constexpr int kSide = 512;

// The annotation written as an "annotation" element of its own document, as the viewer saves it.
std::string Written(CTarnAnnotation& annotation)
{
    xmlcc::XMLTree tree;
    xmlcc::ElementPtr element = tree.SetRoot(std::make_shared<xmlcc::Element>("annotation"));
    if (annotation.ToXML(element) == 0) {
        return {};
    }
    return tree.ToDocumentText();
}

const BurnSourceImage& SourceFrame()
{
    static const CPixelImage* const pixels = [] {
        auto* image = new CPixelImage;
        image->Alloc(kSide, kSide, 1, 8);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                image->Row(y)[x] = std::uint8_t((x * 7 + y * 13) & 0xFF);
            }
        }
        return image;
    }();
    static const BurnSourceImage source{pixels, kSide, kSide, 0, false, 0.5, 0.5, 0.0, 1.0};
    return source;
}

void DrawOnBurnOverlay(AnnotationList& annotations, bool withSpacing)
{
    const CElementList list;
    OverlayGeometry geometry;
    if (withSpacing) {
        geometry.spacingX = 0.25;
        geometry.spacingY = 0.5;
    }
    CBurnAnnoOverlayImage image(list, kSide, kSide, geometry, &SourceFrame());
    DrawAnnotations(annotations, image, image.GetCanvas());
    const std::vector<std::uint8_t> bits = ExtractDrawnPixels(image.GetBitmap(), kSide, kSide);
    if (bits.size() != std::size_t(kSide) * kSide / 8) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    AnnotationList annotations;
    if (!ParseAnnotationList(std::string(reinterpret_cast<const char*>(data), size), annotations)) {
        return 0;
    }
    DrawOnBurnOverlay(annotations, true);
    DrawOnBurnOverlay(annotations, false);
    for (auto& [type, annotation] : annotations) {
        const std::string first = Written(*annotation);
        if (first.empty()) {
            continue;
        }
        xmlcc::XMLTree tree;
        if (!tree.Parse(first)) {
            __builtin_trap(); // what we write must be XML
        }
        const AnnotationPtr reread = CreateAnnotationFromXml(tree.GetRoot());
        if (!reread || reread->GetType() != annotation->GetType() || Written(*reread) != first) {
            __builtin_trap();
        }
    }
    return 0;
}
