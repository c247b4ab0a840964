// The ORTHO CSL box: its handles, its drags and keys, the edge search and its axis, and the FCL line it makes.
#include "annotation/chiro/uc/AnnotationChiroORTHOCSL.h"

#include "annotation/chiro/ao/AnnotationChiroAOFCL.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"
#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

using Box = CAnnotationChiroORTHOCSL;

// A 100 x 50 box centred at (200, 100), read from its two corners.
std::shared_ptr<Box> ReadBox(const char* type = Box::kTypeName, std::vector<POINT> corners = {{150, 75}, {250, 125}})
{
    // Reading by type name hands back a general figure, so the cast also proves that the name
    // leads to this class. The check is an EXPECT because an ASSERT needs a void function. On a
    // mismatch the caller still gets a null pointer.
    auto box = std::dynamic_pointer_cast<Box>(FigureFromXml(type, corners));
    EXPECT_NE(box, nullptr) << type;
    return box;
}

// Edges found at x = 100 and x = 200 in every row.
bool VerticalEdges(EdgeProfileRequest& request)
{
    // The box sizes both lists before it asks, and the answer only fills them. Left 100 and right
    // 200 put the middle of each row at x = 150, which is where the fitted axis is expected.
    std::fill(request.leftEdges.begin(), request.leftEdges.end(), 100);
    std::fill(request.rightEdges.begin(), request.rightEdges.end(), 200);
    return true;
}

TEST(OrthoCslBox, BothNamesReadTheSameUnsavableBoxWithItsCentreAndSizeFromTheCorners)
{
    for (const char* type : {Box::kTypeName, Box::kEpicTypeName}) {
        const auto box = ReadBox(type);
        ASSERT_NE(box, nullptr);
        // A box read under the second name reports the first one afterwards.
        EXPECT_EQ(box->GetType(), Box::kTypeName) << type;
        EXPECT_FALSE(box->IsSavable());
        EXPECT_TRUE(box->IsDragSized());
        EXPECT_EQ(box->GetDrawLayer(), 2);
        // Centre = (150 + 250) / 2 and (75 + 125) / 2. Size = 250 - 150 and 125 - 75.
        EXPECT_EQ(box->GetCentre().x, 200.0);
        EXPECT_EQ(box->GetCentre().y, 100.0);
        EXPECT_EQ(box->GetSize().x, 100.0);
        EXPECT_EQ(box->GetSize().y, 50.0);
        // The grid runs clockwise on the screen from the top left, corners and side middles in
        // turn. Index 3 is thus the right middle and index 7 the left middle, which the test of
        // the turned box relies on.
        EXPECT_EQ(box->BuildGrid(),
                  (std::vector<POINT>{
                      {150, 75}, {200, 75}, {250, 75}, {250, 100}, {250, 125}, {200, 125}, {150, 125}, {150, 100}}));
        // The same eight points relative to the centre, for example 150 - 200 = -50 and 75 - 100 =
        // -25.
        EXPECT_EQ(
            box->GetLocalGrid(),
            (std::vector<POINT>{{-50, -25}, {0, -25}, {50, -25}, {50, 0}, {50, 25}, {0, 25}, {-50, 25}, {-50, 0}}));
    }
}

TEST(OrthoCslBox, ANewBoxStartsWithDefinedSettingsAndNoAxis)
{
    const Box box;
    EXPECT_EQ(box.GetThreshold(), 0.25f);
    EXPECT_EQ(box.GetResolution(), 0.5f);
    EXPECT_EQ(box.GetRotation(), 0.0);
    EXPECT_EQ(box.GetSize().x, 0.0);
    EXPECT_EQ(box.GetCentre().y, 0.0);
    EXPECT_FALSE(box.HasFittedAxis());
    // With centre and size both zero the eight grid points fall together on the origin.
    EXPECT_EQ(box.BuildGrid(), std::vector<POINT>(8, POINT{0, 0}));
}

