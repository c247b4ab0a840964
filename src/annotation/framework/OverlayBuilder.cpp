#include "annotation/framework/OverlayBuilder.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/PixelDataBurn.h"
#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolFrame.h"
#include "common/BoundedLruCache.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "common/xml/XMLTree.h"
#include "graphics/Bitmap.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <exception>
#include <functional>
#include <memory>

namespace mervok::tarn::annotation {

namespace {

// Cairo refuses surfaces wider or higher than this; a file that claims more gets no overlay.
constexpr int kMaxOverlaySide = 32767;

// The Zoom Factor (0028,0031); 1 when it is missing or not a positive number.
double ZoomFactorOf(const CElementList& list)
{
    const double zoom = list.GetDouble(tags::ZoomFactor, 0).value_or(1.0);
    return std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0;
}

std::optional<double> UsableSpacingValue(const CElementList& list, DicomTag tag, unsigned long index)
{
    const std::optional<double> value = list.GetDouble(tag, index);
    if (!value || !IsUsableSpacing(*value)) {
        return std::nullopt;
    }
    return value;
}

// A word 0x??RRGGBB is a drawn pixel when its red, green or blue is not 0.
bool IsDrawn(std::uint32_t word)
{
    return (word & 0xFFFFFFu) != 0;
}

// One bit for each of eight words, the first in the lowest bit: set where IsDrawn.
std::uint8_t DrawnByte(const std::uint32_t* words)
{
#if defined(__SSE2__)
    // Four words compared at once; the sign bits of the comparison are the bits, inverted.
    const __m128i colour = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
    const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), colour);
    const __m128i high = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4)), colour);
    const int blank = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, zero))) |
                      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(high, zero))) << 4;
    return std::uint8_t(~blank);
#else
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i) {
        byte |= unsigned(IsDrawn(words[i])) << i;
    }
    return std::uint8_t(byte);
#endif
}

// The "annotation" elements of a document, parsed once for every image of a series that carries the same text,
// whichever thread draws it: annotations are only read from their elements, never written to them. None when the
// text is not XML.
std::shared_ptr<const xmlcc::ElementList> AnnotationElementsOf(const std::string& xmlText)
{
    static BoundedLruCache<std::string, xmlcc::ElementList, std::hash<std::string>> documents(16, 16u * 1024 * 1024);
    if (std::shared_ptr<const xmlcc::ElementList> kept = documents.FindKey(xmlText)) {
        return kept;
    }
    xmlcc::XMLTree tree;
    if (!tree.Parse(xmlText) || !tree.GetRoot()) {
        return nullptr;
    }
    auto elements = std::make_shared<const xmlcc::ElementList>(tree.GetRoot()->GetChildren("annotation"));
    // The parsed elements take a few times the text's bytes.
    documents.Keep(xmlText, elements, 4 * xmlText.size());
    return elements;
}

} // namespace

bool ParseAnnotationList(const std::string& xmlText, AnnotationList& list)
{
    const std::shared_ptr<const xmlcc::ElementList> elements = AnnotationElementsOf(xmlText);
    if (!elements) {
        return false;
    }
    // The image's annotations share one drawing budget, in their order: each within it is drawn, one that
    // would exceed it is left out.
    std::size_t points = 0;
    double lineLength = 0;
    for (const xmlcc::ElementPtr& element : *elements) {
        // One annotation that cannot be read loses only itself.
        try {
            if (AnnotationPtr annotation = CreateAnnotationFromXml(element)) {
                const std::string refusal =
                    CTarnAnnotation::DrawingRefusal(annotation->GetType(), points + annotation->GetPoints().size(),
                                                    lineLength + annotation->LineLength());
                if (!refusal.empty()) {
                    LogMessage("ERROR: %s for this image, together with the annotations before it; it is left out\n",
                               refusal.c_str());
                    continue;
                }
                points += annotation->GetPoints().size();
                lineLength += annotation->LineLength();
                list.Add(annotation);
            }
        } catch (...) {
            LogCurrentException();
            const xmlcc::AttributePtr type = element->FindAttribute("type");
            LogMessage("WARNING: Annotation %s left out of the overlay\n",
                       type ? type->GetValue().c_str() : "without a type");
        }
    }
    return true;
}

std::optional<PixelSpacing> FindPixelSpacing(const CElementList& list)
{
    for (const DicomTag tag : {tags::TarnCalibration, tags::ImagerPixelSpacing, tags::PixelSpacing}) {
        if (list.ValueCount(tag) != 2) {
            continue;
        }
        // DICOM lists the row spacing (y) first.
        const std::optional<double> y = UsableSpacingValue(list, tag, 0);
        const std::optional<double> x = UsableSpacingValue(list, tag, 1);
        if (x && y) {
            return PixelSpacing{*x, *y};
        }
    }
    return std::nullopt;
}

OverlayGeometry OverlayGeometryFor(const CElementList& list)
{
    OverlayGeometry geometry;
    const double zoom = ZoomFactorOf(list);
    const std::optional<PixelSpacing> spacing = FindPixelSpacing(list);
    // A zoom can carry a usable spacing out of range too: the product is held to the same rule.
    if (spacing && IsUsableSpacing(spacing->x * zoom) && IsUsableSpacing(spacing->y * zoom)) {
        geometry.spacingX = spacing->x * zoom;
        geometry.spacingY = spacing->y * zoom;
    } else {
        // Sizes of pens and fonts fall back to 1 mm per pixel; lengths are shown in pixels.
        LogMessage("WARNING: No pixel spacing element; lengths are shown in pixels\n");
    }
    return geometry;
}

