// The ilium analysis: its values, labels and published properties on a worked film, the layout drawing
// writes back into the points, the earlier XML form, creation, keys and the label drags.
#include "annotation/chiro/ilium/AnnotationChiroIlium.h"
#include "annotation/framework/PointConversions.h"
#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/ToolTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A film with the reference line P7-P8 level at y = 400: d1 = 160 and d2 = 155 mm at 0.5 mm per pixel, P4
// 25 mm along the line from P9, P2-P3 falling by 10 mm, P4 32 and 18 mm from P5 and P6 along P2-P3.
const std::vector<POINT> kFilm{{100, 100}, {300, 100}, {100, 150}, {300, 170}, {200, 300}, {150, 160},
                               {250, 160}, {100, 400}, {300, 400}, {150, 400}, {100, 420}, {300, 410},
                               {100, 150}, {200, 160}, {50, 400},  {50, 420},  {300, 150}};
// The two user-defined flags mark the current form, whose points are read unchanged. Full display
// is on because an idle figure would otherwise draw only its clicked points.
const char* const kCurrentChildren = "<labelZoom value=\"1.5\"/><fullDisplay value=\"1\"/>"
                                     "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/>";

// The list is taken by value, so kFilm stays as it is and calls can be nested to move several
// points. The index is the number in the point's name: 8 is P8.
std::vector<POINT> With(std::vector<POINT> points, std::size_t index, POINT p)
{
    points[index] = p;
    return points;
}

// Leaving out the children gives the current form. A case about the earlier form must pass its
// own, since a missing flag makes reading add label anchors.
AnnotationPtr IliumFromXml(const std::vector<POINT>& points, const std::string& children = kCurrentChildren)
{
    return FigureFromXml(CAnnotationChiroIlium::kTypeName, points, children);
}

// Gives the top left corner of a label's rectangle, which is the place its anchor point stores.
g::PointF At(const g::DrawCall& call)
{
    return {call.rect.x, call.rect.y};
}

// Every call as text, so two drawings can be compared whole.
std::vector<std::string> Recording(const g::RecordingCanvas& canvas)
{
    // Fonts and colours are not part of the text, and coordinates are compared to six decimals.
    std::vector<std::string> calls;
    for (const g::DrawCall& c : canvas.Calls()) {
        std::string line = std::to_string(int(c.kind)) + " " + c.text;
        for (const g::PointF& p : c.points) {
            line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        line += " " + std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + "," + std::to_string(c.rect.width) +
                "," + std::to_string(c.rect.height);
        calls.push_back(line);
    }
    return calls;
}

// The drawing is a measuring step too: it computes the values, publishes the properties and writes
// the laid-out anchors back into the points. That is why properties and points are checked only
// after the labels have been drawn.
TEST(AnnotationChiroIlium, TheWorkedFilmDrawsEveryValueAndLaysOutItsLabels)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    const AnnotationPtr ilium = IliumFromXml(kFilm);
    ASSERT_NE(ilium, nullptr);
    g::RecordingCanvas canvas;
    const std::vector<g::DrawCall> labels = DrawnLabels(*ilium, image, canvas);

    std::vector<std::string> texts;
    for (const g::DrawCall& call : labels) {
        texts.push_back(call.text);
    }
    // The order is fixed, and other tests rely on it by index: d1, d2, d3, the P2-P3 fall, the
    // distances to P5 and P6, four texts each for labels A and E, three for label B, then MD and
    // AD. The tilt 5 is 160 - 155, and 14 is 32 - 18.
    EXPECT_EQ(texts, (std::vector<std::string>{"160", "155", "25", "10", "32", "18", "PI", "5", "In", "25", "AS", "5",
                                               "Ex", "25", "P", "14", "-L", "0MD", "8AD"}));
    ASSERT_EQ(labels.size(), 19u);
    const g::Font& font = *labels[0].font;
    // The layout works with a whole-pixel text height, so the expected places need the same
    // rounding.
    const double h = std::round(font.GetHeight());
    EXPECT_EQ(At(labels[0]), (g::PointF{100, 420})) << "d1 at P10";
    EXPECT_EQ(At(labels[1]), (g::PointF{300, 410})) << "d2 at P11";
    // The foot of P4 on the reference line is (200, 400), and the tick there rises 15 pixels.
    EXPECT_EQ(At(labels[2]), (g::PointF{200, 385})) << "d3 at the end of the foot's tick";
    // The corner has the x of P3 and the y of P2, (300, 150). The text sits one line height above
    // it.
    EXPECT_EQ(At(labels[3]), (g::PointF{300, 150 - h})) << "above the corner of P2-P3";
    EXPECT_EQ(At(labels[4]), (g::PointF{150, 160}));
    EXPECT_EQ(At(labels[5]), (g::PointF{250, 160}));
    EXPECT_EQ(At(labels[6]), (g::PointF{100, 150})) << "label A at P12";
    EXPECT_EQ(At(labels[10]), (g::PointF{300, 150})) << "label E at P16";
    EXPECT_EQ(At(labels[14]), (g::PointF{175, 160})) << "label B at its laid-out place";
    EXPECT_GT(labels[6].font->GetSize(), font.GetSize()) << "the labels are drawn 1.5 times larger";

    // The property keeps the sign of the AD, whereas the drawn label shows only its size, "8AD".
    EXPECT_EQ(ilium->GetStringProperty("side"), "LEFT");
    EXPECT_EQ(ilium->GetStringProperty("plane"), "CORONAL");
    EXPECT_EQ(ilium->GetDoubleProperty("ad_measure"), -8.0);

    // Label B moves half way between P4 and P5; a negative AD puts MD right of P8 and AD left of P7.
    const double w = canvas.MeasureString("00MD\n00AD", font).width;
    const std::vector<POINT>& p = ilium->GetPoints();
    EXPECT_EQ(p[13], (POINT{175, 160}));
    EXPECT_EQ(p[14], (POINT{int(std::lround(300 + w)), int(400 - h)}));
    EXPECT_EQ(p[15], (POINT{100 - int(std::lround(1.5 * w)), int(400 - h)}));
    // Both labels are drawn at the anchors just stored, so the first drawing already shows the new
    // layout and not the places read from the XML.
    EXPECT_EQ(At(labels[17]), ToPointF(p[14]));
    EXPECT_EQ(At(labels[18]), ToPointF(p[15]));
}

