/*
 * Checks that PurgeOldStudies keeps database rows and cache folders in step when one of the two
 * cannot be deleted. Rows go first: if they stay, the folder stays, and if only the folder stays,
 * a later pass collects it unless the study has rows again. A list of uids removes those studies,
 * while an empty list removes expired studies and leftover folders. Failures are forced with a
 * database trigger and with the immutable flag of Linux file systems.
 */
#include "service/studies/StudyCleanup.h"

#include "service/status/StudyFixture.h"
#include "support/LogCapture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes a file undeletable (its folder with it) for its lifetime; a file system or a user that cannot do
// that leaves Held() false.
class ImmutableFile {
public:
    explicit ImmutableFile(const fs::path& path) : m_path(path) { m_held = SetFlag(true); }
    // Runs at the end of the test body, before the fixture removes its temporary folder, which
    // could not be deleted with an immutable file inside.
    ~ImmutableFile() { Release(); }
    void Release()
    {
        // Clears the flag only if this object set it, so a destructor running after an explicit
        // Release does nothing.
        if (m_held)
            SetFlag(false);
        m_held = false;
    }
    bool Held() const { return m_held; }

private:
    bool SetFlag(bool on)
    {
        // Read-only access is enough for the flag calls, and an immutable file could not be opened
        // for writing when the flag has to be cleared.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        // The current flags are read first so that only the immutable bit changes. This call fails
        // where the file system has no such flags; setting the bit fails without the privilege for
        // it.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    fs::path m_path;
    bool m_held = false;
};

class StudyCleanupTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE needs that. A failure ends this helper only, not the test
    // that called it.
    void Execute(const std::string& sql)
    {
        Query query(*PrefetchDatabase);
        ASSERT_TRUE(query.execute(sql)) << query.GetError();
    }
    // A database that can read but not delete, the way a full disk behaves.
    void RefuseDeletes(bool refuse)
    {
        // The trigger fires before the first row goes, so both rows of a study survive. Its text
        // is the database error expected in the log.
        Execute(refuse ? "create trigger refuse_delete before delete on tarn_images "
                         "begin select raise(fail, 'database or disk is full'); end"
                       : "drop trigger refuse_delete");
    }

    StudyFixture m_fixture;
    const std::vector<SeededStudy> m_studies = StudyFixture::ThreeStudies();
};

} // namespace

TEST_F(StudyCleanupTest, AStudyWhoseRowsCannotBeDeletedKeepsItsFolder)
{
    m_fixture.Seed(m_studies);
    const std::string uid = m_studies[0].uid;
    RefuseDeletes(true);
    LogCapture log;
    PurgeOldStudies({uid});
    EXPECT_EQ(m_fixture.ImageRows(uid), 2);
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(uid) / (uid + ".9.1")));
    EXPECT_EQ(log.Count("ERROR: Unable to remove study [" + uid + "]: database or disk is full, its files stay"), 1);

    RefuseDeletes(false);
    // The same call succeeds once deletes work again, so the failed attempt left nothing behind
    // that blocks a retry.
    PurgeOldStudies({uid});
    EXPECT_EQ(m_fixture.ImageRows(uid), 0);
    EXPECT_FALSE(fs::exists(m_fixture.StudyFolder(uid)));
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(m_studies[1].uid)));
}

TEST_F(StudyCleanupTest, AFolderLeftAfterItsRowsWentIsDeletedByALaterPassUnlessItsStudyCameBack)
{
    m_fixture.Seed(m_studies);
    const std::string left = m_studies[0].uid, back = m_studies[1].uid;
    // The flag blocks unlinking the file and so emptying its folder, while the rows in the
    // database can still be deleted.
    ImmutableFile leftFile(m_fixture.StudyFolder(left) / (left + ".9.1"));
    ImmutableFile backFile(m_fixture.StudyFolder(back) / (back + ".9.1"));
    if (!leftFile.Held() || !backFile.Held())
        GTEST_SKIP() << "files cannot be made undeletable here";
    LogCapture log;
    PurgeOldStudies({left, back});
    EXPECT_EQ(m_fixture.ImageRows(left), 0);
    EXPECT_EQ(m_fixture.ImageRows(back), 0);
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(left)));
    EXPECT_EQ(log.Count("ERROR: Unable to remove the cache folder"), 2);

    // Prefetched again before the next pass: the folder is the study's again.
    m_fixture.Seed({m_studies[1]});
    // Released only after the reseeding, which therefore added rows but could not reopen the
    // locked image for writing; the file is still the old one.
    leftFile.Release();
    backFile.Release();
    // No uid is named and the first study has no rows left, so the pass must find the leftover
    // folder itself. The second folder has rows again and must be spared.
    PurgeOldStudies({});
    EXPECT_FALSE(fs::exists(m_fixture.StudyFolder(left)));
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(back) / (back + ".9.1")));
    EXPECT_EQ(m_fixture.ImageRows(back), 2);
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(m_studies[2].uid)));
}

TEST_F(StudyCleanupTest, AStudyUidWithMappedCharactersLosesTheFolderTheCacheNamedForIt)
{
    const SeededStudy starred{"7*1", "P7", "DOE^JO", "20240101"};
    m_fixture.Seed({starred, m_studies[0]});
    // The cache stores "7*1" under the name it gives it.
    fs::rename(m_fixture.StudyFolder("7*1"), m_fixture.StudyFolder("7&1"));
    // The caller passes the uid as stored in the rows; the purge has to map "7*1" to the folder
    // name "7&1" itself.
    PurgeOldStudies({"7*1"});
    EXPECT_EQ(m_fixture.ImageRows("7*1"), 0);
    EXPECT_FALSE(fs::exists(m_fixture.StudyFolder("7&1")));
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(m_studies[0].uid)));
}

TEST_F(StudyCleanupTest, StudiesPastTheKeepTimeLeaveWithTheirMappedFolders)
{
    m_fixture.Seed({{"old?1", "P1", "A^B", "20200101"}, m_studies[0]});
    fs::rename(m_fixture.StudyFolder("old?1"), m_fixture.StudyFolder("old&1"));
    // Only this study is set back past the keep time; the other one's rows date from the seeding
    // and must survive the same pass.
    Execute("update tarn_images set dt = datetime('now','-100 hours') where stuid = 'old?1'");
    // The study is picked by age here, so the mapping from "?" to "&" must also apply to uids the
    // caller never named.
    PurgeOldStudies({});
    EXPECT_EQ(m_fixture.ImageRows("old?1"), 0);
    EXPECT_FALSE(fs::exists(m_fixture.StudyFolder("old&1")));
    EXPECT_EQ(m_fixture.ImageRows(m_studies[0].uid), 2);
    EXPECT_TRUE(fs::exists(m_fixture.StudyFolder(m_studies[0].uid)));
}
