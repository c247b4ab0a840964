#include "service/pipe/CommThread.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/Threads.h"
#include "service/ProcessState.h"
#include "service/pipe/PipeMessage.h"
#include "service/queues/BurnQueue.h"
#include "service/queues/ScanList.h"

#include <boost/thread/thread.hpp>

namespace {

// A client gets this long to write its message before the server moves on to the next one.
constexpr auto kReceiveTimeout = std::chrono::seconds(5);

std::string WithNul(std::string text)
{
    text.push_back('\0');
    return text;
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
    } else if (word == "interface") {
        if (targets.showInterface)
            targets.showInterface();
    } else if (word == "cdburn") {
        LogMessage("INFO: CDBurn [%s]", argument.c_str());
        TCDBurnQueue.push_back(argument);
    } else if (word == "scan" || word == "scanquick") {
        const bool quick = word == "scanquick";
        LogMessage(quick ? "INFO: QuickScan [%s]" : "INFO: Scan [%s]", argument.c_str());
        ScanRequestList.Append({argument, quick});
    } else if (argument.empty()) {
        LogMessage("INFO: Invalid Command [%s]", message.c_str());
        reply = WithNul("invalid command");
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
            UniqueFd client = server.Accept();
            if (!client)
                continue;
            std::optional<std::string> message = ReceivePipeMessage(client.Get(), kReceiveTimeout);
            if (!message)
                continue;
            bool quit = false;
            try {
                std::string reply = HandlePipeMessage(*message, targets, quit);
                if (!reply.empty())
                    SendPipeReply(client.Get(), reply);
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (...) {
                LogCurrentException();
            }
            if (quit) {
                client.Reset();
                InterruptibleSleep(std::chrono::milliseconds(500));
                if (targets.requestQuit)
                    targets.requestQuit();
                return;  // the main thread runs the shutdown
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        LogCurrentException();
    }
    LogMessage("INFO: Communication Thread End");
}
