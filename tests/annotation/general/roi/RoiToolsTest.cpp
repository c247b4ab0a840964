// The elliptical and the freehand region of interest: construction, creation, hit codes, drags, the
// statistics texts and their caching, on scripted images and on the burn image's own statistics.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/BurnOverlayImage.h"
#include "annotation/general/roi/AnnotationFreehandROI.h"
#include "annotation/general/roi/AnnotationROI.h"
#include "annotation/support/BurnFrame.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace mervok::tarn;
using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

namespace {

// This form ends with a line break, whereas the plain texts with values below end without one.
const char* const kNotAvailable = "Length: N/A\nArea: N/A\nMin: N/A\nMax: N/A\nMean: N/A\nStdDev: N/A\n";

// An image whose statistics answers are scripted, counted and remembered.
class StatisticsImage : public FakeImage {
public:
    // By default no statistics are given, which leads to the text that says not available.
    std::function<bool(RegionStatistics&)> answer = [](RegionStatistics&) { return false; };
    double pixelRatio = 1.0;
    std::string units;
    double scale = 1.0;
    // Counts both kinds of question, so a test can tell a cached text from a newly requested one
    // even when the words are the same.
    int asked = 0;
    std::vector<POINT> lastPolygon;
    std::pair<POINT, POINT> lastBox;
    int lastShape = -1;

    bool GetRegionStatistics(int shape, POINT a, POINT b, RegionStatistics* record) override
    {
        ++asked;
        lastShape = shape;
        lastBox = {a, b};
        // The check runs inside the callback because the preset is visible only before the answer
        // overwrites the record.
        EXPECT_TRUE(record->calibrated) << "the record is preset to calibrated";
        return answer(*record);
    }
    bool GetPolygonStatistics(const std::vector<POINT>& points, RegionStatistics* record) override
    {
        ++asked;
        lastPolygon = points;
        return answer(*record);
    }
    double GetPixelRatio() override { return pixelRatio; }
    std::string GetValueUnits() override { return units; }
    double ScaleValue(double raw) override { return raw * scale; }
};

// Length and area are those of a circle of radius 5. The mean of 100.126 shows the rounding to two
// digits, 100.13. The block holds minimum, maximum, mean and standard deviation in this order; the
// fifth value appears in none of the expected texts.
bool GreyAnswer(RegionStatistics& r)
{
    r.calibrated = true;
    r.length = 31.4159;
    r.area = 78.5398;
    r.blocks[0] = {-5.0, 250.0, 100.126, 12.5, 0.0};
    return true;
}

// The last text drawn (the shadow and the text itself are two calls with the same text).
std::string DrawnText(const g::RecordingCanvas& canvas)
{
    const auto texts = canvas.CallsOf(g::CallKind::DrawString);
    // The marker keeps a drawing without text apart from one whose text is empty.
    return texts.empty() ? std::string("<none>") : texts.back().text;
}

std::string DrawAndRead(CTarnAnnotation& roi, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    roi.Draw(image, canvas);
    return DrawnText(canvas);
}

// Goes through the XML reader, so the points are stored as given, even when the third one, the
// label point, is absent.
AnnotationPtr RoiFromXml(const std::vector<POINT>& points)
{
    return CreateAnnotationFromXml(ParseXml(FigureXml("TA_ANNO_ROI", points)));
}

// The text of the ROI (2,2)-(10,10) on a 16 x 16 burn image of the frame.
std::string BurnedRoiText(const BurnSourceImage& source, const OverlayGeometry& geometry,
                          std::vector<POINT> points = {{2, 2}, {10, 10}, {10, 10}})
{
    CBurnAnnoOverlayImage image(CElementList(), 16, 16, geometry, &source);
    const auto roi = RestingTool<CAnnotationROI>(std::move(points));
    return DrawAndRead(*roi, image);
}

TEST(RoiTools, ALabelAtTheFarLeftOfTheCoordinateRangeIsStillHit)
{
    // The label's margin is held at the range's end; wrapped, the label would lie nowhere. The region lies
    // beside its label, as a region with a line far longer than any image would be refused when read.
    FakeImage image;
    // The label point is one above INT_MIN, so a margin of two or more cannot be subtracted from
    // it within the range of int. The region covers y from 0 to 10 and the label starts near y =
    // 100, so the hit at y = 110 can come only from the label.
    const AnnotationPtr roi = RoiFromXml({{INT_MIN + 1, 0}, {INT_MIN + 11, 10}, {INT_MIN + 1, 100}});
    ASSERT_TRUE(roi);
    g::RecordingCanvas canvas;
    roi->Draw(image, canvas);
    EXPECT_EQ(roi->HitTest(image, {INT_MIN + 40, 110}), CAnnotationROI::kHitLabel);
}

} // namespace

