// The behaviour every report box shares, on a small box whose rows name sides both ways: by a fixed index
// and by the sign of a value.
#include "annotation/chiro/common/ReportBox.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// The separator that StartReport puts between the title and the rows; the expected texts below are
// assembled around it.
const std::string kRule = "---------------------------------\n";

// The smallest box that uses all the shared parts. Its first row takes letters by fixed index,
// which follow the flip and the view; its second takes them through SignIndex, which must name the
// same side however the letters are exchanged.
class TestReportBox : public CChiroReportBox {
public:
    // The flip starts from the display setting in force at construction, so changing the setting
    // later does not affect an existing box.
    TestReportBox() : CChiroReportBox("TA_ANNO_CHIRO_AO_OUT", DisplaySettings().frontalReportFlip) {}

    void Draw(CTarnImage& image, g::Canvas& canvas) override
    {
        // DrawFrame converts the points and calls back with their screen positions; the text
        // returned here is what it measures for the frame and draws. If the conversion fails, no
        // text or frame appears.
        DrawFrame(image, canvas, [&](const std::vector<POINT>& screen) {
            const ReportStart start = StartReport(image, screen, m_flip, "\n\tTest\t\n");
            const ReportLetters& l = start.letters;
            // Zero counts as positive, so SignIndex(0.0) picks the plus side and -0.5 the other.
            return start.header + FormatText("first %s second %s\nplus %s minus %s\n", l.side[0], l.side[1],
                                             l.side[l.SignIndex(0.0)], l.side[l.SignIndex(-0.5)]);
        });
    }
    int ToXML(xmlcc::ElementPtr& element) override
    {
        // The base writes its attributes and points first, so the flip lands after the points; if
        // the base fails, no flip is added.
        if (CTarnAnnotation::ToXML(element) == 0) {
            return 0;
        }
        AddFlipXml(element, m_flip);
        return 1;
    }
    int FromXML(xmlcc::ElementPtr element) override
    {
        ReadFlipXml(*element, m_flip);
        return CTarnAnnotation::FromXML(element);
    }
};

// A box placed by its click at the screen point on the image.
std::shared_ptr<TestReportBox> PlacedBox(FakeImage& image, POINT at)
{
    // A single click both sets the anchor and finishes creation, so the returned box is idle and
    // ready to draw.
    auto box = std::make_shared<TestReportBox>();
    EXPECT_TRUE(box->OnLButtonDown(image, at));
    return box;
}

// The shadow is drawn before the text itself, so the last string is the one wanted. An empty
// result means that nothing was drawn.
std::string DrawnText(CTarnAnnotation& box, CTarnImage& image)
{
    g::RecordingCanvas canvas;
    box.Draw(image, canvas);
    const std::vector<std::string> texts = canvas.Texts();
    return texts.empty() ? std::string() : texts.back();
}

TEST(ReportBox, OneClickPlacesTheAnchorAndAFurtherCreatingClickChangesNothing)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{200, 100}}));
    EXPECT_TRUE(box->IsAnalysisMember());

    // This box already has a point but is still being created. The click is refused, and neither
    // the point nor the state changes.
    TestReportBox holding;
    holding.SetPoints({{5, 5}});
    EXPECT_FALSE(holding.OnLButtonDown(image, {200, 100}));
    EXPECT_EQ(holding.GetPoints(), (std::vector<POINT>{{5, 5}}));
    EXPECT_EQ(holding.GetState(), CTarnAnnotation::kStateCreating);
}

TEST(ReportBox, DrawingMeasuresTheDashedBoxAroundTheTextAtTheAnchor)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);

    const std::vector<g::DrawCall> texts = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_EQ(texts.size(), 2u) << "the shadow, then the text";
    // The shadow sits one pixel to the right of the text, which itself starts exactly at the
    // anchor.
    EXPECT_EQ(texts[0].rect.x, 201.0);
    EXPECT_EQ(texts[1].rect.x, 200.0);
    EXPECT_EQ(texts[1].rect.y, 100.0);
    EXPECT_EQ(texts[1].text, "L\n\tTest\t\n" + kRule + "first R second L\nplus R minus L\n");
    EXPECT_EQ(texts[1].font->GetFamily(), "Verdana");

    // The frame leaves five pixels on every side: the left edge is 200 - 5 = 195 and the top 100 -
    // 5 = 95. The right and bottom add the measured size plus 5 and are cut to whole pixels, so
    // the expected values must be computed in that order.
    const g::SizeF size = canvas.MeasureString(texts[1].text, *texts[1].font);
    const RECT expected{195, 95, 200 + int(size.width + 5), 100 + int(size.height + 5)};
    EXPECT_EQ(box->GetBoxRect(), expected);
    const std::vector<g::DrawCall> frames = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen->GetDashStyle(), g::DashStyle::Dash);
    EXPECT_EQ(frames[0].rect, expected.ToRectF());
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no handle while idle";

    // Hovering adds one handle on the anchor, a square reaching one frame pen width to either
    // side, so its edge is twice that width.
    box->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas hovered;
    box->Draw(image, hovered);
    const std::vector<g::DrawCall> handles = hovered.CallsOf(g::CallKind::FillRectangle);
    ASSERT_EQ(handles.size(), 1u);
    const double w = hovered.CallsOf(g::CallKind::DrawRectangle)[0].pen->GetWidth();
    EXPECT_EQ(handles[0].rect, g::RectF(200 - w, 100 - w, 2 * w, 2 * w));
}

