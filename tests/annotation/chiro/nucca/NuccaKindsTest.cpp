// Every NUCCA kind read from XML with fewer points than it is made of, as a damaged or hand-edited file gives
// it: drawing it, asking its values and its update region must log no error, draw no point that is not
// finite, and leave its points as they were.
#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/chiro/nucca/NuccaLines.h"
#include "annotation/framework/AnnotationList.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

TEST(NuccaKinds, TooFewPointsFromXmlDrawNothingHarmful)
{
    struct Kind {
        const char* type;
        std::size_t points; // what the kind is made of
    };
    const Kind kinds[] = {
        {"TA_ANNO_CHIRO_NUCCA_AR", 6},    {"TA_ANNO_CHIRO_NUCCA_VFL", 8},  {"TA_ANNO_CHIRO_NUCCA_VSP", 4},
        {"TA_ANNO_CHIRO_NUCCA_OUT_V", 1}, {"TA_ANNO_CHIRO_NUCCA_PL", 2},   {"TA_ANNO_CHIRO_NUCCA_IML", 2},
        {"TA_ANNO_CHIRO_NUCCA_PROT", 2},  {"TA_ANNO_CHIRO_ORTHO_PROT", 2}, {"TA_ANNO_CHIRO_NUCCA_ACL", 2},
        {"TA_ANNO_CHIRO_NUCCA_SLINE", 2}, {"TA_ANNO_CHIRO_NUCCA_A_C", 4},  {"TA_ANNO_CHIRO_NUCCA_A_A", 4},
        {"TA_ANNO_CHIRO_ORTHO_C_A", 4},   {"TA_ANNO_CHIRO_ORTHO_A_A", 4},  {"TA_ANNO_CHIRO_NUCCA_CONTACT", 1},
    };
    const std::vector<POINT> spread{{120, 140}, {260, 150}, {110, 300}, {250, 320},
                                    {90, 400},  {300, 410}, {150, 60},  {210, 70}};
    for (const Kind& kind : kinds) {
        for (std::size_t n = 0; n < kind.points; ++n) {
            SCOPED_TRACE(std::string(kind.type) + " with " + std::to_string(n) + " points");
            // The reference lines the kinds look up are present, so their look-ups run too.
            FakeImage image;
            image.SetSquareSpacing(0.2);
            image.annotations.Add(std::make_shared<CAnnotationChiroAO_FCL>(POINT{300, 0}, POINT{310, 500}));
            image.annotations.Add(RestingTool<CAnnotationChiroNUCCAIML>({{100, 320}, {400, 250}}));
            image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_PL", {{0, 50}, {500, 60}}));
            image.annotations.Add(FigureFromXml("TA_ANNO_CHIRO_NUCCA_VFL", spread));

            const std::vector<POINT> points(spread.begin(), spread.begin() + std::ptrdiff_t(n));
            const AnnotationPtr tool = FigureFromXml(kind.type, points);
            ASSERT_NE(tool, nullptr);
            image.annotations.Add(tool);
            LogCapture log;
            for (const int state : {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateHover}) {
                tool->SetState(state);
                g::RecordingCanvas canvas;
                tool->Draw(image, canvas);
                for (const g::DrawCall& call : canvas.Calls()) {
                    for (const g::PointF& p : call.points) {
                        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << g::CallKindName(call.kind);
                    }
                }
            }
            g::Region region(g::RectF(0, 0, 100, 100));
            tool->AddUpdateRegion(image, region);
            EXPECT_TRUE(std::isfinite(tool->GetValue(image)));
            EXPECT_TRUE(std::isfinite(tool->GetContactOffset(image)));
            const CVector3 d = tool->GetDirection();
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
            EXPECT_EQ(tool->GetPoints(), points);
            EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
        }
    }
}

} // namespace