TEST(RoiTools, NewRegionsStartStaleAndCopiesTakeOverTheirFields)
{
    StatisticsImage image;
    image.answer = GreyAnswer;
    // Both types go through the same steps because they keep the same set of fields. The fifth
    // point is the label point of the freehand region.
    for (const char* type : {"TA_ANNO_ROI", "TA_ANNO_FREEHANDROI"}) {
        const AnnotationPtr made = CreateAnnotation(type);
        ASSERT_TRUE(made) << type;
        EXPECT_EQ(made->GetState(), CTarnAnnotation::kStateCreating);
        const std::vector<POINT> points{{10, 10}, {60, 10}, {60, 40}, {10, 40}, {60, 40}};
        const AnnotationPtr source = CreateAnnotationFromXml(ParseXml(FigureXml(type, points)));
        ASSERT_TRUE(source) << type;
        g::RecordingCanvas canvas;
        // Drawing fills the text and the label box and clears the stale mark; without it the copy
        // would be compared with fresh values.
        source->Draw(image, canvas);
        // Saving stores the current label box as the saved one. The check of the copy's saved box
        // below depends on this call.
        source->SaveState();
        const AnnotationPtr copy = CreateAnnotation(type, source);
        ASSERT_TRUE(copy) << type;
        EXPECT_EQ(copy->GetPoints(), points);
        // Works for the two types in the list only: the second cast is used without a check, so a
        // further type needs a branch of its own.
        const auto fieldsOf = [](const AnnotationPtr& a) {
            if (auto roi = std::dynamic_pointer_cast<CAnnotationROI>(a)) {
                return roi->GetRoiFields();
            }
            return std::dynamic_pointer_cast<CAnnotationFreehandROI>(a)->GetRoiFields();
        };
        const RoiFields fresh = fieldsOf(made);
        EXPECT_TRUE(fresh.showLengthAndArea) << type;
        EXPECT_TRUE(fresh.statisticsDirty) << type;
        EXPECT_TRUE(fresh.statisticsText.empty()) << type;
        EXPECT_EQ(fresh.label.current, RECT{}) << type;
        const RoiFields drawn = fieldsOf(source);
        const RoiFields copied = fieldsOf(copy);
        // These two checks guard the comparisons after them: had the drawing computed nothing, a
        // copy that took over nothing would match as well.
        EXPECT_FALSE(drawn.statisticsDirty) << type;
        EXPECT_FALSE(drawn.label.current.IsEmpty()) << type;
        EXPECT_EQ(copied.statisticsText, drawn.statisticsText) << type;
        EXPECT_EQ(copied.statisticsDirty, drawn.statisticsDirty) << type;
        EXPECT_EQ(copied.label.current, drawn.label.current) << type;
        EXPECT_EQ(copied.label.saved, drawn.label.current) << type;
        EXPECT_EQ(copied.showLengthAndArea, drawn.showLengthAndArea) << type;
    }
}

