// The study/series/image records: image URLs, cache file names and the refusal of unsafe UIDs.
#include "service/model/DImage.h"
#include "service/model/EscapeUrlComponent.h"
#include "service/model/ImageInfo.h"
#include "service/model/Series.h"
#include "service/model/Study.h"

#include "service/ProcessState.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Links the records upward only: the image keeps its series and the series its study, but nothing
// is added to seriesList or imageList. No ownership cycle arises, so these images need no
// ClearTree.
std::shared_ptr<DImage> MakeImage(const std::string& patientId, const std::string& studyUid,
                                  const std::string& seriesUid, const std::string& sopUid,
                                  const std::string& baseUrl = "https://pacs.example/img/")
{
    auto study = std::make_shared<Study>(patientId, studyUid, baseUrl);
    auto series = std::make_shared<Series>(study, seriesUid);
    return std::make_shared<DImage>(series, sopUid);
}

// Points the viewer cache at a fresh folder for one test.
class CacheFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ViewerCacheFolder is global, so the old value is kept and put back in TearDown, which
        // gtest also runs after a failed assertion in the test body.
        m_saved = ViewerCacheFolder;
        ViewerCacheFolder = m_cache.Str();
    }
    void TearDown() override { ViewerCacheFolder = m_saved; }

    TempDir m_cache;
    std::string m_saved;
};

