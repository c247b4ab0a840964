// The viewer's settings file TarnViewer.xml, which this service shares with the image viewer: typed
// get-or-set access to the service's keys under the root's `options` element, and the copy of the values
// into the process-wide options at start.
#pragma once

#include "common/xml/XMLTree.h"

#include <climits>
#include <string>

class CTarnViewerLocalSettings : public xmlcc::XMLTree {
public:
    // Passing these as the new value reads instead of writing.
    static constexpr int kReadInt = INT_MIN;
    static constexpr int kReadBool = 2;

    // Finds (or creates with the default) options/<key> and its `value` attribute, then reads it or stores
    // the new value. Integers read as decimal text (leading blanks and a sign allowed, stopping at the first
    // non-digit); a text without digits is no number and reads as the default. Booleans are true only for the
    // number 1.
    int GetIntOption(const std::string& key, int defaultValue, int newValue = kReadInt);
    // newValue: 0 stores false, 1 stores true, 2 reads.
    bool GetBoolOption(const std::string& key, bool defaultValue, int newValue = kReadBool);
    // An empty new value reads.
    std::string GetStringOption(const std::string& key, const std::string& defaultValue,
                                const std::string& newValue = std::string());

    // Hours a prefetched study is kept (default 72).
    int KeepCache(int newValue = kReadInt);
    // Seconds between on-call checks (default 150).
    int CheckOnCall(int newValue = kReadInt);
    // Whether downloaded images are stored uncompressed (default false).
    bool CacheUncompressed(int newValue = kReadBool);
    // The viewer cache folder (default DefaultViewerCacheFolder()).
    std::string CacheFolder(const std::string& newValue = std::string());
};

// The environment variable SystemDrive, or "c:" when it is not set.
std::string GetSystemDrive();
// The viewer cache folder when the settings name none: SystemDrive + "/tarn/cache/viewer/" when SystemDrive
// is an absolute folder, else <install root>/cache/viewer/.
std::string DefaultViewerCacheFolder();
// Replaces every occurrence of `what`, left to right; an inserted replacement is never searched again.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with);

inline constexpr int kDefaultKeepHours = 72;
inline constexpr int kDefaultOnCallSeconds = 150;
inline constexpr bool kDefaultCacheUncompressed = false;
// Ranges the status dialog accepts; values read from the file outside them are clamped.
inline constexpr int kMinKeepHours = 1;
inline constexpr int kMaxKeepHours = 240;
inline constexpr int kMinOnCallSeconds = 30;
inline constexpr int kMaxOnCallSeconds = 600;

// Loads GetConfigPath("TarnViewer") into the settings; false (with an ERROR line) when the file is missing
// or is not well-formed XML. The settings keep their previous document then, and `problem`, when given,
// receives what failed with the file's path.
bool LoadViewerSettings(CTarnViewerLocalSettings& settings, std::string* problem = nullptr);
// Writes the service's keys back into the settings file. The file is read again first and only these keys
// are set in it, so whatever the viewer changed meanwhile is kept; it is replaced atomically. False (with an
// ERROR line, the file untouched) when it cannot be read back as XML or cannot be written.
bool SaveViewerSettings(CTarnViewerLocalSettings& settings);
// Copies keep hours, on-call seconds and cache-uncompressed into the process-wide options, out-of-range values
// clamped (WARNING) and values that are no number replaced by their default (WARNING). Safe while the service
// runs: the cache folder is left alone.
void ApplySessionOptions(CTarnViewerLocalSettings& settings);
// Copies the values into the process-wide options: out-of-range hours and seconds are clamped (WARNING), and
// an empty, relative or root cache folder is refused (ERROR) in favour of the default.
void ApplyViewerSettings(CTarnViewerLocalSettings& settings);
