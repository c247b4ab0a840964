/*
 * Checks reading, changing, saving and applying the viewer's settings file cfg/TarnViewer.xml
 * below the install root. LoadViewerSettings fills a document, the getters read options from it or
 * store a new value given as argument, and SaveViewerSettings merges the program's changes into
 * what the file holds by then. ApplyViewerSettings and ApplySessionOptions copy the values into
 * options shared by the whole process and log each one they had to replace. The fixture points
 * TARN_INSTALL_ROOT at a temporary folder, so it has to be in place before anything is loaded.
 */
#include "service/settings/ViewerSettings.h"

#include "common/Log.h"
#include "service/ProcessState.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The log reaches standard output once it is started; tests read their ERROR and WARNING lines there.
std::string CapturedLog(const std::function<void()>& action)
{
    // Static, so that the folder outlives this call and the log is started just once, by the first
    // call. The folder comes first because its path is needed to start the log.
    static TempDir logDir;
    static const bool started = LogInit((logDir.Path() / "log" / "settings-tests").c_str(), nullptr) >= 0;
    (void)started;
    ::testing::internal::CaptureStdout();
    // The log was started before the capture began, so the text holds only what the action wrote.
    // The test that counts log lines depends on this.
    action();
    return ::testing::internal::GetCapturedStdout();
}

// An install root with cfg/TarnViewer.xml, as the viewer leaves it.
class ViewerSettingsTest : public ::testing::Test {
protected:
    ViewerSettingsTest() : root(), installRoot("TARN_INSTALL_ROOT", root.Str()) {}

    std::filesystem::path SettingsFile() const { return root.Path() / "cfg" / "TarnViewer.xml"; }
    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(root.Path() / "cfg");
        // Binary mode keeps the bytes as given. The stream is a temporary object, closed at the
        // end of the statement, so the file is complete before it is read.
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }
    CTarnViewerLocalSettings Loaded(const std::string& text)
    {
        WriteSettings(text);
        CTarnViewerLocalSettings settings;
        EXPECT_TRUE(LoadViewerSettings(settings));
        return settings;
    }

    // Must stand before installRoot: members are built in this order and the variable is set from
    // root's path. On the way out the variable is reset before the folder goes.
    TempDir root;
    ScopedEnv installRoot;
};

std::string WithOptions(const std::string& options)
{
    return "<TarnViewer><options>" + options + "</options></TarnViewer>";
}

} // namespace

TEST_F(ViewerSettingsTest, ValuesReadAsTheViewerWroteThem)
{
    struct Case {
        std::string options;
        int keep;
        int onCall;
        bool uncompressed;
    };
    // Leading blanks and a plus sign are accepted and reading stops at the first character that is
    // no digit, so "  +45s" gives 45. A number too large for an int becomes the largest int. The
    // last option is true just for the number 1: "01" counts, "2" does not. The -5 comes through
    // as it is, because the getters apply no range.
    const std::vector<Case> cases = {
        {R"(<keepcache value="48"/><checkoncall value="300"/><cacheuncompressed value="1"/>)", 48, 300, true},
        {R"(<keepcache value="48x"/><checkoncall value="  +45s"/><cacheuncompressed value="01"/>)", 48, 45, true},
        // Text without a number reads as the key's default, not as 0.
        {R"(<keepcache value="abc"/><checkoncall value=""/><cacheuncompressed value="2"/>)", 72, 150, false},
        {R"(<keepcache value="-5"/><checkoncall value="99999999999"/><cacheuncompressed value="true"/>)", -5,
         2147483647, false},
        {R"(<keepcache value=" - 5"/><checkoncall value="+"/><cacheuncompressed value="yes"/>)", 72, 150, false},
        {R"(<keepcache/><checkoncall other="1"/>)", 72, 150, false},
        {"", 72, 150, false},
    };
    for (const auto& c : cases) {
        auto settings = Loaded(WithOptions(c.options));
        EXPECT_EQ(settings.KeepCache(), c.keep) << c.options;
        EXPECT_EQ(settings.CheckOnCall(), c.onCall) << c.options;
        EXPECT_EQ(settings.CacheUncompressed(), c.uncompressed) << c.options;
    }
}

