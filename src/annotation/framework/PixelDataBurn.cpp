#include "annotation/framework/PixelDataBurn.h"

#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/framework/TarnAnnotation.h"
#include "common/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn::annotation {

namespace {

constexpr char kPrintRegionType[] = "TA_ANNO_PRINTROI";
constexpr std::string_view kShutterTypePrefix = "TA_ANNO_SHUTTER";
// Labels of a burned image are sized in its pixels, not for a screen.
constexpr int kPixelTextMode = 1;
// An annotation over a sample at least this share of the way from black to white is burned black.
constexpr float kBrightShare = 0.7f;

bool IsShutter(const std::string& type)
{
    return type.starts_with(kShutterTypePrefix);
}

// The shutters, or every annotation that is neither a shutter nor the print region, sharing their objects.
AnnotationList DrawingPass(const AnnotationList& annotations, bool shutters)
{
    AnnotationList pass;
    for (const auto& [type, annotation] : annotations) {
        if (IsShutter(type) == shutters && type != kPrintRegionType) {
            pass.Insert(type, annotation);
        }
    }
    return pass;
}

// Every pixel the pass draws, as ExtractDrawnPixels packs them.
std::vector<std::uint8_t> DrawnBy(AnnotationList pass, CBurnAnnoOverlayImage& image, int columns, int rows)
{
    DrawAnnotations(pass, image, image.GetCanvas());
    return ExtractDrawnPixels(image.GetBitmap(), columns, rows);
}

bool IsSet(const std::vector<std::uint8_t>& bits, std::size_t n)
{
    return (bits[n / 8] >> (n % 8)) & 1;
}

// How one frame's grey samples are stored: what the brightness rule reads and what black and white are.
struct GreySamples {
    int bytes = 1; // per sample, little-endian
    int bitsStored = 8;
    bool isSigned = false;
    bool inverted = false; // MONOCHROME1: the lowest value is white

    std::uint32_t StoredMask() const { return (1u << bitsStored) - 1; }
    std::uint32_t SignBit() const { return 1u << (bitsStored - 1); }

    std::uint32_t Word(const std::uint8_t* sample) const
    {
        return bytes == 2 ? std::uint32_t(sample[0]) | std::uint32_t(sample[1]) << 8 : sample[0];
    }

    // The stored value as a level from 0 (black) to StoredMask() (white): a signed value counted from the most
    // negative one, a MONOCHROME1 value from the top.
    std::uint32_t Level(std::uint32_t stored) const
    {
        const std::uint32_t level = isSigned ? stored ^ SignBit() : stored;
        return inverted ? StoredMask() - level : level;
    }

    bool IsBright(const std::uint8_t* sample) const
    {
        return float(Level(Word(sample) & StoredMask())) / float(StoredMask()) >= kBrightShare;
    }

