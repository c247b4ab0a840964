// A check run in a forked child of the test process, under a limit the test process itself must not take on (an
// address space, a CPU time): a check that would take the machine's memory or run for minutes ends there alone.
#pragma once

#include <functional>

// The exit code of a child whose limit or check threw.
constexpr int kChildThrew = 99;

// Forks; in the child runs `limit` (setrlimit calls, for example), then `check`, and ends with check's result
// as its exit code (kChildThrew when either threw). Gives that code, or 100 + the number of the signal that ended
// the child.
int RunInChild(const std::function<void()>& limit, const std::function<int()>& check);