// Each case changes one feature of the worked film and follows it from label A into the
// properties. Label E is not compared here, because it shows the opposite pair of letters on the
// worked film and must not be what is published.
TEST(AnnotationChiroIlium, ThePublishedLabelIsTheOneLabelAShows)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        // Without a spacing the values stay in pixels: the tilt is 10 and the rotation 50 where
        // 0.5 mm gives 5 and 25.
        std::optional<double> spacing;
        std::vector<std::string> labelA; // tilt, its value, rotation, its value
        const char* label;
        const char* side;
        const char* plane;
        // The text is rounded and carries no sign, so 0.8 reads "1AD" and -12 reads "12AD". The
        // signed, unrounded value is in the next field.
        const char* adText;
        double ad;
    };
    // In size, the expected ADs agree with 0.4 of the rotation value combined with 0.4 of the
    // tilt, plus the MD. PI/IN gives 10 - 2 = 8 and AS/IN gives 10 + 2 = 12. With P8 20 pixels
    // higher the MD is 10 mm, and 12 - 6 + 10 = 16. P4 near its foot is 2.5 mm from P9, shown and
    // reckoned as 3, so 2 - 1.2 = 0.8. It is also the one case with a rotation below its tilt, and
    // the one in the other plane.
    const Case cases[] = {
        {"label A left of the foot of P4", kFilm, 0.5, {"PI", "5", "In", "25"}, "PI/IN", "LEFT", "CORONAL", "8AD", -8},
        {"d2 beyond d1",
         With(With(kFilm, 10, {100, 410}), 11, {300, 420}),
         0.5,
         {"AS", "5", "In", "25"},
         "AS/IN",
         "LEFT",
         "CORONAL",
         "12AD",
         -12},
        {"label A right of the foot",
         With(kFilm, 12, {250, 150}),
         0.5,
         {"AS", "5", "Ex", "25"},
         "AS/EX",
         "RIGHT",
         "CORONAL",
         "8AD",
         8},
        {"P8 above P7",
         With(With(kFilm, 8, {300, 380}), 11, {300, 390}),
         0.5,
         {"PI", "15", "In", "30"},
         "PI/IN",
         "LEFT",
         "CORONAL",
         "16AD",
         16},
        {"without a spacing, in pixels",
         kFilm,
         std::nullopt,
         {"PI", "10", "In", "50"},
         "PI/IN",
         "LEFT",
         "CORONAL",
         "16AD",
         -16},
        {"P4 near its foot",
         With(kFilm, 9, {195, 400}),
         0.5,
         {"PI", "5", "In", "3"},
         "PI/IN",
         "LEFT",
         "SAGGITAL",
         "1AD",
         0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        // The spacing has to be set before the drawing, since that is when the values are
        // computed.
        SetSpacingOrNone(image, c.spacing);
        const AnnotationPtr ilium = IliumFromXml(c.points);
        ASSERT_NE(ilium, nullptr);
        g::RecordingCanvas canvas;
        ilium->Draw(image, canvas);
        const std::vector<std::string> texts = LabelTexts(canvas);
        ASSERT_EQ(texts.size(), 19u);
        // Texts 6 to 9 are label A, after the six measured distances.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 6, texts.begin() + 10), c.labelA);
        EXPECT_EQ(ilium->GetStringProperty("label"), c.label);
        EXPECT_EQ(ilium->GetStringProperty("side"), c.side);
        EXPECT_EQ(ilium->GetStringProperty("plane"), c.plane);
        EXPECT_EQ(texts.back(), c.adText);
        // The AD comes from floating-point products, so it is compared with a tolerance and not
        // exactly.
        EXPECT_NEAR(ilium->GetDoubleProperty("ad_measure"), c.ad, 1e-9);
    }
}