// The box from (2, 2) to (10, 10) holds a circle of radius 4 pixels: 2 x pi x 4 = 25.13 and pi x
// 16 = 50.27. At 0.5 mm per pixel the radius is 2 mm, where length and area both happen to be 4 x
// pi = 12.57, so the equal numbers are no slip. A constant frame makes the expected values
// independent of which pixels count as inside.
TEST(RoiTools, BurnedConstantFrameGivesTheExactTextsWithAndWithoutSpacing)
{
    Frame frame(16, 16, std::vector<int>(256, 100));
    OverlayGeometry spaced;
    spaced.spacingX = 0.5;
    spaced.spacingY = 0.5;
    EXPECT_EQ(BurnedRoiText(frame.source, spaced),
              "Length: 12.57mm\nArea: 12.57mm\xC2\xB2\nMin: 100.00 \nMax: 100.00 \nMean: 100.00 \nStdDev: 0.00 ");
    EXPECT_EQ(BurnedRoiText(frame.source, OverlayGeometry()),
              "Length: 25.13pixel\nArea: 50.27pixel\xC2\xB2\nMin: 100.00 \nMax: 100.00 \nMean: 100.00 \nStdDev: 0.00 ");
}

TEST(RoiTools, BurnedSignedFrameGivesSignedValues)
{
    Frame frame(16, 16, std::vector<int>(256, -1000), 16, true);
    const std::string text = BurnedRoiText(frame.source, OverlayGeometry());
    // Taken as unsigned 16-bit numbers, these pixels would show as 64536.
    EXPECT_NE(text.find("Min: -1000.00 \nMax: -1000.00 \nMean: -1000.00 \n"), std::string::npos) << text;
}

TEST(RoiTools, BurnedRegionReachingOffTheImageOrWithoutPixelsSaysNotAvailable)
{
    Frame frame(16, 16, std::vector<int>(256, 100));
    // Columns run from 0 to 15, so x = 16 is the first one outside. A region that leaves the image
    // is not clipped to it; the whole text becomes not available.
    EXPECT_EQ(BurnedRoiText(frame.source, OverlayGeometry(), {{2, 2}, {16, 10}, {16, 10}}), kNotAvailable);
    EXPECT_EQ(BurnedRoiText(frame.source, OverlayGeometry(), {{-1, 2}, {10, 10}, {10, 10}}), kNotAvailable);
    // Here the region lies inside, but there is no source to read pixels from.
    CBurnAnnoOverlayImage noSource(CElementList(), 16, 16, OverlayGeometry(), nullptr);
    EXPECT_EQ(DrawAndRead(*RestingTool<CAnnotationROI>({{2, 2}, {10, 10}, {10, 10}}), noSource), kNotAvailable);
}

// A failed question leaves the text stale, so values appear as soon as the image can give them. A
// successful one is kept until the region changes.
TEST(RoiTools, NotAvailableIsAskedAgainOnEveryDrawAndAnAnswerIsCached)
{
    StatisticsImage image;
    const auto roi = RestingTool<CAnnotationROI>({{20, 20}, {60, 40}, {60, 40}});
    EXPECT_EQ(DrawAndRead(*roi, image), kNotAvailable);
    EXPECT_EQ(DrawAndRead(*roi, image), kNotAvailable);
    // Two drawings, two questions: the refusal was not cached.
    EXPECT_EQ(image.asked, 2);
    EXPECT_TRUE(roi->GetRoiFields().statisticsDirty);
    EXPECT_EQ(image.lastShape, kRegionShapeEllipse);
    EXPECT_EQ(image.lastBox, (std::pair{POINT{20, 20}, POINT{60, 40}}));

    image.answer = GreyAnswer;
    const std::string text = DrawAndRead(*roi, image);
    EXPECT_EQ(text, "Length: 31.42mm\nArea: 78.54mm\xC2\xB2\nMin: -5.00 \nMax: 250.00 \nMean: 100.13 \nStdDev: 12.50 ");
    // From here the image would refuse again. The unchanged text and the count of 3 (two refusals
    // and one answer) show that it was not asked.
    image.answer = [](RegionStatistics&) { return false; };
    EXPECT_EQ(DrawAndRead(*roi, image), text);
    EXPECT_EQ(image.asked, 3);

    // A pixel ratio other than 1 never asks.
    StatisticsImage halved;
    halved.answer = GreyAnswer;
    halved.pixelRatio = 0.5;
    const auto other = RestingTool<CAnnotationROI>({{20, 20}, {60, 40}, {60, 40}});
    EXPECT_EQ(DrawAndRead(*other, halved), kNotAvailable);
    EXPECT_EQ(DrawAndRead(*other, halved), kNotAvailable);
    // The ratio is tested before the question, so an image that could answer is still reported as
    // not available.
    EXPECT_EQ(halved.asked, 0);
}

