#include "service/settings/ViewerSettings.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "service/ProcessState.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

const char kOptionsElement[] = "options";
const char kValueAttribute[] = "value";

// options/<key>/@value, created with the default text where missing; empty when the document has no root.
xmlcc::AttributePtr OptionAttribute(xmlcc::XMLTree& tree, const std::string& key, const std::string& defaultText)
{
    xmlcc::ElementPtr root = tree.GetRoot();
    if (!root)
        return {};
    xmlcc::ElementPtr options = root->FindChild(kOptionsElement);
    if (!options)
        options = root->AddChild(kOptionsElement);
    xmlcc::ElementPtr element = options->FindChild(key);
    if (!element)
        element = options->AddChild(key);
    xmlcc::AttributePtr attribute = element->FindAttribute(kValueAttribute);
    if (!attribute)
        attribute = element->AddAttribute(kValueAttribute, defaultText);
    return attribute;
}

// The decimal number at the start of the text, as the C library reads it (leading blanks and a sign,
// stopping at the first non-digit), independent of the locale; saturates at the int range. None when no digit
// follows the blanks and sign: such a text is no number at all, and reading it as 0 would hide the mistake.
std::optional<int> ParseLeadingDecimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// A stored value that is no number is named as it stands, so that a typing mistake in the file is found from
// the log; the value read in its place is the default (a missing key is created with it, as reading it would).
void WarnWhenNotANumber(xmlcc::XMLTree& tree, const char* key, int defaultValue)
{
    xmlcc::AttributePtr attribute = OptionAttribute(tree, key, std::to_string(defaultValue));
    if (attribute && !ParseLeadingDecimal(attribute->GetValue()))
        LogMessage("WARNING: Viewer setting %s [%s] is not a number; %d is used", key,
                   LogPrintable(attribute->GetValue()).c_str(), defaultValue);
}

int ClampOption(const char* key, int value, int low, int high)
{
    if (value >= low && value <= high)
        return value;
    int clamped = value < low ? low : high;
    LogMessage("WARNING: Viewer setting %s [%d] is outside %d..%d; %d is used", key, value, low, high, clamped);
    return clamped;
}

// The folder in one normal form ending in '/'; empty when it is empty, relative or the root folder, which
// would put studies straight into / and let a study removal delete folders there.
std::string UsableCacheFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return {};
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (!normal.empty() && normal.back() == '/')
        normal.pop_back();
    if (normal.empty())
        return {};
    return normal + "/";
}

std::string SettingsPath(const CTarnViewerLocalSettings& settings)
{
    std::string path = settings.GetFilePath();
    return path.empty() ? GetConfigPath("TarnViewer") : path;
}

} // namespace

int CTarnViewerLocalSettings::GetIntOption(const std::string& key, int defaultValue, int newValue)
{
    xmlcc::AttributePtr attribute = OptionAttribute(*this, key, std::to_string(defaultValue));
    if (!attribute)
        return newValue == kReadInt ? defaultValue : newValue;
    if (newValue == kReadInt)
        return ParseLeadingDecimal(attribute->GetValue()).value_or(defaultValue);
    attribute->SetValue(std::to_string(newValue));
    return newValue;
}

bool CTarnViewerLocalSettings::GetBoolOption(const std::string& key, bool defaultValue, int newValue)
{
    xmlcc::AttributePtr attribute = OptionAttribute(*this, key, defaultValue ? "1" : "0");
    if (!attribute)
        return newValue == kReadBool ? defaultValue : newValue != 0;
    if (newValue == kReadBool)
        return ParseLeadingDecimal(attribute->GetValue()).value_or(defaultValue ? 1 : 0) == 1;
    attribute->SetValue(newValue != 0 ? "1" : "0");
    return newValue != 0;
}

std::string CTarnViewerLocalSettings::GetStringOption(const std::string& key, const std::string& defaultValue,
                                                      const std::string& newValue)
{
    xmlcc::AttributePtr attribute = OptionAttribute(*this, key, defaultValue);
    if (!attribute)
        return newValue.empty() ? defaultValue : newValue;
    if (newValue.empty())
        return attribute->GetValue();
    return attribute->SetValue(newValue);
}

int CTarnViewerLocalSettings::KeepCache(int newValue)
{
    return GetIntOption("keepcache", kDefaultKeepHours, newValue);
}

int CTarnViewerLocalSettings::CheckOnCall(int newValue)
{
    return GetIntOption("checkoncall", kDefaultOnCallSeconds, newValue);
}

