// Thread naming and the interruptible waits every worker loop uses.
#pragma once

#include <chrono>
#include <string>

// Names the calling thread (Linux keeps at most 15 bytes; the name is cut there).
void SetThreadName(const std::string& name);
// The calling thread's name as the system holds it.
std::string GetThreadName();
// Sleeps in an interruption point of boost.thread: an interrupted thread leaves with boost::thread_interrupted.
void InterruptibleSleep(std::chrono::milliseconds duration);