// One grey answer is varied by its flags, and each flag selects another form of text. Units and
// the scale of 2 are the same for all cases, so the expected texts also show which values they
// apply to.
TEST(RoiTools, StatisticsTextFormsForUnitsSecondValuesAndColour)
{
    struct Case {
        const char* name;
        std::function<bool(RegionStatistics&)> answer;
        std::string expected;
    };
    const Case cases[] = {
        {"pixels",
         [](RegionStatistics& r) {
             GreyAnswer(r);
             // Set after the grey answer, which itself marks the record as calibrated. Without
             // calibration the lengths are given in pixels.
             r.calibrated = false;
             return true;
         },
         "Length: 31.42pixel\nArea: 78.54pixel\xC2\xB2\nMin: -10.00 HU\nMax: 500.00 HU\nMean: 200.25 HU\nStdDev: "
         "25.00 HU"},
        {"second values",
         [](RegionStatistics& r) {
             GreyAnswer(r);
             // The first value is scaled and carries the image's units: -5 becomes -10.00 HU and
             // 100.126 becomes 200.25 HU. The second one is printed as it is, and this form ends
             // with a line break.
             r.secondValue = true;
             r.blocks[1] = {1.0, 2.0, 3.0, 4.0, 0.0};
             return true;
         },
         "Length: 31.42mm\nArea: 78.54mm\xC2\xB2\nMin: -10.00 HU / 1.00 \nMax: 500.00 HU / 2.00 \nMean: 200.25 HU / "
         "3.00 \nStdDev: 25.00 HU / 4.00 \n"},
        {"standardised uptake",
         [](RegionStatistics& r) {
             GreyAnswer(r);
             r.secondValue = true;
             // The mark changes just the unit behind the second value, not its number.
             r.suv = true;
             r.blocks[1] = {1.0, 2.0, 3.0, 4.0, 0.0};
             return true;
         },
         "Length: 31.42mm\nArea: 78.54mm\xC2\xB2\nMin: -10.00 HU / 1.00 SUV\nMax: 500.00 HU / 2.00 SUV\nMean: 200.25 "
         "HU / 3.00 SUV\nStdDev: 25.00 HU / 4.00 SUV\n"},
        {"colour",
         [](RegionStatistics& r) {
             GreyAnswer(r);
             // The three blocks are read as the red, green and blue channels. Neither scale nor
             // units are applied: the minimum stays -5.00 instead of -10.00.
             r.color = true;
             r.blocks[1] = {1.0, 2.0, 3.0, 4.0, 0.0};
             r.blocks[2] = {5.0, 6.0, 7.0, 8.0, 0.0};
             return true;
         },
         "Length: 31.42mm\nArea: 78.54mm\xC2\xB2\nMin: (-5.00,1.00,5.00)\nMax: (250.00,2.00,6.00)\nMean: "
         "(100.13,3.00,7.00)\nStdDev: (12.50,4.00,8.00)\n(R,G,B)"},
    };
    for (const Case& c : cases) {
        // A new image and a new region for each case keep a cached text from reaching the next
        // one.
        StatisticsImage image;
        image.answer = c.answer;
        image.units = "HU";
        image.scale = 2.0;
        EXPECT_EQ(DrawAndRead(*RestingTool<CAnnotationROI>({{20, 20}, {60, 40}, {60, 40}}), image), c.expected)
            << c.name;
    }
}

