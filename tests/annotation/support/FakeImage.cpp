/*
 * Gives tests an image whose spacing, zoom, rotation and flip are set directly, and a variant that
 * lies on a flat plane in patient space. The setters write into the geometry kept by
 * COverlayImage. Screen conversions go on to that base class unless the matching flag in fail is
 * set, while source conversions leave the coordinates as they are. In the patient variant the list
 * conversions call the single-point ones, so fail.patient and the spacing rule act the same on
 * both.
 */
#include "annotation/support/FakeImage.h"

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation::testing {

FakeImage::FakeImage(int width, int height)
    : COverlayImage(width, height, OverlayGeometry{0, false, 1.0, 1.0, 1.0, 1.0})
{}

void FakeImage::SetSpacing(double x, double y)
{
    MutableGeometry().spacingX = x;
    MutableGeometry().spacingY = y;
}

void FakeImage::ClearSpacing()
{
    // The spacings become empty, not zero, so an image without a known pixel size can be told from
    // one with a size.
    MutableGeometry().spacingX.reset();
    MutableGeometry().spacingY.reset();
}

void FakeImage::SetSquareSpacing(std::optional<double> millimetresPerPixel)
{
    if (millimetresPerPixel) {
        SetSpacing(*millimetresPerPixel, *millimetresPerPixel);
    } else {
        ClearSpacing();
    }
}

void FakeImage::SetZoom(double x, double y)
{
    MutableGeometry().zoomX = x;
    MutableGeometry().zoomY = y;
}

void FakeImage::SetRotation(int degrees)
{
    MutableGeometry().rotation = degrees;
}
void FakeImage::SetFlip(bool flip)
{
    MutableGeometry().flip = flip;
}

bool FakeImage::ScreenToImagePoints(std::vector<POINT>& points)
{
    // The flag is tested first, so a forced failure never reaches the base class and the points
    // keep their values.
    return !fail.screenToImage && COverlayImage::ScreenToImagePoints(points);
}
bool FakeImage::ScreenToImage(POINT& point)
{
    return !fail.screenToImage && COverlayImage::ScreenToImage(point);
}
bool FakeImage::ImageToScreen(POINT& point)
{
    return !fail.imageToScreen && COverlayImage::ImageToScreen(point);
}
bool FakeImage::ImageToScreenPoints(std::vector<POINT>& points)
{
    return !fail.imageToScreen && COverlayImage::ImageToScreenPoints(points);
}
bool FakeImage::ImageToSource(POINT&)
{
    // The point is not touched, so on success source and image coordinates are the same.
    return !fail.imageToSource;
}
bool FakeImage::ImageToSourcePoints(std::vector<POINT>&)
{
    return !fail.imageToSource;
}
bool FakeImage::SourceToImage(POINT&)
{
    return !fail.sourceToImage;
}
bool FakeImage::SourceToImagePoints(std::vector<POINT>&)
{
    return !fail.sourceToImage;
}

void FakeImage::SetPixelSpacing(double x, double y, bool wholeSeries)
{
    // The call is only recorded. The image's own spacing stays as it was; SetSpacing is what
    // changes it.
    spacingCalls.push_back({x, y, wholeSeries});
}

bool FakeImage::GetOutputScale(double& o1, double& o2, double& o3, double& o4)
{
    if (!m_outputScale) {
        return COverlayImage::GetOutputScale(o1, o2, o3, o4);
    }
    o1 = (*m_outputScale)[0];
    o2 = (*m_outputScale)[1];
    o3 = (*m_outputScale)[2];
    o4 = (*m_outputScale)[3];
    return true;
}

bool FakeImage::FindEdgeProfile(EdgeProfileRequest& request)
{
    // Calling an empty std::function would throw, so without a script the search simply reports
    // failure.
    return edgeProfile ? edgeProfile(request) : false;
}

std::vector<AnnotationPtr> FakeImage::FindAnnotations(const std::string& typeName)
{
    std::vector<AnnotationPtr> found;
    // The name under which the list holds an annotation plays no part; only its type is compared,
    // and null entries are skipped.
    for (const auto& [name, annotation] : annotations) {
        if (annotation && annotation->GetType() == typeName) {
            found.push_back(annotation);
        }
    }
    return found;
}

FakePatientImage::FakePatientImage(int width, int height) : FakeImage(width, height) {}

void FakePatientImage::Spacing(double& sx, double& sy)
{
    // Without a spacing one pixel counts as one millimetre, which also keeps the divisions in
    // PatientToImage away from zero.
    if (!GetPixelSpacing(sx, sy)) {
        sx = sy = 1.0;
    }
}

bool FakePatientImage::ImageToPatient(POINT p, CVector3& out)
{
    if (fail.patient) {
        return false;
    }
    double sx, sy;
    Spacing(sx, sy);
    // With origin (10, 20, 5), spacing 0.5 x 2 and the default directions, pixel (4, 3) gives (12,
    // 26, 5).
    out = {origin.x + p.x * sx * rowDirection.x + p.y * sy * columnDirection.x,
           origin.y + p.x * sx * rowDirection.y + p.y * sy * columnDirection.y,
           origin.z + p.x * sx * rowDirection.z + p.y * sy * columnDirection.z};
    return true;
}

bool FakePatientImage::ImageToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out)
{
    // Collected apart from out, so a point that fails leaves the caller's list unchanged. An empty
    // input succeeds and empties out.
    std::vector<CVector3> converted;
    for (const POINT& p : points) {
        CVector3 v;
        if (!ImageToPatient(p, v)) {
            return false;
        }
        converted.push_back(v);
    }
    out = std::move(converted);
    return true;
}

bool FakePatientImage::PatientToImage(const CVector3& point, POINT& out, double* distance)
{
    if (fail.patient) {
        return false;
    }
    double sx, sy;
    Spacing(sx, sy);
    // The inverse of ImageToPatient, which holds only while the two directions are perpendicular
    // unit vectors. With the same origin and spacing, (12.4, 26, 8) gives d = (2.4, 6, 3), so the
    // pixel is (5, 3) and the distance 3.
    const CVector3 d(point.x - origin.x, point.y - origin.y, point.z - origin.z);
    const std::optional<POINT> rounded =
        PointOf(RoundToInt(d.Dot(rowDirection) / sx), RoundToInt(d.Dot(columnDirection) / sy));
    // Nothing has been written yet, so out and distance keep their values on failure.
    if (!rounded) {
        return false;
    }
    out = *rounded;
    if (distance) {
        *distance = d.Dot(rowDirection.Cross(columnDirection));
    }
    return true;
}

bool FakePatientImage::PatientToImagePoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                                            std::vector<double>* distances)
{
    std::vector<POINT> converted;
    std::vector<double> d;
    for (const CVector3& p : points) {
        POINT q;
        double distance = 0.0;
        if (!PatientToImage(p, q, &distance)) {
            return false;
        }
        converted.push_back(q);
        d.push_back(distance);
    }
    out = std::move(converted);
    // The distances are optional; a caller that passes null gets the points alone.
    if (distances) {
        *distances = std::move(d);
    }
    return true;
}

// Answers even when fail.patient is set, as that flag stops only the point conversions.
bool FakePatientImage::GetImagePlane(CVector3& row, CVector3& column, CVector3& position)
{
    row = rowDirection;
    column = columnDirection;
    position = origin;
    return true;
}

bool FakePatientImage::GetSliceThickness(double& thickness)
{
    if (!sliceThickness) {
        return false;
    }
    thickness = *sliceThickness;
    return true;
}

} // namespace mervok::tarn::annotation::testing
