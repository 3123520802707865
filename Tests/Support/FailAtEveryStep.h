// Failing a writer at every host call that changes a file, as a failing or full disk would, without
// stopping the process: the writer goes on and must cope.
#pragma once

#include "Host/HostFileOps.h"
#include "TestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// One run of the writer with its nth changing host call failed.
struct StepFailure {
    int n = 0;
    std::string call;          // the call that failed
    bool cutShort = false;     // a write that put part of its bytes down, then failed
    bool exited = false;       // the writer's process ended by itself (a fatal error), status below
    int status = 0;
    std::string said;          // what the writer wrote to standard error
};

// Runs write in a child process whose nth changing host call fails (EIO; a write is also tried cut short
// after half its bytes, as a disk that fills), for n = 1, 2, ... until a child gets through the whole write
// with no call left to fail; check runs in this process after each failed run. Answers the number of steps
// the write took.
inline int failAtEveryStep(const std::function<void()>& write, const std::function<void(const StepFailure&)>& check)
{
    for (int n = 1; n < 500; ++n) {
        std::string failedCall;
        for (bool cutShort : {false, true}) {
            // A cut-short run differs only for a write.
            if (cutShort && failedCall != "write") continue;
            int pipeEnds[2];
            std::FILE* said = std::tmpfile();
            if (::pipe(pipeEnds) != 0 || !said) {
                ADD_FAILURE() << "no pipe or file for the child";
                return 0;
            }
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child < 0) {
                ADD_FAILURE() << "no child process";
                return 0;
            }
            if (child == 0) {
                silenceTestChild();
                ::close(pipeEnds[0]);
                ::dup2(::fileno(said), 2);
                int seen = 0;
                HostFileOps::setStepHook([&seen, n, cutShort, out = pipeEnds[1]](std::string_view call) {
                    if (++seen != n) return HostFileOps::StepFault::none;
                    const std::string line = std::string(call) + "\n";
                    if (::write(out, line.data(), line.size()) < 0) std::_Exit(99);
                    return cutShort ? HostFileOps::StepFault::cutShort : HostFileOps::StepFault::fail;
                });
                write();
                std::fflush(nullptr);
                ::_exit(0);
            }
            ::close(pipeEnds[1]);
            std::string call;
            char c = 0;
            while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') call.push_back(c);
            ::close(pipeEnds[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            if (call.empty()) {
                std::fclose(said);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed with nothing failed in it";
                return n - 1;
            }
            failedCall = call;
            StepFailure failure;
            failure.n = n;
            failure.call = call;
            failure.cutShort = cutShort;
            failure.exited = WIFEXITED(status);
            failure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::rewind(said);
            for (int ch; (ch = std::fgetc(said)) != EOF;) failure.said.push_back(static_cast<char>(ch));
            std::fclose(said);
            SCOPED_TRACE("failed step " + std::to_string(n) + " (" + call + (cutShort ? ", cut short" : "") + ")");
            EXPECT_TRUE(WIFEXITED(status)) << "the writer crashed";
            check(failure);
        }
    }
    ADD_FAILURE() << "the write never finished";
    return 0;
}