TEST(OrthoCslBox, TheBoxReadFromTwoCornersIsDrawnThroughThemAsAClosedOutline)
{
    FakeImage image;
    const auto box = ReadBox(Box::kTypeName, {{40, 30}, {140, 90}});
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
    // Eight grid points give eight segments, two to a side. Segment 3 runs from the right middle
    // to the bottom right corner, and segment 7 from the left middle back to the start.
    ASSERT_EQ(lines.size(), 8u) << "the outline only: the image answers no edge search";
    EXPECT_EQ(lines[0].points[0], g::PointF(40, 30));
    EXPECT_EQ(lines[3].points[1], g::PointF(140, 90));
    EXPECT_EQ(lines[7].points[1], g::PointF(40, 30)) << "closed";
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handles at rest";
    g::Region region;
    box->AddUpdateRegion(image, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(OrthoCslBox, TwoClicksPlaceTheBoxAndTheSecondCornerFollowsThePointer)
{
    FakeImage image;
    Box box;
    // The first click sets a corner but returns false. The move and the second click return true.
    EXPECT_FALSE(box.OnLButtonDown(image, {10, 20}));
    EXPECT_TRUE(box.OnMouseMove(image, {50, 60}));
    EXPECT_EQ(box.GetSize().x, 40.0);
    EXPECT_TRUE(box.OnLButtonDown(image, {111, 81}));
    EXPECT_EQ(box.GetState(), CTarnAnnotation::kStateIdle);
    // The corners lie an odd distance apart on purpose: (10 + 111) / 2 = 60.5 and (20 + 81) / 2 =
    // 50.5 lose their half in the centre, while the size keeps the full 101 and 61.
    EXPECT_EQ(box.GetCentre().x, 60.0);
    EXPECT_EQ(box.GetCentre().y, 50.0);
    EXPECT_EQ(box.GetSize().x, 101.0);
    EXPECT_EQ(box.GetSize().y, 61.0);
}

TEST(OrthoCslBox, HitTestFindsHandlesAndEdgesInImagePixelsAlsoWhenZoomed)
{
    // Codes 100 to 107 are handles, 1 is the outline between them and 0 is a miss. The handle
    // codes do not follow the grid order: 100 is the top left corner, 101 the bottom right and 102
    // the top middle.
    struct Case {
        POINT screen;
        int code;
    };
    // Zoom 2: the box (150, 75)-(250, 125) lies at (300, 150)-(500, 250) on the screen, and 5 screen pixels
    // are 2.5 image pixels.
    const Case cases[] = {
        {{301, 151}, 100}, {{499, 249}, 101}, {{400, 152}, 102}, {{498, 150}, 103},
        {{500, 202}, 104}, {{400, 248}, 105}, {{300, 250}, 106}, {{302, 200}, 107},
        {{350, 152}, 1},   {{350, 158}, 0},   {{400, 200}, 0},
    };
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    const auto box = ReadBox();
    // The last two points are misses. (350, 158) is 8 screen pixels below the top edge, more than
    // the 5 allowed, and (400, 200) is the centre, so the inside of the box does not count as a
    // hit.
    for (const Case& c : cases) {
        EXPECT_EQ(box->HitTest(image, c.screen), c.code) << c.screen.x << "," << c.screen.y;
    }
}

// One drag of one handle, with the size and centre the box must have afterwards.
struct HandleCase {
    int code;
    POINT from; // image pixels, on the handle
    POINT to;
    double width, height, centreX, centreY;
};

TEST(OrthoCslBox, DraggingAHandleMovesItsSidesAndKeepsTheOppositeOnesInPlace)
{
    // A side handle changes one dimension and a corner handle both. The centre moves by half the
    // drag, which is what holds the opposite side: handle 104 pulled 10 to the right gives width
    // 110 and centre 205, so the left side stays at 205 - 55 = 150.
    const HandleCase cases[] = {
        {104, {250, 100}, {260, 100}, 110, 50, 205, 100}, {107, {150, 100}, {140, 100}, 110, 50, 195, 100},
        {102, {200, 75}, {200, 65}, 100, 60, 200, 95},    {105, {200, 125}, {200, 129}, 100, 54, 200, 102},
        {100, {150, 75}, {140, 65}, 110, 60, 195, 95},    {101, {250, 125}, {260, 135}, 110, 60, 205, 105},
        {103, {250, 75}, {260, 65}, 110, 60, 205, 95},    {106, {150, 125}, {140, 135}, 110, 60, 195, 105},
    };
    for (const HandleCase& c : cases) {
        // A fresh box for each handle, since the expected sizes start from 100 x 50.
        FakeImage image;
        const auto box = ReadBox();
        box->BeginDrag(image, c.from, c.code);
        EXPECT_TRUE(box->OnMouseDrag(image, c.to));
        EXPECT_EQ(box->GetSize().x, c.width) << c.code;
        EXPECT_EQ(box->GetSize().y, c.height) << c.code;
        EXPECT_EQ(box->GetCentre().x, c.centreX) << c.code;
        EXPECT_EQ(box->GetCentre().y, c.centreY) << c.code;
    }
}

TEST(OrthoCslBox, DraggingAHandleOfATurnedBoxMovesTheCentreAlongTheTurnedSide)
{
    ScriptedAnnotationUi ui;
    const ScopedAnnotationUi injected(ui);
    // The answer to the dialog has to be scripted before the key press that opens it.
    ui.ExpectDialog<CTarnInputBox>([](CTarnInputBox& input) {
        EXPECT_TRUE(input.EditText(CTarnInputBox::kValueEdit, "90"));
        return ScriptedAnnotationUi::DialogResult::Ok;
    });
    FakeImage image;
    const auto box = ReadBox();
    ASSERT_TRUE(box->OnKeyDown(image, Box::kKeyRotation, 0));
    // Turned a quarter, the right middle handle lies below the centre.
    const POINT handle = box->BuildGrid()[3];
    EXPECT_EQ(handle.x, 200);
    EXPECT_EQ(handle.y, 150);
    box->BeginDrag(image, handle, 104);
    // Ten pixels down is ten along the turned width: 110, with the centre 5 lower at 105. The
    // opposite side stays at 105 - 55 = 50.
    EXPECT_TRUE(box->OnMouseDrag(image, {200, 160}));
    // Compared with a tolerance because the sine and cosine of a quarter turn in radians are not
    // exact in floating point.
    EXPECT_NEAR(box->GetSize().x, 110.0, 1e-9);
    EXPECT_NEAR(box->GetCentre().x, 200.0, 1e-9) << "the centre stays on the turned axis";
    EXPECT_NEAR(box->GetCentre().y, 105.0, 1e-9);
    EXPECT_EQ(box->BuildGrid()[7].y, 50) << "the opposite side stays where it was";
}

TEST(OrthoCslBox, DraggingTheBodyMovesCornersAndCentreOnlyByEachStep)
{
    FakeImage image;
    const auto box = ReadBox();
    // Code 1 grabs the outline, here on the left side, and moves the box as a whole.
    box->BeginDrag(image, {150, 90}, 1);
    EXPECT_TRUE(box->OnMouseDrag(image, {155, 92}));
    // Two steps of (5, 2) must add up to (10, 4). Measuring the second step from the press point
    // instead of the last position would move the box by (15, 6).
    EXPECT_TRUE(box->OnMouseDrag(image, {160, 94}));
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{160, 79}, {260, 129}}));
    EXPECT_EQ(box->GetCentre().x, 210.0);
    EXPECT_EQ(box->GetCentre().y, 104.0);
    EXPECT_EQ(box->GetSize().x, 100.0);

    box->EndDrag(true);
    EXPECT_FALSE(box->OnMouseDrag(image, {170, 94})) << "only while dragged";
}

