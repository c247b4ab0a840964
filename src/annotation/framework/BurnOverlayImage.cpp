#include "annotation/framework/BurnOverlayImage.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/ToolFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace mervok::tarn::annotation {

namespace {

// Reads rescaled samples of a decoded frame: grey of 8 or 16 bits (signed when the image is), or 8-bit RGB.
class SampleReader {
public:
    explicit SampleReader(const BurnSourceImage& source) : m_source(source)
    {
        const CPixelImage* image = source.pixels;
        if (image == nullptr || image->Empty()) {
            return;
        }
        m_signed = source.isSigned || image->Format() == SampleFormat::Signed;
        m_bytes = image->BytesPerSample();
        m_channels = image->Channels();
        m_usable = (m_channels == 1 && (m_bytes == 1 || m_bytes == 2)) || (m_channels == 3 && m_bytes == 1);
    }

    bool Usable() const { return m_usable; }
    int Channels() const { return m_channels; }
    int Columns() const { return m_source.pixels->Width(); }
    int Rows() const { return m_source.pixels->Height(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Columns() && y < Rows(); }

    const std::uint8_t* Row(int y) const { return m_source.pixels->Row(y); }

    // Rescaled samples of one stored type, so that a loop over many pixels does not ask the type of each.
    template <typename Stored, int channels>
    struct Typed {
        double slope;
        double intercept;
        // The rescaled sample of column x in a row from Row().
        double Value(const std::uint8_t* row, int x, int channel) const
        {
            Stored raw;
            std::memcpy(&raw, row + (std::size_t(x) * channels + channel) * sizeof(Stored), sizeof raw);
            return double(raw) * slope + intercept;
        }
    };
    // Calls visit with the Typed reader of this frame's samples.
    template <int channels, typename Visit>
    bool WithTyped(const Visit& visit) const
    {
        const double slope = m_source.rescaleSlope, intercept = m_source.rescaleIntercept;
        if (m_bytes == 1) {
            return m_signed ? visit(Typed<std::int8_t, channels>{slope, intercept})
                            : visit(Typed<std::uint8_t, channels>{slope, intercept});
        }
        return m_signed ? visit(Typed<std::int16_t, channels>{slope, intercept})
                        : visit(Typed<std::uint16_t, channels>{slope, intercept});
    }

private:
    const BurnSourceImage& m_source;
    bool m_usable = false;
    bool m_signed = false;
    int m_bytes = 1;
    int m_channels = 1;
};

// The pixels of one row that belong to a shape: columns [begin, end).
struct RowSpan {
    int begin = 0;
    int end = 0;
};

// Minimum, maximum, mean and standard deviation of the pixels of rows [top, bottom) within each row's span.
// Minimum and maximum start from the first pixel that belongs, so a pixel outside the shape never shows up in
// them. False, with the record untouched, when no pixel belongs: there is nothing to measure. The channel count
// and sample type are fixed at compile time so that the running sums stay in registers: each pixel adds to them
// in turn, and a sum kept in memory would make every addition wait on a store.
template <int channels, typename Samples, typename SpanOf>
bool AccumulateChannels(const SampleReader& reader, const Samples& samples, int top, int bottom, const SpanOf& spanOf,
                        RegionStatistics& statistics)
{
    std::array<RegionStatistics::Block, channels> blocks{};
    std::array<double, channels> sums{};
    std::int64_t count = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reader.Row(y);
        const RowSpan span = spanOf(y);
        for (int x = span.begin; x < span.end; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double v = samples.Value(row, x, c);
                if (count == 0) {
                    blocks[c].minimum = blocks[c].maximum = v;
                } else {
                    blocks[c].minimum = std::min(blocks[c].minimum, v);
                    blocks[c].maximum = std::max(blocks[c].maximum, v);
                }
                sums[c] += v;
            }
            ++count;
        }
    }
    if (count == 0) {
        return false;
    }
    std::array<double, channels> squares{};
    for (int c = 0; c < channels; ++c) {
        blocks[c].mean = sums[c] / double(count);
    }
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reader.Row(y);
        const RowSpan span = spanOf(y);
        for (int x = span.begin; x < span.end; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double d = samples.Value(row, x, c) - blocks[c].mean;
                squares[c] += d * d;
            }
        }
    }
    for (int c = 0; c < channels; ++c) {
        blocks[c].standardDeviation = std::sqrt(squares[c] / double(count));
    }
    for (int c = 0; c < channels; ++c) {
        // The fifth value is the caller's; this image does not write it.
        const double fifth = statistics.blocks[c].fifth;
        statistics.blocks[c] = blocks[c];
        statistics.blocks[c].fifth = fifth;
    }
    statistics.color = channels == 3;
    return true;
}

