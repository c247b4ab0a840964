/*
 * Feeds web annotation JSON through ConvertWebAnnotation and ConvertWebAnnotationList and checks
 * the annotations that come out. The type name selects a kind, the kind's registered constructors
 * build the object, and points are picked from a points array or a measure object in an order that
 * depends on the tool. A single conversion answers null for an unusable type and throws on
 * malformed data, whereas the list version logs the failure and goes on. The WebImport fixture
 * registers simple test kinds so that the results can be inspected.
 */
#include "annotation/framework/WebAnnotationImport.h"

#include "annotation/framework/SpineLevelMarker.h"
#include "annotation/framework/StaticTables.h"
#include "annotation/support/ScopedRegistration.h"
#include "annotation/support/TestAnnotations.h"
#include "support/LogCapture.h"

#include "common/json/JsonTree.h"

#include <gtest/gtest.h>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

namespace {

WebNode Json(const std::string& text)
{
    return mervok::tarn::ReadJsonTree(text);
}

using Points = std::vector<POINT>;

// "[A, B, ...]" as web points: A = (1, 10), B = (2, 20), ...
std::string Lettered(int count)
{
    std::string list = "[";
    for (int i = 1; i <= count; ++i) {
        list += (i > 1 ? "," : "") + std::string(R"({"x":)") + std::to_string(i) + R"(,"y":)" + std::to_string(10 * i) +
                "}";
    }
    return list + "]";
}
// Names the point that Lettered puts at the same place, so expected orders can be written as text:
// C is (3, 30), and the letters BACD start with (2, 20), (1, 10).
POINT Letter(char c)
{
    return {c - 'A' + 1, 10 * (c - 'A' + 1)};
}
Points Letters(const std::string& letters)
{
    Points points;
    for (char c : letters) {
        points.push_back(Letter(c));
    }
    return points;
}

// A kind whose XML reader, like the angle's, takes exactly four points.
class ExactlyFourPoints : public TestAnnotation {
public:
    ExactlyFourPoints() : TestAnnotation("TA_ANNO_ANGLE") {}
    int FromXML(xmlcc::ElementPtr element) override
    {
        // The base reader takes the points first; then a count other than four turns its success
        // into 0, which gives the read-back warning for angle markers something to report.
        const int read = TestAnnotation::FromXML(element);
        return read && m_points.size() == 4 ? 1 : 0;
    }
};

class TestSpineMarker : public TestAnnotation, public ISpineLevelMarker {
public:
    TestSpineMarker() : TestAnnotation("TA_ANNO_MARKER_SL") {}
    void SetLevelIndex(int index) override { level = index; }
    void SetFloating(bool f) override { floating = f; }
    int level = 7;
    bool floating = false;
};

template <class T>
AnnotationConstructors Kind(const char* type)
{
    // TestAnnotation takes its type name as a constructor argument, so the name is passed on; the
    // other kinds fix theirs in a default constructor and leave the parameter unused.
    if constexpr (std::is_same_v<T, TestAnnotation>) {
        return ConstructorsOf<TestAnnotation>(std::string(type));
    } else {
        return ConstructorsOf<T>();
    }
}

// Test kinds for the names whose classes are not part of this library build yet.
class WebImport : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so these registrations are made again
    // each time and are in place before the test body converts anything.
    ScopedRegistration measure{"TA_ANNO_MEASURE", Kind<TestAnnotation>("TA_ANNO_MEASURE")};
    ScopedRegistration arrow{"TA_ANNO_ARROW", Kind<TestAnnotation>("TA_ANNO_ARROW")};
    ScopedRegistration angle{"TA_ANNO_ANGLE", Kind<ExactlyFourPoints>("TA_ANNO_ANGLE")};
    ScopedRegistration femoral{"TA_ANNO_FEMORALHEADMEASUREMENT",
                               Kind<TestAnnotation>("TA_ANNO_FEMORALHEADMEASUREMENT")};
    ScopedRegistration cobb{"TA_ANNO_COBBANGLE", Kind<TestAnnotation>("TA_ANNO_COBBANGLE")};
    ScopedRegistration radial{"TA_ANNO_RADIALANGLE", Kind<TestAnnotation>("TA_ANNO_RADIALANGLE")};
    ScopedRegistration marker{"TA_ANNO_MARKER_SL", Kind<TestSpineMarker>("TA_ANNO_MARKER_SL")};
    ScopedRegistration compare{"TA_ANNO_MEASURE_COMPARE", Kind<TestAnnotation>("TA_ANNO_MEASURE_COMPARE")};
    ScopedRegistration roi{"TA_ANNO_ROI", Kind<PassiveTestAnnotation>("TA_ANNO_ROI")};

