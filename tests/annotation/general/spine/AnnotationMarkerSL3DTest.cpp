// The 3D spine-level marker on slices of a patient: created on a sagittal slice (image x along patient y,
// image y down along patient -z, 1 mm pixels), its names shown on sagittal slices and the vertebra or the
// two vertebrae an axial slice passes.
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/general/spine/AnnotationMarkerSL3D.h"
#include "annotation/support/ScopedSpineLevelCounters.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Components are compared with a tolerance of 1e-9, so rounding in the direction arithmetic passes
// while a shift by one pixel, 1 mm here, fails. EXPECT rather than ASSERT lets all three
// components report, and the text in what tells which vector was wrong.
void ExpectVector(const CVector3& actual, const CVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// Pixel (x, y) of this slice lies at patient (0, x, -y), so a click at (100, 50) gives (0, 100,
// -50). Row direction cross column direction is (-1, 0, 0), the normal behind the label position
// checked below.
struct SagittalImage : FakePatientImage {
    SagittalImage()
    {
        rowDirection = {0, 1, 0};
        columnDirection = {0, 0, -1};
    }
};

// An axial slice at height z.
struct AxialImage : FakePatientImage {
    // The base's directions already make an axial slice, so moving the origin is enough. Sagittal
    // rows run along -z, so a marker drawn across row 60 is met by the slice at z = -60, not 60.
    explicit AxialImage(double z) { origin = {0, 0, z}; }
};

// A marker of the level drawn on the sagittal slice from image row y0 to y1 at column 100.
std::shared_ptr<CAnnotationMarkerSL3D> DrawnMarker(int level, int y0, int y1)
{
    // The slice ends with this function while the marker lives on, so the marker must carry its
    // own plane. The copy test reads that plane after the slice is gone.
    SagittalImage sagittal;
    // Constructing with a level also moves the shared counters: level 4 with step 1 leaves 5 as
    // the next level. Callers therefore hold a ScopedSpineLevelCounters before they call this.
    auto marker = std::make_shared<CAnnotationMarkerSL3D>(level, 1);
    // The first click fixes the start and returns false because creation goes on; the second fixes
    // the end and returns true. No mouse move is needed in between.
    EXPECT_FALSE(marker->OnLButtonDown(sagittal, {100, y0}));
    EXPECT_TRUE(marker->OnLButtonDown(sagittal, {100, y1}));
    EXPECT_EQ(marker->GetState(), CTarnAnnotation::kStateIdle);
    return marker;
}

TEST(AnnotationMarkerSL3D, NewMarkersTakeTheCountersAndCopiesKeepEverything)
{
    ScopedSpineLevelCounters counters;
    CAnnotationMarkerSL3D first;
    EXPECT_EQ(first.GetType(), "TA_ANNO_MARKER_SL3D");
    EXPECT_TRUE(first.Is3D());
    EXPECT_TRUE(first.IsDragSized());
    EXPECT_EQ(first.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_EQ(first.GetLevelIndex(), 0);
    ExpectVector(first.GetPlaneRow(), {}, "row");
    ExpectVector(first.GetPlaneColumn(), {}, "column");
    ExpectVector(first.GetPlanePosition(), {}, "position");
    // The factory draws on the same counters as the default constructor, so it gets level 1 after
    // first took level 0.
    auto made = std::dynamic_pointer_cast<CAnnotationMarkerSL3D>(CreateAnnotation("TA_ANNO_MARKER_SL3D"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetLevelIndex(), 1);

    auto marker = DrawnMarker(4, 50, 70);
    marker->SetColorSet(2);
    marker->SetId("c5");
    const CAnnotationMarkerSL3D copy(*marker);
    EXPECT_EQ(copy.GetLevelIndex(), 4);
    // The copy stays idle like its source; the default constructor would have put it in the
    // creating state.
    EXPECT_EQ(copy.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(copy.GetColorSet(), 2);
    EXPECT_EQ(copy.GetId(), "c5");
    ASSERT_EQ(copy.GetPoints3D().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ExpectVector(copy.GetPoints3D()[i], marker->GetPoints3D()[i], "point");
    }
    ExpectVector(copy.GetPlaneRow(), {0, 1, 0}, "copied row");
    ExpectVector(copy.GetPlaneColumn(), {0, 0, -1}, "copied column");
}

// Levels 0 to 28 can be placed. The cases sit on both sides of that range: -1 and 29 give passive
// markers, 28 is still accepted.
TEST(AnnotationMarkerSL3D, LevelsBeyondTheVertebraeMakePassiveMarkers)
{
    ScopedSpineLevelCounters counters;
    EXPECT_EQ(CAnnotationMarkerSL3D(29, 1).GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(CAnnotationMarkerSL3D(-1, 1).GetState(), CTarnAnnotation::kStatePassive);
    // This marker must be the last one built before the counter is read, since each construction
    // overwrites it: 28 + 1 gives the 29 expected below.
    CAnnotationMarkerSL3D s5(28, 1);
    EXPECT_EQ(s5.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_EQ(CAnnotationMarkerSL3D::Counters().nextLevel, 29) << "the next level runs on without a bound";
    // The default constructor takes level 29 from the counter, which makes it passive, and still
    // advances the counter to 30.
    EXPECT_EQ(CAnnotationMarkerSL3D().GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_EQ(CAnnotationMarkerSL3D::Counters().nextLevel, 30);
    EXPECT_EQ(CAnnotationMarkerSL::Counters().nextLevel, 0) << "the 2D marker's counters are separate";
}

TEST(AnnotationMarkerSL3D, CreationKeepsThePlaneAndPutsTheLabelBesideTheSegment)
{
    ScopedSpineLevelCounters counters;
    SagittalImage sagittal;
    CAnnotationMarkerSL3D marker(2, 1);
    EXPECT_FALSE(marker.OnLButtonDown(sagittal, {100, 50}));
    ASSERT_EQ(marker.GetPoints3D().size(), 3u);
    ExpectVector(marker.GetPlaneRow(), {0, 1, 0}, "row");
    // Moving the pointer updates the end and the label point together, so the label is already in
    // place before the second click.
    EXPECT_TRUE(marker.OnMouseMove(sagittal, {100, 70}));
    ExpectVector(marker.GetPoints3D()[1], {0, 100, -70}, "point 1 follows the pointer");
    // Middle (0, 100, -60), segment 20 mm along z, normal (-1, 0, 0): 32 mm towards +y... minus, so -y.
    ExpectVector(marker.GetPoints3D()[2], {0, 68, -60}, "label point");
    EXPECT_TRUE(marker.OnLButtonDown(sagittal, {100, 70}));
    EXPECT_EQ(marker.GetState(), CTarnAnnotation::kStateIdle);
    // Computing the point afresh from the finished segment must agree with the one stored while
    // dragging.
    ExpectVector(marker.ComputeLabelPoint(), {0, 68, -60}, "computed again");
}

// Start and end would coincide at (0, 100, -50) and leave a segment without a direction. The end
// is moved 1 mm up the patient, from z = -50 to z = -49, so the segment keeps a length.
TEST(AnnotationMarkerSL3D, ASecondClickOnTheFirstLiftsTheEndOneMillimetre)
{
    ScopedSpineLevelCounters counters;
    auto marker = DrawnMarker(0, 50, 50);
    ExpectVector(marker->GetPoints3D()[1], {0, 100, -49}, "point 1");
}

// A refused click returns true, as a finishing click does, so the return value alone does not tell
// success. The passive state does, and on the axial slice no points are left behind.
TEST(AnnotationMarkerSL3D, AxialImagesAndImagesWithoutAPlaneRefuseCreation)
{
    ScopedSpineLevelCounters counters;
    AxialImage axial(0);
    CAnnotationMarkerSL3D onAxial;
    EXPECT_TRUE(onAxial.OnLButtonDown(axial, {10, 10}));
    EXPECT_EQ(onAxial.GetState(), CTarnAnnotation::kStatePassive);
    EXPECT_TRUE(onAxial.GetPoints3D().empty());

    FakeImage flat;
    CAnnotationMarkerSL3D onFlat;
    EXPECT_TRUE(onFlat.OnLButtonDown(flat, {10, 10}));
    EXPECT_EQ(onFlat.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(AnnotationMarkerSL3D, AxialMeansWithinFortyFiveDegrees)
{
    struct Case {
        double tiltDegrees;
        bool axial;
    };
    for (const Case& c : {Case{0, true}, Case{40, true}, Case{50, false}, Case{90, false}}) {
        FakePatientImage image;
        const double t = c.tiltDegrees * std::numbers::pi / 180.0;
        // The column direction turns from +y at 0 degrees to -z at 90 degrees while the row
        // direction stays, so the angle equals the slice's tilt from axial. The cases of 40 and 50
        // degrees lie on either side of the limit.
        image.columnDirection = {0, std::cos(t), -std::sin(t)};
        EXPECT_EQ(CAnnotationMarkerSL3D::IsAxialImage(image), c.axial) << c.tiltDegrees;
    }
    // Without a plane there is no angle to measure, and the answer is false rather than a guess of
    // axial.
    FakeImage flat;
    EXPECT_FALSE(CAnnotationMarkerSL3D::IsAxialImage(flat));
}

// One marker draws for the whole study: Draw is called on the C3 marker, yet the name comes from
// whichever markers the slice meets. Names with the same letter are shortened, as in C3-4, while a
// change of letter keeps both in full, as in C7-T1.
TEST(AnnotationMarkerSL3D, AxialSliceShowsTheVertebraOrTheTwoItLiesBetween)
{
    ScopedSpineLevelCounters counters;
    // Image rows become heights -row: C3 spans 50..70, C4 75..95, C7 150..170, T1 175..195, T10 300..320,
    // T11 325..345, L5 500..520, S1 525..545.
    const std::shared_ptr<CAnnotationMarkerSL3D> markers[] = {
        DrawnMarker(2, 50, 70),    DrawnMarker(3, 75, 95),    DrawnMarker(6, 150, 170),  DrawnMarker(7, 175, 195),
        DrawnMarker(16, 300, 320), DrawnMarker(17, 325, 345), DrawnMarker(23, 500, 520), DrawnMarker(24, 525, 545),
    };
    struct Case {
        double z;
        const char* text; // empty: nothing drawn
    };
    // Height -60 falls inside C3 (50 to 70) and gives one name. Height -72 falls in the gap
    // between 70 and 75 and gives two. Heights -10 and -600 lie above the first and below the last
    // marker, where there is no neighbour on one side.
    const Case cases[] = {
        {-60, "C3"},      {-72, "C3-4"},   {-85, "C4"}, {-172, "C7-T1"},
        {-322, "T10-11"}, {-522, "L5-S1"}, {-10, ""},   {-600, ""},
    };
    for (const Case& c : cases) {
        AxialImage axial(c.z);
        for (const auto& marker : markers) {
            axial.studyAnnotations.Add(marker);
        }
        // The previous case left the drawn flag set, so without a new pass this Draw would return
        // with an empty canvas.
        markers[0]->BeginDrawPass();
        g::RecordingCanvas canvas;
        markers[0]->Draw(axial, canvas);
        const std::vector<std::string> texts = canvas.Texts();
        if (*c.text == '\0') {
            EXPECT_TRUE(texts.empty()) << c.z;
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{c.text, c.text})) << c.z << ": shadow and text";
        }
        // The segment is not drawn on axial slices, whether or not a name is shown.
        EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawLine).empty()) << c.z;
    }
}

TEST(AnnotationMarkerSL3D, TheLowerLevelComesFirstWhicheverWayTheMarkersWereDrawn)
{
    ScopedSpineLevelCounters counters;
    // L1 and L2 drawn upwards: the slice lies beyond the start of L1 and beyond the end of L2.
    auto l1 = DrawnMarker(19, 420, 400);
    // L2 runs from z = -445 up to -425 and L1 from -420 up to -400, so the slice at -422 is in the
    // gap. L2 is also added first and does the drawing, so neither insertion order nor the drawing
    // marker may decide the order of the names.
    auto l2 = DrawnMarker(20, 445, 425);
    AxialImage axial(-422);
    axial.studyAnnotations.Add(l2);
    axial.studyAnnotations.Add(l1);
    l2->BeginDrawPass();
    g::RecordingCanvas canvas;
    l2->Draw(axial, canvas);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"L1-2", "L1-2"}));
}

// The drawn flag is shared by the markers, not kept in each one: the first Draw of a pass handles
// the whole study and the later ones find nothing left to do.
TEST(AnnotationMarkerSL3D, StudyMarkersAreDrawnOncePerPass)
{
    ScopedSpineLevelCounters counters;
    auto c3 = DrawnMarker(2, 50, 70);
    auto c4 = DrawnMarker(3, 75, 95);
    SagittalImage sagittal;
    sagittal.studyAnnotations.Add(c3);
    sagittal.studyAnnotations.Add(c4);

    g::RecordingCanvas first;
    c4->BeginDrawPass();
    c4->Draw(sagittal, first);
    EXPECT_EQ(first.Texts(), (std::vector<std::string>{"C3", "C3", "C4", "C4"})) << "in level order";
    g::RecordingCanvas second;
    c3->Draw(sagittal, second);
    EXPECT_TRUE(second.Calls().empty()) << "already drawn in this pass";
    // Ending the pass clears the flag too, and it can be called on a marker other than the one
    // that began it. The next Draw again shows both names, each with its shadow.
    c3->EndDrawPass();
    g::RecordingCanvas third;
    c3->Draw(sagittal, third);
    EXPECT_EQ(third.Texts().size(), 4u);
}

TEST(AnnotationMarkerSL3D, IdleMarkersShowOnlyTheirNameHoveredOnesTheirSegment)
{
    ScopedSpineLevelCounters counters;
    auto c3 = DrawnMarker(2, 50, 70);
    SagittalImage sagittal;
    sagittal.studyAnnotations.Add(c3);

    c3->BeginDrawPass();
    g::RecordingCanvas idle;
    c3->Draw(sagittal, idle);
    EXPECT_EQ(idle.Texts(), (std::vector<std::string>{"C3", "C3"}));
    EXPECT_TRUE(idle.CallsOf(g::CallKind::DrawLine).empty());
    EXPECT_TRUE(idle.CallsOf(g::CallKind::FillRectangle).empty());

    c3->SetState(CTarnAnnotation::kStateHover);
    // The idle drawing has set the flag, so a new pass is needed for the hover state to become
    // visible.
    c3->BeginDrawPass();
    g::RecordingCanvas hovered;
    c3->Draw(sagittal, hovered);
    const std::vector<g::DrawCall> lines = hovered.CallsOf(g::CallKind::DrawLine);
    ASSERT_EQ(lines.size(), 3u) << "the segment and a bar across each end";
    for (const g::DrawCall& line : lines) {
        EXPECT_EQ(line.pen->GetDashStyle(), g::DashStyle::DashDot);
    }
    // The segment runs from (100, 50) to (100, 70); the bars are 20 mm to each side of its ends.
    EXPECT_EQ(lines[0].points, (std::vector<g::PointF>{{100, 50}, {100, 70}}));
    // At 1 mm per pixel, 20 mm to each side of column 100 gives columns 120 and 80, at right
    // angles to the vertical segment.
    EXPECT_EQ(lines[1].points, (std::vector<g::PointF>{{120, 50}, {80, 50}}));
    EXPECT_EQ(lines[2].points, (std::vector<g::PointF>{{120, 70}, {80, 70}}));
    // The two filled rectangles are the handles at the ends of the segment; idle markers have
    // none.
    EXPECT_EQ(hovered.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    const std::vector<g::DrawCall> texts = hovered.CallsOf(g::CallKind::DrawString);
    ASSERT_EQ(texts.size(), 2u);
}

TEST(AnnotationMarkerSL3D, WhileCreatingTheSegmentAndNameShowExceptOnAxialSlices)
{
    ScopedSpineLevelCounters counters;
    SagittalImage sagittal;
    // The marker is not added to the study and no pass is begun, so a marker being created has to
    // draw itself.
    CAnnotationMarkerSL3D marker(7, 1);
    marker.OnLButtonDown(sagittal, {100, 50});
    marker.OnMouseMove(sagittal, {100, 80});
    g::RecordingCanvas canvas;
    marker.Draw(sagittal, canvas);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::DrawLine).size(), 3u);
    EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), 2u);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"T1", "T1"}));

    // The height -60 cuts through the segment from -50 to -80, so nothing is drawn because the
    // slice is axial, not because it misses the marker.
    AxialImage axial(-60);
    g::RecordingCanvas onAxial;
    marker.Draw(axial, onAxial);
    EXPECT_TRUE(onAxial.Calls().empty());
    EXPECT_EQ(marker.HitTest(axial, {100, 60}), 0);
}