TEST(OrthoCslBox, KeysTurnTheBoxAndKeepThresholdAndResolutionWithinTheirRange)
{
    struct Case {
        KeyCode key;
        int presses;
        float threshold;
        float resolution;
        double degrees;
    };
    // Nine presses take the threshold from 0.25 down to 0.025, so one press is 0.025, and twenty
    // presses stop at the same floor. The other long runs show the upper limit of 1.0 and the
    // limits of the resolution. A turn key changes the angle by one degree, to the left being
    // negative.
    const Case cases[] = {
        {Box::kKeyThresholdDown, 9, 0.025f, 0.5f, 0.0},    {Box::kKeyThresholdDown, 20, 0.025f, 0.5f, 0.0},
        {Box::kKeyThresholdUp, 40, 1.0f, 0.5f, 0.0},       {Box::kKeyResolutionUp, 30, 0.25f, 1.0f, 0.0},
        {Box::kKeyResolutionDown, 30, 0.25f, 0.025f, 0.0}, {Box::kKeyTurnRight, 3, 0.25f, 0.5f, 3.0},
        {Box::kKeyTurnLeft, 2, 0.25f, 0.5f, -2.0},
    };
    for (const Case& c : cases) {
        FakeImage image;
        Box box;
        for (int i = 0; i < c.presses; ++i) {
            EXPECT_TRUE(box.OnKeyDown(image, c.key, 0));
        }
        // Repeated float steps gather rounding errors, hence the tolerance.
        EXPECT_NEAR(box.GetThreshold(), c.threshold, 1e-6) << c.key;
        EXPECT_NEAR(box.GetResolution(), c.resolution, 1e-6) << c.key;
        EXPECT_NEAR(box.GetRotation() * 180.0 / 3.141592653589793, c.degrees, 1e-9) << c.key;
    }
    FakeImage image;
    Box box;
    // A key the box does not use returns false.
    EXPECT_FALSE(box.OnKeyDown(image, 65, 0));
}

