/*
 * Exercises a two-point line whose ends carry the image number, from loading through drawing,
 * saving and copying to creation by clicks. Tests that need a finished line write XML text, let
 * the factory turn it into an annotation and compare the calls a recording canvas took down, so
 * they check exact coordinates and colours. The creation test starts from a default object
 * instead, which has no points until two button presses have supplied them.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/general/cutline/AnnotationCutline.h"
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// `number` is a complete XML child element, or an empty string for no child, and not bare digits.
std::string CutlineXml(const std::string& number, const std::vector<POINT>& points)
{
    return FigureXml("TA_ANNO_CUTLINE", points, number);
}

// The cast gives null both when the factory returns null and when it returns another annotation
// type.
std::shared_ptr<CAnnotationCutline> CutlineFromXml(const std::string& number, const std::vector<POINT>& points)
{
    return std::dynamic_pointer_cast<CAnnotationCutline>(CreateAnnotationFromXml(ParseXml(CutlineXml(number, points))));
}

TEST(Cutline, LabelsBothEndsAndAlternatesWhichOneIsPulledInward)
{
    struct Case {
        int number;
        bool firstOnEnd;
    };
    // -3 is here because -3 % 2 is -1 in C++: a parity check against 1 would take it for even,
    // while it must be laid out like 7.
    for (const Case& c : {Case{7, false}, Case{8, true}, Case{-3, false}}) {
        SCOPED_TRACE(c.number);
        FakeImage image;
        const auto cut = CutlineFromXml("<imgnum value=\"" + std::to_string(c.number) + "\"/>", {{10, 10}, {210, 10}});
        ASSERT_NE(cut, nullptr);
        cut->SetColorSet(2);
        g::RecordingCanvas canvas;
        cut->Draw(image, canvas);
        const auto labels = canvas.CallsOf(g::CallKind::DrawString);
        ASSERT_EQ(labels.size(), 2u) << "no shadows";
        const g::SizeF size = canvas.MeasureString(labels[0].text, *labels[0].font);
        const double w = size.width, h = size.height;
        // For 7 the left label moves in to 10 + 1.5 * h and the right one stays centred on 210;
        // for 8 the left stays at 10 and the right moves to 210 - 1.5 * h.
        const double centreA = c.firstOnEnd ? 10.0 : 10.0 + 1.5 * h;
        const double centreB = c.firstOnEnd ? 210.0 - 1.5 * h : 210.0;
        for (const g::DrawCall& label : labels) {
            EXPECT_EQ(label.text, std::to_string(c.number));
            EXPECT_EQ(label.brush->GetColor(), g::Color(0xFF9ACD32));
            EXPECT_DOUBLE_EQ(label.rect.y, 10.0 - h / 2.0);
        }
        EXPECT_DOUBLE_EQ(labels[0].rect.x, centreA - w / 2.0);
        EXPECT_DOUBLE_EQ(labels[1].rect.x, centreB - w / 2.0);
        const auto lines = canvas.CallsOf(g::CallKind::DrawLine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen->GetColor(), g::Color(0xFF008000));
        EXPECT_EQ(lines[0].pen->GetDashStyle(), g::DashStyle::Dash) << "dashed also when idle";
        // The line keeps 3 pixels clear of both labels. With w = 20, h = 10 and an odd number it
        // runs from 25 + 10 + 3 = 38 to 210 - 10 - 3 = 197.
        EXPECT_DOUBLE_EQ(lines[0].points[0].x, centreA + w / 2.0 + 3.0);
        EXPECT_DOUBLE_EQ(lines[0].points[1].x, centreB - w / 2.0 - 3.0);
        EXPECT_DOUBLE_EQ(lines[0].points[0].y, 10.0);
    }
}

TEST(Cutline, TextModeDrawsWhiteWithoutSmoothing)
{
    FakeImage image;
    const auto cut = CutlineFromXml("<imgnum value=\"7\"/>", {{10, 10}, {210, 10}});
    cut->SetTextMode(0);
    g::RecordingCanvas canvas;
    cut->Draw(image, canvas);
    for (const g::DrawCall& call : canvas.Calls()) {
        EXPECT_EQ(call.smoothing, g::SmoothingMode::None);
        // A recorded call without a pen is taken to have a brush, so lines and strings go through
        // the same check.
        EXPECT_EQ(call.pen ? call.pen->GetColor() : call.brush->GetColor(), g::Colors::White);
    }
}

TEST(Cutline, AnyOtherPointCountDrawsNothing)
{
    for (std::size_t count : {0u, 1u, 3u}) {
        FakeImage image;
        const auto cut = CutlineFromXml("", std::vector<POINT>(count, POINT{40, 40}));
        ASSERT_NE(cut, nullptr);
        g::RecordingCanvas canvas;
        cut->Draw(image, canvas);
        EXPECT_TRUE(canvas.Calls().empty()) << count;
    }
}

TEST(Cutline, ImageNumberTravelsInItsXml)
{
    // Reading stops at the first character that is no digit, so only the 12 is kept and written
    // back.
    const auto cut = CutlineFromXml("<imgnum value=\"12abc\"/>", {{10, 10}, {210, 10}});
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetImageNumber(), 12);
    xmlcc::ElementPtr element = std::make_shared<xmlcc::Element>("annotation");
    ASSERT_EQ(cut->ToXML(element), 1);
    EXPECT_EQ(element->FindChild("imgnum")->ToString(), R"(<imgnum value="12"/>)");
    // The element began with nothing but its name, so whatever the factory needs to recognise the
    // type must have come from ToXML.
    const auto again = std::dynamic_pointer_cast<CAnnotationCutline>(CreateAnnotationFromXml(element));
    EXPECT_EQ(again->GetImageNumber(), 12);
    const auto copy = std::dynamic_pointer_cast<CAnnotationCutline>(CreateAnnotation("TA_ANNO_CUTLINE", cut));
    EXPECT_EQ(copy->GetImageNumber(), 12);
    EXPECT_EQ(copy->GetPoints(), cut->GetPoints());

    EXPECT_EQ(CutlineFromXml("<imgnum/>", {{1, 1}, {2, 2}})->GetImageNumber(), 0) << "no value keeps 0";
    CAnnotationCutline fresh;
    EXPECT_EQ(fresh.GetImageNumber(), 0);
    EXPECT_EQ(fresh.GetType(), "TA_ANNO_CUTLINE");
    EXPECT_FALSE(fresh.IsSavable());
    xmlcc::ElementPtr creating = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(fresh.ToXML(creating), 0) << "still being created";
}

TEST(Cutline, IsNeverHitAndIsCreatedByTwoClicks)
{
    FakeImage image;
    CAnnotationCutline cut;
    EXPECT_FALSE(cut.OnLButtonDown(image, {10, 10}));
    EXPECT_TRUE(cut.OnLButtonDown(image, {210, 10}));
    EXPECT_EQ(cut.GetPoints(), (std::vector<POINT>{{10, 10}, {210, 10}}));
    EXPECT_EQ(cut.GetState(), CTarnAnnotation::kStateIdle);
    // Both end points and the middle of the line miss, even though the line is finished and idle.
    for (POINT p : std::vector<POINT>{{10, 10}, {100, 10}, {210, 10}}) {
        EXPECT_EQ(cut.HitTest(image, p), 0);
        EXPECT_FALSE(cut.OnMouseMove(image, p));
    }
}

} // namespace