    static Points Convert(const std::string& json)
    {
        const AnnotationPtr annotation = ConvertWebAnnotation(Json(json));
        EXPECT_NE(annotation, nullptr) << json;
        return annotation ? annotation->GetPoints() : Points{};
    }
};

} // namespace

// Where a tool has both sources, the points array wins over the measure: the arrow with both keeps
// (1, 1), (2, 2) and ignores the segment at (7, 7). Measure members are read in a set order:
// ROItool gives topLeft, bottomRight, then text, while Mcompare gives the second point of top,
// then middle, and leaves end out.
TEST_F(WebImport, ToolsGiveTheirPointLists)
{
    struct Case {
        std::string json;
        Points expected;
    };
    // Halves round away from zero: 20.5 becomes 21 and -5.5 becomes -6. An angle marker has its
    // first two points swapped, and of six points D and E are dropped, giving B A C F; cobb keeps
    // the order and loses E. An fhmeasure with two points is swapped too and filled up to four
    // with (0, 0). A radialangle gets the centre of its points in front, by integer division: x is
    // (0 + 10 + 0) / 3 = 3 and y is (0 + 0 + 11) / 3 = 3, not 4.
    const std::vector<Case> cases{
        {R"({"type":"Line","measure":{"segments":[{"x":10.4,"y":20.5},{"x":30.6,"y":-5.5}]}})", {{10, 21}, {31, -6}}},
        // The text position is the measure's label point, not a third point of a line.
        {R"({"type":"Line","measure":{"segments":[{"x":1,"y":2},{"x":3,"y":4}],"text":{"x":9,"y":9}}})",
         {{1, 2}, {3, 4}}},
        {R"({"type":"MeasureTool","measure":{"segments":[{"x":1,"y":2},{"x":3,"y":4}],"text":{"x":9,"y":9}}})",
         {{1, 2}, {3, 4}, {9, 9}}},
        {R"({"type":"arrow","points":[{"x":1,"y":1},{"x":2,"y":2}],"measure":{"segments":[{"x":7,"y":7}]}})",
         {{1, 1}, {2, 2}}},
        {R"({"type":"arrow","measure":{"segments":[{"x":7,"y":7},{"x":8,"y":8}]}})", {{7, 7}, {8, 8}}},
        {R"({"type":"anglemarker","points":)" + Lettered(4) + "}", Letters("BACD")},
        {R"({"type":"anglemarker","points":)" + Lettered(6) + "}", Letters("BACF")},
        {R"({"type":"anglemarker","points":)" + Lettered(1) + "}", Letters("A")},
        {R"({"type":"fhmeasure","points":)" + Lettered(2) + "}", {Letter('B'), Letter('A'), {0, 0}, {0, 0}}},
        {R"({"type":"cobb","points":)" + Lettered(6) + "}", Letters("ABCDF")},
        {R"({"type":"cobb","measure":{"line1":[{"x":1,"y":1},{"x":2,"y":2}],"line2":[{"x":3,"y":3},{"x":4,"y":4}],)"
         R"("angle":[{"x":8,"y":8},{"x":5,"y":5}]}})",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {R"({"type":"AngleMarker","measure":{"curvePath":)" + Lettered(3) + R"(,"cursor":{"x":9,"y":9}}})",
         {Letter('B'), Letter('A'), Letter('C'), {9, 9}}},
        {R"({"type":"FHMgroup","measure":{"angPath":)" + Lettered(2) +
             R"(,"scirc":{"x":5,"y":6},"angle":{"x":7,"y":8}}})",
         {Letter('B'), Letter('A'), {5, 6}, {7, 8}}},
        {R"({"type":"radialangle","points":[{"x":0,"y":0},{"x":10,"y":0},{"x":0,"y":11}]})",
         {{3, 3}, {0, 0}, {10, 0}, {0, 11}}},
        // Fractional coordinates are rounded before the centre is taken, instead of failing.
        {R"({"type":"radialangle","points":[{"x":0.4,"y":-0.6},{"x":10.5,"y":0},{"x":0,"y":11.2}]})",
         {{3, 3}, {0, -1}, {11, 0}, {0, 11}}},
        {R"({"type":"radialangle","points":[]})", {}},
        {R"({"type":"Mcompare","measure":{"top":[{"x":9,"y":9},{"x":1,"y":2}],"middle":{"x":3,"y":4},)"
         R"("end":[{"x":5,"y":6}]}})",
         {{1, 2}, {3, 4}}},
        {R"({"type":"ROItool","measure":{"circle":{"topLeft":{"x":1,"y":2},"bottomRight":{"x":3,"y":4}},)"
         R"("text":{"x":5,"y":6}}})",
         {{1, 2}, {3, 4}, {5, 6}}},
        {R"({"type":"line","points":[{"x":-0.5,"y":0.5},{"x":2.4999,"y":-2.5001}]})", {{-1, 1}, {2, -3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.json), c.expected) << c.json;
    }
}

TEST_F(WebImport, SpineLabelsFloatAtTheLevelTheyName)
{
    // The expected 23 below rests on this table entry, so a changed table stops the test here
    // rather than looking like an import error.
    ASSERT_EQ(GetSpineLevelIndex("L5"), 23);
    struct Case {
        std::string json;
        bool floating;
        // Index 0 is a real level, C1, and must not be taken for a label without one.
        int level;
    };
    // The test marker starts at level 7, standing for whatever the marker counters hold: a label that names
    // no level must never leave it there, since that level would burn a name nobody wrote.
    for (const Case& c :
         {Case{R"({"type":"spinelabels","points":[{"x":1,"y":2,"content":"L5"}]})", true, 23},
          Case{R"({"type":"SpineLabelFloating","measure":{"position":{"x":1,"y":2},"content":"C1"}})", true, 0}}) {
        LogCapture log;
        const AnnotationPtr annotation = ConvertWebAnnotation(Json(c.json));
        ASSERT_NE(annotation, nullptr) << c.json;
        const auto& marker = dynamic_cast<TestSpineMarker&>(*annotation);
        EXPECT_EQ(marker.floating, c.floating) << c.json;
        EXPECT_EQ(marker.level, c.level) << c.json;
        EXPECT_EQ(annotation->GetPoints(), (Points{{1, 2}})) << c.json;
        EXPECT_EQ(log.Count("WARNING"), 0) << c.json;
    }
}

// Level -1 stands for no name. The text decides about floating: a label with unknown text such as
// X9, or l5 since names are case-sensitive, still floats, while one with empty or absent text does
// not.
TEST_F(WebImport, SpineLabelsNamingNoLevelShowNoNameWithOneWarning)
{
    struct Case {
        std::string json;
        bool floating;
        const char* label;
    };
    for (const Case& c : {Case{R"({"type":"spinelabels","points":[{"x":1,"y":2,"content":""}]})", false, ""},
                          Case{R"({"type":"spinelabelfloating","points":[{"x":1,"y":2,"content":"X9"}]})", true, "X9"},
                          Case{R"({"type":"spinelabels","points":[{"x":1,"y":2,"content":"l5"}]})", true, "l5"},
                          Case{R"({"type":"SpineLabelFloating","measure":{"position":{"x":1,"y":2}}})", false, ""}}) {
        LogCapture log;
        const AnnotationPtr annotation = ConvertWebAnnotation(Json(c.json));
        ASSERT_NE(annotation, nullptr) << c.json;
        const auto& marker = dynamic_cast<TestSpineMarker&>(*annotation);
        EXPECT_EQ(marker.level, -1) << c.json;
        EXPECT_EQ(marker.floating, c.floating) << c.json;
        EXPECT_EQ(log.Count("WARNING"), 1) << c.json;
        EXPECT_EQ(log.Count(std::string("WARNING: Web spine label \"") + c.label +
                            "\" names no spine level: the marker shows no name"),
                  1)
            << log.Text();
    }
}

TEST_F(WebImport, ObjectsWithoutAKnownToolGiveNothing)
{
    // A known tool whose kind has no class in the program gives nothing as well.
    ScopedRegistration circleWithoutClass{"TA_ANNO_CIRCLE", AnnotationConstructors{}};
    // The type is missing, unknown, or followed by a space that is not trimmed; these give null
    // and no exception, unlike bad point data.
    for (const char* json : {R"({"measure":{"segments":[]}})", R"({"type":"Banana","points":[]})",
                             R"({"type":"line ","points":[]})", R"({"type":"perfectcircle","points":[]})"}) {
        EXPECT_EQ(ConvertWebAnnotation(Json(json)), nullptr) << json;
    }
}

// A missing end of the group shortens the list and does not fail: with end alone there is one
// point, with neither there is an annotation without points. Rounding turns (100.4, 100) into
// (100, 100) and (201, 99.5) into (201, 100).
TEST_F(WebImport, CentrePointGroupBecomesTheChiropracticCentrePoint)
{
    struct Case {
        std::string json;
        Points expected;
    };
    const std::vector<Case> cases{
        {R"({"type":"CPgroup","measure":{"top":{"x":100.4,"y":100},"end":{"x":201,"y":99.5}}})",
         {{100, 100}, {201, 100}}},
        {R"({"type":"CPgroup","measure":{"end":{"x":5,"y":6}}})", {{5, 6}}},
        {R"({"type":"CPgroup","measure":{}})", {}},
    };
    for (const Case& c : cases) {
        const AnnotationPtr annotation = ConvertWebAnnotation(Json(c.json));
        ASSERT_NE(annotation, nullptr) << c.json;
        EXPECT_EQ(annotation->GetType(), "TA_ANNO_CHIRO_CENTERPOINT");
        EXPECT_EQ(annotation->GetPoints(), c.expected) << c.json;
        EXPECT_EQ(annotation->GetState(), CTarnAnnotation::kStateIdle);
    }
}

TEST_F(WebImport, ConvertedAnnotationsRestAndWriteTheInvalidId)
{
    for (const char* json : {R"({"type":"Line","measure":{"segments":[{"x":1,"y":2},{"x":3,"y":4}]}})",
                             R"({"type":"ROItool","measure":{"circle":{"topLeft":{"x":1,"y":2}}}})"}) {
        const AnnotationPtr annotation = ConvertWebAnnotation(Json(json));
        ASSERT_NE(annotation, nullptr);
        EXPECT_EQ(annotation->GetState(),
                  annotation->IsPassive() ? CTarnAnnotation::kStatePassive : CTarnAnnotation::kStateIdle);
        auto element = std::make_shared<xmlcc::Element>("annotation");
        ASSERT_EQ(annotation->ToXML(element), 1);
        // An imported annotation has no id of its own yet, so the writer puts INVALID there; the
        // attribute is written rather than left out.
        EXPECT_EQ(element->FindAttribute("id")->GetValue(), "INVALID");
    }
}

TEST_F(WebImport, MalformedPointsThrowFromASingleConversion)
{
    // The inputs are a missing y, a text where a number belongs, a coordinate too large for a
    // POINT, and a label point without content. The last one throws in a points array, though the
    // measure form without content is accepted with a warning.
    for (const char* json :
         {R"({"type":"line","points":[{"x":1}]})", R"({"type":"line","points":[{"x":"a","y":1}]})",
          R"({"type":"line","points":[{"x":1e300,"y":1}]})", R"({"type":"spinelabels","points":[{"x":1,"y":2}]})"}) {
        EXPECT_ANY_THROW(ConvertWebAnnotation(Json(json))) << json;
    }
}

TEST_F(WebImport, AMalformedObjectInAListLosesOnlyItself)
{
    LogCapture log;
    // Of these objects the second throws. The unknown third is dropped without an ERROR line,
    // which is why one error is expected for two lost objects.
    const auto converted = ConvertWebAnnotationList(Json(R"([
        {"type":"line","points":[{"x":1,"y":2},{"x":3,"y":4}]},
        {"type":"line","points":[{"x":1,"y":"two"}]},
        {"type":"Banana"},
        {"type":"cobb","points":)" + Lettered(6) + R"(}
    ])"));
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(converted[0]->GetType(), "TA_ANNO_LINE");
    // Results close up over the gaps, so index 1 is the fourth input, whereas the number in the
    // warning is the one-based place in the input list.
    EXPECT_EQ(converted[1]->GetType(), "TA_ANNO_COBBANGLE");
    EXPECT_EQ(log.Count("ERROR: Exception: ["), 1);
    EXPECT_EQ(log.Count("WARNING: Web annotation 2 (line) left out"), 1);
}

TEST_F(WebImport, APointCountItsKindWillRefuseIsAWarning)
{
    LogCapture log;
    // Five points are more than ExactlyFourPoints reads, yet the annotation stays in the result
    // and is merely reported; four points pass without a warning, so the total is one.
    const auto converted = ConvertWebAnnotationList(Json(R"([{"type":"anglemarker","points":)" + Lettered(5) +
                                                         R"(},{"type":"anglemarker","points":)" + Lettered(4) + "}]"));
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(log.Count("WARNING: Web annotation anglemarker with 5 points will not be read back as TA_ANNO_ANGLE"), 1);
    EXPECT_EQ(log.Count("WARNING"), 1);
}

TEST_F(WebImport, MorePointsThanAnAnnotationMayHoldLeaveItOut)
{
    // Builds a sketch of the given length. The remainder keeps coordinates between 0 and 511, so
    // the number of points is what makes the second sketch fail.
    auto sketch = [](std::size_t count) {
        std::string json = R"({"type":"freescketch","points":[)";
        for (std::size_t i = 0; i < count; ++i)
            json += (i ? "," : "") + std::string(R"({"x":)") + std::to_string(i * 37 % 512) + R"(,"y":)" +
                    std::to_string(i * 91 % 512) + "}";
        return json + "]}";
    };
    LogCapture log;
    const auto converted = ConvertWebAnnotationList(
        Json("[" + sketch(CTarnAnnotation::kMaxPoints) + "," + sketch(CTarnAnnotation::kMaxPoints + 1) + "]"));
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0]->GetType(), "TA_ANNO_FREEHAND") << "the sketch within the bound is kept";
    // The numbers 2049 and 2048 are written out, so a change of kMaxPoints has to be followed in
    // this text.
    EXPECT_EQ(log.Count("ERROR: Exception: [Annotation TA_ANNO_FREEHAND of 2049 points refused: more than 2048 "
                        "points]"),
              1);
    EXPECT_EQ(log.Count("WARNING: Web annotation 2 (freescketch) left out"), 1);
}
