/*
 * Checks the text that a podiatry report box gathers from the measuring tools on its image, and
 * how the box is placed, hit and dragged. Tools are added to the image's annotations, a report box
 * is added and drawn, and the drawing builds the text that is then compared row by row. Text and
 * label box are both results of drawing, so a test that reads either has to draw first. The point
 * sets are chosen so that the expected angles can be worked out by hand.
 */
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/general/podiatry/AnnotationPodCALC.h"
#include "annotation/general/podiatry/AnnotationPodCalTal.h"
#include "annotation/general/podiatry/AnnotationPodFF.h"
#include "annotation/general/podiatry/AnnotationPodLT.h"
#include "annotation/general/podiatry/AnnotationPodMPAR.h"
#include "annotation/general/podiatry/AnnotationPodTaloCalc.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The rows depend on exact tabs, dashes and line ends; \xC2\xB0 in them is the degree sign in
// UTF-8.
const std::string kHeader = "\tPODIATRY\t\n" + std::string(46, '-') + "\n";
const std::string kForefootRows = "Hallux Interphalangeus\t: 45.00\xC2\xB0\n"
                                  "Hallux Abductus\t\t: 45.00\xC2\xB0\n"
                                  "First Intermetatarsal\t: 26.57\xC2\xB0\n"
                                  "P.A.S.A.\t\t\t: 0.00\xC2\xB0\n"
                                  "D.A.S.A.\t\t\t: 45.00\xC2\xB0\n";
// Axes join the midpoints of point pairs. The first runs down x = 105, the second from (105, 20)
// to (95, 30), which is 45 degrees off. The first metatarsal axis is x = 95. The second goes from
// (125, 40) to (115, 60), 10 across for 20 down, so atan(10 / 20) = 26.57 degrees. Points 9 to 12
// give two horizontal articular lines.
const std::vector<POINT> kForefoot{{100, 0},  {110, 0},  {100, 10}, {110, 10}, {100, 20}, {110, 20}, {90, 30},
                                   {100, 30}, {100, 15}, {110, 15}, {90, 35},  {100, 35}, {90, 40},  {100, 40},
                                   {90, 60},  {100, 60}, {120, 40}, {130, 40}, {110, 60}, {120, 60}};
// The midpoints (50, 40) and (90, 80) give an axis at 45 degrees to the line y = 0, read at the
// crossing as 135.
const std::vector<POINT> kTaloCalc{{0, 0}, {100, 0}, {40, 40}, {60, 40}, {80, 80}, {100, 80}};
// From (200, 100) the third point (300, 0) rises at 45 degrees to the line y = 100; the last four
// points give the vertical axis from (5, 0) to (5, 100).
const std::vector<POINT> kCalTal{{0, 100}, {200, 100}, {300, 0}, {0, 0}, {10, 0}, {0, 100}, {10, 100}};

// The report after one drawing of a box at (20, 20) on the image.
std::string Report(CTarnImage& image, const std::shared_ptr<CAnnotationPodCALC>& box)
{
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    return box->GetResultText();
}

// Each call adds one more box to the image. Boxes from earlier calls stay there, so the repeated
// calls below also show that a report is no source for another report.
std::string ReportOf(FakeImage& image)
{
    const auto box = RestingTool<CAnnotationPodCALC>({{20, 20}});
    image.annotations.Add(box);
    return Report(image, box);
}

TEST(PodiatryReport, WithoutPodiatryToolsOnlyTheHeaderAlsoOnTheBurnOverlay)
{
    FakeImage fake;
    EXPECT_EQ(ReportOf(fake), kHeader);

    // The overlay is built with an empty element list and no source image, so the header must not
    // depend on either.
    CBurnAnnoOverlayImage overlay(CElementList(), 200, 200, OverlayGeometry(), nullptr);
    const auto box = RestingTool<CAnnotationPodCALC>({{20, 20}});
    EXPECT_EQ(box->GetResultText(), "") << "nothing before the first drawing";
    g::RecordingCanvas canvas;
    box->Draw(overlay, canvas);
    EXPECT_EQ(box->GetResultText(), kHeader);
    const auto labels = LabelTexts(canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], kHeader);
}