template <typename SpanOf>
bool AccumulateBlocks(const SampleReader& reader, int top, int bottom, const SpanOf& spanOf,
                      RegionStatistics& statistics)
{
    if (reader.Channels() == 3) {
        return reader.WithTyped<3>([&](const auto& samples) {
            return AccumulateChannels<3>(reader, samples, top, bottom, spanOf, statistics);
        });
    }
    return reader.WithTyped<1>(
        [&](const auto& samples) { return AccumulateChannels<1>(reader, samples, top, bottom, spanOf, statistics); });
}

// The columns of [left, right) that satisfy within(x), when those form a run without gaps that, if not empty,
// holds the column of [left, right) nearest to middle: found by halving outwards from that column.
template <typename Within>
RowSpan ConvexSpan(int left, int right, double middle, const Within& within)
{
    if (left >= right) {
        return {left, left};
    }
    const int lower = std::clamp(static_cast<int>(std::floor(middle)), left, right - 1);
    const int upper = std::clamp(static_cast<int>(std::ceil(middle)), left, right - 1);
    const int seed = within(lower) ? lower : within(upper) ? upper : right;
    if (seed == right) {
        return {left, left};
    }
    // The first column inside: within(first) holds and within(first - 1) does not.
    int out = left - 1, in = seed;
    while (in - out > 1) {
        const int probe = out + (in - out) / 2;
        (within(probe) ? in : out) = probe;
    }
    const int begin = in;
    in = seed;
    out = right;
    while (out - in > 1) {
        const int probe = in + (out - in) / 2;
        (within(probe) ? in : out) = probe;
    }
    return {begin, in + 1};
}

} // namespace

CBurnAnnoOverlayImage::CBurnAnnoOverlayImage(const CElementList& list, int width, int height,
                                             const OverlayGeometry& geometry, const BurnSourceImage* source)
    : COverlayImage(width, height, geometry),
      m_list(list)
{
    if (source != nullptr) {
        m_source = *source;
    }
}

bool CBurnAnnoOverlayImage::GetImagePlane(CVector3& rowDirection, CVector3& columnDirection, CVector3& position)
{
    if (m_list.ValueCount(tags::ImageOrientationPatient) < 6 || m_list.ValueCount(tags::ImagePositionPatient) < 3) {
        return false;
    }
    std::array<double, 9> v{};
    for (unsigned long i = 0; i < 6; ++i) {
        const std::optional<double> d = m_list.GetDouble(tags::ImageOrientationPatient, i);
        if (!d) {
            return false;
        }
        v[i] = *d;
    }
    for (unsigned long i = 0; i < 3; ++i) {
        const std::optional<double> d = m_list.GetDouble(tags::ImagePositionPatient, i);
        if (!d) {
            return false;
        }
        v[6 + i] = *d;
    }
    rowDirection = CVector3(v[0], v[1], v[2]);
    columnDirection = CVector3(v[3], v[4], v[5]);
    position = CVector3(v[6], v[7], v[8]);
    return true;
}

bool CBurnAnnoOverlayImage::GetSliceThickness(double& thickness)
{
    const std::optional<double> value = m_list.GetDouble(tags::SliceThickness, 0);
    if (!value) {
        return false;
    }
    thickness = *value;
    return true;
}

