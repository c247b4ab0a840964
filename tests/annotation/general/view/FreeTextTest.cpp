/*
 * Follows a free text through its life: loading from XML, typing into an input box, drawing,
 * zooming, dragging, editing and writing back. The anchor point, the bounds and the text box are
 * separate pieces of state, and much of what is checked is which of them a step fills, moves or
 * clears. Typed text has no size until a canvas has measured it, so the first draw completes it.
 * Dialog tests queue the expected answer first and then send the click that opens the box.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/OverlayBuilder.h"
#include "annotation/framework/dialogs/ScriptedAnnotationUi.h"
#include "annotation/general/text/AnnotationText.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/ScopedAnnotationUi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// `children` is inserted as raw XML ahead of the single anchor point, so a caller can leave out
// the text or the bounds, or supply malformed values.
std::string TextXml(const std::string& children, POINT anchor = {10, 20})
{
    return "<annotation type=\"TA_ANNO_TEXT\" colorset=\"0\" id=\"INVALID\">" + children +
           "<points count=\"1\"><point x=\"" + std::to_string(anchor.x) + "\" y=\"" + std::to_string(anchor.y) +
           "\"/></points></annotation>";
}

std::shared_ptr<CAnnotationText> TextFromXml(const std::string& xml)
{
    return std::dynamic_pointer_cast<CAnnotationText>(CreateAnnotationFromXml(ParseXml(xml)));
}

// A failed write is reported but does not stop the test, and the element is returned either way.
xmlcc::ElementPtr Written(CTarnAnnotation& annotation)
{
    xmlcc::ElementPtr element = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(annotation.ToXML(element), 1);
    return element;
}

// The text answered to the next input box, or a cancel; the prompt and initial value are checked.
void ExpectEntry(ScriptedAnnotationUi& ui, const std::string& prompt, const std::string& initial,
                 std::optional<std::string> entry)
{
    // Captured by copy, because the handler runs when the box opens, after this function has
    // returned and its reference parameters may be gone.
    ui.ExpectDialog<CTarnInputBox>([=](CTarnInputBox& box) {
        EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kPromptControl), prompt);
        EXPECT_EQ(box.GetDlgItemText(CTarnInputBox::kValueEdit), initial);
        if (!entry) {
            return DialogResult::Cancel;
        }
        EXPECT_TRUE(box.EditText(CTarnInputBox::kValueEdit, *entry));
        return DialogResult::Ok;
    });
}

TEST(FreeText, NewAndCopiedTexts)
{
    const CAnnotationText fresh;
    EXPECT_EQ(fresh.GetType(), "TA_ANNO_TEXT");
    EXPECT_EQ(fresh.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(fresh.GetPoints().empty());
    // A new text holds one space, not an empty string.
    EXPECT_EQ(fresh.GetText(), " ");
    EXPECT_EQ(fresh.GetZoom(), 1.0);
    EXPECT_EQ(fresh.GetBounds().w, 0.0f);
    EXPECT_FALSE(fresh.AreBoundsPending());
    EXPECT_TRUE(IsRectEmpty(fresh.GetTextBox()));

    const auto source = TextFromXml(TextXml(R"(<text>abc</text><bounds x="1" y="2" w="3" h="4" m_dZoom="2.5"/>)"));
    ASSERT_NE(source, nullptr);
    source->SetColorSet(3);
    FakeImage image;
    g::RecordingCanvas canvas;
    // Drawn before copying, since the text box of a new text is empty and comparing two empty
    // boxes would prove little.
    source->Draw(image, canvas);
    const auto copy = std::dynamic_pointer_cast<CAnnotationText>(CreateAnnotation("TA_ANNO_TEXT", source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), "abc");
    EXPECT_EQ(copy->GetZoom(), 2.5);
    EXPECT_EQ(copy->GetBounds().h, 4.0f);
    EXPECT_EQ(copy->GetTextBox(), source->GetTextBox());
    EXPECT_EQ(copy->GetPoints(), source->GetPoints());
    EXPECT_EQ(copy->GetColorSet(), 3);
    EXPECT_EQ(copy->GetId(), source->GetId());
    EXPECT_EQ(copy->GetState(), source->GetState());
}

TEST(FreeText, GraveAccentIsDrawnAsDegreeAndWrittenBackWithTwoDecimals)
{
    const auto text =
        TextFromXml(TextXml(R"(<text>12`C</text><bounds x="10" y="20" w="50" h="12" m_dZoom="1.00"/>)", {3, 4}));
    ASSERT_NE(text, nullptr);
    FakeImage image;
    g::RecordingCanvas canvas;
    text->Draw(image, canvas);
    const auto strings = canvas.CallsOf(g::CallKind::DrawString);
    // Two calls for one text: a black shadow one pixel right and down at (11, 21), then the text
    // itself at (10, 20).
    ASSERT_EQ(strings.size(), 2u);
    // The literal is split because C is a hexadecimal digit: written together, \xB0C would be read
    // as a single escape.
    EXPECT_EQ(strings[0].text, "12\xC2\xB0"
                               "C");
    EXPECT_EQ(strings[0].brush->GetColor(), g::Colors::Black);
    EXPECT_EQ(strings[0].rect.x, 11);
    EXPECT_EQ(strings[0].rect.y, 21);
    EXPECT_EQ(strings[1].text, strings[0].text);
    EXPECT_EQ(strings[1].rect.x, 10) << "drawn at the bounds, not at the anchor";
    EXPECT_EQ(strings[1].rect.y, 20);
    EXPECT_EQ(text->GetBounds().w, 50.0f) << "bounds read stay as read";

    const xmlcc::ElementPtr written = Written(*text);
    EXPECT_EQ(written->FindChild("text")->GetText(), "12`C");
    const xmlcc::ElementPtr bounds = written->FindChild("bounds");
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->ToString(), R"(<bounds x="10.00" y="20.00" w="50.00" h="12.00" m_dZoom="1.00"/>)");
}

TEST(FreeText, NegativeBoundsAreWrittenRounded)
{
    // -3.456 has to become -3.46; cutting off the digits after the second decimal would give
    // -3.45.
    const auto text = TextFromXml(TextXml(R"(<text>a</text><bounds x="-3.456" y="0.005" w="7" h="1"/>)"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetZoom(), 1.0) << "no m_dZoom reads as 1.0";
    const xmlcc::ElementPtr bounds = Written(*text)->FindChild("bounds");
    EXPECT_EQ(bounds->FindAttribute("x")->GetValue(), "-3.46");
    EXPECT_EQ(bounds->FindAttribute("m_dZoom")->GetValue(), "1.00");
}

TEST(FreeText, Utf8TextRoundTripsByteForByte)
{
    const std::string russian = "\xD0\x94\xD0\xB0 5\xC2\xB0"; // "Да 5°": "а" holds the byte 0xB0 too
    CAnnotationText text;
    const auto source = TextFromXml(TextXml("<text>\xD0\x94\xD0\xB0 5`</text>"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetText(), russian);
    const xmlcc::ElementPtr written = Written(*source);
    // Only the byte pair C2 B0 may turn back into a grave accent. Replacing a lone B0 would split
    // the letter D0 B0 and leave invalid UTF-8.
    EXPECT_EQ(written->FindChild("text")->GetText(), "\xD0\x94\xD0\xB0 5`");
    const auto again = TextFromXml(written->ToString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetText(), russian);
}

TEST(FreeText, AUtf8TextOnTheOverlayLeavesTheOtherAnnotationsDrawn)
{
    // The text comes first in the list, so a failure while drawing it would also cost the angle
    // behind it. The angle's four points give an axis from (5, 0) to (5, 100), which passes
    // through the pixel tested at (5, 50).
    const std::string xml = "<annotations>" + TextXml("<text>\xD0\x94\xD0\xB0 5`</text>", {20, 20}) +
                            FigureXml("TA_ANNO_IMANGLE", {{0, 0}, {10, 0}, {0, 100}, {10, 100}}) + "</annotations>";
    AnnotationList list;
    ASSERT_TRUE(ParseAnnotationList(xml, list));
    ASSERT_EQ(list.Size(), 2u);
    FakeImage image(120, 120);
    DrawAnnotations(list, image, image.GetCanvas());
    EXPECT_TRUE(IsLit(image, 5, 50)) << "the axis";
    int litNearText = 0;
    for (int y = 20; y < 40; ++y) {
        for (int x = 20; x < 60; ++x) {
            litNearText += IsLit(image, x, y);
        }
    }
    EXPECT_GT(litNearText, 20) << "the text";
}

TEST(FreeText, ABlankTextSurvivesWritingAndReading)
{
    const auto source = TextFromXml(TextXml("<text><![CDATA[ ]]></text>"));
    ASSERT_NE(source, nullptr);
    // A blank counts as text, unlike an empty element, for which the factory returns null.
    EXPECT_EQ(source->GetText(), " ");
    const auto again = TextFromXml(Written(*source)->ToString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetText(), " ");
}

TEST(FreeText, WithoutTextNothingIsLoaded)
{
    // The anchor point is present in these cases, so it is the lack of text alone that makes
    // FromXML return 0 and the factory return null.
    for (const char* children : {"<text></text>", "", "<bounds x=\"1\" y=\"1\" w=\"1\" h=\"1\"/>"}) {
        SCOPED_TRACE(children);
        CAnnotationText text;
        EXPECT_EQ(text.FromXML(ParseXml(TextXml(children))), 0);
        EXPECT_EQ(CreateAnnotationFromXml(ParseXml(TextXml(children))), nullptr);
    }
    CAnnotationText ownText;
    // Without a text child, the annotation element's own content is used.
    EXPECT_EQ(ownText.FromXML(ParseXml(R"(<annotation type="TA_ANNO_TEXT">hello</annotation>)")), 1);
    EXPECT_EQ(ownText.GetText(), "hello");
}

TEST(FreeText, AZoomThatIsNoSizeDrawsClampedWithoutThrowing)
{
    struct Case {
        std::string zoom;
        double factor;
    };
    // 0 and -1 are drawn at the lower limit 0.05 and 7 at the upper limit 3.0. nan and inf cannot
    // be clamped to anything useful, so they count as 1.0.
    for (const Case& c : {Case{"0", 0.05}, Case{"-1", 0.05}, Case{"nan", 1.0}, Case{"inf", 1.0}, Case{"7", 3.0}}) {
        SCOPED_TRACE(c.zoom);
        const auto text = TextFromXml(
            TextXml("<text>x</text><bounds x=\"10\" y=\"20\" w=\"0\" h=\"0\" m_dZoom=\"" + c.zoom + "\"/>"));
        ASSERT_NE(text, nullptr);
        FakeImage image;
        g::RecordingCanvas base, zoomed;
        // A text at zoom 1.0 supplies the reference font size, so the expected size is a ratio and
        // does not depend on the default font.
        RestingTool<CAnnotationText>({{10, 20}})->Draw(image, base);
        text->Draw(image, zoomed);
        const auto labels = LabelCalls(zoomed);
        ASSERT_EQ(labels.size(), 1u);
        const double size = LabelCalls(base)[0].font->GetSize();
        EXPECT_NEAR(labels[0].font->GetSize(), float(size * c.factor), 1e-4);
        EXPECT_TRUE(std::isfinite(text->GetZoom()));
    }
}

TEST(FreeText, KeysScaleBetweenTheLimits)
{
    FakeImage image;
    CAnnotationText text;
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(text.OnKeyDown(image, CAnnotationText::kKeyLarger, 1));
    }
    // Compared exactly: at the limit the zoom must be 3.0 itself, not a sum of steps that ends
    // close to it. The same holds for 0.05 below.
    EXPECT_EQ(text.GetZoom(), 3.0);
    for (int i = 0; i < 80; ++i) {
        EXPECT_TRUE(text.OnKeyDown(image, CAnnotationText::kKeySmaller, 1));
    }
    EXPECT_EQ(text.GetZoom(), 0.05);
    // A key that is neither of the two is reported as not handled and leaves the zoom alone.
    EXPECT_FALSE(text.OnKeyDown(image, 107, 1));
    EXPECT_EQ(text.GetZoom(), 0.05);
}

TEST(FreeText, EnteredTextTakesItsBoundsFromTheFirstDraw)
{
    FakeImage image;
    ScriptedAnnotationUi ui;
    CAnnotationText text;
    // Declared after `ui`, so it is destroyed first and the injection ends while the scripted
    // dialogs still exist.
    const ScopedAnnotationUi injected(ui);
    ExpectEntry(ui, "Enter Annotation Text", "", "Hello");
    EXPECT_TRUE(text.OnLButtonDown(image, {40, 30}));
    EXPECT_EQ(text.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(text.GetPoints(), (std::vector<POINT>{{40, 30}}));
    // The size depends on font metrics, which need a canvas, so the click can only mark the bounds
    // as still to be measured.
    EXPECT_TRUE(text.AreBoundsPending());
    EXPECT_FALSE(text.OnLButtonDown(image, {90, 90})) << "idle: the base handling, nothing hit";

    g::RecordingCanvas canvas;
    text.Draw(image, canvas);
    const g::SizeF size = canvas.MeasureString("Hello", LabelCalls(canvas)[0].font.value());
    EXPECT_FALSE(text.AreBoundsPending());
    EXPECT_EQ(text.GetBounds().x, 40.0f);
    EXPECT_EQ(text.GetBounds().y, 30.0f);
    // The right edge is cut to a whole pixel before the anchor is subtracted. A measured width of
    // 33.7 gives int(73.7) - 40 = 33.
    EXPECT_EQ(text.GetBounds().w, float(int(40 + size.width) - 40));
    EXPECT_EQ(text.GetBounds().h, float(int(30 + size.height) - 30));
    const RECT box = text.GetTextBox();
    // The box reaches 2 pixels beyond the text, with the far edges rounded. For a width of 33.7
    // the right edge is 40 + int(36.2) = 76, while the left one is 40 - 2 = 38.
    EXPECT_EQ(box, (RECT{38, 28, 40 + int(size.width + 2.5), 30 + int(size.height + 2.5)}));

    // The box (right and bottom edges outside) and 5 pixels around the anchor hit.
    EXPECT_EQ(text.HitTest(image, {box.left, box.top}), 1);
    EXPECT_EQ(text.HitTest(image, {box.right, box.top + 1}), 0);
    EXPECT_EQ(text.HitTest(image, {box.left + 1, box.bottom}), 0);
    EXPECT_EQ(text.HitTest(image, {36, 30}), 1) << "4 pixels left of the anchor, outside the box";
    // Exactly 5 pixels from the anchor is already a miss, so the reach is less than 5.
    EXPECT_EQ(text.HitTest(image, {35, 30}), 0);
}

TEST(FreeText, CancelledOrEmptyEntryGivesTheTextUp)
{
    // The first entry cancels the box, the second confirms it with nothing typed; both must end
    // the same way.
    for (const std::optional<std::string>& entry : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        FakeImage image;
        ScriptedAnnotationUi ui;
        CAnnotationText text;
        const ScopedAnnotationUi injected(ui);
        ExpectEntry(ui, "Enter Annotation Text", "", entry);
        // The press still returns true although no text results: creation is over, and the state
        // turns passive instead of idle.
        EXPECT_TRUE(text.OnLButtonDown(image, {40, 30}));
        EXPECT_EQ(text.GetState(), CTarnAnnotation::kStatePassive);
        EXPECT_TRUE(text.GetPoints().empty());
        g::RecordingCanvas canvas;
        text.Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty());
        EXPECT_EQ(text.HitTest(image, {40, 30}), 0);
        g::Region region;
        text.AddUpdateRegion(image, region);
        // With no point left there is no box to limit the update to, and the region is infinite
        // after the call.
        EXPECT_TRUE(region.IsInfinite());
    }
    FakeImage image;
    CAnnotationText placed;
    // Setting the point directly leaves the state at creating, so the press meets a text that
    // already has its anchor. It returns false, and no dialog is scripted for it.
    placed.SetPoints({{1, 1}});
    EXPECT_FALSE(placed.OnLButtonDown(image, {40, 30})) << "a point already placed while being created";
}

TEST(FreeText, DoubleClickOnTheTextEditsIt)
{
    FakeImage image;
    ScriptedAnnotationUi ui;
    const auto text = TextFromXml(TextXml("<text>old</text>"));
    const ScopedAnnotationUi injected(ui);
    g::RecordingCanvas canvas;
    text->Draw(image, canvas);
    EXPECT_FALSE(text->OnLButtonDblClk(image, {300, 300})) << "a miss opens nothing";
    ExpectEntry(ui, "Enter Text", "old", std::nullopt);
    // (12, 22) is 2 pixels right of and below the default anchor (10, 20), well within reach.
    // Cancelling returns false and keeps the old text.
    EXPECT_FALSE(text->OnLButtonDblClk(image, {12, 22}));
    EXPECT_EQ(text->GetText(), "old");
    ExpectEntry(ui, "Enter Text", "old", "new");
    EXPECT_TRUE(text->OnLButtonDblClk(image, {12, 22}));
    EXPECT_EQ(text->GetText(), "new");
    // The old box and bounds fitted the old text, so an accepted edit drops them and the next draw
    // measures again.
    EXPECT_TRUE(IsRectEmpty(text->GetTextBox()));
    EXPECT_TRUE(text->AreBoundsPending());
}

TEST(FreeText, DraggingMovesAnchorAndBoundsTogether)
{
    FakeImage image;
    const auto text = TextFromXml(TextXml(R"(<text>a</text><bounds x="10.5" y="20" w="50" h="12"/>)"));
    text->BeginDrag(image, {12, 22}, 1);
    // The pointer moved by (5, -3), and that difference is added to both: the anchor goes from
    // (10, 20) to (15, 17), and the bounds from 10.5 to 15.5, which keeps their fraction.
    EXPECT_TRUE(text->OnMouseDrag(image, {17, 19}));
    EXPECT_EQ(text->GetPoints(), (std::vector<POINT>{{15, 17}}));
    EXPECT_EQ(text->GetBounds().x, 15.5f);
    EXPECT_EQ(text->GetBounds().y, 17.0f);
    text->EndDrag(true);
    EXPECT_FALSE(text->OnMouseDrag(image, {30, 30})) << "not dragged";

    const auto unbounded = TextFromXml(TextXml("<text>a</text>"));
    unbounded->BeginDrag(image, {10, 20}, 1);
    EXPECT_TRUE(unbounded->OnMouseDrag(image, {13, 24}));
    EXPECT_EQ(unbounded->GetPoints(), (std::vector<POINT>{{13, 24}}));
    // Dragging a text that has no bounds moves the anchor only and does not invent a size.
    EXPECT_EQ(unbounded->GetBounds().w, 0.0f);
}

TEST(FreeText, TextWithoutBoundsIsDrawnAtItsAnchorAndLoadingLeavesBoundsUnset)
{
    FakeImage image;
    // Bounds of zero width and height count as unset, so their corner (10, 20) is ignored in
    // favour of the anchor (70, 80). Drawing leaves them at zero, unlike the bounds of a text just
    // typed in.
    const auto text = TextFromXml(TextXml(R"(<text>a</text><bounds x="10" y="20" w="0" h="0"/>)", {70, 80}));
    g::RecordingCanvas canvas;
    const auto labels = DrawnLabels(*text, image, canvas);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].rect.x, 70);
    EXPECT_EQ(labels[0].rect.y, 80);
    EXPECT_EQ(text->GetBounds().w, 0.0f);
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::DrawRectangle).empty()) << "no text box outline when idle";
}

TEST(FreeText, ABoxAtTheFarLeftOfTheCoordinateRangeStopsAtItsEnd)
{
    // The box's margin left of a text at the range's first column is held there, not wrapped to the far right.
    FakeImage image;
    // The box starts 2 pixels before the anchor, and INT_MIN + 1 - 2 does not fit an int. One
    // column inside the range is thus enough to need the limit.
    const auto text = TextFromXml(TextXml("<text>Far</text>", {INT_MIN + 1, INT_MIN + 1}));
    ASSERT_TRUE(text);
    g::RecordingCanvas canvas;
    text->Draw(image, canvas);
    EXPECT_EQ(text->GetTextBox().left, INT_MIN);
    EXPECT_EQ(text->GetTextBox().top, INT_MIN);
    // A wrapped coordinate would land near INT_MAX, so a small right edge shows that the box
    // stayed in one piece.
    EXPECT_LT(text->GetTextBox().right, INT_MIN + 1000);
}

} // namespace
