#include "dicom/toolkit/Dictionary.h"

#include "common/Log.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/ElementListImpl.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace mervok::tarn {

namespace {

struct UidEntry {
    std::string name;
    UidKind kind;
};

std::shared_mutex g_uidMutex;
std::map<std::string, UidEntry, std::less<>>& UidTable()
{
    static std::map<std::string, UidEntry, std::less<>> table;
    return table;
}

// The toolkit's logging, and its own dictionary loaded; once per process.
void ConfigureToolkit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The toolkit's informational lines would flood our log and standard output.
        OFLog::configure(OFLogger::WARN_LOG_LEVEL);
        // Every file we write keeps the meta information we built ourselves, and the data-set reader's warnings
        // are reported by our own callers with the file's name: the toolkit's own lines would only repeat them.
        OFLog::getLogger("dcmtk.dcmdata").setLogLevel(OFLogger::ERROR_LOG_LEVEL);
        if (!dcmDataDict.isDictionaryLoaded())
            LogMessage("WARNING: DICOM data dictionary not loaded (DCMDICTPATH=%s)",
                       getenv("DCMDICTPATH") ? getenv("DCMDICTPATH") : "");
    });
}

} // namespace

void InitDicomToolkit()
{
    ConfigureToolkit();
    // Registered once per process; a thread that comes here while another registers waits until it is done.
    RegisterPrivateDictionary();
}

std::string DictionaryVR(DicomTag tag)
{
    InitDicomToolkit();
    DcmTag dcmTag(ToKey(tag));
    return dcmTag.getVR().getValidVRName();
}

void AddDictionaryEntry(DicomTag tag, std::string_view vr, int vmMin, int vmMax, std::string_view name,
                        std::string_view privateCreator)
{
    ConfigureToolkit();
    std::string vrText(vr), nameText(name), creator(privateCreator);
    // Private entries keyed by a creator carry only the element's low byte: they match every block it reserves.
    Uint16 element = creator.empty() ? tag.element : static_cast<Uint16>(tag.element & 0xFF);
    auto* entry = new DcmDictEntry(tag.group, element, DcmVR(vrText.c_str()), nameText.c_str(), vmMin,
                                   vmMax < 0 ? DcmVariableVM : vmMax, "TARN", OFTrue,
                                   creator.empty() ? nullptr : creator.c_str());
    DcmDataDictionary& dictionary = dcmDataDict.wrlock();
    dictionary.addEntry(entry); // takes the entry over, replacing one of the same tag and creator
    dcmDataDict.wrunlock();
}

void AddDictionaryUid(std::string_view uid, std::string_view name, UidKind kind)
{
    std::unique_lock lock(g_uidMutex);
    UidTable()[std::string(uid)] = UidEntry{std::string(name), kind};
}

std::string UidName(std::string_view uid)
{
    InitDicomToolkit();
    {
        std::shared_lock lock(g_uidMutex);
        auto it = UidTable().find(uid);
        if (it != UidTable().end())
            return it->second.name;
    }
    const char* name = dcmFindNameOfUID(std::string(uid).c_str());
    return name != nullptr ? name : std::string();
}

std::string TransferSyntaxName(std::string_view uid)
{
    InitDicomToolkit();
    {
        std::shared_lock lock(g_uidMutex);
        auto it = UidTable().find(uid);
        if (it != UidTable().end())
            return it->second.name;
    }
    DcmXfer xfer(std::string(uid).c_str());
    if (xfer.getXfer() != EXS_Unknown)
        return xfer.getXferName();
    return std::string(uid);
}

} // namespace mervok::tarn
