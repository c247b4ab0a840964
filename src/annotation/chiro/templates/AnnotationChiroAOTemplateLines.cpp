/*
 * Turns the placement of two picture templates into a line across the whole image. On the analysis
 * key, a template passes its first point and rotation to AxisLine, which has
 * UprightAxisAcrossImage find the two ends and builds the line class that belongs to the template.
 * Without usable ends no line is handed over, yet the key still counts as handled.
 */
#include "annotation/chiro/templates/AnnotationChiroAOTemplateLines.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/templates/TemplatePictures.h"
#include "annotation/chiro/templates/TemplateValueEntry.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"
#include "annotation/geometry/Point.h"

#include <cmath>
#include <numbers>

namespace mervok::tarn::annotation {

// Writes top and bottom only on success. In source coordinates, an anchor at (200, 300) in an
// image 1000 high gives (200, 0) and (200, 1000) at rotation 0. At 45 degrees the ends are (500,
// 0) and (-500, 1000), so they can lie beyond the sides.
bool UprightAxisAcrossImage(CTarnImage& image, POINT anchor, double rotation, POINT& top, POINT& bottom)
{
    int width = 0, height = 0, bits = 0;
    image.GetImageSize(width, height, bits);
    std::vector<POINT> points{anchor};
    if (!image.ImageToSourcePoints(points)) {
        return false;
    }
    const double t = rotation * std::numbers::pi / 180.0;
    // Image y grows downward, so rotation 0 points to (0, -1).
    const CVector3 up(std::sin(t), -std::cos(t), 0.0);
    const CVector3 across(1.0, 0.0, 0.0);
    const CVector3 a = IntersectRays(points[0], up, {0, 0}, across);
    const CVector3 b = IntersectRays(points[0], up, {width, height}, across);
    // Adding a half before truncating rounds a positive coordinate to the nearest pixel, 10.6 to
    // 11.
    const std::optional<POINT> start = PointOf(TruncToInt(a.x + 0.5), TruncToInt(a.y + 0.5));
    const std::optional<POINT> end = PointOf(TruncToInt(b.x + 0.5), TruncToInt(b.y + 0.5));
    if (!start || !end || *start == *end) {
        return false;
    }
    std::vector<POINT> ends{*start, *end};
    if (!image.SourceToImagePoints(ends)) {
        return false;
    }
    top = ends[0];
    bottom = ends[1];
    return true;
}

namespace {

// The line of the class through the template's anchor, handed over as a factory copy.
template <class Line>
AnnotationPtr AxisLine(CTarnImage& image, const std::vector<POINT>& points, double rotation)
{
    POINT top{}, bottom{};
    if (points.empty() || !UprightAxisAcrossImage(image, points[0], rotation, top, bottom)) {
        return nullptr;
    }
    return std::make_shared<Line>(top, bottom);
}

} // namespace

CAnnotationChiroAOTemplateFCL::CAnnotationChiroAOTemplateFCL()
    : CAnnotationBitmap(kTypeName, TemplatePictureResource(kFclPictureResource))
{}

graphics::SizeF CAnnotationChiroAOTemplateFCL::GetPixelSize() const
{
    return {double(0.2536f), double(0.2538f)};
}

bool CAnnotationChiroAOTemplateFCL::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key == kPictureKey) {
        m_useAlternateBitmap = !m_useAlternateBitmap;
        // Swaps the picture alone: the pixel size and the class of the line handed over stay the
        // same.
        LoadImageResource(m_useAlternateBitmap ? kVslPictureResource : kFclPictureResource);
        return true;
    }
    if (key != kTemplateAnalysisKey) {
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    if (const AnnotationPtr line = AxisLine<CAnnotationChiroAO_FCL>(image, m_points, GetRotation())) {
        HandOverCopyOf(line);
    }
    return true;
}

CAnnotationChiroAOTemplateVSL::CAnnotationChiroAOTemplateVSL()
    : CAnnotationBitmap(kTypeName, TemplatePictureResource(kVslPictureResource))
{}

graphics::SizeF CAnnotationChiroAOTemplateVSL::GetPixelSize() const
{
    return {double(0.27f), double(0.27f)};
}

bool CAnnotationChiroAOTemplateVSL::OnKeyDown(CTarnImage& image, KeyCode key, int step)
{
    if (key != kTemplateAnalysisKey) {
        return CAnnotationBitmap::OnKeyDown(image, key, step);
    }
    // Differs from the FCL template in the line class it builds; the axis is found in the same
    // way.
    if (const AnnotationPtr line = AxisLine<CAnnotationChiroAO_VSL>(image, m_points, GetRotation())) {
        HandOverCopyOf(line);
    }
    return true;
}

} // namespace mervok::tarn::annotation
