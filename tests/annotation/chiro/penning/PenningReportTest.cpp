/*
 * Tests the cervical and lumbar report boxes, which gather the results of the films on an image
 * into a text table. A test puts films on a fake image, draws a report and searches the text that
 * was drawn. Drawing also measures the box, so GetBox, hit tests, dragging and the update region
 * depend on an earlier Draw. Films are told apart by their first result: 1 for flexion, 0 for
 * neutral and -1 for extension. A column that lacks one of its films shows n/a.
 */
#include "annotation/chiro/penning/AnnotationChiroPenning.h"
#include "annotation/chiro/penning/AnnotationChiroPenningLumbarOUT.h"
#include "annotation/chiro/penning/AnnotationChiroPenningOUT.h"
#include "annotation/chiro/penning/PenningFixtures.h"
#include "annotation/chiro/penning/PenningReportTestSupport.h"
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/ToolTestSupport.h"
#include "annotation/support/XmlText.h"

#include "graphics/RecordingCanvas.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// Returns the last string drawn, because the report draws its text twice, first as a shadow. A
// caller that also needs the pens, fonts or boxes passes its own canvas; with nothing drawn the
// result is empty.
std::string DrawnText(CTarnAnnotation& report, FakeImage& image, g::RecordingCanvas* into = nullptr)
{
    g::RecordingCanvas canvas;
    g::RecordingCanvas& c = into ? *into : canvas;
    report.Draw(image, c);
    return c.Texts().empty() ? std::string() : c.Texts().back();
}

TEST(PenningReport, EmptyImageShowsTheMessageInADashedMeasuredBox)
{
    FakeImage image;
    auto report = RestingTool<CAnnotationChiroPenningOUT>({{40, 60}});
    g::RecordingCanvas canvas;
    const std::string text = DrawnText(*report, image, &canvas);
    EXPECT_EQ(text,
              "         Penning Analysis(M)\n" + std::string(37, '-') + "\nNot enough Penning analyses in study!!!\n");
    const std::vector<g::DrawCall> strings = canvas.CallsOf(g::CallKind::DrawString);
    ASSERT_EQ(strings.size(), 2u) << "the black shadow, then the text";
    EXPECT_TRUE(strings[1].font->IsMonospace());
    EXPECT_TRUE(strings[1].font->IsBold());
    EXPECT_EQ(strings[1].rect.x, 40.0);
    const std::vector<g::DrawCall> boxes = canvas.CallsOf(g::CallKind::DrawRectangle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].pen->GetDashStyle(), g::DashStyle::Dash);
    const g::SizeF size = canvas.MeasureString(text, *strings[1].font);
    const RECT box = report->GetBox();
    // The box keeps a margin of 5 pixels around the text placed at (40, 60), hence 35 and 55.
    EXPECT_EQ(box.left, 35);
    EXPECT_EQ(box.top, 55);
    // The margin is added before the cast, so the fraction of the measured width is cut off and
    // not rounded.
    EXPECT_EQ(box.right, 40 + int(size.width + 5));
    EXPECT_EQ(box.bottom, 60 + int(size.height + 5));
    EXPECT_TRUE(canvas.CallsOf(g::CallKind::FillRectangle).empty()) << "no anchor handle while idle";

    auto lumbar = RestingTool<CAnnotationChiroPenningLumbarOUT>({{40, 60}});
    EXPECT_EQ(DrawnText(*lumbar, image),
              "            Penning Analysis\n" + std::string(42, '-') + "\nNot enough Penning analyses in study!!!\n");
}