TEST(ReportBox, NothingIsDrawnWithoutAnAnchorOrWhenTheAnchorDoesNotConvert)
{
    FakeImage image;
    TestReportBox unplaced;
    g::RecordingCanvas canvas;
    unplaced.Draw(image, canvas);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawString).empty());
    EXPECT_EQ(unplaced.HitTest(image, {0, 0}), 0);

    const auto box = PlacedBox(image, {200, 100});
    // With the anchor's conversion failing, drawing stops before the frame is measured, and the
    // box rectangle stays empty.
    image.fail.imageToSource = true;
    g::RecordingCanvas failed;
    box->Draw(image, failed);
    EXPECT_TRUE(failed.CallsOf(g::CallKind::DrawString).empty());
    EXPECT_TRUE(failed.CallsOf(g::CallKind::DrawRectangle).empty());
    EXPECT_EQ(box->GetBoxRect(), RECT{});
}

TEST(ReportBox, HitCodesAreTheCornerTheBoxAndTheAnchor)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    // Never drawn: no rectangle, so only the anchor hits, and the screen origin is no corner.
    EXPECT_EQ(box->HitTest(image, {2, 2}), 0);
    // The anchor answers within a small distance, here three pixels off on both axes, even before
    // any drawing; ten pixels off is too far.
    EXPECT_EQ(box->HitTest(image, {203, 103}), 1);
    EXPECT_EQ(box->HitTest(image, {210, 110}), 0);

    g::RecordingCanvas canvas;
    // Drawing is what stores the rectangle, so the body and the corner can be hit from here on.
    box->Draw(image, canvas);
    const RECT r = box->GetBoxRect();
    // The points 6 and 10 pixels below the top edge in the table must still lie beside the box,
    // which needs a height of more than 10.
    ASSERT_GT(r.bottom - r.top, 10);
    // Code 1 covers the anchor and the body, 100 the top right corner. The right and bottom edges
    // are exclusive, so (right - 1, bottom - 1) hits but (right, bottom) does not. The corner
    // reaches at least three pixels outwards, as (right + 3, top - 3) shows, but not six
    // downwards.
    struct Case {
        POINT at;
        int code;
    } cases[] = {{{200, 100}, 1},
                 {{r.left, r.top}, 1},
                 {{r.right - 1, r.bottom - 1}, 1},
                 {{r.right, r.top}, 100},
                 {{r.right + 3, r.top - 3}, 100},
                 {{r.right, r.top + 6}, 0},
                 {{r.right, r.bottom}, 0},
                 {{r.left + 10, r.bottom}, 0},
                 {{r.left - 1, r.top + 10}, 0},
                 {{10, 10}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(box->HitTest(image, c.at), c.code) << c.at.x << "," << c.at.y;
    }
    box->SetState(CTarnAnnotation::kStateCreating);
    EXPECT_EQ(box->HitTest(image, {200, 100}), 1) << "never -1";

    // Without a screen position for the anchor there is no hit at all, although the rectangle from
    // the last drawing is still stored.
    image.fail.imageToScreen = true;
    EXPECT_EQ(box->HitTest(image, {200, 100}), 0);
}

TEST(ReportBox, OnlyTheBodyDragsTheAnchorByThePointersMovement)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);

    // The body is grabbed away from the anchor, at (210, 105). Moving to (217, 102) is a step of
    // (7, -3), which takes the anchor from (200, 100) to (207, 97) instead of jumping to the
    // pointer.
    EXPECT_TRUE(box->OnLButtonDown(image, {210, 105}));
    EXPECT_EQ(box->GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_TRUE(box->OnMouseDrag(image, {217, 102}));
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{207, 97}}));
    box->EndDrag(true);

    const RECT r = box->GetBoxRect();
    // A drag begun with the corner's code moves nothing, even over 40 pixels.
    box->BeginDrag(image, {r.right, r.top}, 100);
    EXPECT_FALSE(box->OnMouseDrag(image, {r.right + 40, r.top + 40}));
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{207, 97}}));
    box->EndDrag(true);

    box->BeginDrag(image, {207, 97}, 1);
    // When the pointer cannot be converted to image coordinates, the move is refused and the
    // anchor keeps its last good position; repeating it changes nothing.
    image.fail.screenToImage = true;
    EXPECT_FALSE(box->OnMouseDrag(image, {300, 300}));
    EXPECT_EQ(box->GetPoints(), (std::vector<POINT>{{207, 97}}));
    EXPECT_FALSE(box->OnMouseDrag(image, {300, 300}));
}

