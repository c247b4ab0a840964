/*
 * Holds a black RGB bitmap with a canvas on it and answers a drawing annotation's questions about
 * it: where an image point falls on the screen, how large a pixel is, what colour was drawn. Point
 * conversions combine a display matrix and an image matrix, one of them inverted, then apply the
 * zoom and round to whole pixels. Nothing is cached: bitmap size and geometry are read again at
 * each call, so a geometry changed through MutableGeometry counts from the next conversion on.
 * Both zoom factors must be nonzero, since they are divided by.
 */
#include "annotation/framework/OverlayImage.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/geometry/GeometryFunctions.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace mervok::tarn::annotation {

// The canvas is built on m_bitmap, so the bitmap must stay declared before it: members are
// constructed in declaration order and destroyed in reverse.
COverlayImage::COverlayImage(int width, int height, const OverlayGeometry& geometry)
    : m_bitmap(width, height, graphics::PixelFormat::Rgb24),
      m_canvas(std::make_unique<graphics::CairoCanvas>(m_bitmap)),
      m_geometry(geometry)
{
    m_canvas->SetInterpolationMode(graphics::InterpolationMode::HighQualityBicubic);
}

COverlayImage::~COverlayImage() = default;

CMatrix3 COverlayImage::GetImageMatrix() const
{
    const double w = m_bitmap.Width();
    const double h = m_bitmap.Height();
    const double theta = m_geometry.rotation * std::numbers::pi / 180.0;
    // The leftmost factor acts first: turn about the centre, stretch to the bitmap, move the
    // origin to the top-left corner. The mirroring comes after the turn, so it runs along the
    // bitmap's width at any rotation.
    return CMatrix3::Rotation(theta) * CMatrix3::Scaling(m_geometry.flip ? -w : w, h) *
           CMatrix3::Translation(Point2D{w / 2.0, h / 2.0});
}

CMatrix3 COverlayImage::GetDisplayMatrix() const
{
    const double w = m_bitmap.Width();
    const double h = m_bitmap.Height();
    const double theta = -m_geometry.rotation * std::numbers::pi / 180.0;
    // The sides of the frame before the turn. A 200 x 100 bitmap at 90 degrees gives m = 100 and o
    // = 200; at 180 degrees both sums are negative, hence the fabs.
    const double m = std::fabs(w * std::cos(theta) - h * std::sin(theta));
    const double o = std::fabs(w * std::sin(theta) + h * std::cos(theta));
    return CMatrix3::Scaling(m, o) * CMatrix3::Translation(Point2D{m / 2.0, o / 2.0});
}

std::optional<POINT> COverlayImage::Convert(const CMatrix3& m, POINT p, bool toScreen) const
{
    const CVector3 q = m.TransformVector(p.x, p.y, 1.0);
    const double x = toScreen ? q.x * m_geometry.zoomX : q.x / m_geometry.zoomX;
    const double y = toScreen ? q.y * m_geometry.zoomY : q.y / m_geometry.zoomY;
    // Half up for every sign, so a point on an identity view never moves, negative coordinates included.
    return RoundPointHalfUp({x, y});
}

// Results are gathered in a second vector and moved over only at the end, so a point that fails
// midway leaves the caller's list whole. An empty list succeeds as long as there is a matrix.
bool COverlayImage::ConvertPoints(const std::optional<CMatrix3>& m, std::vector<POINT>& points, bool toScreen) const
{
    if (!m) {
        return false;
    }
    std::vector<POINT> converted;
    converted.reserve(points.size());
    for (const POINT& p : points) {
        const std::optional<POINT> q = Convert(*m, p, toScreen);
        if (!q) {
            return false;
        }
        converted.push_back(*q);
    }
    points = std::move(converted);
    return true;
}

// Goes from the image frame back to unit coordinates, then onto the bitmap. Mirrored, unturned and
// 200 wide, x = 50 becomes -0.25, then 50 + 100 = 150; a zoom of 2 applied by Convert makes it
// 300.
std::optional<CMatrix3> COverlayImage::ImageToScreenMatrix() const
{
    const std::optional<CMatrix3> display = GetDisplayMatrix().Inverse();
    return display ? std::optional<CMatrix3>(*display * GetImageMatrix()) : std::nullopt;
}

