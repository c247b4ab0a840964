// An install root for the status window's tests: the viewer settings file with elements of the viewer's own
// beside the service's keys, prefetch.db with the real schema, and prefetched studies with cache folders.
// Header-only, so the window's tests share it.
#pragma once

#include "common/database/Database.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/database/PrefetchSchema.h"
#include "support/ProcessWideState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline const char* const kViewerSettingsText = R"(<?xml version="1.0"?>
<TarnViewer>
	<display monitors="2" layout="1x2"/>
	<options>
		<keepcache value="72" />
		<checkoncall value="150" />
		<cacheuncompressed value="0" />
		<language value="en" />
	</options>
	<hangingprotocols><protocol name="CR chest" rows="1"/></hangingprotocols>
</TarnViewer>
)";

struct SeededStudy {
    std::string uid;
    std::string patientId;
    std::string patientName;
    std::string studyDate;
};

class StudyFixture {
public:
    StudyFixture() : m_installRoot("TARN_INSTALL_ROOT", m_root.Str())
    {
        ResetProcessWideState();
        std::filesystem::create_directories(m_root.Path() / "cfg");
        std::filesystem::create_directories(m_root.Path() / "data");
        std::ofstream(SettingsFile(), std::ios::binary) << kViewerSettingsText;
        ViewerCacheFolder = CacheFolder().string() + "/";
        std::filesystem::create_directories(CacheFolder());
        PrefetchDatabase = std::make_shared<Database>((m_root.Path() / "data" / "prefetch.db").string(), nullptr);
        EXPECT_TRUE(CheckDB(*PrefetchDatabase));
    }
    // Before the members go: the database is closed while its folder still exists.
    ~StudyFixture() { ResetProcessWideState(); }

    std::filesystem::path SettingsFile() const { return m_root.Path() / "cfg" / "TarnViewer.xml"; }
    std::filesystem::path CacheFolder() const { return m_root.Path() / "viewer-cache"; }
    std::filesystem::path StudyFolder(const std::string& uid) const { return CacheFolder() / uid; }

    // Two images per study, one in the cache (100) and one waiting (0): the list shows 50.
    void Seed(const std::vector<SeededStudy>& studies)
    {
        Query query(*PrefetchDatabase);
        for (const SeededStudy& study : studies) {
            for (int image = 1; image <= 2; ++image) {
                const std::string uid = study.uid + ".9." + std::to_string(image);
                EXPECT_TRUE(
                    query.execute("insert into tarn_images(uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) "
                                  "values(?,?,?,?,?,?,?,'',datetime('now'),?)",
                                  {uid, study.uid + ".1", study.uid, study.studyDate, study.patientId,
                                   study.patientName, "http://pacs/" + uid, std::int64_t{image == 1 ? 100 : 0}}))
                    << query.GetError();
            }
            std::filesystem::create_directories(StudyFolder(study.uid) / "sub");
            std::ofstream(StudyFolder(study.uid) / (study.uid + ".9.1"), std::ios::binary) << "DICM";
        }
    }

    static std::vector<SeededStudy> ThreeStudies()
    {
        return {{"1.2.840.1", "PID001", "DOE^JANE", "20240105"},
                {"1.2.840.2", "PID002", "ROE^RICHARD", "20231130"},
                {"1.2.840.3", "PID003", "POE^EDGAR", "20220817"}};
    }

    // The URLs waiting in tarn_urllist, oldest first.
    static std::vector<std::string> ListedUrls()
    {
        std::vector<std::string> urls;
        Query query(*PrefetchDatabase);
        if (query.get_result("select url from tarn_urllist order by id"))
            while (query.fetch_row())
                urls.push_back(query.getstr(0));
        query.free_result();
        return urls;
    }

    int ImageRows(const std::string& studyUid) const
    {
        Query query(*PrefetchDatabase);
        return std::stoi(query.get_string("select count(*) from tarn_images where stuid = ?", {studyUid}));
    }

private:
    TempDir m_root;
    ScopedEnv m_installRoot;
};