    void Write(std::uint8_t* sample, bool white) const
    {
        // Level is its own inverse, so the level of black or white gives the stored value.
        const std::uint32_t stored = Level(white ? StoredMask() : 0);
        const std::uint32_t allocatedMask = bytes == 2 ? 0xFFFFu : 0xFFu;
        std::uint32_t word = 0;
        if (isSigned) {
            // Sign-extended through the unused high bits, so readers that do not mask them read it alike.
            word = (stored & SignBit()) != 0 ? (stored | (allocatedMask & ~StoredMask())) : stored;
        } else {
            // The unused high bits may hold an overlay of the image's own: kept.
            word = (Word(sample) & ~StoredMask()) | stored;
        }
        sample[0] = std::uint8_t(word);
        if (bytes == 2) {
            sample[1] = std::uint8_t(word >> 8);
        }
    }
};

bool HasEncapsulatedPixelData(const CElementList& list)
{
    bool encapsulated = false;
    list.ForEach([&encapsulated](const ElementInfo& element) {
        encapsulated |= element.depth == 0 && element.tag == tags::PixelData && element.isSequence;
    });
    return encapsulated;
}

// The sample layout of the list's pixel data, or why annotations cannot be drawn into it.
std::optional<GreySamples> ReadGreySamples(const CElementList& list, std::string& refusal)
{
    const long long allocated = list.GetInteger(tags::BitsAllocated).value_or(0);
    const long long stored = list.GetInteger(tags::BitsStored).value_or(0);
    const std::string photometric = list.GetText(tags::PhotometricInterpretation).value_or("MONOCHROME2");
    const long long samplesPerPixel = list.GetInteger(tags::SamplesPerPixel).value_or(1);
    if (HasEncapsulatedPixelData(list)) {
        refusal = "it is compressed";
    } else if (samplesPerPixel != 1 || (photometric != "MONOCHROME1" && photometric != "MONOCHROME2")) {
        refusal = "photometric interpretation " + photometric + " with " + std::to_string(samplesPerPixel) +
                  " samples per pixel is not grey";
    } else if (allocated != 8 && allocated != 16) {
        refusal = "it has " + std::to_string(allocated) + " bits allocated, not 8 or 16";
    } else if (stored < 1 || stored > allocated) {
        refusal = "it has " + std::to_string(stored) + " bits stored of " + std::to_string(allocated) + " allocated";
    } else {
        GreySamples samples;
        samples.bytes = int(allocated / 8);
        samples.bitsStored = int(stored);
        samples.isSigned = list.GetInteger(tags::PixelRepresentation).value_or(0) == 1;
        samples.inverted = photometric == "MONOCHROME1";
        return samples;
    }
    return std::nullopt;
}

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The rectangle of the first print region on the frame, cut to the image; none without a print region of two
// points, or when it covers no pixel of the image.
std::optional<PixelRect> PrintRegion(const AnnotationList& annotations, CTarnImage& image, int columns, int rows)
{
    const AnnotationPtr region = annotations.FindFirstFiledAs(kPrintRegionType);
    if (!region || region->GetPoints().size() < 2) {
        return std::nullopt;
    }
    std::vector<POINT> corners(region->GetPoints().begin(), region->GetPoints().begin() + 2);
    if (!image.ImageToScreenPoints(corners)) {
        return std::nullopt;
    }
    const PixelRect asked{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                          std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    const PixelRect cut{std::clamp(asked.left, 0, columns), std::clamp(asked.top, 0, rows),
                        std::clamp(asked.right, 0, columns), std::clamp(asked.bottom, 0, rows)};
    if (cut.Width() <= 0 || cut.Height() <= 0) {
        LogMessage("WARNING: The print region (%d,%d)-(%d,%d) covers no pixel of the %dx%d image; it is not "
                   "cropped\n",
                   asked.left, asked.top, asked.right, asked.bottom, columns, rows);
        return std::nullopt;
    }
    if (cut.left != asked.left || cut.top != asked.top || cut.right != asked.right || cut.bottom != asked.bottom) {
        LogMessage("WARNING: The print region (%d,%d)-(%d,%d) reaches outside the %dx%d image; it is cut to "
                   "(%d,%d)-(%d,%d)\n",
                   asked.left, asked.top, asked.right, asked.bottom, columns, rows, cut.left, cut.top, cut.right,
                   cut.bottom);
    }
    return cut;
}

} // namespace

bool DrawAnnotationsIntoPixelData(CElementList& list, const AnnotationList& annotations, int columns, int rows,
                                  const OverlayGeometry& geometry, const BurnSourceImage& source)
{
    for (const auto& [type, annotation] : annotations) {
        annotation->SetTextMode(kPixelTextMode);
    }
    const std::unique_ptr<CBurnAnnoOverlayImage> image = CreateOverlayImage(list, columns, rows, geometry, source);
    if (!image) {
        return false;
    }
    const std::vector<std::uint8_t> drawn = DrawnBy(DrawingPass(annotations, false), *image, columns, rows);
    // Shutters draw over black alone, so that every pixel they cover, and nothing else, is left lit.
    image->GetCanvas().Clear(graphics::Colors::Black);
    const std::vector<std::uint8_t> blacked = DrawnBy(DrawingPass(annotations, true), *image, columns, rows);

    if (!list.Has(tags::PixelData)) {
        LogMessage("ERROR: Could not find pixeldata\n");
        return false;
    }
    std::string refusal;
    const std::optional<GreySamples> samples = ReadGreySamples(list, refusal);
    if (!samples) {
        LogMessage("ERROR: Annotations not drawn into the pixel data: %s\n", refusal.c_str());
        return false;
    }
    const std::optional<PixelRect> crop = PrintRegion(annotations, *image, columns, rows);
    const std::size_t count = std::size_t(columns) * std::size_t(rows);
    const std::size_t frameBytes = count * std::size_t(samples->bytes);
    std::vector<std::uint8_t> pixels, burned;
    try {
        pixels = list.GetBytes(tags::PixelData).value_or(std::vector<std::uint8_t>());
        if (pixels.size() < frameBytes) {
            LogMessage("ERROR: Annotations not drawn into the pixel data: it holds %zu bytes, less than one frame "
                       "of %dx%d samples of %d bytes\n",
                       pixels.size(), columns, rows, samples->bytes);
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* sample = pixels.data() + i * std::size_t(samples->bytes);
            if (IsSet(blacked, i)) {
                samples->Write(sample, false);
            } else if (IsSet(drawn, i)) {
                samples->Write(sample, !samples->IsBright(sample));
            }
        }
        if (crop) {
            const std::size_t rowBytes = std::size_t(crop->Width()) * std::size_t(samples->bytes);
            burned.reserve(rowBytes * std::size_t(crop->Height()));
            for (int y = crop->top; y < crop->bottom; ++y) {
                const std::uint8_t* row =
                    pixels.data() +
                    (std::size_t(y) * std::size_t(columns) + std::size_t(crop->left)) * std::size_t(samples->bytes);
                burned.insert(burned.end(), row, row + rowBytes);
            }
        } else {
            pixels.resize(frameBytes);
            burned = std::move(pixels);
        }
    } catch (const std::bad_alloc&) {
        LogMessage("ERROR: Out of memory; could not allocate pixeldata buffer\n");
        return false;
    }
    list.PutNativePixelData(burned, samples->bytes * 8);
    if (crop) {
        list.PutInteger(tags::Rows, crop->Height());
        list.PutInteger(tags::Columns, crop->Width());
    }
    // Only the first frame is burned and kept.
    if (list.Has(tags::NumberOfFrames)) {
        list.PutInteger(tags::NumberOfFrames, 1);
    }
    list.PutText(tags::BurnedInAnnotation, "YES");
    return true;
}

} // namespace mervok::tarn::annotation