TEST(ReportBox, TheFKeyExchangesTheSideLettersAndOtherKeysAreNotHandled)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    const std::string upright = DrawnText(*box, image);
    // 70 and 102 are the character codes of F and f, and both toggle the flip; 71 is G and is left
    // for others to handle.
    EXPECT_TRUE(box->OnKeyDown(image, 70, 1));
    EXPECT_TRUE(box->IsFlipped());
    // The header and the fixed-index letters change places, but the signed row still reads plus R
    // minus L: the sign's index moves along with the letters.
    EXPECT_EQ(DrawnText(*box, image), "R\n\tTest\t\n" + kRule + "first L second R\nplus R minus L\n");
    EXPECT_TRUE(box->OnKeyDown(image, 102, 1));
    EXPECT_FALSE(box->IsFlipped());
    EXPECT_EQ(DrawnText(*box, image), upright);
    EXPECT_FALSE(box->OnKeyDown(image, 71, 1));
    EXPECT_FALSE(box->IsFlipped());
}

// The expected last row is the same in all six cases. A mirror alone changes the header but not
// the fixed letters, a half turn exchanges the fixed letters, and the box's own flip exchanges
// both.
TEST(ReportBox, LettersFollowTheViewsOrientationWhileSignedValuesKeepTheirSide)
{
    struct Case {
        const char* view;
        bool mirror;
        int rotation;
        bool flip;
        const char* header;
        const char* first;
        const char* second;
    } cases[] = {
        {"upright", false, 0, false, "L", "R", "L"},
        {"upright, flipped box", false, 0, true, "R", "L", "R"},
        {"mirrored", true, 0, false, "R", "R", "L"},
        {"upside down", true, 180, false, "L", "L", "R"},
        {"turned half round", false, 180, false, "R", "L", "R"},
        {"turned half round, flipped box", false, 180, true, "L", "R", "L"},
    };
    for (const Case& c : cases) {
        FakeImage image;
        image.SetFlip(c.mirror);
        image.SetRotation(c.rotation);
        TestReportBox box;
        // The anchor is set directly, without a click, so it does not pass through the mirrored or
        // rotated view. The state then has to be made idle by hand.
        box.SetPoints({{200, 100}});
        box.SetState(CTarnAnnotation::kStateIdle);
        if (c.flip) {
            box.OnKeyDown(image, 70, 1);
        }
        EXPECT_EQ(DrawnText(box, image), std::string(c.header) + "\n\tTest\t\n" + kRule + "first " + c.first +
                                             " second " + c.second + "\nplus R minus L\n")
            << c.view;
    }
}

TEST(ReportBox, ASecondPointLeftOfTheAnchorShiftsTheHeaderAndTakesTheOtherLetter)
{
    FakeImage image;
    TestReportBox box;
    // The second point lies 200 pixels to the left of the anchor. That indents the header by 32
    // spaces and turns its L into R, while the letters in the rows stay as they were.
    box.SetPoints({{300, 100}, {100, 100}});
    box.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_EQ(DrawnText(box, image),
              std::string(32, ' ') + "R\n\tTest\t\n" + kRule + "first R second L\nplus R minus L\n");
}

TEST(ReportBox, TheFlipIsWrittenAndReadAsAValueChild)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    box->OnKeyDown(image, 70, 1);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(box->ToXML(element), 1);
    EXPECT_NE(element->ToString().find("</points><flip value=\"1\"/></annotation>"), std::string::npos);

    ScopedDisplaySettings settings;
    // A default of true makes a kept default visible: a missing flip or one without a value stays
    // true, while 0, 2 and x read as false. 1x counts as 1 through its leading digit.
    DisplaySettings().frontalReportFlip = true;
    struct Case {
        const char* flip;
        bool flipped;
    } cases[] = {{"<flip value='1'/>", true},
                 {"<flip value='0'/>", false},
                 {"<flip value='2'/>", false},
                 {"<flip value='1x'/>", true},
                 {"<flip value='x'/>", false},
                 {"<flip/>", true},
                 {"", true}};
    for (const Case& c : cases) {
        TestReportBox read;
        EXPECT_TRUE(read.IsFlipped()) << "the display settings' default";
        ASSERT_EQ(read.FromXML(ParseXml(std::string("<annotation id='b1'><points count='1'><point x='5' y='6'/>"
                                                    "</points>") +
                                        c.flip + "</annotation>")),
                  1);
        EXPECT_EQ(read.IsFlipped(), c.flipped) << c.flip;
        EXPECT_EQ(read.GetPoints(), (std::vector<POINT>{{5, 6}}));
    }
}

TEST(ReportBox, SavedStateKeepsTheBoxRectangle)
{
    FakeImage image;
    const auto box = PlacedBox(image, {200, 100});
    // The state is saved before the first drawing, while the rectangle is still empty, so
    // restoring must bring the empty rectangle back and leave no valid result.
    box->SaveState();
    g::RecordingCanvas canvas;
    box->Draw(image, canvas);
    EXPECT_NE(box->GetBoxRect(), RECT{});
    box->RestoreState();
    EXPECT_EQ(box->GetBoxRect(), RECT{});
    EXPECT_FALSE(box->GetResult().valid);
}

} // namespace