TEST_F(ViewerSettingsTest, AFileWithoutOptionsReadsDefaultsAndSavesThemAll)
{
    // An absolute path here makes the default cache folder lie below it.
    ScopedEnv drive("SystemDrive", "/srv/d");
    auto settings = Loaded("<TarnViewer><display zoom=\"2\"/></TarnViewer>");
    EXPECT_EQ(settings.KeepCache(), 72);
    EXPECT_EQ(settings.CheckOnCall(), 150);
    EXPECT_FALSE(settings.CacheUncompressed());
    EXPECT_EQ(settings.CacheFolder(), "/srv/d/tarn/cache/viewer/");
    ASSERT_TRUE(SaveViewerSettings(settings));

    xmlcc::XMLTree saved;
    ASSERT_TRUE(saved.Load(SettingsFile().string()));
    // The file had no such element. Now it holds all four keys with their defaults, and the
    // display element beside it is unchanged.
    auto options = saved.GetRoot()->FindChild("options");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->FindChild("keepcache")->GetValue("value"), "72");
    EXPECT_EQ(options->FindChild("checkoncall")->GetValue("value"), "150");
    EXPECT_EQ(options->FindChild("cacheuncompressed")->GetValue("value"), "0");
    EXPECT_EQ(options->FindChild("cache")->GetValue("value"), "/srv/d/tarn/cache/viewer/");
    EXPECT_EQ(saved.GetRoot()->FindChild("display")->GetValue("zoom"), "2");
}

TEST_F(ViewerSettingsTest, KeysInAnotherCaseAreNotFoundAndALowerCaseOneIsAdded)
{
    auto settings = Loaded(WithOptions(R"(<KeepCache value="5"/>)"));
    // Names are compared with their case, so the 5 is not seen. Reading the missing key also adds
    // it with its default, which makes two children.
    EXPECT_EQ(settings.KeepCache(), 72);
    auto options = settings.GetRoot()->FindChild("options");
    ASSERT_EQ(options->GetChildren().size(), 2u);
    EXPECT_EQ(options->FindChild("KeepCache")->GetValue("value"), "5");
    EXPECT_EQ(options->FindChild("keepcache")->GetValue("value"), "72");
}

TEST_F(ViewerSettingsTest, NewValuesAreStoredAsText)
{
    auto settings = Loaded(WithOptions(""));
    // A getter called with an argument stores it and returns the value now in force.
    EXPECT_EQ(settings.KeepCache(48), 48);
    EXPECT_TRUE(settings.CacheUncompressed(1));
    EXPECT_EQ(settings.CacheFolder("/data/viewer"), "/data/viewer");
    // The second argument is the default and the third the new value, so -7 is stored and the 3
    // plays no part.
    EXPECT_EQ(settings.GetIntOption("custom", 3, -7), -7);
    auto options = settings.GetRoot()->FindChild("options");
    EXPECT_EQ(options->FindChild("keepcache")->GetValue("value"), "48");
    EXPECT_EQ(options->FindChild("cacheuncompressed")->GetValue("value"), "1");
    EXPECT_EQ(options->FindChild("cache")->GetValue("value"), "/data/viewer");
    EXPECT_EQ(options->FindChild("custom")->GetValue("value"), "-7");
    EXPECT_EQ(settings.KeepCache(), 48);
    // A 0 is a new value like any other and must not be taken for a missing argument; the read
    // after it shows that it was stored.
    EXPECT_FALSE(settings.CacheUncompressed(0));
    EXPECT_FALSE(settings.CacheUncompressed());
}

TEST(ViewerSettings, WithoutADocumentTheDefaultsAndNewValuesAreGiven)
{
    CTarnViewerLocalSettings settings;
    EXPECT_EQ(settings.KeepCache(), 72);
    // Without a document there is nowhere to store the 5. It is handed back, and no document comes
    // into being.
    EXPECT_EQ(settings.KeepCache(5), 5);
    EXPECT_FALSE(settings.CacheUncompressed());
    EXPECT_EQ(settings.GetStringOption("k", "d"), "d");
    EXPECT_FALSE(settings.GetRoot());
}

TEST(ViewerSettings, DefaultCacheFolderFollowsSystemDrive)
{
    TempDir root;
    ScopedEnv installRoot("TARN_INSTALL_ROOT", root.Str());
    {
        // The slash at the end is not doubled: "/mnt/d/" and a drive without it, such as "/srv/d",
        // lead to the same form of path.
        ScopedEnv drive("SystemDrive", "/mnt/d/");
        EXPECT_EQ(GetSystemDrive(), "/mnt/d/");
        EXPECT_EQ(DefaultViewerCacheFolder(), "/mnt/d/tarn/cache/viewer/");
    }
    {
        // A Windows drive name means nothing here: the install root's cache is used.
        ScopedEnv drive("SystemDrive", "D:");
        EXPECT_EQ(DefaultViewerCacheFolder(), root.Str() + "cache/viewer/");
    }
    ::unsetenv("SystemDrive");
    // Without the variable the drive reads as "c:", which is no absolute path either, so the cache
    // below the install root is used again.
    EXPECT_EQ(GetSystemDrive(), "c:");
    EXPECT_EQ(DefaultViewerCacheFolder(), root.Str() + "cache/viewer/");
}

