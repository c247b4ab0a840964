#include "support/ChildProcess.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int RunInChild(const std::function<void()>& limit, const std::function<int()>& check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        limit();
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}