TEST(PodiatryReport, ForefootRowsThenTheRowsOfEachFurtherSource)
{
    FakeImage image;
    image.annotations.Add(RestingTool<CAnnotationPodFF>(kForefoot));
    EXPECT_EQ(ReportOf(image), kHeader + kForefootRows);

    // The first axis drawn from the other end meets the second at 135 degrees: an angle from 110 on is
    // read as its supplement, so the rows stay the same.
    std::vector<POINT> reversed = kForefoot;
    // Exchanging the first two point pairs keeps both midpoints and only turns the axis round: it
    // now runs from (105, 10) to (105, 0).
    std::swap_ranges(reversed.begin(), reversed.begin() + 2, reversed.begin() + 2);
    FakeImage turned;
    turned.annotations.Add(RestingTool<CAnnotationPodFF>(reversed));
    EXPECT_EQ(ReportOf(turned), kHeader + kForefootRows);

    FakeImage all;
    all.annotations.Add(RestingTool<CAnnotationPodFF>(kForefoot));
    // The midpoints (100, 155) and (200, 155) make this axis horizontal. The second metatarsal is
    // 26.57 degrees off its perpendicular, the adductus row; with the equal intermetatarsal angle
    // that adds up to 53.13, since 2 x 26.565 is summed before rounding.
    all.annotations.Add(RestingTool<CAnnotationPodLT>({{100, 150}, {100, 160}, {200, 150}, {200, 160}}));
    // Seen from the middle point the arms are (-30, 0) and (30, 30), which enclose 135 degrees.
    all.annotations.Add(RestingTool<CAnnotationPodMPAR>({{90, 10}, {120, 10}, {150, 40}}));
    all.annotations.Add(RestingTool<CAnnotationPodTaloCalc>(kTaloCalc));
    all.annotations.Add(RestingTool<CAnnotationPodCalTal>(kCalTal));
    // The reading of large angles as supplements is not general: the parabola and the
    // talo-calcaneal row keep their 135 degrees. The calcaneal row shows 45 although the CalTal
    // tool labels the same points with 135.
    EXPECT_EQ(ReportOf(all), kHeader + kForefootRows +
                                 "Metatarsus Adductus\t: 26.57\xC2\xB0\n"
                                 "Total Adductory Angle\t: 53.13\xC2\xB0\n"
                                 "Metatarsal Parabola\t\t: 135.00\xC2\xB0\n"
                                 "Metatarsal Protrusion\t: -4.87mm\n"
                                 "Talo-Calcaneal\t\t: 135.00\xC2\xB0\n"
                                 "Calcaneal/LAT\t\t: 45.00\xC2\xB0\n"
                                 "Talar/LAT\t\t\t: 0.00\xC2\xB0\n");

    // Without a pixel spacing the protrusion has no millimetres and its row is left out.
    all.ClearSpacing();
    const std::string uncalibrated = ReportOf(all);
    EXPECT_EQ(uncalibrated.find("Metatarsal Protrusion"), std::string::npos);
    EXPECT_NE(uncalibrated.find("Metatarsal Parabola\t\t: 135.00"), std::string::npos);
}

TEST(PodiatryReport, SourcesBeingCreatedIncompleteOrAmbiguousAreLeftOut)
{
    FakeImage image;
    image.annotations.Add(RestingTool<CAnnotationPodTaloCalc>(kTaloCalc));
    // A later TaloCalc still being created and an FF read with only twelve points are no sources.
    auto creating = std::make_shared<CAnnotationPodTaloCalc>();
    // Its axis is parallel to its line, which gives the value 0. Were its state ignored, this
    // later tool would displace the 135 degrees of the finished one.
    creating->SetPoints({{0, 0}, {100, 0}, {40, 40}, {40, 60}, {80, 40}, {80, 60}});
    image.annotations.Add(creating);
    // Clicking cannot leave a finished tool short of points, so it is read from XML. Twelve points
    // end before the metatarsal axes.
    const AnnotationPtr shortForefoot = FigureFromXml("TA_ANNO_POD_FF", {kForefoot.begin(), kForefoot.begin() + 12});
    ASSERT_NE(shortForefoot, nullptr);
    image.annotations.Add(shortForefoot);
    image.annotations.Add(RestingTool<CAnnotationPodCalTal>(kCalTal));
    EXPECT_EQ(ReportOf(image), kHeader + "Talo-Calcaneal\t\t: 135.00\xC2\xB0\n"
                                         "Calcaneal/LAT\t\t: 45.00\xC2\xB0\n"
                                         "Talar/LAT\t\t\t: 0.00\xC2\xB0\n");

    // A second CalTal makes the choice ambiguous; a later finished TaloCalc wins over the first.
    image.annotations.Add(RestingTool<CAnnotationPodCalTal>(kCalTal));
    // The midpoints (50, 40) and (50, 80) make a vertical axis, hence 90 degrees. The two sources
    // follow different rules: the last finished TaloCalc counts, whereas CalTal counts only when
    // it is the sole one.
    image.annotations.Add(
        RestingTool<CAnnotationPodTaloCalc>({{0, 0}, {100, 0}, {40, 40}, {60, 40}, {40, 80}, {60, 80}}));
    EXPECT_EQ(ReportOf(image), kHeader + "Talo-Calcaneal\t\t: 90.00\xC2\xB0\n");
}

