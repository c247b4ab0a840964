/*
 * Checks the texts and bar positions shown while a disc is written, together with the client name
 * rule and the write error text. WriteProgressTracker turns written and total sectors into a view
 * with a step bar, a total bar and a status line. It keeps state between calls: the step bar's
 * range is set on the first report and again when the sector count changes, so a recording needs
 * its own tracker.
 */
#include <gtest/gtest.h>

#include "burn/disc/DiscRecorder.h"
#include "burn/disc/DiscWriteProgress.h"

TEST(DiscWriteProgress, ActionTexts)
{
    // Code 4 is known but has no text of its own. Codes outside 0 to 7, negative ones included,
    // are shown by number.
    const std::pair<int, const char*> cases[] = {
        {0, "Validating current media..."},
        {1, "Formatting media..."},
        {2, "Initializing hardware..."},
        {3, "Optimizing laser intensity..."},
        {4, ""},
        {5, "Finalizing writing..."},
        {6, "Writing complete"},
        {7, "Verifying"},
        {8, "Unknown Action [8]"},
        {-1, "Unknown Action [-1]"},
    };
    for (const auto& [action, text] : cases) {
        EXPECT_EQ(DiscWriteActionText(action), text) << "action " << action;
    }
}

TEST(DiscWriteProgress, ThousandSectorsAtZeroHalfAndAll)
{
    // Shared by the three cases on purpose: only the first call may set the range.
    WriteProgressTracker tracker;
    struct Case {
        long long written;
        bool setRange;
        int step;
        int total;
        const char* text;
    };
    // Writing fills the second half of the total bar: 50 + percent / 2, so 500 of 1000 sectors
    // give 50 + 25 = 75. At 0% the status line stays empty.
    const Case cases[] = {
        {0, true, 0, 50, ""},
        {500, false, 500, 75, "Progress: 50%"},
        {1000, false, 1000, 100, "Progress: 100%"},
    };
    for (const Case& c : cases) {
        const WriteProgressView view = tracker.UpdateWriteProgress(c.written, 1000);
        EXPECT_EQ(view.setStepRange, c.setRange) << c.written;
        if (c.setRange) {
            EXPECT_EQ(view.stepRangeMax, 1000);
        }
        EXPECT_EQ(view.stepPosition, c.step) << c.written;
        EXPECT_EQ(view.totalPosition, c.total) << c.written;
        EXPECT_EQ(view.statusText, c.text) << c.written;
    }
}

TEST(DiscWriteProgress, NoSectorCountShowsNothingAndSetsNoRange)
{
    WriteProgressTracker tracker;
    // A count of zero must not be divided by; the total bar stays at 50, where writing starts.
    const WriteProgressView view = tracker.UpdateWriteProgress(0, 0);
    EXPECT_FALSE(view.setStepRange);
    EXPECT_EQ(view.stepPosition, 0);
    EXPECT_EQ(view.totalPosition, 50);
    EXPECT_EQ(view.statusText, "");
}

// A second recording of the same size (a duplicate disc) sets its bar's range again.
TEST(DiscWriteProgress, EachRecordingSetsItsOwnRange)
{
    WriteProgressTracker first;
    EXPECT_TRUE(first.UpdateWriteProgress(10, 1000).setStepRange);
    WriteProgressTracker second;
    EXPECT_TRUE(second.UpdateWriteProgress(10, 1000).setStepRange);
    // The same tracker sets the range again because the count went from 1000 to 2000.
    EXPECT_TRUE(second.UpdateWriteProgress(10, 2000).setStepRange);
}

// Percentages of large discs do not overflow: 2,000,000 sectors, half written.
TEST(DiscWriteProgress, LargeDiscPercent)
{
    WriteProgressTracker tracker;
    const WriteProgressView view = tracker.UpdateWriteProgress(1000000, 2000000);
    EXPECT_EQ(view.totalPosition, 75);
    EXPECT_EQ(view.statusText, "Progress: 50%");
}

TEST(DiscRecorderClientName, OneToSixtyThreeAllowedCharacters)
{
    // The 63 and 64 character names mark the limit. The explicit length 7 keeps the embedded zero
    // byte in the string, which would otherwise end as the valid name "Burn".
    const std::pair<std::string, bool> cases[] = {
        {"BurnCD", true},  {std::string(63, 'a'), true}, {"Az09 .,:;-_", true}, {std::string(64, 'a'), false},
        {"", false},       {"Burn/CD", false},           {"Burn\\CD", false},   {std::string("Burn\0CD", 7), false},
        {"Brûler", false},
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(IsValidClientName(name), valid) << name;
    }
}

TEST(DiscRecorderTexts, WriteFailedTextHasEightHexDigits)
{
    EXPECT_EQ(WriteFailedText(0x1234), "IDiscFormat2Data->Write Failed! Error:0x00001234");
    // The cast gives a negative int; the text must show its 32-bit pattern, not a minus sign.
    EXPECT_EQ(WriteFailedText(static_cast<int>(0xC0AA0205u)), "IDiscFormat2Data->Write Failed! Error:0xc0aa0205");
}