TEST(AnnotationMarkerSL3D, BurnImagesWithoutPatientCoordinatesShowNothing)
{
    ScopedSpineLevelCounters counters;
    auto marker = DrawnMarker(2, 50, 70);
    FakeImage burn;
    burn.studyAnnotations.Add(marker);
    // The states take different paths on a sagittal slice, so each one is tried here for leaving
    // an image without a plane untouched.
    for (int state : {CTarnAnnotation::kStateIdle, CTarnAnnotation::kStateCreating, CTarnAnnotation::kStateHover}) {
        marker->SetState(state);
        marker->BeginDrawPass();
        g::RecordingCanvas canvas;
        marker->Draw(burn, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << state;
    }
    // Setting the flag without drawing would keep the study's other markers from appearing later
    // in the same pass.
    EXPECT_FALSE(CAnnotationMarkerSL3D::Counters().drawnThisPass) << "a marker that drew nothing keeps the flag";
    g::Region region(g::RectF(0, 0, 100, 100));
    marker->AddUpdateRegion(burn, region);
    EXPECT_FALSE(region.IsEmpty());
    SagittalImage sagittal;
    // The order matters: the image without a plane must leave the region as it was, and only then
    // does the sagittal slice take out all of it.
    marker->AddUpdateRegion(sagittal, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(AnnotationMarkerSL3D, XmlCarriesLevelAndPlane)
{
    ScopedSpineLevelCounters counters;
    auto marker = DrawnMarker(5, 50, 70);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(marker->ToXML(element), 1);
    const std::string text = element->ToString();
    // The marker's own elements follow the base's points in a fixed order: level, row direction,
    // column direction, position. Numbers carry six decimals, enough for these whole values to
    // come back exactly.
    EXPECT_NE(text.find("</points3d><label value=\"5\"/><planeOX x=\"0.000000\" y=\"1.000000\" z=\"0.000000\"/>"
                        "<planeOY x=\"0.000000\" y=\"0.000000\" z=\"-1.000000\"/>"
                        "<planePos x=\"0.000000\" y=\"0.000000\" z=\"0.000000\"/>"),
              std::string::npos)
        << text;

    auto again = std::dynamic_pointer_cast<CAnnotationMarkerSL3D>(CreateAnnotationFromXml(ParseXml(text)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetLevelIndex(), 5);
    EXPECT_EQ(again->GetState(), CTarnAnnotation::kStateIdle);
    ExpectVector(again->GetPlaneColumn(), {0, 0, -1}, "column");
    ASSERT_EQ(again->GetPoints3D().size(), 3u);
    ExpectVector(again->GetPoints3D()[2], marker->GetPoints3D()[2], "label point");

    // A marker without its clicks returns 0 from ToXML, so an unfinished one is not saved.
    CAnnotationMarkerSL3D creating;
    auto empty = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(creating.ToXML(empty), 0);
}

TEST(AnnotationMarkerSL3D, LevelsOutsideTheVertebraeFromXmlShowNoName)
{
    ScopedSpineLevelCounters counters;
    auto marker = DrawnMarker(5, 50, 70);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(marker->ToXML(element), 1);
    std::string text = element->ToString();
    // The count 18 is the length of the whole label element with its one-digit level. Another
    // starting level with two digits would need a different count.
    text.replace(text.find("<label value=\"5\"/>"), 18, "<label value=\"99\"/>");
    auto odd = std::dynamic_pointer_cast<CAnnotationMarkerSL3D>(CreateAnnotationFromXml(ParseXml(text)));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->GetLevelIndex(), 99);

    SagittalImage sagittal;
    sagittal.studyAnnotations.Add(odd);
    odd->BeginDrawPass();
    g::RecordingCanvas canvas;
    odd->Draw(sagittal, canvas);
    EXPECT_TRUE(canvas.Texts().empty());

    // Height -60 lies inside the segment from -50 to -70, so the slice does meet this marker and
    // the text is missing because level 99 has no name.
    AxialImage axial(-60);
    axial.studyAnnotations.Add(odd);
    odd->BeginDrawPass();
    g::RecordingCanvas slab;
    odd->Draw(axial, slab);
    EXPECT_TRUE(slab.Texts().empty());
}

} // namespace