TEST(PodiatryReport, HitTestAndUpdateRegionUseTheBoxOfTheImageItWasDrawnOn)
{
    FakeImage image, other;
    const auto box = RestingTool<CAnnotationPodCALC>({{20, 20}});
    EXPECT_EQ(box->HitTest(image, {16, 16}), 0) << "never drawn here: the base codes";
    // Without a box just the neighbourhood of the point (20, 20) reacts: (21, 22) is near enough,
    // (16, 16) is not.
    EXPECT_EQ(box->HitTest(image, {21, 22}), CTarnAnnotation::kHitHandle);
    g::Region untouched;
    box->AddUpdateRegion(image, untouched);
    // An empty region means that the whole view is redrawn, which is needed as long as no box is
    // known for this image.
    EXPECT_TRUE(untouched.IsEmpty());

    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    const RECT* rect = box->FindLabelRect(image);
    ASSERT_NE(rect, nullptr);
    const g::SizeF size = canvas.MeasureString(kHeader, *LabelCalls(canvas)[0].font);
    // The box reaches 5 beyond the text on each side: 20 - 5 = 15 at the left and top, and the
    // measured size plus 5, cut to whole pixels, at the right and bottom. Measuring uses the font
    // of the recorded label call, so both sizes agree.
    EXPECT_EQ(*rect, (RECT{15, 15, 20 + int(size.width + 5), 20 + int(size.height + 5)}));
    EXPECT_EQ(box->HitTest(image, {16, 16}), 1);
    EXPECT_EQ(box->HitTest(image, {rect->right - 1, rect->bottom - 1}), 1);
    EXPECT_EQ(box->HitTest(image, {rect->right, 16}), 0) << "the right edge lies outside";
    EXPECT_EQ(box->HitTest(image, {16, rect->bottom}), 0) << "the bottom edge lies outside";
    // Boxes are kept per image; drawing on one leaves the other without any.
    EXPECT_EQ(box->HitTest(other, {16, 16}), 0);

    g::Region region;
    box->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsEmpty());
    // The box is cut out of the region and will be redrawn, while the area beside it stays in.
    EXPECT_FALSE(region.IsVisible({16, 16}));
    EXPECT_TRUE(region.IsVisible({double(rect->right) + 1, 16}));

    // The box is dragged by its body.
    EXPECT_TRUE(box->OnLButtonDown(image, {30, 30}));
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_TRUE(box->OnMouseDrag(image, {40, 35}));
    // The pointer moved by (10, 5), and so does the point, from (20, 20) to (30, 25).
    EXPECT_EQ(box->GetPoints()[0], (POINT{30, 25}));
}

TEST(PodiatryReport, OneClickPlacesTheBox)
{
    FakeImage image;
    const AnnotationPtr box = CreateAnnotation("TA_ANNO_POD_CALC");
    ASSERT_NE(box, nullptr);
    // One point completes this tool, so the first click already returns true and ends the
    // creation.
    EXPECT_TRUE(box->OnLButtonDown(image, {7, 9}));
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStateIdle);
    ASSERT_EQ(box->GetPoints().size(), 1u);
    EXPECT_EQ(box->GetPoints()[0], (POINT{7, 9}));
    EXPECT_TRUE(box->IsAnalysisMember());
}

} // namespace
