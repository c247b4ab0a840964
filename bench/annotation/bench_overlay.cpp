// Overlay building for a 2048 x 2048 image with 20 annotations of mixed kinds (lines, measures with labels,
// ellipses, boxes, region labels), from annotation XML to the written overlay plane, in milliseconds per
// image. The baseline beside it builds the same plane with nothing drawn (bitmap, bit gathering, elements).
// Kinds the program does not build yet are drawn by stand-ins of the same shape; the output says which.
// Prints figures; never passes or fails on time.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/framework/ToolDrawing.h"
#include "dicom/PrivateDictionary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
namespace g = mervok::tarn::graphics;

namespace {

enum class Shape { Line, Measure, Ellipse, Box, Label };

// A two-point stand-in: the shape in the tools' style, anti-aliased, with a shadowed label where the kind
// has one.
template <Shape S>
class StandIn : public CTarnAnnotation {
public:
    explicit StandIn(std::string type) : CTarnAnnotation(std::move(type)) {}
    void Draw(CTarnImage& image, g::Canvas& canvas) override
    {
        // The copy is converted to screen coordinates in place below, so the distance further down
        // asks GetPoints() again and measures between the original image points.
        std::vector<POINT> p = GetPoints();
        if (p.size() < 2) {
            return;
        }
        image.ImageToScreenPoints(p);
        const DrawingStyle style = MakeDrawingStyle(image, *this);
        g::Canvas::ScopedState state(canvas);
        canvas.SetSmoothingMode(g::SmoothingMode::AntiAlias);
        // Taking the smaller and larger coordinate gives a box with left <= right and top <=
        // bottom, whichever point was set first.
        const g::RectF box = g::RectF::FromLTRB(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y),
                                                std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y));
        double length = 0.0;
        image.GetDistance(GetPoints()[0], GetPoints()[1], length);
        // S is a template argument, so each instantiation takes the same branch on every call.
        switch (S) {
        case Shape::Line:
            canvas.DrawLine(style.pen, ToPointF(p[0]), ToPointF(p[1]));
            break;
        case Shape::Measure:
            canvas.DrawLine(style.pen, ToPointF(p[0]), ToPointF(p[1]));
            DrawLabel(canvas, style, FormatText("%.2fmm", length), ToPointF(p[1]));
            break;
        case Shape::Ellipse:
            canvas.DrawEllipse(style.pen, box);
            break;
        case Shape::Box:
            canvas.DrawRectangle(style.pen, box);
            break;
        case Shape::Label:
            canvas.DrawEllipse(style.pen, box);
            // The text is fixed, so the cost of this five-line label does not depend on where the
            // points lie.
            DrawLabel(canvas, style, "Length: 123.45mm\nArea: 678.90mm2\nMin: -1000\nMax: 2400\nMean: 12.3",
                      ToPointF(p[1]));
            break;
        }
    }
};

struct Kind {
    const char* type;
    // Used only when the factory has no constructors for this type.
    AnnotationConstructors standIn;
};

// Gives annotation i the type kinds[i % kinds.size()], so kinds must not be empty; 20 annotations
// over five kinds make four of each.
std::string AnnotationXml(const std::vector<Kind>& kinds, int count)
{
    std::string xml = "<annotations>";
    for (int i = 0; i < count; ++i) {
        // The remainders scatter the first points without a random source, so every run draws the
        // same picture. For i = 17, x is 100 + 1649 = 1749 and the second point lies at 1749 + 150
        // + 119 = 2018, the largest x among 20 annotations and still inside the 2048-pixel image.
        const int x = 100 + (i * 97) % 1700, y = 100 + (i * 181) % 1700;
        xml += FormatText("<annotation type=\"%s\" colorset=\"0\" id=\"b%d\"><points count=\"2\">"
                          "<point x=\"%d\" y=\"%d\"/><point x=\"%d\" y=\"%d\"/></points></annotation>",
                          kinds[i % kinds.size()].type, i, x, y, x + 150 + i * 7, y + 90 + i * 5);
    }
    return xml + "</annotations>";
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy and takes the middle element, index 3 of 7. An empty vector has no such
// element, so callers must pass at least one value.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    RegisterPrivateDictionary();
    const std::vector<Kind> kinds = {
        {"TA_ANNO_LINE", ConstructorsOf<StandIn<Shape::Line>>(std::string("TA_ANNO_LINE"))},
        {"TA_ANNO_MEASURE", ConstructorsOf<StandIn<Shape::Measure>>(std::string("TA_ANNO_MEASURE"))},
        {"TA_ANNO_ELLIPSE", ConstructorsOf<StandIn<Shape::Ellipse>>(std::string("TA_ANNO_ELLIPSE"))},
        {"TA_ANNO_BOX", ConstructorsOf<StandIn<Shape::Box>>(std::string("TA_ANNO_BOX"))},
        {"TA_ANNO_ROI", ConstructorsOf<StandIn<Shape::Label>>(std::string("TA_ANNO_ROI"))},
    };
    std::string built, standIns;
    for (const Kind& kind : kinds) {
        if (IsAnnotationTypeAvailable(kind.type)) {
            built += std::string(" ") + kind.type;
        } else {
            // Registration has to come before the first BuildAnnotationOverlay call, because the
            // XML names these types.
            RegisterAnnotationType(kind.type, kind.standIn);
            standIns += std::string(" ") + kind.type;
        }
    }

    constexpr int kSide = 2048;
    CElementList list;
    list.PutInteger(tags::Columns, kSide);
    list.PutInteger(tags::Rows, kSide);
    list.PutText(tags::PixelSpacing, "0.15\\0.15");
    const std::string xml = AnnotationXml(kinds, 20);

    std::vector<double> building, baseline;
    BuildAnnotationOverlay(list, false, xml, BurnSourceImage(), false, 0x6000); // loads the fonts once
    // Alternating the two builds lets a slow change in machine load fall on both figures rather
    // than on one.
    for (int round = 0; round < 7; ++round) {
        auto start = std::chrono::steady_clock::now();
        BuildAnnotationOverlay(list, false, xml, BurnSourceImage(), false, 0x6000);
        building.push_back(Milliseconds(std::chrono::steady_clock::now() - start));

        start = std::chrono::steady_clock::now();
        {
            // The inner block destroys the image before the clock is read, so the baseline
            // includes its teardown. The plane goes to group 0x6002, apart from the 0x6000 passed
            // to the annotated build, as both use the same list.
            CBurnAnnoOverlayImage image(list, kSide, kSide, OverlayGeometryFor(list), nullptr);
            WriteOverlayPlane(list, 0x6002, kSide, kSide, ExtractDrawnPixels(image.GetBitmap(), kSide, kSide));
        }
        baseline.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    // Each name was added with a leading space, so the format has none after the colons and the
    // fallback is " none".
    std::printf("annotation overlay: 2048x2048 image, 20 annotations of 5 kinds (built:%s; stand-ins:%s)\n",
                built.empty() ? " none" : built.c_str(), standIns.empty() ? " none" : standIns.c_str());
    std::printf("  overlay with 20 annotations %8.1f ms per image   empty overlay (baseline) %8.1f ms   "
                "(median of 7, alternating)\n",
                Median(building), Median(baseline));
    return 0;
}