TEST(OrthoCslBox, TheRotationKeyTakesTheAngleInDegreesAndCancelKeepsIt)
{
    struct Case {
        std::optional<std::string> typed; // none: cancelled
        double rotation;
    };
    // Degrees typed, radians stored: 30 x pi / 180 = 0.5235988. Text after the leading number is
    // ignored, and a number too large for a double leaves the angle at 0.
    const Case cases[] = {{"30", 0.5235988}, {std::nullopt, 0.0}, {"-45abc", -0.7853982}, {"1e999", 0.0}};
    for (const Case& c : cases) {
        ScriptedAnnotationUi ui;
        const ScopedAnnotationUi injected(ui);
        ui.ExpectDialog<CTarnInputBox>([&c](CTarnInputBox& input) {
            EXPECT_EQ(input.GetDlgItemText(CTarnInputBox::kPromptControl), "Enter Angle of Rotation");
            EXPECT_EQ(input.GetDlgItemText(CTarnInputBox::kValueEdit), "");
            if (!c.typed) {
                return ScriptedAnnotationUi::DialogResult::Cancel;
            }
            EXPECT_TRUE(input.EditText(CTarnInputBox::kValueEdit, *c.typed));
            return ScriptedAnnotationUi::DialogResult::Ok;
        });
        FakeImage image;
        Box box;
        // The key counts as handled even when the dialog is cancelled.
        EXPECT_TRUE(box.OnKeyDown(image, Box::kKeyRotation, 0));
        EXPECT_NEAR(box.GetRotation(), c.rotation, 1e-7) << c.typed.value_or("(cancel)");
        EXPECT_EQ(ui.OpenedDialogs(), 1);
    }
}

