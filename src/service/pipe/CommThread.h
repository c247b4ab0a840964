// The pipe command server: one client at a time, one message per connection, an optional reply.
#pragma once

#include "service/pipe/PipeSocket.h"

#include <functional>
#include <string>

// What the commands reach beyond the service core: the application's main thread.
struct PipeCommandTargets {
    std::function<void()> requestQuit;   // ends the program through its normal shutdown
    std::function<void()> showInterface; // shows the status dialog on the GUI thread
};

// Carries out one message and gives the reply to write (empty for none). Sets quit for "quit".
std::string HandlePipeMessage(const std::string& message, const PipeCommandTargets& targets, bool& quit);

// Thread procedure; ends only when interrupted (woken through CPipeServer::Wake). "quit" asks the main thread
// to end the program and the thread serves on until the shutdown stops it.
void CommThread(CPipeServer& server, PipeCommandTargets targets);