// Square pixels would hide an exchange of the two axes, so the spacings differ.
TEST(AnnotationChiroIlium, EachAxisIsMeasuredWithItsOwnSpacing)
{
    // 0.3 mm across and 0.2 mm down a pixel. On the worked film d1 and d2 (320 and 310 pixels down), the
    // P2-P3 fall (20 down) and MD take the y spacing; d3 (50 across) the x spacing; e5 and e6 scale each
    // component of P4 - P5 and P4 - P6 before they are taken along P2-P3: (15, 28) and (-15, 28) mm give 17.7
    // and 12.1. With P8 20 pixels above P7 the reference line tilts: MD is 4 mm and d1, d2 and d3 mix both
    // spacings.
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<std::string> texts;
        double ad;
    };
    // The direction of P2-P3 is taken in pixels, (200, 20) with a length of 201, while the offsets
    // are scaled to millimetres first. For P5 this gives (15 * 200 + 28 * 20) / 201 = 17.7, shown
    // as 18. Scaling the direction as well would give 16.8 and show 17.
    const Case cases[] = {
        {"level reference line",
         kFilm,
         {"64", "62", "15", "4", "18", "12", "PI", "2", "In", "15", "AS", "2", "Ex", "15", "P", "6", "-L", "0MD",
          "5AD"},
         -5.2},
        {"P8 above P7",
         With(With(kFilm, 8, {300, 380}), 11, {300, 390}),
         {"64", "58", "17", "4", "18", "12", "PI", "6", "In", "17", "AS", "6", "Ex", "17", "P", "6", "-L", "4MD",
          "8AD"},
         8.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.SetSpacing(0.3, 0.2);
        const AnnotationPtr ilium = IliumFromXml(c.points);
        ASSERT_NE(ilium, nullptr);
        g::RecordingCanvas canvas;
        ilium->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), c.texts);
        // The expected ADs come from the rounded values: 0.4 * 15 - 0.4 * 2 = 5.2 on the level
        // line, and 0.4 * 17 - 0.4 * 6 + 4 = 8.4 on the tilted one.
        EXPECT_NEAR(ilium->GetDoubleProperty("ad_measure"), c.ad, 1e-9);
    }
}

// Zoom may change where things are drawn, but not the values, the side or the stored points.
TEST(AnnotationChiroIlium, AZoomedViewMeasuresAndChoosesTheSideAsTheImageDoes)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    image.SetZoom(2.0, 2.0);
    const AnnotationPtr ilium = IliumFromXml(kFilm);
    ASSERT_NE(ilium, nullptr);
    g::RecordingCanvas canvas;
    const std::vector<g::DrawCall> labels = DrawnLabels(*ilium, image, canvas);
    ASSERT_EQ(labels.size(), 19u);
    EXPECT_EQ(labels[0].text, "160");
    // P10 is (100, 420) on the image and so (200, 840) on the screen, while d1 stays 160.
    EXPECT_EQ(At(labels[0]), (g::PointF{200, 840})) << "drawn on the screen, measured on the image";
    // Label A and the foot of P4 must be compared in the same coordinates. At this zoom label A's
    // screen x is 200, equal to the foot's x on the image, so a mixture of the two would no longer
    // find it on the left.
    EXPECT_EQ(ilium->GetStringProperty("side"), "LEFT");
    EXPECT_EQ(ilium->GetStringProperty("label"), "PI/IN");
    // The laid-out anchor is stored in image pixels. In screen pixels it would be (350, 320), and
    // each later drawing would scale it again.
    EXPECT_EQ(ilium->GetPoints()[13], (POINT{175, 160}));
}