TEST(RoiTools, TwoPointRegionGetsItsLabelPointAtTheBottomRightOfTheOrderedBox)
{
    FakeImage image;
    // The corners are given in reverse order, lower right first, to show that the box is ordered
    // for drawing while the stored points keep their order.
    const AnnotationPtr roi = RoiFromXml({{60, 40}, {20, 10}});
    ASSERT_TRUE(roi);
    g::RecordingCanvas canvas;
    // Drawing adds the missing third point to the region itself, at the larger x and the larger y
    // of the two corners, (60, 40).
    roi->Draw(image, canvas);
    EXPECT_EQ(roi->GetPoints(), (std::vector<POINT>{{60, 40}, {20, 10}, {60, 40}}));
    const auto texts = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rect.x, 60.0);
    EXPECT_EQ(texts.back().rect.y, 40.0);
    // The rectangle is given as position and size: from (20, 10), 40 wide and 30 high.
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawEllipse)[0].rect, g::RectF(20, 10, 40, 30));
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(roi->ToXML(element), 1);
    // The point added by the drawing is also written out, so a region read with two points is
    // saved with three.
    EXPECT_NE(element->ToString().find(R"(count="3")"), std::string::npos) << element->ToString();
}

TEST(RoiTools, CreationTakesTwoClicksWithTheCornerAndLabelFollowingThePointer)
{
    FakeImage image;
    CAnnotationROI roi;
    EXPECT_FALSE(roi.OnLButtonDown(image, {50, 50}));
    // The first click already supplies both corners and the label point; the later steps move
    // points and add none.
    EXPECT_EQ(roi.GetPoints().size(), 3u);
    EXPECT_TRUE(roi.OnMouseMove(image, {20, 80}));
    // The label takes the larger x and the larger y separately: 50 from the first corner and 80
    // from the pointer, a place where neither corner lies.
    EXPECT_EQ(roi.GetPoints(), (std::vector<POINT>{{50, 50}, {20, 80}, {50, 80}}));
    EXPECT_TRUE(roi.OnLButtonDown(image, {90, 70}));
    EXPECT_EQ(roi.GetState(), CTarnAnnotation::kStateIdle);
    // The second click sets the corner to its own position, whatever the last move left there, and
    // the label point follows.
    EXPECT_EQ(roi.GetPoints(), (std::vector<POINT>{{50, 50}, {90, 70}, {90, 70}}));
}

