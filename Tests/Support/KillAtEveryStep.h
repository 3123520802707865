// Stopping a writer dead at every host call that changes a file, as a kill -9 or a power cut would.
#pragma once

#include "Host/HostFileOps.h"
#include "TestSupport.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Runs write in a child process that is killed just before its nth changing host call, for n = 1, 2, ...
// until a child gets through the whole write; check runs in this process after each child, told n and
// whether the child finished. Answers the number of steps the write took.
inline int killAtEveryStep(const std::function<void()>& write, const std::function<void(int n, bool finished)>& check)
{
    for (int n = 1; n < 500; ++n) {
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "no child process";
            return 0;
        }
        if (child == 0) {
            silenceTestChild();
            int seen = 0;
            HostFileOps::setStepHook([&seen, n](std::string_view) {
                if (++seen == n) ::raise(SIGKILL);
                return HostFileOps::StepFault::none;
            });
            write();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool finished = WIFEXITED(status);
        SCOPED_TRACE("killed before step " + std::to_string(n));
        check(n, finished);
        if (finished) return n - 1;
    }
    ADD_FAILURE() << "the write never finished";
    return 0;
}
