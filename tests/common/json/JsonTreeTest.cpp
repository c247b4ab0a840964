/*
 * Checks ReadJsonTree in two ways: against the ptree that boost's own read_json builds from the
 * same text, and against the expected error text for input that is malformed, too deep or too
 * large. Refusal turns a thrown Exception into a string, so one table can hold accepted and
 * refused documents side by side.
 */
#include "common/json/JsonTree.h"

#include "common/TarnException.h"

#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace mervok::tarn;
using boost::property_tree::ptree;

namespace {

ptree BoostTree(const std::string& text)
{
    std::istringstream in(text);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

std::string Refusal(const std::string& text, const JsonTreeLimits& limits = {})
{
    try {
        ReadJsonTree(text, limits);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

std::string Nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

// The converters walk the tree boost's reader makes: every shape they meet must come out the same.
TEST(JsonTree, MakesTheTreeBoostsReaderMakes)
{
    const char* documents[] = {
        R"({"image":{"1.2.3":{"measures":[{"type":"Line","measure":{"segments":[{"x":2,"y":-2.5},{"x":1e3,"y":0}]}}]}}})",
        R"({"series":[{"0":{"uid":"1.2","annos":[]}}],"t":true,"f":false,"n":null,"u":"\u00e9\n"})",
        R"([1,[2,[3]],{"a":{"b":{}}}])",
        R"("just text")",
        R"({"dup":1,"dup":2,"big":18446744073709551615,"neg":-9223372036854775808})",
    };
    // A ptree keeps scalars as text, so equality covers their spelling too: 1e3 and
    // 18446744073709551615 must come through unconverted, and both dup members must be kept in
    // order.
    for (const char* text : documents)
        EXPECT_EQ(ReadJsonTree(text), BoostTree(text)) << text;
}

TEST(JsonTree, RefusesWhatItCannotReadOrWhatExceedsItsBounds)
{
    struct Case {
        std::string text;
        JsonTreeLimits limits;
        std::string refusal;
    };
    // The outer value counts towards the limit: [[],[],[]] holds 4 values and {"a":1,"b":2} holds
    // 3. Byte positions start at 1, so the brace after the stray comma is byte 8.
    const Case cases[] = {
        {Nested(64), {}, ""},
        {Nested(65), {}, "JSON nested deeper than 64 levels"},
        // Deep enough to have overflowed the stack of a recursive reader.
        {Nested(100'000), {}, "JSON nested deeper than 64 levels"},
        {"[[],[],[]]", {64, 4}, ""},
        {"[[],[],[],[]]", {64, 4}, "JSON holds more than 4 values"},
        {R"({"a":1,"b":2})", {64, 2}, "JSON holds more than 2 values"},
        {R"({"a":1,})", {}, "JSON syntax error at byte 8"},
        {"[1] [2]", {}, "JSON syntax error at byte"},
        {"", {}, "JSON syntax error at byte 1"},
    };
    for (const Case& c : cases) {
        const std::string refusal = Refusal(c.text, c.limits);
        // An empty prefix would match any message, so accepted documents need the exact
        // comparison.
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "") << c.text.substr(0, 40);
        else
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << c.text.substr(0, 40) << " -> " << refusal;
    }
}