TEST(ViewerSettings, ReplaceAllNeverSearchesAReplacementAgain)
{
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
    };
    // In "aaa" each letter becomes "aa", six in all; a search that began again inside its own
    // output would never end. An empty search text matches nowhere and leaves the text as it was.
    for (const Case& c : std::vector<Case>{{"a\\b\\c", "\\", "/", "a/b/c"},
                                           {"aaa", "a", "aa", "aaaaaa"},
                                           {"xyx", "x", "", "y"},
                                           {"abab", "ab", "b", "bb"},
                                           {"abc", "", "x", "abc"},
                                           {"", "a", "b", ""},
                                           {"%20%20", "%20", " ", "  "}})
        EXPECT_EQ(ReplaceAll(c.text, c.what, c.with), c.expected) << c.text << " " << c.what;
}

TEST_F(ViewerSettingsTest, AMissingOrBrokenFileIsRefusedAndThePreviousDocumentKept)
{
    CTarnViewerLocalSettings settings;
    // No settings file has been written yet, so this is the missing file; the broken one follows
    // below.
    std::string log = CapturedLog([&] { EXPECT_FALSE(LoadViewerSettings(settings)); });
    EXPECT_THAT(log, HasSubstr("ERROR: Viewer settings file [" + SettingsFile().string() + "] not found"));

    settings = Loaded(WithOptions(R"(<keepcache value="12"/>)"));
    const std::string broken = "this is not <xml";
    WriteSettings(broken);
    log = CapturedLog([&] { EXPECT_FALSE(LoadViewerSettings(settings)); });
    EXPECT_THAT(log, HasSubstr("ERROR: Viewer settings file [" + SettingsFile().string() + "] is not well-formed XML"));
    // The 12 comes from the earlier document: a failed load must not leave the settings empty or
    // half filled.
    EXPECT_EQ(settings.KeepCache(), 12);
    EXPECT_EQ(ReadWholeFile(SettingsFile()), broken);
}

TEST_F(ViewerSettingsTest, SavingKeepsWhatTheViewerChangedMeanwhile)
{
    auto settings = Loaded("<?xml version=\"1.0\"?>\n<!-- viewer settings -->\n<TarnViewer>"
                           "<options><keepcache value=\"24\"/><cache value=\"/old/cache\"/></options></TarnViewer>");
    // One key the file already has and two it lacks. The cache folder is left alone, which matters
    // for the merge below.
    settings.KeepCache(48);
    settings.CheckOnCall(60);
    settings.CacheUncompressed(1);
    // The viewer rewrites its file while the service runs.
    WriteSettings(
        "<?xml version=\"1.0\"?>\n<!-- viewer settings -->\n<TarnViewer>\n"
        "  <!-- window layout -->\n  <layout rows=\"2\" cols=\"3\"/>\n"
        "  <options><keepcache value=\"24\"/><cache value=\"/new/cache\"/><language value=\"de\"/></options>\n"
        "</TarnViewer>\n");
    // Saving reads the file again and puts the program's own changes into it. So keepcache becomes
    // 48 over the file's 24, while cache, not changed here, takes the viewer's "/new/cache" and
    // not the "/old/cache" loaded before.
    ASSERT_TRUE(SaveViewerSettings(settings));

    const std::string text = ReadWholeFile(SettingsFile());
    EXPECT_THAT(text, HasSubstr("<!-- viewer settings -->"));
    EXPECT_THAT(text, HasSubstr("<!-- window layout -->"));
    // The writer sets a blank before "/>", so the expected text differs from the one written
    // above.
    EXPECT_THAT(text, HasSubstr("<layout rows=\"2\" cols=\"3\" />"));
    EXPECT_THAT(text, HasSubstr("<language value=\"de\" />"));
    EXPECT_THAT(text, HasSubstr("<cache value=\"/new/cache\" />"));
    EXPECT_THAT(text, HasSubstr("<keepcache value=\"48\" />"));
    EXPECT_THAT(text, HasSubstr("<checkoncall value=\"60\" />"));
    EXPECT_THAT(text, HasSubstr("<cacheuncompressed value=\"1\" />"));
    // The program's document now is the file's.
    EXPECT_EQ(settings.CacheFolder(), "/new/cache");
    EXPECT_EQ(settings.GetRoot()->FindChild("layout")->GetValue("rows"), "2");
}

