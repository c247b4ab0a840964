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
    // The rescaled sample of column x in a row from Row().
    double Value(const std::uint8_t* row, int x, int channel) const
    {
        const std::uint8_t* p = row + (std::size_t(x) * m_channels + channel) * m_bytes;
        double raw = 0.0;
        if (m_bytes == 1) {
            raw = m_signed ? double(static_cast<std::int8_t>(*p)) : double(*p);
        } else {
            std::uint16_t word = 0;
            std::memcpy(&word, p, sizeof word);
            raw = m_signed ? double(static_cast<std::int16_t>(word)) : double(word);
        }
        return raw * m_source.rescaleSlope + m_source.rescaleIntercept;
    }

private:
    const BurnSourceImage& m_source;
    bool m_usable = false;
    bool m_signed = false;
    int m_bytes = 1;
    int m_channels = 1;
};

// Minimum, maximum, mean and standard deviation of the pixels of [left, right) x [top, bottom) that belong to
// the shape. Minimum and maximum start from the first pixel that belongs, so a pixel outside the shape never
// shows up in them. False, with the record untouched, when no pixel belongs: there is nothing to measure.
// The channel count is fixed at compile time so that the running sums stay in registers: each pixel adds to
// them in turn, and a sum kept in memory would make every addition wait on a store.
template <int channels, typename Belongs>
bool AccumulateChannels(const SampleReader& reader, int left, int top, int right, int bottom, const Belongs& belongs,
                        RegionStatistics& statistics)
{
    std::array<RegionStatistics::Block, channels> blocks{};
    std::array<double, channels> sums{};
    std::int64_t count = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = reader.Row(y);
        for (int x = left; x < right; ++x) {
            if (!belongs(x, y)) {
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                const double v = reader.Value(row, x, c);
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
        for (int x = left; x < right; ++x) {
            if (!belongs(x, y)) {
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                const double d = reader.Value(row, x, c) - blocks[c].mean;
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

template <typename Belongs>
bool AccumulateBlocks(const SampleReader& reader, int left, int top, int right, int bottom, const Belongs& belongs,
                      RegionStatistics& statistics)
{
    return reader.Channels() == 3 ? AccumulateChannels<3>(reader, left, top, right, bottom, belongs, statistics)
                                  : AccumulateChannels<1>(reader, left, top, right, bottom, belongs, statistics);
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
        if (!AccumulateBlocks(
                reader, left, top, right, bottom, [](int, int) { return true; }, *statistics)) {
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
    // Which pixels lie within the focal sum, decided once for both passes over the samples, with the answer the
    // sum of two std::hypot gives. The offsets from the foci are whole numbers, so for an ellipse of modest size
    // the sum is compared in integers: s1 + s2 <= M exactly when r = M^2 - q1 - q2 >= 0 and 4 q1 q2 <= r^2 (qi the
    // squared distances). An integer sum that is not M differs from it by more than 1 / (3 M^3), which for M
    // below kExactMajor is far beyond the rounding of the floating sum, and one that is M has two whole
    // distances, which the floating sum gives exactly. Larger ellipses take the square roots of the same sums,
    // within an ulp of std::hypot, and std::hypot itself where the sum lies within rounding of the limit.
    constexpr double kExactMajor = 2048.0;
    const int width = right - left;
    std::vector<std::uint8_t> inside(std::size_t(width) * std::size_t(std::max(bottom - top, 0)));
    const auto whole = [](double v) { return static_cast<std::int64_t>(v); };
    if (major < kExactMajor) {
        const std::int64_t m2 = whole(major) * whole(major);
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* row = inside.data() + std::size_t(y - top) * std::size_t(width);
            const std::int64_t d1y = y - whole(f1y), d2y = y - whole(f2y);
            for (int x = left; x < right; ++x) {
                const std::int64_t d1x = x - whole(f1x), d2x = x - whole(f2x);
                const std::int64_t q1 = d1x * d1x + d1y * d1y, q2 = d2x * d2x + d2y * d2y;
                const std::int64_t r = m2 - q1 - q2;
                row[x - left] = r >= 0 && 4 * q1 * q2 <= r * r;
            }
        }
    } else {
        const double margin = 1e-9 * (major + 1.0);
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* row = inside.data() + std::size_t(y - top) * std::size_t(width);
            const double d1y = y - f1y, d2y = y - f2y;
            for (int x = left; x < right; ++x) {
                const double d1x = x - f1x, d2x = x - f2x;
                const double quick = std::sqrt(d1x * d1x + d1y * d1y) + std::sqrt(d2x * d2x + d2y * d2y);
                row[x - left] = quick < major - margin   ? 1
                                : quick > major + margin ? 0
                                                         : std::hypot(d1x, d1y) + std::hypot(d2x, d2y) <= major;
            }
        }
    }
    const auto withinFocalSum = [&](int x, int y) {
        return inside[std::size_t(y - top) * std::size_t(width) + std::size_t(x - left)] != 0;
    };
    if (!AccumulateBlocks(reader, left, top, right, bottom, withinFocalSum, *statistics)) {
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
    static AnnotationList list;
    list.Clear();
    return list;
}

AnnotationList& CBurnAnnoOverlayImage::GetStudyAnnotations()
{
    static AnnotationList list;
    list.Clear();
    return list;
}

} // namespace mervok::tarn::annotation