TEST(PenningReport, SexAndVerboseKeysAndTheirXml)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING",
             {CervicalResults(1).Inter(2, 10.002), CervicalResults(-1).Inter(2, -10.002)});
    auto report = RestingTool<CAnnotationChiroPenningOUT>({{10, 10}});
    // 10.002 - (-10.002) is 20.004 and is shown as 20.01, so values are rounded up to the next
    // hundredth. The last column follows from the rounded value: (20.01 - 14.40) / 14.40 is 38.96
    // percent, where 20.004 would give 38.92.
    EXPECT_NE(DrawnText(*report, image).find("\nC4-C5:* 20.01  14.40(4.55)    38.96"), std::string::npos);
    // In ASCII, 115 and 118 are lower-case s and v, and 70 is F, a key the film handles but the
    // report does not.
    for (KeyCode ignored : {115u, 118u, 70u}) {
        EXPECT_FALSE(report->OnKeyDown(image, ignored, 0)) << ignored;
    }
    EXPECT_TRUE(report->OnKeyDown(image, 'S', 0));
    std::string text = DrawnText(*report, image);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with the title.
    EXPECT_EQ(text.rfind("         Penning Analysis(F)\n", 0), 0u);
    EXPECT_NE(text.find("17.00(5.46)"), std::string::npos);
    EXPECT_TRUE(report->OnKeyDown(image, 'V', 0));
    EXPECT_NE(DrawnText(*report, image).find("RAW TRANSLATIONS(mm)"), std::string::npos);

    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(report->ToXML(element), 1);
    const std::string xml = element->ToString();
    EXPECT_NE(xml.find("</points><patient_is_male value=\"false\"/><verbose_table value=\"true\"/></annotation>"),
              std::string::npos)
        << xml;
    auto again = std::dynamic_pointer_cast<CAnnotationChiroPenningOUT>(CreateAnnotationFromXml(ParseXml(xml)));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsPatientMale());
    EXPECT_TRUE(again->IsVerbose());
    // The norms have to follow the sex that was read: 17.0 is the female mean for C4-C5, against
    // 14.40 for a male patient.
    EXPECT_EQ(again->SelectedNorms().romMean[2], 17.0);

    // Only the exact text "true" is true; a missing element keeps the default.
    CAnnotationChiroPenningOUT read;
    ASSERT_EQ(read.FromXML(ParseXml("<annotation type=\"TA_ANNO_CHIRO_PENNING_CALCULATIONS\"><patient_is_male "
                                    "value=\"TRUE\"/></annotation>")),
              1);
    // A report starts out male, as the (M) in its title shows, so false here proves the element
    // was read and "TRUE" not accepted.
    EXPECT_FALSE(read.IsPatientMale());
    EXPECT_FALSE(read.IsVerbose());

    CAnnotationChiroPenningOUT creating;
    auto empty = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(creating.ToXML(empty), 0) << "a report not yet placed writes nothing";
}

TEST(PenningReport, LumbarSKeyChangesNothing)
{
    FakeImage image;
    AddFilms(image, "TA_ANNO_CHIRO_PENNING_LUMBAR", {LumbarResults(1).Inter(1, 10.0), LumbarResults(-1)});
    auto report = RestingTool<CAnnotationChiroPenningLumbarOUT>({{10, 10}});
    const std::string before = DrawnText(*report, image);
    // The key counts as handled although the lumbar report has no sex to switch.
    EXPECT_TRUE(report->OnKeyDown(image, 'S', 0));
    EXPECT_EQ(DrawnText(*report, image), before);
    EXPECT_FALSE(report->OnKeyDown(image, 118, 0));
    EXPECT_TRUE(report->OnKeyDown(image, 'V', 0));
    EXPECT_NE(DrawnText(*report, image).find("                 ANGLES\n"), std::string::npos);
    auto element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(report->ToXML(element), 1);
    // verbose_table directly after the points shows that no patient_is_male element is written.
    EXPECT_NE(element->ToString().find("</points><verbose_table value=\"true\"/></annotation>"), std::string::npos);
}

