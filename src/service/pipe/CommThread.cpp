#include "service/pipe/CommThread.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"
#include "service/database/UrlList.h"
#include "service/oncall/OnCall.h"
#include "service/pipe/PipeMessage.h"
#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"
#include "service/studies/StudyCleanup.h"

#include <boost/thread/thread.hpp>

namespace {

// A client gets this long from its connect to write its message; clients write at once after connecting,
// so one that does not is dropped soon. Others are served meanwhile.
constexpr auto kReceiveTimeout = std::chrono::seconds(2);

std::string WithNul(std::string text)
{
    text.push_back('\0');
    return text;
}

// Holds the downloads paused while a status query or a removal runs, and puts the user's pause back as it
// was on every way out.
class PauseHold {
public:
    PauseHold()
    {
        std::lock_guard lock(PauseLock);
        m_previous = PauseFlag;
        PauseFlag = true;
    }
    ~PauseHold()
    {
        std::lock_guard lock(PauseLock);
        PauseFlag = m_previous;
    }
    PauseHold(const PauseHold&) = delete;
    PauseHold& operator=(const PauseHold&) = delete;

private:
    bool m_previous = false;
};

std::string StudyStatusReply(const std::string& studyUid)
{
    PauseHold hold;
    int progress = -1;
    if (PrefetchDatabase) {
        std::lock_guard lock(DatabaseLock);
        Query query(*PrefetchDatabase);
        if (query.get_result("select progress,count(*) from tarn_studies where stuid = ?", {studyUid}) &&
            query.fetch_row() && query.getval(1) > 0)
            progress = query.getval(0);
        query.free_result();
    }
    return WithNul(std::to_string(progress));
}

std::string FullStatusReply()
{
    PauseHold hold;
    std::string list;
    if (PrefetchDatabase) {
        std::lock_guard lock(DatabaseLock);
        Query query(*PrefetchDatabase);
        if (query.get_result("select stuid,progress from tarn_studies")) {
            while (query.fetch_row())
                list += query.getstr(0) + "@" + std::to_string(query.getval(1)) + "@";
        }
        query.free_result();
    }
    return WithNul(list);
}

} // namespace

std::string HandlePipeMessage(const std::string& message, const PipeCommandTargets& targets, bool& quit)
{
    quit = false;
    const PipeCommand command = ParsePipeMessage(message);
    const std::string& word = command.word;
    const std::string& argument = command.argument;
    std::string reply;

    if (word == "quit") {
        quit = true;
    } else if (word == "pause") {
        std::lock_guard lock(PauseLock);
        PauseFlag = true;
    } else if (word == "resume") {
        std::lock_guard lock(PauseLock);
        PauseFlag = false;
    } else if (word == "clear" || word == "stop") {
        // listed words that do nothing, so they never become URLs
    } else if (word == "test") {
        LogMessage("INFO: Test");
        reply = "Hello";
    } else if (word == "status") {
        reply = StudyStatusReply(argument);
    } else if (word == "fullstatus") {
        reply = FullStatusReply();
    } else if (word == "remove") {
        PauseHold hold;
        LogMessage("INFO: Remove Study from PreFetch QUEUE %s", LogPrintable(argument).c_str());
        PurgeOldStudies({argument});
    } else if (word == "oncall") {
        SetOnCallURL(argument);
    } else if (word == "interface") {
        if (targets.showInterface)
            targets.showInterface();
    } else if (word == "cdburn") {
        LogMessage("INFO: CDBurn [%s]", LogPrintable(argument).c_str());
        TCDBurnQueue.push_back(argument);
    } else if (word == "scan" || word == "scanquick") {
        const bool quick = word == "scanquick";
        LogMessage(quick ? "INFO: QuickScan [%s]" : "INFO: Scan [%s]", LogPrintable(argument).c_str());
        ScanRequestList.Append({argument, quick});
    } else if (argument.empty()) {
        LogMessage("INFO: Invalid Command [%s]", LogPrintable(message).c_str());
        reply = WithNul("invalid command");
    } else {
        AddPrefetchUrl(argument); // a URL already listed is refused by the table and not reported
    }

    if (StartedForCommand && !word.empty() && word != "cdburn")
        StartedForCommand = false;
    return reply;
}

void CommThread(CPipeServer& server, PipeCommandTargets targets)
{
    SetThreadName("CommunicationThread");
    try {
        for (;;) {
            if (boost::this_thread::interruption_requested())
                break;
            std::optional<CPipeServer::ClientMessage> next = server.NextMessage(kReceiveTimeout);
            if (!next)
                continue;
            UniqueFd& client = next->client;
            bool quit = false;
            try {
                std::string reply = HandlePipeMessage(next->message, targets, quit);
                if (!reply.empty())
                    SendPipeReply(client.Get(), reply);
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (...) {
                LogCurrentException();
            }
            // The main thread runs the shutdown, which ends this thread; until then the pipe keeps answering,
            // so that a shutdown held up (by a burn job ending, say) never leaves a deaf service behind.
            if (quit) {
                client.Reset();
                InterruptibleSleep(std::chrono::milliseconds(500));
                if (targets.requestQuit)
                    targets.requestQuit();
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: Communication Thread End");
}