TEST(RoiTools, HitCodesAndDragsKeepOrRefreshTheStatistics)
{
    StatisticsImage image;
    image.answer = GreyAnswer;
    const auto roi = RestingTool<CAnnotationROI>({{100, 100}, {200, 150}, {220, 160}});
    // The first drawing is needed for more than the text: it also sets the label's box, which the
    // hit at (225, 165) relies on.
    DrawAndRead(*roi, image);
    ASSERT_EQ(image.asked, 1);
    // The middles of the top, right, bottom and left edges give 102 to 105, the inside 1 and the
    // label 106. (104, 104) is within the box but outside the ellipse: (46 / 50)² + (21 / 25)² =
    // 1.55, which is more than 1.
    const std::pair<POINT, int> hits[] = {{{150, 100}, 102}, {{200, 125}, 103}, {{150, 150}, 104}, {{100, 125}, 105},
                                          {{150, 125}, 1},   {{225, 165}, 106}, {{104, 104}, 0}};
    for (const auto& [pointer, code] : hits) {
        EXPECT_EQ(roi->HitTest(image, pointer), code) << pointer.x << "," << pointer.y;
    }

    // Moving the label keeps the cached text.
    roi->BeginDrag(image, {225, 165}, 106);
    EXPECT_TRUE(roi->OnMouseDrag(image, {235, 170}));
    roi->EndDrag(true);
    // The label moves by the pointer's movement, (10, 5), and does not jump to the pointer.
    EXPECT_EQ(roi->GetPoints()[2], (POINT{230, 165}));
    DrawAndRead(*roi, image);
    EXPECT_EQ(image.asked, 1);

    // Moving an edge asks again.
    roi->BeginDrag(image, {200, 125}, 103);
    EXPECT_TRUE(roi->OnMouseDrag(image, {210, 125}));
    roi->EndDrag(true);
    // Only the x of the second corner follows the right edge. The label point stays at (230, 165),
    // as the move of the whole region below confirms.
    EXPECT_EQ(roi->GetPoints()[1], (POINT{210, 150}));
    DrawAndRead(*roi, image);
    EXPECT_EQ(image.asked, 2);

    // The whole region, label included, moves by the pointer's movement.
    roi->BeginDrag(image, {150, 125}, 1);
    // The movement is (0, 10), and each of the three points receives it, so the distance between
    // region and label is kept.
    EXPECT_TRUE(roi->OnMouseDrag(image, {150, 135}));
    EXPECT_EQ(roi->GetPoints(), (std::vector<POINT>{{100, 110}, {210, 160}, {230, 175}}));
    EXPECT_TRUE(roi->GetRoiFields().statisticsDirty);

    graphics::Region region;
    // Starting from the infinite region proves that the call emptied it, which asks for a redraw
    // of the whole view.
    region.MakeInfinite();
    roi->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(RoiTools, FreehandRegionIsDrawnWithTheLabelPointAddedOnRelease)
{
    FakeImage image;
    CAnnotationFreehandROI roi;
    EXPECT_FALSE(roi.OnLButtonDown(image, {10, 10}));
    // Each move adds an outline point, and no button is needed in between.
    for (const POINT p : {POINT{60, 10}, POINT{60, 40}, POINT{10, 40}}) {
        EXPECT_TRUE(roi.OnMouseMove(image, p));
    }
    g::RecordingCanvas creating;
    roi.Draw(image, creating);
    // The text waits until the outline is finished; the open outline itself is already drawn as a
    // polygon.
    EXPECT_TRUE(creating.CallsOf(g::CallKind::DrawString).empty());
    EXPECT_EQ(creating.CallsOf(g::CallKind::DrawPolygon).size(), 1u);

    EXPECT_TRUE(roi.OnLButtonUp(image, {10, 40}));
    EXPECT_EQ(roi.GetState(), CTarnAnnotation::kStateIdle);
    // The release at the last outline point adds no second copy of it. The added point is the
    // lower right corner of the outline's bounds, x = 60 and y = 40.
    EXPECT_EQ(roi.GetPoints(), (std::vector<POINT>{{10, 10}, {60, 10}, {60, 40}, {10, 40}, {60, 40}}));
}

TEST(RoiTools, BurnedFreehandRegionShowsNotAvailableAtItsLastPoint)
{
    Frame frame(16, 16, std::vector<int>(256, 100));
    CBurnAnnoOverlayImage image(CElementList(), 16, 16, OverlayGeometry(), &frame.source);
    const auto roi = RestingTool<CAnnotationFreehandROI>({{1, 1}, {12, 1}, {12, 12}, {1, 12}, {13, 13}});
    g::RecordingCanvas canvas;
    roi->Draw(image, canvas);
    const auto texts = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_FALSE(texts.empty());
    // The outline lies within the frame and the frame has pixels, yet this image gives no values
    // for a polygon. The text is placed at the last point, not at the outline.
    EXPECT_EQ(texts.back().text, kNotAvailable);
    EXPECT_EQ(texts.back().rect.x, 13.0);
    EXPECT_EQ(texts.back().rect.y, 13.0);
    // As with the ellipse, a refusal is not cached, so the next drawing asks again.
    EXPECT_TRUE(roi->GetRoiFields().statisticsDirty);
}

TEST(RoiTools, FreehandRegionAsksForItsShortenedOutlineAndCachesEvenAnEmptyText)
{
    StatisticsImage image;
    image.answer = GreyAnswer;
    const auto roi = RestingTool<CAnnotationFreehandROI>({{10, 10}, {60, 10}, {60, 40}, {10, 40}, {60, 40}});
    EXPECT_EQ(DrawAndRead(*roi, image),
              "Length: 31.42mm\nArea: 78.54mm\xC2\xB2\nMin: -5.00 \nMax: 250.00 \nMean: 100.13 \nStdDev: 12.50 ");
    // Two points are left out of the question: the label point at the end, and before it the last
    // point of the outline, (10, 40).
    EXPECT_EQ(image.lastPolygon, (std::vector<POINT>{{10, 10}, {60, 10}, {60, 40}}));
    DrawAndRead(*roi, image);
    EXPECT_EQ(image.asked, 1);
}

TEST(RoiTools, FreehandRegionHitCodesAndDrags)
{
    StatisticsImage image;
    image.answer = GreyAnswer;
    const auto roi = RestingTool<CAnnotationFreehandROI>({{10, 10}, {60, 10}, {60, 40}, {10, 40}, {80, 50}});
    DrawAndRead(*roi, image);
    // A pointer near the first outline point gives 100, the inside gives 1 and the label 2. These
    // codes differ from those of the ellipse, where the label has 106, so they cannot be exchanged
    // between the two types.
    EXPECT_EQ(roi->HitTest(image, {11, 11}), 100);
    EXPECT_EQ(roi->HitTest(image, {40, 20}), 1);
    // The label point's own handle falls through to the label.
    EXPECT_EQ(roi->HitTest(image, {80, 50}), 2);
    EXPECT_EQ(roi->HitTest(image, {30, 80}), 0);

    roi->BeginDrag(image, {80, 50}, 2);
    EXPECT_TRUE(roi->OnMouseDrag(image, {85, 52}));
    roi->EndDrag(true);
    EXPECT_EQ(roi->GetPoints().back(), (POINT{85, 52}));
    // The label has no influence on the values, so moving it keeps the text. No drawing took place
    // since, so the mark was really left alone.
    EXPECT_FALSE(roi->GetRoiFields().statisticsDirty);

    roi->BeginDrag(image, {40, 20}, 1);
    EXPECT_TRUE(roi->OnMouseDrag(image, {41, 20}));
    EXPECT_EQ(roi->GetPoints().front(), (POINT{11, 10}));
    // Moving the region by a single pixel is enough to make the text stale, because other pixels
    // then lie inside.
    EXPECT_TRUE(roi->GetRoiFields().statisticsDirty);
}

// The last point of a finished region belongs to the label, so one or two points leave no outline
// that could be filled or measured.
TEST(RoiTools, FreehandRegionsWithTooFewPointsDrawNoLabelOrOnlyHandles)
{
    FakeImage image;
    const auto one = RestingTool<CAnnotationFreehandROI>({{10, 10}});
    one->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas single;
    one->Draw(image, single);
    EXPECT_EQ(single.CallsOf(g::CallKind::FillRectangle).size(), 1u);
    EXPECT_TRUE(single.CallsOf(g::CallKind::DrawPolygon).empty());

    // Taking the second point as the label leaves a single outline point. It can still be hit by
    // its handle, whereas (25, 25), halfway to the label point, belongs to nothing.
    const auto two = RestingTool<CAnnotationFreehandROI>({{10, 10}, {40, 40}});
    g::RecordingCanvas pair;
    two->Draw(image, pair);
    EXPECT_TRUE(pair.CallsOf(g::CallKind::DrawLine).empty()) << "no leader from an empty outline";
    EXPECT_EQ(two->HitTest(image, {10, 12}), 100);
    EXPECT_EQ(two->HitTest(image, {25, 25}), 0);
    graphics::Region region;
    region.MakeInfinite();
    two->AddUpdateRegion(image, region);
    // Unlike a complete region, this one does not empty the infinite region it is given.
    EXPECT_FALSE(region.IsEmpty());
}