bool CTarnViewerLocalSettings::CacheUncompressed(int newValue)
{
    return GetBoolOption("cacheuncompressed", kDefaultCacheUncompressed, newValue);
}

std::string CTarnViewerLocalSettings::CacheFolder(const std::string& newValue)
{
    return GetStringOption("cache", DefaultViewerCacheFolder(), newValue);
}

std::string GetSystemDrive()
{
    const char* drive = std::getenv("SystemDrive");
    return drive ? drive : "c:";
}

std::string DefaultViewerCacheFolder()
{
    const char* drive = std::getenv("SystemDrive");
    if (drive && drive[0] == '/') {
        std::string folder = drive;
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder + "/tarn/cache/viewer/";
    }
    return GetAppRootPath() + "cache/viewer/";
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return text;
    std::size_t position = 0;
    while ((position = text.find(what, position)) != std::string::npos) {
        text.replace(position, what.size(), with);
        position += with.size();
    }
    return text;
}

bool LoadViewerSettings(CTarnViewerLocalSettings& settings, std::string* problem)
{
    const std::string path = GetConfigPath("TarnViewer");
    std::string why;
    try {
        if (!FileExists(path))
            why = "Viewer settings file [" + path + "] not found";
        else if (!settings.Load(path))
            why = "Viewer settings file [" + path + "] is not well-formed XML: " + settings.GetLastError();
        if (!why.empty())
            LogMessage("ERROR: %s", why.c_str());
    } catch (...) {
        LogCurrentException();
        why = "Viewer settings file [" + path + "] cannot be read";
    }
    if (why.empty())
        return true;
    if (problem)
        *problem = why;
    return false;
}

bool SaveViewerSettings(CTarnViewerLocalSettings& settings)
{
    try {
        const std::string path = SettingsPath(settings);
        // The viewer owns this file and may have changed it since it was loaded: start from what is on disk.
        CTarnViewerLocalSettings onDisk;
        if (onDisk.Load(path)) {
            onDisk.KeepCache(settings.KeepCache());
            onDisk.CheckOnCall(settings.CheckOnCall());
            onDisk.CacheUncompressed(settings.CacheUncompressed() ? 1 : 0);
            // The folder is the viewer's: only a file without one receives the program's value.
            onDisk.GetStringOption("cache", settings.CacheFolder());
        } else if (FileExists(path)) {
            LogMessage("ERROR: Viewer settings file [%s] cannot be read back (%s); it is left unchanged and "
                       "the settings are not saved",
                       path.c_str(), onDisk.GetLastError().c_str());
            return false;
        } else {
            if (!settings.GetRoot()) {
                LogMessage("ERROR: No viewer settings to save to [%s]", path.c_str());
                return false;
            }
            settings.KeepCache();
            settings.CheckOnCall();
            settings.CacheUncompressed();
            settings.CacheFolder();
            static_cast<xmlcc::XMLTree&>(onDisk) = settings;
        }
        if (!onDisk.Save(path)) {
            LogMessage("ERROR: Unable to save the viewer settings to [%s]: %s", path.c_str(),
                       onDisk.GetLastError().c_str());
            return false;
        }
        static_cast<xmlcc::XMLTree&>(settings) = onDisk;
        return true;
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

void ApplySessionOptions(CTarnViewerLocalSettings& settings)
{
    WarnWhenNotANumber(settings, "keepcache", kDefaultKeepHours);
    WarnWhenNotANumber(settings, "checkoncall", kDefaultOnCallSeconds);
    WarnWhenNotANumber(settings, "cacheuncompressed", kDefaultCacheUncompressed ? 1 : 0);
    OptionKeepHours = ClampOption("keepcache", settings.KeepCache(), kMinKeepHours, kMaxKeepHours);
    OptionOnCallSeconds = ClampOption("checkoncall", settings.CheckOnCall(), kMinOnCallSeconds, kMaxOnCallSeconds);
    OptionCacheUncompressed = settings.CacheUncompressed();
}

void ApplyViewerSettings(CTarnViewerLocalSettings& settings)
{
    ApplySessionOptions(settings);
    const std::string configured = settings.CacheFolder();
    std::string folder = UsableCacheFolder(configured);
    if (folder.empty()) {
        folder = UsableCacheFolder(DefaultViewerCacheFolder());
        LogMessage("ERROR: Viewer setting cache [%s] is not an absolute folder below the root; [%s] is used instead",
                   configured.c_str(), folder.c_str());
    }
    ViewerCacheFolder = folder;
}
