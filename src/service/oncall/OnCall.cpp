#include "service/oncall/OnCall.h"

#include "common/Log.h"
#include "common/ShortenedLimit.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/xml/XMLTree.h"
#include "service/ProcessState.h"
#include "service/database/UrlList.h"
#include "service/url/LoadURI.h"

#include <boost/thread/thread.hpp>

std::mutex OnCallLock;
std::string OnCallURL;
std::atomic<bool> OnCallWake{false};

void SetOnCallURL(const std::string& url)
{
    std::lock_guard lock(OnCallLock);
    OnCallURL = url;
    OnCallWake = true;
}

std::string GetOnCallURL()
{
    std::lock_guard lock(OnCallLock);
    return OnCallURL;
}

void HandleOnCallReply(const std::string& url, const std::string& reply)
{
    if (reply.compare(0, 3, "off") == 0) {
        LogMessage("DEBUG: OnCall OFF");
        std::lock_guard lock(OnCallLock);
        // An "oncall" command that set another URL while this one was fetched wins.
        if (OnCallURL == url)
            OnCallURL.clear();
        return;
    }
    LogMessage("DEBUG: Checking OnCall XML");
    xmlcc::XMLTree document;
    if (!document.Parse(reply)) {
        LogMessage("ERROR: Parsing OnCall Return\n%s", LogExcerpt(reply).c_str());
        return;
    }
    xmlcc::ElementPtr root = document.GetRoot();
    if (!root || root->GetName() != "tarnoncall") {
        LogMessage("ERROR: Invalid XML Returned By OnCall Modules\n%s", LogExcerpt(reply).c_str());
        return;
    }
    for (const xmlcc::ElementPtr& study : root->GetChildren("study")) {
        if (boost::this_thread::interruption_requested())
            return;
        try {
            xmlcc::AttributePtr studyUrl = study->FindAttribute("url");
            if (!studyUrl) {
                LogMessage("ERROR: Invalid XML Returned By OnCall Modules\n%s", LogExcerpt(reply).c_str());
                return;
            }
            AddPrefetchUrl(studyUrl->GetValue());
        } catch (...) {
            LogCurrentException();
        }
    }
}

namespace {

// A check ends within this time whatever the server does, so a slow server cannot stop on-call checking.
constexpr std::chrono::seconds kOnCallDeadline{120};

const HttpClient& OnCallHttpClient()
{
    static const HttpClient* client = [] {
        HttpLimits limits = DefaultHttpLimits();
        limits.deadline = ShortenedLimit("TARN_TEST_ONCALL_DEADLINE_SECONDS", kOnCallDeadline);
        return new HttpClient(limits);
    }();
    return *client;
}

} // namespace

void OnCallThread()
{
    SetThreadName("OnCallThread");
    try {
        while (!boost::this_thread::interruption_requested()) {
            // The URL is copied and the lock released for the request, so an "oncall" command never waits
            // for a slow on-call server.
            std::string url;
            {
                // A check that starts now serves any wake-up asked for before it, so none is left for the wait.
                std::lock_guard lock(OnCallLock);
                url = OnCallURL;
                OnCallWake = false;
            }
            if (!url.empty()) {
                LogMessage("DEBUG: Checking OnCall");
                std::vector<unsigned char> reply;
                if (LoadURI(url, reply, OnCallHttpClient()))
                    HandleOnCallReply(url, std::string(reply.begin(), reply.end()));
                LogMessage("DEBUG: OnCall Check DONE");
            }
            const int steps = std::max(1, 2 * OptionOnCallSeconds.load());
            for (int i = 0; i < steps; ++i) {
                if (OnCallWake.exchange(false))
                    break;
                InterruptibleSleep(ServiceSecond() / 2);
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: OnCall Thread END");
}
