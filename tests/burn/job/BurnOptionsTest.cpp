/*
 * Covers how burn options are saved to and loaded from an XML file, and how the report mode
 * follows from them. Loading writes into an options object the caller already has, so a value that
 * the file does not supply keeps what was there before. Two options are left out of the file and
 * do not survive a save and load.
 */
#include "burn/job/BurnOptions.h"
#include "common/xml/Element.h"
#include "common/xml/XMLTree.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace mervok::tarn;

namespace {

std::string Write(const TempDir& dir, const std::string& text)
{
    const std::string path = dir.Str() + "TarnCDBurn.xml";
    // The temporary stream is closed before the path is returned, so the loader sees the complete
    // text.
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(BurnOptions, MissingFileKeepsTheDefaults)
{
    TempDir dir;
    TElemListDicomDir options;
    LoadBurnOptionsFile(dir.Str() + "none.xml", options);
    EXPECT_EQ(options.format, 3);
    EXPECT_EQ(options.reports, 0);
    EXPECT_FALSE(options.anonymize || options.annotationOverlay || options.removeAnnotations || options.diskOnly ||
                 options.includeViewer || options.leaveCached);
    // The unclosed XML is refused as a whole: its format 1 is not taken over.
    LoadBurnOptionsFile(Write(dir, "<tarncdburn><format>1"), options);
    EXPECT_EQ(options.format, 3);
}

TEST(BurnOptions, SavedOptionsReadBackTheSameIncludingTheOverlay)
{
    TempDir dir;
    const std::string path = dir.Str() + "TarnCDBurn.xml";
    TElemListDicomDir saved;
    saved.anonymize = true;
    saved.annotationOverlay = true;
    saved.removeAnnotations = true;
    saved.diskOnly = true;
    saved.diskPath = "/media/out dir";
    saved.format = 2;
    saved.reports = 3;
    saved.includeViewer = true;
    saved.leaveCached = true;
    // This and the next option are set to show that they are not saved: they are absent from the
    // element list below and read back as false.
    saved.forceSopClass = true;
    saved.mergeTomosynthesis = true;
    ASSERT_TRUE(SaveBurnOptionsFile(path, saved));

    xmlcc::XMLTree tree;
    ASSERT_TRUE(tree.Load(path));
    EXPECT_EQ(tree.GetRoot()->GetName(), "tarncdburn");
    std::vector<std::string> names;
    for (const auto& child : tree.GetRoot()->GetChildren())
        names.push_back(child->GetName() + "=" + child->GetText());
    // Pins the element names and their order. The spelling "anonimize" is part of the file format,
    // so changing it would lose the setting in existing files.
    EXPECT_EQ(names, (std::vector<std::string>{"anonimize=1", "annotationoverlay=1", "removeannotations=1",
                                               "diskonly=1", "includeviewer=1", "leavecached=1", "format=2",
                                               "reports=3", "diskpath=/media/out dir"}));

    TElemListDicomDir read;
    LoadBurnOptionsFile(path, read);
    EXPECT_TRUE(read.anonymize);
    EXPECT_TRUE(read.annotationOverlay);
    EXPECT_TRUE(read.removeAnnotations);
    EXPECT_TRUE(read.diskOnly);
    EXPECT_EQ(read.diskPath, "/media/out dir");
    EXPECT_EQ(read.format, 2);
    EXPECT_EQ(read.reports, 3);
    EXPECT_TRUE(read.includeViewer);
    EXPECT_TRUE(read.leaveCached);
    EXPECT_FALSE(read.forceSopClass);
    EXPECT_FALSE(read.mergeTomosynthesis);
}

TEST(BurnOptions, ValuesReadAsLeadingIntegers)
{
    TempDir dir;
    TElemListDicomDir options;
    // Starts as true to show that a 0 in the file clears an option.
    options.leaveCached = true;
    // A flag is true only for the value 1, so 2 and "yes" give false. Leading blanks are skipped,
    // "2x" reads as 2, and the last of two equal elements wins. The root's name does not matter,
    // and unknown elements are ignored.
    LoadBurnOptionsFile(Write(dir, R"(<any><diskonly>2</diskonly><anonimize>yes</anonimize><format>2x</format>
        <reports>-1</reports><includeviewer> 1</includeviewer><removeannotations>1</removeannotations>
        <removeannotations>0</removeannotations><leavecached>0</leavecached><other>1</other></any>)"),
                        options);
    EXPECT_FALSE(options.diskOnly);
    EXPECT_FALSE(options.anonymize);
    EXPECT_EQ(options.format, 2);
    EXPECT_EQ(options.reports, -1);
    EXPECT_TRUE(options.includeViewer);
    EXPECT_FALSE(options.removeAnnotations);
    EXPECT_FALSE(options.leaveCached);
}

TEST(BurnOptions, AnAnonymisedSetCarriesNoReports)
{
    TempDir dir;
    TElemListDicomDir options;
    LoadBurnOptionsFile(Write(dir, "<tarncdburn><anonimize>1</anonimize><reports>2</reports></tarncdburn>"), options);
    // The stored mode stays 2; anonymising only overrides it in EffectiveReportMode, so switching
    // it off brings the reports back.
    EXPECT_EQ(options.reports, 2);
    EXPECT_EQ(EffectiveReportMode(options), 0);
    options.anonymize = false;
    EXPECT_EQ(EffectiveReportMode(options), 2);
}
