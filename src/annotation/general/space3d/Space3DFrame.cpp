/*
 * Wraps the varying part of a patient-space tool, passed in as a callback, in the steps that
 * surround it: projection and canvas state for drawing, state changes for creating clicks, and the
 * base part for XML. Exceptions from the callbacks are logged here and turned into a skipped
 * drawing, an abandoned annotation or a result of 0. The click and XML functions call the 3D base
 * by qualified name, because the tools' own overrides call them.
 */
#include "annotation/general/space3d/Space3DFrame.h"

#include "annotation/framework/AnnotationXmlHelpers.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/general/CreationClicks.h"
#include "common/TarnException.h"

namespace mervok::tarn::annotation {

void DrawProjected(CTarnImage& image, graphics::Canvas& canvas, const std::vector<CVector3>& points,
                   const std::function<void(const PatientProjection& projection)>& draw)
{
    // Declared outside the try block so that the state is also restored after an early return or a
    // logged exception.
    graphics::Canvas::ScopedState state(canvas);
    try {
        PatientProjection projection;
        // Equal sizes let the callback use one index for the patient points, the screen points and
        // the distances.
        if (!image.PatientToScreenPoints(points, projection.screen, &projection.distances) ||
            projection.screen.size() != points.size() || projection.distances.size() != points.size()) {
            return;
        }
        canvas.SetSmoothingMode(graphics::SmoothingMode::AntiAlias);
        draw(projection);
    } catch (...) {
        LogCurrentException();
    }
}

void EmptyRegionWhenProjected(CTarnImage& image, const std::vector<CVector3>& points, graphics::Region& region)
{
    try {
        std::vector<POINT> screen;
        if (image.PatientToScreenPoints(points, screen, nullptr)) {
            region.MakeEmpty();
        }
    } catch (...) {
        LogCurrentException();
    }
}

DrawingStyle MakeSolidStyle(CTarnImage& image, const CTarnAnnotation& annotation)
{
    DrawingStyle style = MakeDrawingStyle(image, annotation);
    style.pen.SetDashStyle(graphics::DashStyle::Solid);
    return style;
}

void DrawPlaneMarks(graphics::Canvas& canvas, const DrawingStyle& style, const PatientProjection& projection,
                    const std::string& label)
{
    for (std::size_t i = 0; i < projection.screen.size(); ++i) {
        const graphics::PointF p = ToPointF(projection.screen[i]);
        // Distance counts on either side of the plane: 0.009 mm gives a square, 0.01 mm already a
        // cross.
        if (projection.OnPlane(i)) {
            canvas.FillRectangle(style.brush, HandleSquare(p, style.penWidth));
            if (!label.empty()) {
                DrawLabel(canvas, style, label, p);
            }
        } else {
            DrawCrossMark(canvas, style.pen, p, 2.0 * style.penWidth);
        }
    }
}

bool CreatingClick(CTarnAnnotation& annotation, const std::function<bool()>& click)
{
    try {
        return click();
    } catch (...) {
        LogCurrentException();
        // Points added before the exception are not removed; only the state changes.
        annotation.SetState(CTarnAnnotation::kStatePassive);
        return true;
    }
}

bool PointByPointClick(CTarn3DAnnotation& annotation, CTarnImage& image, POINT screenPoint,
                       const std::function<bool(std::size_t count)>& later)
{
    if (annotation.GetState() != CTarnAnnotation::kStateCreating) {
        // A virtual call would land in the tool's override again and recurse without end.
        return annotation.CTarn3DAnnotation::OnLButtonDown(image, screenPoint);
    }
    return CreatingClick(annotation, [&] {
        // Counted before the click takes effect: the first click leaves two points, so the second
        // one calls later with 2.
        const std::size_t n = annotation.GetPoints3D().size();
        if (n == 0) {
            StartFigureAtClick(annotation, image, screenPoint);
            return false;
        }
        return later(n);
    });
}

void ReadVectorChild(const xmlcc::Element& parent, const char* name, CVector3& v)
{
    if (const xmlcc::ElementPtr child = parent.FindChild(name)) {
        // The three values are read before v is assigned, so each fallback is the old component. A
        // child with just y="2" turns (1, 1, 1) into (1, 2, 1).
        v = {XmlDouble(*child, "x", v.x), XmlDouble(*child, "y", v.y), XmlDouble(*child, "z", v.z)};
    }
}

int Write3DXml(CTarn3DAnnotation& annotation, xmlcc::ElementPtr& element,
               const std::function<void(const xmlcc::ElementPtr& element)>& writeOwn)
{
    try {
        // The base part comes first because the element, passed by reference, may be supplied by
        // it; that is also why the null check follows the call.
        if (annotation.CTarn3DAnnotation::ToXML(element) == 0) {
            throw Exception("unable to convert annotation to XML");
        }
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        writeOwn(element);
        return 1;
    } catch (...) {
        LogCurrentException();
        return 0;
    }
}

int Read3DXml(CTarn3DAnnotation& annotation, const xmlcc::ElementPtr& element,
              const std::function<void(const xmlcc::Element& element)>& readOwn)
{
    try {
        if (!element) {
            throw Exception("InValid ElementPtr (Root Node) Not Supported");
        }
        // Reading reverses the order of writing, and the base part's result becomes the result of
        // the whole.
        readOwn(*element);
    } catch (...) {
        LogCurrentException();
        return 0;
    }
    return annotation.CTarn3DAnnotation::FromXML(element);
}

} // namespace mervok::tarn::annotation
