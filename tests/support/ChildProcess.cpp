#include "support/ChildProcess.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int RunInChild(const std::function<void()>& limit, const std::function<int()>& check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing may leave the child but its exit: an exception that reached the test framework would run the rest
        // of the tests there, and their results would read as the parent's.
        int code = kChildThrew;
        try {
            limit();
            code = check();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}