TEST(EscapeUrlComponentTest, ReplacesReservedCharacters)
{
    // Two kinds of replacement are pinned. Characters that file names cannot hold, such as / : *
    // and ?, become a plain &, while blanks, ^, ~ and $ become percent codes. The first kind
    // cannot be undone, since "B/C" and "B:C" both give "B&C".
    const std::pair<std::string, std::string> cases[] = {
        {"A B/C:D^E~F$G", "A%20B&C&D%5EE%7EF%24G"},
        {"a\\b*c?d\"e<f>g|h", "a&b&c&d&e&f&g&h"},
        {"Smith.1234-x_y", "Smith.1234-x_y"},
        {"", ""},
        {"  ", "%20%20"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(EscapeUrlComponent(input), expected) << input;
}

TEST(ModelUrlTest, ImageUrlJoinsBaseEscapedPatientAndUids)
{
    auto image = MakeImage("DOE JOHN", "1.2.3", "1.2.3.4", "1.2.3.4.5");
    EXPECT_EQ(image->parent->parent->GetURL(), "https://pacs.example/img/DOE%20JOHN/1.2.3/");
    EXPECT_EQ(image->parent->GetURL(), "https://pacs.example/img/DOE%20JOHN/1.2.3/1.2.3.4/");
    EXPECT_EQ(image->GetURL(), "https://pacs.example/img/DOE%20JOHN/1.2.3/1.2.3.4/1.2.3.4.5");
    // The series UID is part of the URL but not of the relative path, so the images of all series
    // of a study lie in one folder.
    EXPECT_EQ(image->GetRelativePath(), "1.2.3/1.2.3.4.5");
    EXPECT_EQ(image->parent->GetFolder(), "1.2.3/");

    // Nothing is put between the base URL and the patient ID.
    EXPECT_EQ(MakeImage("P/1", "1", "2", "3", "http://pacs/root")->GetURL(), "http://pacs/rootP&1/1/2/3");
}

TEST(ModelUrlTest, ExplicitUrlWins)
{
    auto image = MakeImage("P", "1", "2", "3");
    image->explicitUrl = "file:///srv/burn/3.dcm";
    EXPECT_EQ(image->GetURL(), "file:///srv/burn/3.dcm");
}

TEST_F(CacheFolderTest, CacheFileIsStudyFolderAndSopFileInTheViewerCache)
{
    auto image = MakeImage("P", "1.2.840.1", "1.2.840.1.2", "1.2.840.1.2.3");
    const std::string path = image->GetCacheFile();
    EXPECT_EQ(path, m_cache.Str() + "1.2.840.1/1.2.840.1.2.3");
    EXPECT_TRUE(fs::is_directory(m_cache.Path() / "1.2.840.1"));
    EXPECT_FALSE(fs::exists(path)); // only the folder is made
}

TEST_F(CacheFolderTest, CharactersWindowsCannotStoreBecomeAmpersandsInNamesOnly)
{
    // The expected path has no doubled separator, so those at the end of the setting are dropped.
    // Only the study and SOP names are rewritten: "1.2*3" becomes "1.2&3".
    ViewerCacheFolder = m_cache.Str() + "//"; // a setting ending in separators: one per level
    auto image = MakeImage("P", "1.2*3", "s", "4?5<6>7|8");
    EXPECT_EQ(image->GetCacheFile(), m_cache.Str() + "1.2&3/4&5&6&7&8");
}

TEST_F(CacheFolderTest, UidsThatAreNotPlainNamesGetNoCacheFile)
{
    // The length 3 is needed for the last entry: without it the string would end at the zero byte
    // and become "a", which is a plain name.
    const std::string bad[] = {"", ".", "..", "../x", "a/b", "a\\b", "a:b", std::string("a\0b", 3)};
    for (const auto& uid : bad) {
        for (bool inStudy : {true, false}) {
            // A new capture in each pass lets the count of 1 stand for this image alone.
            LogCapture log;
            auto image = inStudy ? MakeImage("P", uid, "s", "1.2") : MakeImage("P", "1.2", "s", uid);
            EXPECT_EQ(image->GetCacheFile(), "") << "[" << uid << "] study " << inStudy;
            EXPECT_EQ(log.Count("ERROR: No cache file for image ["), 1) << log.Text();
        }
    }
    // A refused UID must not leave a folder behind either, not even when the study UID is good and
    // only the image's is bad.
    EXPECT_TRUE(fs::is_empty(m_cache.Path()));
}

TEST_F(CacheFolderTest, NoCacheFileWithoutAnAbsoluteCacheFolder)
{
    // One image serves both passes, so GetCacheFile has to read ViewerCacheFolder at each call and
    // not when the image is made.
    auto image = MakeImage("P", "1.2", "s", "3.4");
    for (const std::string folder : {"", "relative/cache/"}) {
        ViewerCacheFolder = folder;
        EXPECT_EQ(image->GetCacheFile(), "") << folder;
    }
}

TEST(StudyTest, FindImageComparesWholeUids)
{
    auto study = std::make_shared<Study>("P", "1", "http://pacs/");
    EXPECT_EQ(study->FindImage("1.2.3"), nullptr); // empty lists, as the prefetch code builds them
    // Builds the images 2.10 and 3.10 in separate series, so the search has to go past the first
    // series. 3.1 is a beginning of 3.10 and 3.100 a continuation of it; neither may match.
    for (const char* seriesUid : {"2", "3"}) {
        auto series = std::make_shared<Series>(study, seriesUid);
        study->seriesList.push_back(series);
        series->imageList.push_back(std::make_shared<DImage>(series, std::string(seriesUid) + ".10"));
    }
    auto found = study->FindImage("3.10");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->parent->seriesUid, "3");
    EXPECT_EQ(study->FindImage("3.1"), nullptr);
    EXPECT_EQ(study->FindImage("3.100"), nullptr);
    // Here the lists are filled, so parents and children own each other and would never be freed
    // without this call.
    study->ClearTree();
}

TEST(StudyTest, ClearTreeLetsAFilledTreeBeFreed)
{
    // A weak pointer does not keep the study alive, so it shows after the block whether the last
    // owner is gone.
    std::weak_ptr<Study> watch;
    {
        auto study = std::make_shared<Study>("P", "1", "http://pacs/");
        auto series = std::make_shared<Series>(study, "2");
        series->imageList.push_back(std::make_shared<DImage>(series, "3"));
        study->seriesList.push_back(series);
        watch = study;
        // Breaks the cycle while the local pointers still hold study and series; these are
        // released at the end of the block, and only then can the study go.
        study->ClearTree();
    }
    EXPECT_TRUE(watch.expired());
}

TEST(ImageInfoTest, EntriesShareTheirImage)
{
    image_info_t empty;
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.image, nullptr);

    auto image = MakeImage("P", "1", "2", "3");
    image_info_t entry(42, "http://pacs/x", -3, image);
    image_info_t copy;
    copy = entry;
    EXPECT_EQ(copy.id, 42);
    EXPECT_EQ(copy.url, "http://pacs/x");
    EXPECT_EQ(copy.progress, -3);
    // Compares the addresses: copying an entry copies the pointer, so both entries refer to the
    // same DImage and a change to it shows through either.
    EXPECT_EQ(copy.image.get(), image.get());
}

} // namespace
