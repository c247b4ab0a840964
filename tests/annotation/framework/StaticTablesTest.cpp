/*
 * Pins the fixed lookup tables against literal counts, keys and indexes, so an added, renamed or
 * reordered entry shows up here. The web tool and foreign kind maps give annotation type names,
 * while the spine tables turn a level name into an index, or -1 for an unknown name.
 */
#include "annotation/framework/StaticTables.h"

#include <gtest/gtest.h>

#include <any>

namespace {

using namespace mervok::tarn::annotation;

TEST(StaticTables, WebToolNamesAreExactKeys)
{
    const auto& map = WebToolTypeMap();
    EXPECT_EQ(map.size(), 39u);
    EXPECT_EQ(map.at("spinelabels"), "TA_ANNO_MARKER_SL");
    EXPECT_EQ(map.at("cpoint"), "TA_ANNO_CHIRO_CENTERPOINT");
    EXPECT_EQ(map.at("perfectcircle"), "TA_ANNO_CIRCLE");
    EXPECT_EQ(map.count("Arrow"), 0u);
    EXPECT_EQ(map.count("LINE"), 0u);
    EXPECT_EQ(ForeignKindTypeMap().size(), 9u);
    EXPECT_EQ(ForeignKindTypeMap().at("AN_SHUTTER_CLOSED_POLYLINE"), "TA_ANNO_SHUTTER_FREEHAND");
}

TEST(StaticTables, SpineLevels)
{
    // Indexes 0 to 28 are the 29 single levels C1 to S5 and 29 to 53 the 25 pairs C2-3 to S2-3,
    // which makes 54 names; both group ends are inclusive.
    EXPECT_EQ(SpineLevelNames().size(), 54u);
    EXPECT_EQ(GetSpineLevelIndex("C1"), 0);
    EXPECT_EQ(GetSpineLevelIndex("S5"), 28);
    EXPECT_EQ(GetSpineLevelIndex("C2-3"), 29);
    EXPECT_EQ(GetSpineLevelIndex("L5-S1"), 51);
    EXPECT_EQ(GetSpineLevelIndex("S2-3"), 53);
    EXPECT_EQ(GetSpineLevelIndex("c1"), -1);
    EXPECT_EQ(GetSpineLevelIndex(""), -1);
    ASSERT_EQ(SpineLevelGroups().size(), 2u);
    EXPECT_EQ(SpineLevelGroups()[0].last, 28);
    EXPECT_EQ(SpineLevelGroups()[1].first, 29);
    EXPECT_EQ(SpineLevelGroups()[1].last, 53);
}

TEST(StaticTables, UpperCervicalSegmentsHoldTheirNames)
{
    const NamedValueList& names = UCSegmentNames();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front().name, "I5");
    EXPECT_EQ(names[5].name, "S0");
    EXPECT_EQ(names.back().name, "S6");
    for (const NamedValue& v : names) {
        EXPECT_EQ(std::any_cast<std::string>(v.value), v.name);
    }
}

} // namespace
