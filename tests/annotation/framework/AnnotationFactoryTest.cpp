/*
 * Checks the factory that turns annotation type names into objects, and the table behind it,
 * against an expected list kept as text. FixtureRows parses that list, and the table test and the
 * creation test both walk the result, so a changed table entry needs the same change in the
 * fixture. Other tests put their own constructors under a table name through ScopedRegistration,
 * then create fresh objects, copies and objects read from XML. A failed creation shows up as a
 * null pointer, and LogCapture tells the silent failures from the logged ones.
 */
#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationIds.h"
#include "annotation/framework/AnnotationTypeNames.h"

#include "annotation/framework/AnnotationTypeNameRows.h"
#include "annotation/support/ScopedRegistration.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <set>
#include <sstream>
#include <stdexcept>

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

namespace {

struct Row {
    std::string name, className, ownType, alias;
    bool ignoresSource = false;
};

// Splits each line at white space into four columns and an optional fifth. With four columns the
// last extraction fails, which leaves flag empty and ignoresSource false. A column cannot be empty
// in this format, so a missing alias is written as "-".
std::vector<Row> FixtureRows()
{
    std::vector<Row> rows;
    std::istringstream text(kAnnotationTypeNameRows);
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream fields(line);
        Row row;
        std::string flag;
        fields >> row.name >> row.className >> row.ownType >> row.alias >> flag;
        row.ignoresSource = flag == "ignores-source";
        rows.push_back(row);
    }
    return rows;
}

// Reads the dynamic type through typeid and cuts off the namespaces: a demangled a::b::Foo becomes
// Foo. A name without a colon stays whole, because rfind then gives npos and npos + 1 wraps to 0.
// __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on a non-zero
// status the mangled name is used instead.
std::string ClassNameOf(const CTarnAnnotation& annotation)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(annotation).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 ? demangled.get() : typeid(annotation).name();
    return name.substr(name.rfind(':') + 1);
}

// Throws after its base is built, so the factory meets an exception from inside a constructor.
class ThrowingAnnotation : public TestAnnotation {
public:
    ThrowingAnnotation() : TestAnnotation("TA_ANNO_VETVHS") { throw std::runtime_error("no memory for the picture"); }
};

} // namespace

TEST(AnnotationTypeNames, TableIsTheFixtureRowForRow)
{
    const std::vector<Row> rows = FixtureRows();
    const auto names = AnnotationTypeNames();
    // Both sizes are asserted before the loop, since names is indexed with the positions of rows
    // and a shorter table would be read past its end.
    ASSERT_EQ(rows.size(), 158u);
    ASSERT_EQ(names.size(), rows.size());
    std::set<std::string_view> distinct;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(names[i].name, rows[i].name);
        EXPECT_EQ(names[i].className, rows[i].className);
        EXPECT_EQ(names[i].OwnTypeName(), rows[i].ownType);
        // The table keeps a missing alias as an empty string and the fixture as "-", so the empty
        // one is mapped before comparing.
        EXPECT_EQ(names[i].aliasTypeName.empty() ? "-" : names[i].aliasTypeName, rows[i].alias);
        EXPECT_EQ(names[i].ignoresSource, rows[i].ignoresSource);
        distinct.insert(names[i].name);
    }
    // A name that occurs twice folds into one set entry and leaves the set smaller than the table.
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(AnnotationFactory, EveryNameCreatesTheClassOfItsRow)
{
    for (const Row& row : FixtureRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(IsAnnotationTypeAvailable(row.name));
        const AnnotationPtr made = CreateAnnotation(row.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ClassNameOf(*made), row.className);
        EXPECT_EQ(made->GetType(), row.ownType);
        // Without an alias, GetAliasTypeName answers with the annotation's own type, not with an
        // empty string.
        EXPECT_EQ(made->GetAliasTypeName(), row.alias == "-" ? row.ownType : row.alias);
        EXPECT_EQ(made->shared_from_this(), made) << "the self reference is filled";
    }
}

// Lookup is exact: lower case, a leading or trailing blank, a shortened name and the empty string
// all miss. An unknown name is an ordinary answer here, so it must not reach the log.
TEST(AnnotationFactory, NamesOutsideTheTableGiveNothingAndLogNothing)
{
    LogCapture log;
    for (const char* name : {"TA_ANNO_CHIRO_UC_PL", "TA_ANNO_CHIRO_VERTEX_ALT", "TA_ANNO_CHIRO_AO_CSL",
                             "TA_ANNO_CHIRO_UC_CSL", "TA_ANNO_CHIRO_LOC_BASIC", "TA_ANNO_CHIRO_LOC_S_CURVE",
                             "TA_ANNO_SHUTTER", "ta_anno_line", "TA_ANNO_LINE ", " TA_ANNO_LINE", "TA_ANNO_LIN", ""}) {
        EXPECT_EQ(FindAnnotationTypeName(name), nullptr) << name;
        EXPECT_EQ(CreateAnnotation(name), nullptr) << name;
    }
    EXPECT_EQ(log.Text(), "");
}