bool CBurnAnnoOverlayImage::GetRegionStatistics(int shape, POINT a, POINT b, RegionStatistics* statistics)
{
    // Without decoded pixels there is nothing to measure: false, so a tool shows its not-available texts
    // rather than the record's preset values.
    if (!m_source || statistics == nullptr) {
        return false;
    }
    const SampleReader reader(*m_source);
    if (!reader.Usable() || !reader.Contains(a.x, a.y) || !reader.Contains(b.x, b.y)) {
        return false;
    }
    // The drawing's spacing (the one distances use); else the frame's own; else pixels. Either only when
    // an image can have it.
    const ToolSpacing drawing = ReadToolSpacing(*this);
    const double sx = drawing.known ? drawing.x : m_source->columnSpacing;
    const double sy = drawing.known ? drawing.y : m_source->rowSpacing;
    const bool calibrated = IsUsableSpacing(sx) && IsUsableSpacing(sy);
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);

    if (shape != kRegionShapeEllipse) {
        const auto wholeRow = [&](int) { return RowSpan{left, right}; };
        if (!AccumulateBlocks(reader, top, bottom, wholeRow, *statistics)) {
            return false;
        }
        const double w = right - left, h = bottom - top;
        statistics->length = calibrated ? 2.0 * w * sx + 2.0 * h * sy : 2.0 * w + 2.0 * h;
        statistics->area = calibrated ? (w * sx) * (h * sy) : w * h;
        statistics->calibrated = calibrated;
        return true;
    }

    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool vertical = !(std::abs(dy) < std::abs(dx));
    const double major = vertical ? std::abs(dy) : std::abs(dx);
    const double minor = vertical ? std::abs(dx) : std::abs(dy);
    const double semiMajor = major / 2.0, semiMinor = minor / 2.0;
    const double c = std::sqrt(semiMajor * semiMajor - semiMinor * semiMinor);
    const int cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    const double f1x = vertical ? cx : std::trunc(cx - c), f1y = vertical ? std::trunc(cy - c) : cy;
    const double f2x = vertical ? cx : std::trunc(cx + c), f2y = vertical ? std::trunc(cy + c) : cy;
    // Which pixels lie within the focal sum, decided once a row for both passes over the samples, with the answer
    // the sum of two std::hypot gives. The sum is convex along a row and symmetric about the foci's middle, so a
    // row's pixels within it have no gaps and, if any, include a column next to that middle: each row's span is
    // found by halving from there. The offsets from the foci are whole numbers, so for an ellipse of modest size
    // the sum is compared in integers: s1 + s2 <= M exactly when r = M^2 - q1 - q2 >= 0 and 4 q1 q2 <= r^2 (qi the
    // squared distances). An integer sum that is not M differs from it by more than 1 / (3 M^3), which for M
    // below kExactMajor is far beyond the rounding of the floating sum, and one that is M has two whole
    // distances, which the floating sum gives exactly. Larger ellipses take the square roots of the same sums,
    // within an ulp of std::hypot, and std::hypot itself where the sum lies within rounding of the limit.
    constexpr double kExactMajor = 2048.0;
    const auto whole = [](double v) { return static_cast<std::int64_t>(v); };
    const double middle = (f1x + f2x) / 2.0;
    std::vector<RowSpan> spans(std::size_t(std::max(bottom - top, 0)));
    for (int y = top; y < bottom; ++y) {
        RowSpan& span = spans[std::size_t(y - top)];
        if (major < kExactMajor) {
            const std::int64_t m2 = whole(major) * whole(major);
            const std::int64_t d1y = y - whole(f1y), d2y = y - whole(f2y);
            span = ConvexSpan(left, right, middle, [&](int x) {
                const std::int64_t d1x = x - whole(f1x), d2x = x - whole(f2x);
                const std::int64_t q1 = d1x * d1x + d1y * d1y, q2 = d2x * d2x + d2y * d2y;
                const std::int64_t r = m2 - q1 - q2;
                return r >= 0 && 4 * q1 * q2 <= r * r;
            });
        } else {
            const double margin = 1e-9 * (major + 1.0);
            const double d1y = y - f1y, d2y = y - f2y;
            span = ConvexSpan(left, right, middle, [&](int x) {
                const double d1x = x - f1x, d2x = x - f2x;
                const double quick = std::sqrt(d1x * d1x + d1y * d1y) + std::sqrt(d2x * d2x + d2y * d2y);
                return quick < major - margin   ? true
                       : quick > major + margin ? false
                                                : std::hypot(d1x, d1y) + std::hypot(d2x, d2y) <= major;
            });
        }
    }
    const auto spanOf = [&](int y) { return spans[std::size_t(y - top)]; };
    if (!AccumulateBlocks(reader, top, bottom, spanOf, *statistics)) {
        return false;
    }
    const double a1 = calibrated ? semiMajor * (vertical ? sy : sx) : semiMajor;
    const double b1 = calibrated ? semiMinor * (vertical ? sx : sy) : semiMinor;
    statistics->length = std::numbers::pi * std::sqrt(2.0 * (a1 * a1 + b1 * b1) - (a1 - b1) * (a1 - b1) / 2.0);
    statistics->area = std::numbers::pi * a1 * b1;
    statistics->calibrated = calibrated;
    return true;
}

AnnotationList& CBurnAnnoOverlayImage::GetSeriesAnnotations()
{
    m_seriesAnnotations.Clear();
    return m_seriesAnnotations;
}

AnnotationList& CBurnAnnoOverlayImage::GetStudyAnnotations()
{
    m_studyAnnotations.Clear();
    return m_studyAnnotations;
}

} // namespace mervok::tarn::annotation
