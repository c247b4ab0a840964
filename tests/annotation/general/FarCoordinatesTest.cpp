// Annotations read from a file with points at the far ends of the coordinate range (a corrupt or hostile
// file): each kind draws its figure where the points lie, with no sum or product wrapping round to the
// other end of the range and no label that is not a number.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The figures, drawn at offsets from a far corner; each sign of the offsets points away from the origin
// in the far corner's direction, so sums of two coordinates leave 32 bits.
struct Figure {
    const char* type;
    std::vector<POINT> offsets;
    const char* text; // a child element the kind needs besides its points
};

const Figure kFigures[] = {
    {"TA_ANNO_IMANGLE", {{0, 0}, {20, 0}, {0, 100}, {20, 100}, {0, 200}, {0, 220}, {100, 200}, {100, 220}}, ""},
    {"TA_ANNO_ROI", {{0, 0}, {100, 100}, {120, 120}}, ""},
    {"TA_ANNO_FREEHANDROI", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, ""},
    {"TA_ANNO_CIRCLE", {{0, 50}, {50, 0}, {100, 50}}, ""},
    {"TA_ANNO_ANGLE", {{50, 50}, {100, 50}, {50, 0}, {70, 30}}, ""},
    {"TA_ANNO_MEASURE", {{0, 0}, {100, 0}, {100, 0}}, ""},
    {"TA_ANNO_MEASURE_COMPARE", {{0, 0}, {10, 0}, {30, 0}}, ""},
    {"TA_ANNO_TEXT", {{0, 0}}, "<text>far</text>"},
};

// Every coordinate the canvas was given: the points of each call and its rectangle's corner.
std::vector<double> Coordinates(const g::RecordingCanvas& canvas)
{
    std::vector<double> values;
    for (const g::DrawCall& call : canvas.Calls()) {
        for (const g::PointF& p : call.points) {
            values.push_back(p.x);
            values.push_back(p.y);
        }
        if (call.rect.width != 0.0 || call.rect.height != 0.0 || call.kind == g::CallKind::DrawString) {
            values.push_back(call.rect.x);
            values.push_back(call.rect.y);
        }
    }
    return values;
}

TEST(FarCoordinates, EveryKindDrawsWhereItsPointsLie)
{
    // 2147483000 + offsets stays within 32 bits; the sum of two such coordinates does not.
    constexpr double kFar = 2147483000.0;
    for (const double sign : {1.0, -1.0}) {
        for (const Figure& figure : kFigures) {
            SCOPED_TRACE(std::string(figure.type) + (sign > 0 ? " near +2^31" : " near -2^31"));
            std::vector<POINT> points;
            for (const POINT& o : figure.offsets) {
                points.push_back({std::int32_t(sign * (kFar + o.x)), std::int32_t(sign * (kFar + o.y))});
            }
            const std::string xml = FigureXml(figure.type, points, figure.text);
            const AnnotationPtr made = CreateAnnotationFromXml(ParseXml(xml));
            ASSERT_TRUE(made);
            ASSERT_EQ(made->GetPoints(), points);

            FakeImage image;
            for (const int state : {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover}) {
                made->SetState(state);
                g::RecordingCanvas canvas;
                made->Draw(image, canvas);
                ASSERT_FALSE(canvas.Calls().empty());
                for (const double v : Coordinates(canvas)) {
                    ASSERT_TRUE(std::isfinite(v));
                    // Labels and heads reach a few thousand pixels beyond the points at most.
                    EXPECT_LT(std::fabs(v - sign * kFar), 5000.0) << v;
                }
                for (const std::string& text : canvas.Texts()) {
                    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
                    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
                }
            }
        }
    }
}

} // namespace