TEST(PenningReport, ATranslationThatRoundsToZeroHasNoSign)
{
    FakeImage image;
    // Both films would print a minus: -0.0 carries its sign into formatted output, and -0.001
    // becomes zero at two decimals but keeps its sign.
    AddFilms(image, "TA_ANNO_CHIRO_PENNING_LUMBAR",
             {LumbarResults(1).Translation(0, -0.0), LumbarResults(-1).Translation(0, -0.001)});
    auto report = RestingTool<CAnnotationChiroPenningLumbarOUT>({{10, 10}});
    EXPECT_TRUE(report->OnKeyDown(image, 'V', 0));
    const std::string text = DrawnText(*report, image);
    EXPECT_NE(text.find("\nL5-S1 :   0.00      n/a     0.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("-0.00"), std::string::npos) << text;
}

TEST(PenningReport, NeutralColumnsNeverKeepAnEarlierDrawing)
{
    FakeImage image;
    AddFilms(
        image, "TA_ANNO_CHIRO_PENNING",
        {CervicalResults(1).Inter(2, 10.002), CervicalResults(-1).Inter(2, -10.002), CervicalResults(0).Inter(2, 3.0)});
    auto report = RestingTool<CAnnotationChiroPenningOUT>({{10, 10}});
    // With the neutral film at 3.0 the columns are flexion minus neutral (7.002), neutral minus
    // extension (13.002) and the full range (20.004), each rounded up.
    EXPECT_NE(DrawnText(*report, image).find("\nC4-C5:   7.01    13.01    20.01"), std::string::npos);
    for (auto it = image.annotations.begin(); it != image.annotations.end(); ++it) {
        // A first result of 0 marks the neutral film. The loop ends right after Erase, so the
        // erased iterator is not advanced.
        if (it->second->GetResults()[0] == 0.0) {
            image.annotations.Erase(it);
            break;
        }
    }
    // The same report object is drawn again. The two columns that need the neutral film must fall
    // back to n/a, while the full range only needs the other two films.
    EXPECT_NE(DrawnText(*report, image).find("\nC4-C5:    n/a      n/a    20.01"), std::string::npos);
}

TEST(PenningReport, ASegmentOneFilmCannotMeasureIsNotAvailableInEveryColumn)
{
    // The flexion film's C3 and C4 collapsed onto one point: its C3/C4 disc line has no direction.
    std::vector<POINT> collapsed = RectangleFilm();
    for (std::size_t i = 12; i < 20; ++i) {
        collapsed[i] = {150, 300};
    }
    FakeImage image;
    image.SetSpacing(0.5, 0.5);
    auto flexion = RestingTool<CAnnotationChiroPenning>(collapsed);
    g::RecordingCanvas filmCanvas;
    // Drawing measures the film. The report reads its results, so this has to happen before the
    // report is drawn.
    flexion->Draw(image, filmCanvas);
    image.annotations.Add(flexion);
    // The extension film has a valid 2.5 for C3-C4, but a range needs both films, so the row still
    // shows n/a.
    AddFilms(image, "TA_ANNO_CHIRO_PENNING", {CervicalResults(-1).Translation(3, 2.5).Translation(2, 1.0)});
    auto reportBox = RestingTool<CAnnotationChiroPenningOUT>({{10, 10}});
    const std::string report = DrawnText(*reportBox, image);
    const std::size_t table = report.find("TRANSLATION(mm)");
    ASSERT_NE(table, std::string::npos) << report;
    // The row names also occur in the angle table above, so the search is limited to the text from
    // the translation heading onwards.
    const std::string translations = report.substr(table);
    EXPECT_NE(translations.find("\nC3-C4:    n/a      n/a      n/a"), std::string::npos) << translations;
    // C4 collapsed onto (150, 300) is still centred above C5, so flexion gives 0 here and the
    // difference to the extension's 1.0 is shown as 1.00. The other two columns are n/a for lack
    // of a neutral film.
    EXPECT_NE(translations.find("\nC4-C5:    n/a      n/a     1.00"), std::string::npos) << "a measured neighbour";
}

TEST(PenningReport, OneClickPlacesItAndTheBoxDragsTheWholeReport)
{
    FakeImage image;
    CAnnotationChiroPenningOUT report;
    EXPECT_TRUE(report.OnLButtonDown(image, {40, 60}));
    // Unlike a film, which is left dragging after its last click, the report is idle as soon as it
    // is placed.
    EXPECT_EQ(report.GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(report.GetPoints(), (std::vector<POINT>{{40, 60}}));
    DrawnText(report, image);
    const RECT box = report.GetBox();

    struct Hit {
        POINT at;
        int code;
    };
    // Code 1 is the box and 100 its top right corner. The right and bottom edges do not belong to
    // the box, so (right - 1, bottom - 1) hits and (right, bottom) does not.
    const Hit hits[] = {{{box.left, box.top}, 1},
                        {{box.right - 1, box.bottom - 1}, 1},
                        {{box.right + 3, box.top - 2}, 100},
                        {{box.right - 2, box.top + 2}, 1}, // near the corner, but inside the box comes first
                        {{box.right + 2, box.top + 2}, 100}, // near the corner, outside the box
                        {{box.right, box.bottom}, 0},
                        {{43, 63}, 1},
                        {{box.left - 20, box.top}, 0}};
    for (const Hit& h : hits) {
        EXPECT_EQ(report.HitTest(image, h.at), h.code) << h.at.x << "," << h.at.y;
    }

    EXPECT_TRUE(report.OnLButtonDown(image, {box.left + 10, box.top + 10}));
    EXPECT_EQ(report.GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_TRUE(report.OnMouseDrag(image, {box.left + 15, box.top + 7}));
    // The drag went 5 right and 3 up, so the anchor moves from (40, 60) to (45, 57) by the same
    // amount, wherever in the box it was gripped.
    EXPECT_EQ(report.GetPoints(), (std::vector<POINT>{{45, 57}}));

    // A drag begun inside the box next to its top right corner moves the report too.
    CAnnotationChiroPenningOUT nearCorner;
    nearCorner.OnLButtonDown(image, {40, 60});
    DrawnText(nearCorner, image);
    const RECT nearBox = nearCorner.GetBox();
    EXPECT_TRUE(nearCorner.OnLButtonDown(image, {nearBox.right - 2, nearBox.top + 2}));
    EXPECT_TRUE(nearCorner.OnMouseDrag(image, {nearBox.right + 8, nearBox.top + 2}));
    EXPECT_EQ(nearCorner.GetPoints(), (std::vector<POINT>{{50, 60}}));

    CAnnotationChiroPenningOUT corner;
    corner.OnLButtonDown(image, {40, 60});
    DrawnText(corner, image);
    const RECT cornerBox = corner.GetBox();
    // The right edge is outside the box, so this press takes the corner and not the report.
    EXPECT_TRUE(corner.OnLButtonDown(image, {cornerBox.right, cornerBox.top}));
    EXPECT_FALSE(corner.OnMouseDrag(image, {cornerBox.right + 30, cornerBox.top}));
    EXPECT_EQ(corner.GetPoints(), (std::vector<POINT>{{40, 60}})) << "the corner moves nothing";
}

TEST(PenningReport, UpdateRegionExcludesTheBox)
{
    FakeImage image;
    auto report = RestingTool<CAnnotationChiroPenningOUT>({{40, 60}});
    g::Region before;
    report->AddUpdateRegion(image, before);
    EXPECT_TRUE(before.IsEmpty()) << "nothing drawn yet: everything is redrawn";

    DrawnText(*report, image);
    const RECT box = report->GetBox();
    // The region starts as the whole 512 x 512 area, so a point that is no longer visible must
    // have been cut out by the report.
    g::Region region(g::RectF(0, 0, 512, 512));
    report->AddUpdateRegion(image, region);
    EXPECT_FALSE(region.IsVisible(g::PointF(box.left + 2.5, box.top + 2.5)));
    EXPECT_TRUE(region.IsVisible(g::PointF(box.right + 20.5, box.bottom + 20.5)));
}

} // namespace