// Drawing changes the points, so it has to settle at once: after the first drawing a second one
// must find nothing left to exchange or move. Otherwise labels would wander with every repaint.
TEST(AnnotationChiroIlium, DrawingAgainDrawsTheSameAndKeepsThePoints)
{
    // Pairs clicked right to left are stored left to right by the first drawing; the laid-out anchors are
    // drawn where they are stored, also when the screen is zoomed.
    std::vector<POINT> reversed = kFilm;
    // These five pairs are the lines with a left and a right end. P4 and P9 are single points and
    // have no partner to be exchanged with.
    for (const auto& [i, j] : {std::pair{0, 1}, {2, 3}, {5, 6}, {7, 8}, {10, 11}}) {
        std::swap(reversed[i], reversed[j]);
    }
    for (const double zoom : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(zoom);
        FakeImage image;
        image.SetSquareSpacing(0.5);
        image.SetZoom(zoom, zoom);
        // A new figure for each zoom makes sure that the exchange happens in the first drawing of
        // that zoom.
        const AnnotationPtr ilium = IliumFromXml(reversed);
        ASSERT_NE(ilium, nullptr);
        g::RecordingCanvas once, twice;
        ilium->Draw(image, once);
        const std::vector<POINT> afterOnce = ilium->GetPoints();
        // Only the twelve clicked points can be compared with the film, because the drawing lays
        // out some of the anchors behind them anew.
        EXPECT_EQ(std::vector<POINT>(afterOnce.begin(), afterOnce.begin() + 12),
                  std::vector<POINT>(kFilm.begin(), kFilm.begin() + 12));
        ilium->Draw(image, twice);
        EXPECT_EQ(ilium->GetPoints(), afterOnce);
        EXPECT_EQ(Recording(twice), Recording(once));
        EXPECT_EQ(LabelTexts(once)[14], "P");
        EXPECT_EQ(LabelCalls(once)[14].rect.x, 175 * zoom) << "label B drawn where it was laid out";
    }
    // The exchange needs no calibration, so it is checked here on an image whose spacing was not
    // set. P0 and P1 are written in their new order.
    FakeImage image;
    const AnnotationPtr ilium = IliumFromXml(reversed);
    g::RecordingCanvas canvas;
    ilium->Draw(image, canvas);
    EXPECT_NE(WrittenXml(*ilium).find("<point x=\"100\" y=\"100\"/><point x=\"300\" y=\"100\"/>"), std::string::npos)
        << "the exchanged pairs are what is saved";
}

// Where a line has no direction, the values that depend on it are left out of the drawing, and the
// remaining ones still appear. The label texts therefore shift, and the indices of the full set of
// 19 do not apply here.
TEST(AnnotationChiroIlium, AReferenceLineOfNoLengthMeasuresNothingAgainstIt)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<std::string> texts;
        const char* label;
    };
    // With P7 on P8 twelve texts go: d1, d2, d3, labels A and E, and the AD. No label is
    // published. With P2 on P3 five go, the distances to P5 and P6 and the three texts of label B,
    // but the fall is still shown as 0 and label A is still published.
    const Case cases[] = {
        // d1, d2, d3, the labels, the plane and the AD depend on P7-P8.
        {"P7 on P8", With(kFilm, 8, {100, 400}), {"10", "32", "18", "P", "14", "-L", "0MD"}, ""},
        // The P offsets depend on P2-P3.
        {"P2 on P3",
         With(kFilm, 3, {100, 150}),
         {"160", "155", "25", "0", "PI", "5", "In", "25", "AS", "5", "Ex", "25", "0MD", "8AD"},
         "PI/IN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImage image;
        image.SetSquareSpacing(0.5);
        const AnnotationPtr ilium = IliumFromXml(c.points);
        ASSERT_NE(ilium, nullptr);
        g::RecordingCanvas canvas;
        ilium->Draw(image, canvas);
        EXPECT_EQ(LabelTexts(canvas), c.texts);
        EXPECT_EQ(ilium->GetStringProperty("label"), c.label);
    }
}