TEST_F(ViewerSettingsTest, SavingOverABrokenFileLeavesItAlone)
{
    auto settings = Loaded(WithOptions(""));
    settings.KeepCache(48);
    const std::string broken = "<TarnViewer><options>";
    WriteSettings(broken);
    // What the viewer has in the file cannot be merged if it cannot be read, and writing over it
    // would lose it. The save is refused and the change stays in memory.
    std::string log = CapturedLog([&] { EXPECT_FALSE(SaveViewerSettings(settings)); });
    EXPECT_THAT(log, HasSubstr("ERROR: Viewer settings file [" + SettingsFile().string() + "] cannot be read back"));
    EXPECT_EQ(ReadWholeFile(SettingsFile()), broken);
}

TEST_F(ViewerSettingsTest, SavingAfterTheFileWasRemovedWritesTheProgramsDocument)
{
    auto settings = Loaded(WithOptions(R"(<language value="fr"/>)"));
    settings.KeepCache(36);
    std::filesystem::remove(SettingsFile());
    // There is no file to merge with, so the whole document in memory is written, including the
    // language, which the program did not change.
    ASSERT_TRUE(SaveViewerSettings(settings));
    CTarnViewerLocalSettings saved;
    ASSERT_TRUE(LoadViewerSettings(saved));
    EXPECT_EQ(saved.KeepCache(), 36);
    // The default is empty here, so "fr" can come only from the saved file.
    EXPECT_EQ(saved.GetStringOption("language", ""), "fr");
}

TEST_F(ViewerSettingsTest, ApplyCopiesValuesIntoTheProcessOptionsWithinTheDialogsRanges)
{
    struct Case {
        std::string keep, onCall;
        int expectedKeep, expectedOnCall;
        bool warns;
    };
    // The ranges are 1..240 hours and 30..600 seconds. Both ends pass without a warning, and a
    // value beyond an end is set to that end: 0 hours become 1, and 601 seconds become 600.
    for (const Case& c : std::vector<Case>{{"72", "150", 72, 150, false},
                                           {"1", "30", 1, 30, false},
                                           {"240", "600", 240, 600, false},
                                           {"0", "5", 1, 30, true},
                                           {"-3", "0", 1, 30, true},
                                           {"241", "601", 240, 600, true},
                                           {"99999", "100000", 240, 600, true}}) {
        auto settings = Loaded(WithOptions("<keepcache value=\"" + c.keep + "\"/><checkoncall value=\"" + c.onCall +
                                           "\"/><cacheuncompressed value=\"1\"/><cache value=\"/data/c\"/>"));
        const std::string log = CapturedLog([&] { ApplyViewerSettings(settings); });
        EXPECT_EQ(OptionKeepHours.load(), c.expectedKeep) << c.keep;
        EXPECT_EQ(OptionOnCallSeconds.load(), c.expectedOnCall) << c.onCall;
        EXPECT_TRUE(OptionCacheUncompressed.load());
        // The value in the file has no slash at the end; applying it adds one.
        EXPECT_EQ(ViewerCacheFolder, "/data/c/");
        // In the rows that warn both values are out of range, but the text is checked for
        // keepcache alone.
        if (c.warns)
            EXPECT_THAT(log, HasSubstr("WARNING: Viewer setting keepcache [" + c.keep + "] is outside 1..240"));
        else
            EXPECT_THAT(log, Not(HasSubstr("WARNING")));
    }
}