TEST(OrthoCslBox, TheEdgeSearchAsksForTheBoxAndItsAxisBecomesTheFclLine)
{
    FakeImage image;
    std::optional<EdgeProfileRequest> asked;
    image.edgeProfile = [&asked](EdgeProfileRequest& request) {
        // Copied before the lists are filled, so the checks below see the request as the box made
        // it.
        asked = request;
        return VerticalEdges(request);
    };
    const auto box = ReadBox(Box::kTypeName, {{50, 20}, {250, 220}});
    box->BeginDrag(image, {50, 100}, 1);
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);

    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->mode, -1);
    EXPECT_EQ(asked->polygon, (std::vector<POINT>{{50, 20}, {250, 20}, {250, 220}, {50, 220}}));
    EXPECT_EQ(asked->triangles, (std::vector<std::uint16_t>{2, 1, 0, 2, 3, 1}));
    EXPECT_EQ(asked->left, 50);
    EXPECT_EQ(asked->top, 20);
    EXPECT_EQ(asked->right, 250);
    EXPECT_EQ(asked->bottom, 220);
    EXPECT_EQ(asked->leftEdges.size(), 100u) << "200 rows at half resolution";
    EXPECT_FLOAT_EQ(asked->threshold, 0.25f);

    ASSERT_TRUE(box->HasFittedAxis());
    // The row middles all lie at x = 150, so the axis is vertical. Its sign is left open, hence
    // the absolute value.
    EXPECT_NEAR(box->GetAxisDirection().x, 0.0, 1e-12);
    EXPECT_NEAR(std::abs(box->GetAxisDirection().y), 1.0, 1e-12);
    EXPECT_EQ(box->GetAxisPoint().x, 150);
    const std::vector<std::string> labels = LabelTexts(canvas);
    ASSERT_EQ(labels.size(), 1u);
    // 100 rows with two edges each make 200 points. ANG is the angle of the fitted axis, BOX ANGLE
    // the rotation of the box itself.
    EXPECT_EQ(labels[0], "AUTO-PTS: 200\tTHLD: 25%\tRES: 50%\tANG: 90.00\nBOX ANGLE: 0.00");

    box->EndDrag(true);
    // The key turns the fitted axis into a linked FCL figure, so it needs the Draw above, which
    // ran the edge search.
    EXPECT_TRUE(box->OnKeyDown(image, 191, 0));
    EXPECT_EQ(box->GetState(), Box::kStateLineMade);
    const auto fcl = std::dynamic_pointer_cast<CAnnotationChiroAO_FCL>(box->GetLinkedAnnotation());
    ASSERT_NE(fcl, nullptr);
    ASSERT_EQ(fcl->GetPoints().size(), 2u);
    EXPECT_EQ(fcl->GetPoints()[0].x, 150);
    EXPECT_EQ(fcl->GetPoints()[1].x, 150);
    // The line reaches far beyond the 200 pixel box. Which end comes first is left open.
    EXPECT_EQ(std::abs(fcl->GetPoints()[0].y - fcl->GetPoints()[1].y), 2000);
}

TEST(OrthoCslBox, ABoxFarTallerThanTheImageAsksForNoMoreRowsThanTheImageHas)
{
    // A file may hold corners far more rows apart than any image has: one row a side per image row is all a search can use,
    // and asking for more would take gigabytes for the edge lists.
    FakeImage image(512, 300);
    // Stays 0 if the search is not asked at all, which then fails the check below.
    std::size_t rowsAsked = 0;
    image.edgeProfile = [&rowsAsked](EdgeProfileRequest& request) {
        rowsAsked = request.leftEdges.size();
        return VerticalEdges(request);
    };
    // Half resolution alone would still ask for 200000 rows. The limit is the image height of 300.
    const auto box = ReadBox(Box::kTypeName, {{50, 0}, {250, 400000}});
    box->BeginDrag(image, {50, 100}, 1);
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    EXPECT_EQ(rowsAsked, 300u);
}

TEST(OrthoCslBox, NoFclLineWithoutAnAxisFittedThroughFoundEdges)
{
    struct Case {
        const char* what;
        std::function<bool(EdgeProfileRequest&)> answer;
    };
    // The four ways to end without an axis: no search result, lists left as the box prepared them,
    // a single row middle, which gives no direction, and rows with one edge, which have no middle.
    const Case cases[] = {
        {"no answer", nullptr},
        {"every row without an edge", [](EdgeProfileRequest&) { return true; }},
        {"one row with edges",
         [](EdgeProfileRequest& r) {
             r.leftEdges[0] = 100;
             r.rightEdges[0] = 200;
             return true;
         }},
        {"edges on the left only",
         [](EdgeProfileRequest& r) {
             std::fill(r.leftEdges.begin(), r.leftEdges.end(), 100);
             return true;
         }},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.edgeProfile = c.answer;
        const auto box = ReadBox(Box::kTypeName, {{50, 20}, {250, 220}});
        g::RecordingCanvas canvas;
        // Drawing runs the search, so the key is tried after it. Without an axis it must return
        // false and leave both the state and the link untouched.
        box->Draw(image, canvas);
        EXPECT_FALSE(box->HasFittedAxis()) << c.what;
        EXPECT_FALSE(box->OnKeyDown(image, 191, 0)) << c.what;
        EXPECT_EQ(box->GetLinkedAnnotation(), nullptr) << c.what;
        EXPECT_EQ(box->GetState(), CTarnAnnotation::kStateIdle) << c.what;
    }
}

} // namespace