// The full analysis appears when the flag is set or the figure is hovered over. An idle figure
// without the flag skips the analysis as a whole, including the publishing of its properties.
TEST(AnnotationChiroIlium, WithoutFullDisplayAnIdleFilmShowsOnlyItsClickedPoints)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    const AnnotationPtr ilium =
        IliumFromXml(kFilm, "<labelZoom value=\"1.5\"/><fullDisplay value=\"0\"/><mdadUserDefined value=\"0\"/>"
                            "<sacral_label_user_defined value=\"0\"/>");
    ASSERT_NE(ilium, nullptr);
    g::RecordingCanvas idle;
    ilium->Draw(image, idle);
    // The film has 17 points. The five anchors behind the twelve clicked ones get no square.
    EXPECT_EQ(idle.CallsOf(g::CallKind::FillRectangle).size(), 12u);
    EXPECT_EQ(idle.CallsOf(g::CallKind::DrawLine).size(), 0u);
    EXPECT_TRUE(idle.Texts().empty());
    EXPECT_EQ(ilium->GetStringProperty("side"), "") << "nothing is published before the analysis is drawn";
    EXPECT_EQ(ilium->GetDoubleProperty("ad_measure"), 0.0);

    ilium->SetState(CTarnAnnotation::kStateHover);
    g::RecordingCanvas hovered;
    ilium->Draw(image, hovered);
    EXPECT_EQ(LabelTexts(hovered).size(), 19u) << "hovering shows everything";

    // The figure is put back to idle first, so that the texts that follow come from the key and
    // not from hovering.
    ilium->SetState(CTarnAnnotation::kStateIdle);
    EXPECT_TRUE(ilium->OnKeyDown(image, CAnnotationChiroIlium::kKeyFullDisplay, 0));
    g::RecordingCanvas full;
    ilium->Draw(image, full);
    EXPECT_EQ(LabelTexts(full).size(), 19u);
}

// The number of squares depends on how many points there are. A complete figure of 17 leaves out
// five anchors, 13 points leave out one, and 15 or 18 leave out two. Twelve points have no
// anchors, so each gets its square.
TEST(AnnotationChiroIlium, HandleSquaresLeaveOutTheLabelAnchors)
{
    const std::pair<std::size_t, std::size_t> cases[] = {{12, 12}, {13, 12}, {15, 13}, {17, 12}, {18, 16}};
    for (const auto& [points, squares] : cases) {
        SCOPED_TRACE(points);
        FakeImage image;
        std::vector<POINT> p = kFilm;
        // Shorter counts cut anchors off the film. The count of 18 adds one point at (10, 10).
        p.resize(points, POINT{10, 10});
        auto ilium = RestingTool<CAnnotationChiroIlium>(p);
        g::RecordingCanvas canvas;
        ilium->Draw(image, canvas);
        EXPECT_EQ(canvas.CallsOf(g::CallKind::FillRectangle).size(), squares);
    }
}

TEST(AnnotationChiroIlium, XmlWritesItsFourChildrenAfterThePoints)
{
    FakeImage image;
    const AnnotationPtr ilium = IliumFromXml(kFilm);
    ASSERT_NE(ilium, nullptr);
    // One press takes the label size from 1.5 to 2, which is written without decimals. It also
    // shows that the written size is the current one and not the one read.
    EXPECT_TRUE(ilium->OnKeyDown(image, CAnnotationChiroIlium::kKeyLarger, 0));
    const std::string xml = WrittenXml(*ilium);
    const std::string children = "</points><labelZoom value=\"2\"/><fullDisplay value=\"1\"/>"
                                 "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/></annotation>";
    ASSERT_GE(xml.size(), children.size());
    EXPECT_EQ(xml.substr(xml.size() - children.size()), children);

    // The figure is not drawn at any time here, so no layout has moved the anchors, and the points
    // must come back exactly as in the film. Writing the reread figure again must give the same
    // text.
    const AnnotationPtr again = CreateAnnotationFromXml(ParseXml(xml));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPoints(), kFilm);
    EXPECT_EQ(WrittenXml(*again), xml);
}