TEST(AnnotationFactory, CreatesNewObjectsAndCopiesOfASource)
{
    ScopedRegistration vhs("TA_ANNO_VETVHS", ConstructorsOf<TestAnnotation>(std::string("TA_ANNO_VETVHS")));
    const AnnotationPtr fresh = CreateAnnotation("TA_ANNO_VETVHS");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_TRUE(fresh->GetPoints().empty());

    const AnnotationPtr source = CreateAnnotationFromXml(
        ParseXml(R"(<annotation type="TA_ANNO_VETVHS" colorset="2" id="0a1b2c3d"><points count="2">)"
                 R"(<point x="1" y="2"/><point x="3" y="4"/></points></annotation>)"));
    ASSERT_NE(source, nullptr);
    // The copy takes over the source's state as well, which is idle after reading XML, while the
    // fresh object above starts in kStateCreating.
    const AnnotationPtr copy = CreateAnnotation("TA_ANNO_VETVHS", source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->GetPoints(), source->GetPoints());
    EXPECT_EQ(copy->GetState(), source->GetState());
    EXPECT_EQ(copy->GetColorSet(), 2);
    EXPECT_EQ(copy->GetId(), "0a1b2c3d");
    EXPECT_EQ(copy->shared_from_this(), copy);
    // The id stays with the annotation read from XML; the copy is not entered under it again.
    EXPECT_EQ(AnnotationIdRegistry::Find("0a1b2c3d"), source);
}

// The source is idle and holds two points, so an empty point list and kStateCreating show that
// nothing was taken from it.
TEST(AnnotationFactory, ANameThatIgnoresItsSourceMakesANewObject)
{
    ScopedRegistration level("TA_ANNO_CHIRO_VLEVELTOOL",
                             ConstructorsOf<TestAnnotation>(std::string("TA_ANNO_CHIRO_LEVELTOOL")));
    auto source = IdleTestAnnotation({{1, 2}, {3, 4}});
    const AnnotationPtr made = CreateAnnotation("TA_ANNO_CHIRO_VLEVELTOOL", source);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, source);
    EXPECT_TRUE(made->GetPoints().empty());
    EXPECT_EQ(made->GetState(), CTarnAnnotation::kStateCreating);
}

TEST(AnnotationFactory, FailuresGiveNothingAfterOneLogLine)
{
    ScopedRegistration vhs("TA_ANNO_VETVHS", ConstructorsOf<ThrowingAnnotation>());
    {
        // The block closes this capture before the second one opens, which keeps the two counts
        // apart.
        LogCapture log;
        EXPECT_EQ(CreateAnnotation("TA_ANNO_VETVHS"), nullptr);
        EXPECT_EQ(log.Count("ERROR: Exception: [no memory for the picture]"), 1);
    }
    ScopedRegistration test3d("TA_ANNO_POINT3D", ConstructorsOf<Test3DAnnotation>());
    LogCapture log;
    // The registered class is Test3DAnnotation while the source reports TA_ANNO_LINE. The refusal
    // is thrown inside the factory, which logs it and returns null. The expected text has no
    // closing bracket, so it pins only the start of the message.
    EXPECT_EQ(CreateAnnotation("TA_ANNO_POINT3D", IdleTestAnnotation({{1, 1}})), nullptr);
    EXPECT_EQ(log.Count("ERROR: Exception: [CreateAnnotation: a source of type TA_ANNO_LINE cannot be copied"), 1);
}

TEST(AnnotationFactory, RegisteringANameOutsideTheTableThrows)
{
    EXPECT_THROW(RegisterAnnotationType("TA_ANNO_LINES", ConstructorsOf<TestAnnotation>()), Exception);
}

TEST(AnnotationFactory, ReadsAnnotationsFromXml)
{
    ScopedRegistration vhs("TA_ANNO_VETVHS", ConstructorsOf<TestAnnotation>(std::string("TA_ANNO_VETVHS")));
    const AnnotationPtr read = CreateAnnotationFromXml(
        ParseXml(R"(<annotation type="TA_ANNO_VETVHS" colorset="0" id="INVALID"><points count="1"><point x="7" y="8"/>)"
                 R"(</points></annotation>)"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(read->GetPoints(), (std::vector<POINT>{{7, 8}}));

    // A null element, a missing type attribute and a type outside the table each give a null
    // pointer, not an exception.
    EXPECT_EQ(CreateAnnotationFromXml(nullptr), nullptr);
    EXPECT_EQ(CreateAnnotationFromXml(ParseXml(R"(<annotation colorset="0"/>)")), nullptr);
    EXPECT_EQ(CreateAnnotationFromXml(ParseXml(R"(<annotation type="TA_ANNO_NONE"/>)")), nullptr);
}