std::optional<CMatrix3> COverlayImage::ScreenToImageMatrix() const
{
    const std::optional<CMatrix3> image = GetImageMatrix().Inverse();
    return image ? std::optional<CMatrix3>(*image * GetDisplayMatrix()) : std::nullopt;
}

bool COverlayImage::ImageToScreen(POINT& point)
{
    std::vector<POINT> points{point};
    if (!ConvertPoints(ImageToScreenMatrix(), points, true)) {
        return false;
    }
    point = points[0];
    return true;
}

bool COverlayImage::ImageToScreenPoints(std::vector<POINT>& points)
{
    return ConvertPoints(ImageToScreenMatrix(), points, true);
}

bool COverlayImage::ScreenToImage(POINT& point)
{
    std::vector<POINT> points{point};
    if (!ConvertPoints(ScreenToImageMatrix(), points, false)) {
        return false;
    }
    point = points[0];
    return true;
}

bool COverlayImage::ScreenToImagePoints(std::vector<POINT>& points)
{
    return ConvertPoints(ScreenToImageMatrix(), points, false);
}

// Source and image coordinates are the same here, so points stay as they are and the conversion
// succeeds.
bool COverlayImage::ImageToSource(POINT&)
{
    return true;
}
bool COverlayImage::ImageToSourcePoints(std::vector<POINT>&)
{
    return true;
}
bool COverlayImage::SourceToImage(POINT&)
{
    return true;
}
bool COverlayImage::SourceToImagePoints(std::vector<POINT>&)
{
    return true;
}
// No position in the patient is kept, so the patient conversions fail and leave their outputs
// untouched.
bool COverlayImage::ImageToPatientPoints(const std::vector<POINT>&, std::vector<CVector3>&)
{
    return false;
}
bool COverlayImage::ImageToPatient(POINT, CVector3&)
{
    return false;
}
bool COverlayImage::PatientToImagePoints(const std::vector<CVector3>&, std::vector<POINT>&, std::vector<double>*)
{
    return false;
}
bool COverlayImage::PatientToImage(const CVector3&, POINT&, double*)
{
    return false;
}

// Both spacings are needed; with either one absent, x and y keep the caller's values.
bool COverlayImage::GetPixelSpacing(double& x, double& y)
{
    if (!m_geometry.spacingX || !m_geometry.spacingY) {
        return false;
    }
    x = *m_geometry.spacingX;
    y = *m_geometry.spacingY;
    return true;
}

// Ignored: the spacing stays the one in the geometry.
void COverlayImage::SetPixelSpacing(double, double, bool) {}

bool COverlayImage::GetScreenPixelSpacing(double& x, double& y)
{
    if (!m_geometry.spacingX || !m_geometry.spacingY) {
        return false;
    }
    // Zooming in makes a screen pixel cover less: 0.5 mm at zoom 2 is 0.25 mm.
    x = *m_geometry.spacingX / m_geometry.zoomX;
    y = *m_geometry.spacingY / m_geometry.zoomY;
    return true;
}

void COverlayImage::GetZoom(double& x, double& y)
{
    x = m_geometry.zoomX;
    y = m_geometry.zoomY;
}

void COverlayImage::GetImageSize(int& width, int& height, int& bitsPerPixel)
{
    width = m_bitmap.Width();
    height = m_bitmap.Height();
    bitsPerPixel = m_bitmap.Format() == graphics::PixelFormat::Rgb24 ? 24 : 32;
}

std::uint32_t COverlayImage::GetPixelColor(int x, int y)
{
    const graphics::Color c = m_bitmap.GetPixel(x, y);
    // Packed with red in the lowest byte: R 16, G 32, B 48 gives 0x302010. The colour is the
    // drawing surface's, not the DICOM sample's.
    return (std::uint32_t(c.B()) << 16) | (std::uint32_t(c.G()) << 8) | c.R();
}

void COverlayImage::ReservedNotify(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

bool COverlayImage::GetRegionStatistics(int, POINT, POINT, RegionStatistics*)
{
    return false;
}
bool COverlayImage::FindEdgeProfile(EdgeProfileRequest&)
{
    return false;
}
bool COverlayImage::GetSphereStatistics(const CVector3&, double, SphereStatistics&)
{
    return false;
}

AnnotationList& COverlayImage::GetAnnotations()
{
    return m_annotations;
}

void COverlayImage::ReservedSetter(std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

} // namespace mervok::tarn::annotation