// The children are read leniently: a bad value leads to a usable setting and does not refuse the
// figure. For the two user-defined flags a nonzero number counts as set, so 2 and -1 are written
// back as 1, while text that is no number counts as 0. Full display is off for 2 as well as for
// "x".
TEST(AnnotationChiroIlium, ReadingFlagsAndLabelSizes)
{
    struct Case {
        const char* children;
        double zoom;
        bool fullDisplay;
        const char* written; // the flags as written back
    };
    const Case cases[] = {
        {"<labelZoom value=\"3.5\"/><fullDisplay value=\"2\"/><mdadUserDefined value=\"2\"/>"
         "<sacral_label_user_defined value=\"-1\"/>",
         3.5, false, "<mdadUserDefined value=\"1\"/><sacral_label_user_defined value=\"1\"/>"},
        // A size beyond the keys' range would ask for fonts of any size: it is brought within it.
        {"<labelZoom value=\"7\"/><fullDisplay value=\"1\"/><mdadUserDefined value=\"0\"/>"
         "<sacral_label_user_defined value=\"0\"/>",
         5.0, true, "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/>"},
        // One no view can have is not set: the size stays.
        {"<labelZoom value=\"1e300\"/><fullDisplay value=\"1\"/><mdadUserDefined value=\"0\"/>"
         "<sacral_label_user_defined value=\"0\"/>",
         1.5, true, "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/>"},
        {"<labelZoom value=\"-3\"/><fullDisplay value=\"x\"/><mdadUserDefined value=\"abc\"/>"
         "<sacral_label_user_defined value=\"0\"/>",
         1.0, false, "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/>"},
        {"<labelZoom/><mdadUserDefined/><sacral_label_user_defined/>", 1.5, true,
         "<mdadUserDefined value=\"0\"/><sacral_label_user_defined value=\"0\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        const AnnotationPtr read = IliumFromXml(kFilm, c.children);
        ASSERT_NE(read, nullptr);
        const auto& ilium = dynamic_cast<const CAnnotationChiroIlium&>(*read);
        EXPECT_EQ(ilium.GetLabelZoom(), c.zoom);
        EXPECT_EQ(ilium.IsFullDisplay(), c.fullDisplay);
        // It is the presence of the flag elements, not their value, that marks the current form.
        // Even the last case, with empty elements, gets no extra anchors and keeps its 17 points.
        EXPECT_EQ(read->GetPoints().size(), 17u);
        EXPECT_NE(WrittenXml(*read).find(c.written), std::string::npos);
    }
}

TEST(AnnotationChiroIlium, TheEarlierFormGetsTheLabelAnchors)
{
    std::vector<POINT> earlier;
    // Every point has its own x and y, so an expected anchor shows which points its coordinates
    // were taken from.
    for (int i = 0; i < 16; ++i) {
        earlier.push_back({10 * i, 1000 + i});
    }
    // An odd negative x shows how halving rounds: -111 / 2 is -55, cut towards zero.
    earlier[11] = {-111, 1011};
    // Points 5, 7, 8 and 10 of the earlier form are dropped; P3 and P6 are the earlier 3 and 9, P7 the earlier 11.
    const std::vector<POINT> kept{{0, 1000},  {10, 1001},   {20, 1002},  {30, 1003},  {40, 1004},  {60, 1006},
                                  {90, 1009}, {-111, 1011}, {120, 1012}, {130, 1013}, {140, 1014}, {150, 1015}};
    // Label A takes the x of P0 and the y of P2, and label B the x of P3 and the y of P6. MD is at
    // half the x of P7 and at its y, and AD lies 20 pixels below MD.
    std::vector<POINT> migrated = kept;
    migrated.insert(migrated.end(), {{0, 1002}, {30, 1009}, {-55, 1011}, {-55, 1031}});
    // Label E takes the x of P1 and the y of P2. It is added when the label B flag is missing from
    // the XML.
    std::vector<POINT> withLabelE = migrated;
    withLabelE.push_back({10, 1002});

    struct Case {
        const char* name;
        std::vector<POINT> points;
        const char* children;
        std::vector<POINT> expected;
    };
    // What is added depends on which children are missing and on the number of points. Sixteen
    // points lose four and gain the anchors of labels A and B. A missing MD flag adds MD and AD.
    // Twelve points without flags therefore grow to 15, five points gain only label E, and two are
    // too few even for that, since it needs P2.
    const Case cases[] = {
        {"sixteen points, no children", earlier, "", withLabelE},
        {"sixteen points with the label B flag", earlier, "<sacral_label_user_defined value=\"0\"/>", migrated},
        {"without the MD flag", kept, "<labelZoom value=\"2\"/>",
         [&] {
             std::vector<POINT> p = kept;
             p.insert(p.end(), {{-55, 1011}, {-55, 1031}, {10, 1002}});
             return p;
         }()},
        // Too few points to take the anchors from: nothing is read beyond them.
        {"five points",
         std::vector<POINT>(earlier.begin(), earlier.begin() + 5),
         "",
         {{0, 1000}, {10, 1001}, {20, 1002}, {30, 1003}, {40, 1004}, {10, 1002}}},
        {"two points", std::vector<POINT>(earlier.begin(), earlier.begin() + 2), "", {{0, 1000}, {10, 1001}}},
        {"the current form", kFilm, kCurrentChildren, kFilm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnnotationPtr ilium = IliumFromXml(c.points, c.children);
        ASSERT_NE(ilium, nullptr);
        EXPECT_EQ(ilium->GetPoints(), c.expected);
        FakeImage image;
        g::RecordingCanvas canvas;
        // Drawing must also cope with the incomplete figures of two and five points. There is
        // nothing to compare here beyond its getting through.
        ilium->Draw(image, canvas);
    }
}

// The bound has to hold after the missing anchors are added, not only for the points in the XML.
// MD, AD and label E bring the full 2048 points to 2051, so the element is refused and the refusal
// is logged.
TEST(AnnotationChiroIlium, AnchorsAddedBeyondThePointBoundRefuseTheElement)
{
    // Read alone, the points are within the bound; with the anchors of the earlier form they would not read back.
    LogCapture log;
    const std::vector<POINT> full(CTarnAnnotation::kMaxPoints, POINT{5, 5});
    EXPECT_EQ(IliumFromXml(full, ""), nullptr);
    EXPECT_NE(log.Text().find("Annotation TA_ANNO_CHIRO_ILIUM of 2051 points refused"), std::string::npos);
    // The same number of points with the current children gets no anchors added and is accepted.
    EXPECT_NE(IliumFromXml(full, kCurrentChildren), nullptr);
}

// Clicks arrive in screen pixels, here twice the film's coordinates, and are stored in image
// pixels. Only the twelfth click reports completion. It also appends the five anchors, so the
// finished figure has 17 points.
TEST(AnnotationChiroIlium, TwelveClicksPlaceTheLabelAnchorsInImagePixels)
{
    FakeImage image;
    image.SetZoom(2.0, 2.0);
    CAnnotationChiroIlium ilium;
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_FALSE(ilium.OnLButtonDown(image, {2 * kFilm[i].x, 2 * kFilm[i].y}));
    }
    // The provisional twelfth point is stored already, so the last click has to replace it and not
    // add a thirteenth.
    EXPECT_TRUE(ilium.OnMouseMove(image, {0, 0}));
    EXPECT_EQ(ilium.GetPoints().back(), (POINT{0, 0})) << "the last point follows the pointer";
    EXPECT_TRUE(ilium.OnLButtonDown(image, {2 * kFilm[11].x, 2 * kFilm[11].y}));
    EXPECT_EQ(ilium.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_TRUE(ilium.IsFullDisplay());
    // The anchors are the starting places before any drawing lays them out. MD is at half the x of
    // P7, (50, 400), and AD is 20 image pixels below it. An offset taken on the screen would be
    // only 10 at this zoom.
    EXPECT_EQ(ilium.GetPoints(), (std::vector<POINT>{{100, 100},
                                                     {300, 100},
                                                     {100, 150},
                                                     {300, 170},
                                                     {200, 300},
                                                     {150, 160},
                                                     {250, 160},
                                                     {100, 400},
                                                     {300, 400},
                                                     {150, 400},
                                                     {100, 420},
                                                     {300, 410},
                                                     {100, 150},
                                                     {200, 160},
                                                     {50, 400},
                                                     {50, 420},
                                                     {300, 150}}));

    // A figure holding more than it takes gives up at the next creating click.
    CAnnotationChiroIlium overfull;
    // Setting the points does not end creation, so the figure still takes the next click as a
    // creating one although it already holds 17 points.
    overfull.SetPoints(kFilm);
    EXPECT_TRUE(overfull.OnLButtonDown(image, {1, 1}));
    EXPECT_EQ(overfull.GetState(), CTarnAnnotation::kStatePassive);
}

// A step is 0.5, so eight steps span the range from 1 to 5 and ten presses are sure to reach a
// limit. Presses at the limit still count as handled.
TEST(AnnotationChiroIlium, LabelSizeKeysStayWithinOneToFive)
{
    FakeImage image;
    CAnnotationChiroIlium ilium;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(ilium.OnKeyDown(image, CAnnotationChiroIlium::kKeyLarger, 0));
    }
    EXPECT_EQ(ilium.GetLabelZoom(), 5.0);
    // One step down from the limit gives 4.5 at once: the extra presses before it were not saved
    // up.
    EXPECT_TRUE(ilium.OnKeyDown(image, CAnnotationChiroIlium::kKeySmaller, 0));
    EXPECT_EQ(ilium.GetLabelZoom(), 4.5);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(ilium.OnKeyDown(image, CAnnotationChiroIlium::kKeySmaller, 0));
    }
    EXPECT_EQ(ilium.GetLabelZoom(), 1.0);
    EXPECT_FALSE(ilium.OnKeyDown(image, 'F', 0));
    // A name the figure does not know gives -1 as a number and an empty string as text.
    EXPECT_EQ(ilium.GetDoubleProperty("x"), -1.0);
    EXPECT_EQ(ilium.GetStringProperty("Side"), "");
}

