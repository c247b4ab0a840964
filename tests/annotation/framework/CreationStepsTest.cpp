// The creation steps several tools share, here the chained clicks with and without giving up.
#include "annotation/framework/CreationSteps.h"

#include "annotation/support/FakeImage.h"
#include "annotation/support/TestAnnotations.h"
#include "common/TarnException.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

class ThrowingOnSetAnnotation : public TestAnnotation {
public:
    void SetScreenPoint(CTarnImage&, std::size_t, POINT) override { throw Exception("no such point"); }
};

TEST(ChainedClick, FiveClicksPlaceTheFigureAndAFurtherClickGivesItUpOrIsIgnored)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    for (const ExtraClick extra : {ExtraClick::GivesUp, ExtraClick::Ignored}) {
        TestAnnotation figure;
        const std::vector<POINT> clicks{{20, 20}, {40, 20}, {60, 40}, {80, 40}, {100, 60}};
        for (std::size_t k = 0; k + 1 < clicks.size(); ++k) {
            EXPECT_FALSE(PlaceChainedClick(figure, image, clicks[k], 5, extra)) << k;
            EXPECT_EQ(figure.GetPoints().size(), k + 2) << "the fixed points and the moving one";
        }
        EXPECT_TRUE(PlaceChainedClick(figure, image, clicks[4], 5, extra));
        EXPECT_EQ(figure.GetState(), CTarnAnnotation::kStateIdle);
        EXPECT_EQ(figure.GetPoints(), (std::vector<POINT>{{10, 10}, {20, 10}, {30, 20}, {40, 20}, {50, 30}}));

        // A figure read with more points than it takes, still being created.
        TestAnnotation over;
        over.SetPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
        EXPECT_TRUE(PlaceChainedClick(over, image, {200, 200}, 5, extra));
        EXPECT_EQ(over.GetPoints().size(), 6u);
        EXPECT_EQ(over.GetState(),
                  extra == ExtraClick::GivesUp ? CTarnAnnotation::kStatePassive : CTarnAnnotation::kStateCreating);
    }
}

TEST(ChainedClick, AFigureThatGivesUpAlsoGivesUpWhenTheClickThrows)
{
    FakeImage image;
    LogCapture log;
    ThrowingOnSetAnnotation figure;
    figure.SetPoints({{1, 1}, {2, 2}});
    EXPECT_TRUE(PlaceChainedClick(figure, image, {5, 5}, 5, ExtraClick::GivesUp));
    EXPECT_EQ(figure.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(log.Count("ERROR: Exception: [no such point]"), 1);

    ThrowingOnSetAnnotation strict;
    strict.SetPoints({{1, 1}, {2, 2}});
    EXPECT_THROW(PlaceChainedClick(strict, image, {5, 5}, 5), Exception) << "the caller handles it";
}

} // namespace