OverlayGeometry ViewGeometryFor(const CElementList& list, bool keepGeometry)
{
    OverlayGeometry geometry = OverlayGeometryFor(list);
    geometry.zoomX = geometry.zoomY = ZoomFactorOf(list);
    if (!keepGeometry) {
        geometry.rotation = std::uint16_t(list.GetInteger(tags::TarnRotation).value_or(0));
        geometry.flip = list.GetText(tags::TarnFlip).value_or(std::string()).starts_with('Y');
    }
    return geometry;
}

std::unique_ptr<CBurnAnnoOverlayImage> CreateOverlayImage(const CElementList& list, int columns, int rows,
                                                          const OverlayGeometry& geometry,
                                                          const BurnSourceImage& source)
{
    std::unique_ptr<CBurnAnnoOverlayImage> image;
    if (columns > 0 && rows > 0 && columns <= kMaxOverlaySide && rows <= kMaxOverlaySide) {
        try {
            image = std::make_unique<CBurnAnnoOverlayImage>(list, columns, rows, geometry,
                                                            source.pixels != nullptr ? &source : nullptr);
        } catch (const std::exception&) {
            image.reset();
        }
    }
    if (!image) {
        LogMessage("ERROR: Could not create overlay bitmap\n");
    }
    return image;
}

void DrawAnnotations(AnnotationList& list, CTarnImage& image, graphics::Canvas& canvas)
{
    for (auto& [type, annotation] : list) {
        // One tool that throws loses only its own drawing, never the other annotations of the image; the
        // state it may have left half-changed (transform, clip) is put back before the next one draws.
        try {
            const graphics::Canvas::ScopedState state(canvas);
            annotation->Draw(image, canvas);
        } catch (...) {
            LogCurrentException();
            LogMessage("WARNING: Annotation %s (%s) left out of the overlay\n", type.c_str(),
                       annotation->GetId().c_str());
        }
    }
}

std::vector<std::uint8_t> ExtractDrawnPixels(const graphics::Bitmap& bitmap, int columns, int rows)
{
    const std::size_t count = std::size_t(columns) * std::size_t(rows);
    std::vector<std::uint8_t> bits((count + 7) / 8, 0);
    const graphics::LockedPixels pixels = bitmap.Lock(graphics::LockMode::Read);
    const int width = std::min(columns, pixels.Width());
    const int height = std::min(rows, pixels.Height());
    const auto addPixel = [&bits](std::uint32_t word, std::size_t n) {
        bits[n / 8] |= std::uint8_t(unsigned(IsDrawn(word)) << (n % 8));
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.Row(y));
        std::size_t n = std::size_t(y) * std::size_t(columns);
        int x = 0;
        // A row may start and end inside a byte: those pixels one at a time, the whole bytes between them
        // eight at a time, gathered before the byte is stored.
        for (; x < width && n % 8 != 0; ++x, ++n) {
            addPixel(row[x], n);
        }
        for (; x + 8 <= width; x += 8, n += 8) {
            bits[n / 8] = DrawnByte(row + x);
        }
        for (; x < width; ++x, ++n) {
            addPixel(row[x], n);
        }
    }
    return bits;
}

void WriteOverlayPlane(CElementList& list, std::uint16_t group, int rows, int columns, std::vector<std::uint8_t> bits)
{
    // DICOM values have even lengths; a writer that pads on its own is not relied upon.
    if (bits.size() % 2 != 0) {
        bits.push_back(0);
    }
    const auto tag = [group](std::uint16_t element) { return DicomTag{group, element}; };
    list.PutInteger(tag(0x0011), columns);
    list.PutInteger(tag(0x0010), rows);
    list.PutInteger(tag(0x0015), 1);
    list.PutText(tag(0x0040), "G");
    list.PutInteger(tag(0x0100), 1);
    list.PutInteger(tag(0x0102), 0);
    list.PutBytes(tag(0x3000), bits);
    const double origin[] = {1.0, 1.0};
    list.PutDoubles(tag(0x0050), origin);
    list.PutInteger(tag(0x0051), 1);
}

bool BuildAnnotationOverlay(CElementList& list, bool burnIntoPixels, const std::string& annotationXml,
                            const BurnSourceImage& source, bool keepGeometry, std::uint16_t overlayGroup)
{
    std::string text = annotationXml;
    if (text.empty()) {
        text = list.GetText(tags::TarnAnnotation).value_or(std::string());
    }
    if (text.empty()) {
        return false;
    }
    AnnotationList annotations;
    if (!ParseAnnotationList(text, annotations)) {
        LogMessage("ERROR: Failed to parse annotations\n");
        return false;
    }
    if (annotations.Empty()) {
        return false;
    }
    LogMessage("INFO: Creating Annotation Overlay\n");
    const int columns = int(list.GetInteger(tags::Columns).value_or(0));
    const int rows = int(list.GetInteger(tags::Rows).value_or(0));
    if (burnIntoPixels) {
        return DrawAnnotationsIntoPixelData(list, annotations, columns, rows, ViewGeometryFor(list, keepGeometry),
                                            source);
    }
    const std::unique_ptr<CBurnAnnoOverlayImage> image =
        CreateOverlayImage(list, columns, rows, OverlayGeometryFor(list), source);
    if (!image) {
        return false;
    }
    DrawAnnotations(annotations, *image, image->GetCanvas());
    WriteOverlayPlane(list, overlayGroup, rows, columns, ExtractDrawnPixels(image->GetBitmap(), columns, rows));
    return true;
}

void InstallAnnotationOverlayBuilder()
{
    SetAnnotationOverlayBuilder(BuildAnnotationOverlay);
}

} // namespace mervok::tarn::annotation