// The first drawing lays out labels B, MD and AD. The hits and drags below start from these
// places, so it has to come first.
TEST(AnnotationChiroIlium, DraggedLabelsStayWhereTheyWereDropped)
{
    FakeImage image;
    image.SetSquareSpacing(0.5);
    const AnnotationPtr ilium = IliumFromXml(kFilm);
    ASSERT_NE(ilium, nullptr);
    g::RecordingCanvas first;
    const std::vector<g::DrawCall> labels = DrawnLabels(*ilium, image, first);
    ASSERT_EQ(labels.size(), 19u);

    // Inside label B ("P" at (175, 160)), and on its top edge above "-L", which is not inside.
    EXPECT_EQ(ilium->HitTest(image, {176, 161}), CAnnotationChiroIlium::kHitLabelB);
    ASSERT_EQ(labels[16].text, "-L");
    // This label starts at y = 160. A point exactly on the top edge of label B is outside it, so
    // the area above "-L" hits nothing.
    EXPECT_EQ(ilium->HitTest(image, {int(labels[16].rect.x), 160}), 0);
    EXPECT_EQ(ilium->HitTest(image, {103, 155}), CAnnotationChiroIlium::kHitLabelA);
    const POINT md = ilium->GetPoints()[14];
    EXPECT_EQ(ilium->HitTest(image, {md.x + 3, md.y + 3}), CAnnotationChiroIlium::kHitMd);

    const std::pair<int, std::size_t> drags[] = {{CAnnotationChiroIlium::kHitLabelA, 12},
                                                 {CAnnotationChiroIlium::kHitLabelB, 13},
                                                 {CAnnotationChiroIlium::kHitMd, 14},
                                                 {CAnnotationChiroIlium::kHitAd, 15}};
    // The hit code alone selects the anchor. The drag starts at (10, 10), far from the labels,
    // because only the pointer's movement counts: from (10, 10) to (17, 7) is 7 right and 3 up.
    for (const auto& [code, index] : drags) {
        SCOPED_TRACE(code);
        const POINT before = ilium->GetPoints()[index];
        ilium->BeginDrag(image, {10, 10}, code);
        EXPECT_TRUE(ilium->OnMouseDrag(image, {17, 7}));
        ilium->EndDrag(true);
        EXPECT_EQ(ilium->GetPoints()[index], (POINT{before.x + 7, before.y - 3}));
    }
    const std::vector<POINT> dropped = ilium->GetPoints();
    g::RecordingCanvas again;
    // Without the drags this drawing would put labels B, MD and AD back to their computed places.
    // The two flags set by dragging prevent that, and they are saved so that the labels also stay
    // put after rereading.
    ilium->Draw(image, again);
    EXPECT_EQ(ilium->GetPoints(), dropped) << "dragged labels are no longer laid out";
    const std::string xml = WrittenXml(*ilium);
    EXPECT_NE(xml.find("<mdadUserDefined value=\"1\"/><sacral_label_user_defined value=\"1\"/>"), std::string::npos);
    EXPECT_FALSE(ilium->OnMouseDrag(image, {20, 20})) << "no drag outside the drag state";
}

} // namespace
