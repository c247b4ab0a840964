// Every tool that prints a length follows one rule for its unit: millimetres whenever the image's spacing
// is known (1.0 included), pixels when it has none or one no image can have, and never an infinite or
// undefined number.
#include "annotation/support/FigureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;
namespace g = mervok::tarn::graphics;

// A kind that prints at least one length, with points that make it do so.
struct LengthTool {
    const char* type;
    std::vector<POINT> points;
};

const LengthTool kLengthTools[] = {
    {"TA_ANNO_MEASURE", {{0, 0}, {30, 40}}},
    {"TA_ANNO_MEASURE_COMPARE", {{0, 0}, {30, 40}, {60, 0}}},
    {"TA_ANNO_CIRCLE", {{0, 100}, {100, 0}, {200, 100}}},
    {"TA_ANNO_RADIAL_CIRCLE", {{100, 100}, {130, 140}}},
    {"TA_ANNO_FEMORALHEADMEASUREMENT", {{300, 100}, {200, 100}, {300, 0}, {270, 60}}},
    {"TA_ANNO_RADIALLENGTH", {{200, 100}, {200, 300}, {100, 150}, {300, 150}, {100, 170}, {300, 170}}},
};

// A plain substring test, so "mm" is also found in a square millimetre unit.
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST(LengthUnit, KnownSpacingsGiveMillimetresAndSpacingsNoImageCanHaveGivePixels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Spacing {
        std::optional<double> value;
        bool known;
    };
    // A spacing of 1.0 is a real one and must not be taken for none. 1e300 is finite, but squaring
    // a length scaled by it overflows a double. NaN fails every ordered comparison, so a test for
    // values of zero or less would let it through.
    const Spacing spacings[] = {{0.5, true},  {1.0, true},   {std::nullopt, false}, {1e300, false},
                                {0.0, false}, {-1.0, false}, {nan, false},          {inf, false}};
    for (const LengthTool& tool : kLengthTools) {
        for (const Spacing& spacing : spacings) {
            // In the trace, -99 marks an image without a spacing.
            SCOPED_TRACE(std::string(tool.type) + " spacing " + std::to_string(spacing.value.value_or(-99)));
            FakeImage image;
            SetSpacingOrNone(image, spacing.value);
            const AnnotationPtr annotation = FigureFromXml(tool.type, tool.points);
            ASSERT_NE(annotation, nullptr);
            g::RecordingCanvas canvas;
            annotation->Draw(image, canvas);
            const std::vector<std::string> labels = LabelTexts(canvas);
            // Without this check a tool that printed nothing would pass, as the loop below would
            // have no label to look at.
            ASSERT_FALSE(labels.empty());
            for (const std::string& label : labels) {
                // The two checks together demand exactly one unit family per label, so a label of
                // several lines cannot mix millimetres and pixels.
                EXPECT_EQ(Contains(label, "mm"), spacing.known) << label;
                EXPECT_EQ(Contains(label, "px"), !spacing.known) << label;
                EXPECT_FALSE(Contains(label, "inf") || Contains(label, "nan")) << label;
            }
        }
    }
}

} // namespace
