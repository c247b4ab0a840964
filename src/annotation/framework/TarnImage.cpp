/*
 * Supplies the image base class's default answers and two free helpers built on its interface.
 * Combined conversions chain two virtual steps through image pixels, screen to patient or back,
 * and the second step runs only when the first succeeded. Optional queries answer false or a
 * neutral value, so an implementation overrides just those it supports. The edge search sizes the
 * request's row lists, lets the image fill them and maps each row back to a source y.
 */
#include "annotation/framework/TarnImage.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mervok::tarn::annotation {

double CTarnImage::GetPixelRatio()
{
    return 1.0;
}

bool CTarnImage::ScreenToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out)
{
    // The conversion works in place, so it needs a copy of the caller's points.
    std::vector<POINT> image = points;
    return ScreenToImagePoints(image) && ImageToPatientPoints(image, out);
}

bool CTarnImage::ScreenToPatient(POINT point, CVector3& out)
{
    return ScreenToImage(point) && ImageToPatient(point, out);
}

bool CTarnImage::PatientToScreenPoints(const std::vector<CVector3>& points, std::vector<POINT>& out,
                                       std::vector<double>* distances)
{
    return PatientToImagePoints(points, out, distances) && ImageToScreenPoints(out);
}

bool CTarnImage::PatientToScreen(const CVector3& point, POINT& out, double* distance)
{
    return PatientToImage(point, out, distance) && ImageToScreen(out);
}

bool CTarnImage::GetImagePlane(CVector3&, CVector3&, CVector3&)
{
    return false;
}
bool CTarnImage::GetSliceThickness(double&)
{
    return false;
}
std::uintptr_t CTarnImage::ReservedQuery()
{
    return 0;
}

bool CTarnImage::GetOutputScale(double& o1, double& o2, double& o3, double& o4)
{
    o1 = o2 = o3 = o4 = 0.0;
    return false;
}

bool CTarnImage::GetPolygonStatistics(const std::vector<POINT>&, RegionStatistics*)
{
    return false;
}

bool CTarnImage::GetZoomedPixels(POINT, POINT, double, std::optional<graphics::Bitmap>&)
{
    return false;
}

bool CTarnImage::ReservedFlag()
{
    return false;
}
double CTarnImage::ScaleValue(double raw)
{
    return raw;
}
std::string CTarnImage::GetValueUnits()
{
    return {};
}

bool CTarnImage::GetDistance(POINT a, POINT b, double& distance)
{
    const ToolSpacing spacing = ReadToolSpacing(*this);
    // The distance is written either way: false tells the caller that it is in pixels, not that
    // measuring failed.
    distance = spacing.known ? DistanceScaled(a, b, spacing.x, spacing.y) : Distance(a, b);
    return spacing.known;
}

std::vector<AnnotationPtr> CTarnImage::FindAnnotations(const std::string&)
{
    return {};
}

int CTarnImage::GetZoomedPixelsFormat()
{
    return 0;
}

bool ViewImageToScreen(CTarnImage& image, POINT& point)
{
    return image.SourceToImage(point) && image.ImageToScreen(point);
}

std::vector<EdgeRow> SearchEdgeRows(CTarnImage& image, EdgeProfileRequest& request, double resolution)
{
    // Widened to 64 bits before subtracting, so extreme corners cannot overflow an int.
    const double height = double(std::int64_t(request.bottom) - request.top);
    int imageWidth = 0, imageHeight = 0, bits = 0;
    image.GetImageSize(imageWidth, imageHeight, bits);
    // Rounds to the nearest row count and then clamps it: height 100 at resolution 0.5 gives 50
    // rows, and an inverted box gives one.
    const int rows = std::min(std::max(1, TruncToInt(height * resolution + 0.5).value_or(1)), std::max(1, imageHeight));
    request.leftEdges.assign(std::size_t(rows), -1);
    request.rightEdges.assign(std::size_t(rows), -1);
    std::vector<EdgeRow> found;
    if (!image.FindEdgeProfile(request)) {
        return found;
    }
    // The image may have resized either list, so only rows present in both are read.
    const std::size_t answered = std::min({std::size_t(rows), request.leftEdges.size(), request.rightEdges.size()});
    found.reserve(answered);
    for (std::size_t i = 0; i < answered; ++i) {
        // Divides by the rows asked for, not those answered, so a short answer keeps its places:
        // with top 20, height 100 and 50 rows, row 10 lies at y 40.
        const int y = TruncToInt(double(i) / rows * height + request.top).value_or(0);
        found.push_back({y, request.leftEdges[i], request.rightEdges[i]});
    }
    return found;
}

} // namespace mervok::tarn::annotation