TEST_F(ViewerSettingsTest, AValueThatIsNoNumberIsNamedAsItStandsAndTheDefaultUsed)
{
    struct Case {
        std::string options;
        int keep, onCall;
        bool uncompressed;
        // The complete list of lines expected for the case, since the number of lines in the log
        // is compared with it.
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {R"(<keepcache value="48"/><checkoncall value="abc"/><cacheuncompressed value="yes"/>)", 48, 150, false,
         {"WARNING: Viewer setting checkoncall [abc] is not a number; 150 is used",
          "WARNING: Viewer setting cacheuncompressed [yes] is not a number; 0 is used"}},
        {R"(<keepcache value="two days"/><checkoncall value="60"/><cacheuncompressed value="1"/>)", 72, 60, true,
         {"WARNING: Viewer setting keepcache [two days] is not a number; 72 is used"}},
        // The value is shown as it stands, but a line break in it cannot start a log line of its own.
        {R"(<keepcache value="x&#10;INFO: forged"/><checkoncall value="60"/><cacheuncompressed value="0"/>)", 72, 60,
         false, {"WARNING: Viewer setting keepcache [x\\x0aINFO: forged] is not a number; 72 is used"}},
        // A number out of range is still reported as one, with the nearest end of the range.
        {R"(<keepcache value="0"/><checkoncall value="30"/><cacheuncompressed value=""/>)", 1, 30, false,
         {"WARNING: Viewer setting keepcache [0] is outside 1..240; 1 is used",
          "WARNING: Viewer setting cacheuncompressed [] is not a number; 0 is used"}},
    };
    for (const Case& c : cases) {
        auto settings = Loaded(WithOptions(c.options));
        // Sets the three options without the cache folder; that these texts have no cache key must
        // not add a line to the log.
        const std::string log = CapturedLog([&] { ApplySessionOptions(settings); });
        EXPECT_EQ(OptionKeepHours.load(), c.keep) << c.options;
        EXPECT_EQ(OptionOnCallSeconds.load(), c.onCall) << c.options;
        EXPECT_EQ(OptionCacheUncompressed.load(), c.uncompressed) << c.options;
        for (const std::string& warning : c.warnings)
            EXPECT_THAT(log, HasSubstr(warning)) << c.options;
        // The default that replaces "abc" lies within the range, so the value must not be reported
        // a second time as out of range.
        EXPECT_THAT(log, Not(HasSubstr("[abc] is outside"))) << c.options;
        // One line per warning and no others. In the case with the line break inside the value, an
        // unescaped break would make two lines out of one.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(c.warnings.size())) << log;
    }
}

TEST_F(ViewerSettingsTest, AFailedLoadTellsWhatFailedWithThePath)
{
    CTarnViewerLocalSettings settings;
    std::string problem;
    // The second argument is optional and receives the message of the log line without its "ERROR:
    // " in front. The capture here just keeps that line out of the test's output.
    CapturedLog([&] { EXPECT_FALSE(LoadViewerSettings(settings, &problem)); });
    EXPECT_EQ(problem, "Viewer settings file [" + SettingsFile().string() + "] not found");

    WriteSettings("<TarnViewer><options>");
    CapturedLog([&] { EXPECT_FALSE(LoadViewerSettings(settings, &problem)); });
    EXPECT_THAT(problem, HasSubstr("Viewer settings file [" + SettingsFile().string() + "] is not well-formed XML: "));
    // The wording of the reason belongs to the XML parser, so the test asks only that something
    // follows the colon.
    EXPECT_GT(problem.size(),
              ("Viewer settings file [" + SettingsFile().string() + "] is not well-formed XML: ").size())
        << "the parser's reason follows";
}

TEST_F(ViewerSettingsTest, AnUnusableCacheFolderIsRefusedForTheDefault)
{
    ::unsetenv("SystemDrive");
    // With SystemDrive unset the default is the cache below the install root, the same for each
    // refused value.
    const std::string fallback = root.Str() + "cache/viewer/";
    struct Case {
        std::string value, expected;
    };
    // The path is brought into its plain form before it is judged: "/data/./x/../cache/" becomes
    // "/data/cache/", while "/a/.." turns out to be the root folder and is refused like "/". An
    // empty, a relative and a Windows path are no absolute paths here and give the default too.
    for (const Case& c : std::vector<Case>{{"/data/cache", "/data/cache/"},
                                           {"/data/cache//", "/data/cache/"},
                                           {"/data/./x/../cache/", "/data/cache/"},
                                           {"", fallback},
                                           {"cache/viewer", fallback},
                                           {"c:\\tarn\\cache\\viewer\\", fallback},
                                           {"/", fallback},
                                           {"//", fallback},
                                           {"/a/..", fallback}}) {
        auto settings = Loaded(WithOptions("<cache value=\"" + c.value + "\"/>"));
        const std::string log = CapturedLog([&] { ApplyViewerSettings(settings); });
        EXPECT_EQ(ViewerCacheFolder, c.expected) << c.value;
        // The message shows the value as it stands in the file, not its plain form, so "/a/.." can
        // be found there again.
        if (c.expected == fallback)
            EXPECT_THAT(log, HasSubstr("ERROR: Viewer setting cache [" + c.value + "]")) << c.value;
        else
            EXPECT_THAT(log, Not(HasSubstr("ERROR"))) << c.value;
    }
}
