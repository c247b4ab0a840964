#include "annotation/framework/TarnImage.h"

#include "annotation/framework/AnnotationList.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "graphics/Bitmap.h"

#include <cmath>

namespace mervok::tarn::annotation {

double CTarnImage::GetPixelRatio()
{
    return 1.0;
}

bool CTarnImage::ScreenToPatientPoints(const std::vector<POINT>& points, std::vector<CVector3>& out)
{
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

} // namespace mervok::tarn::annotation
