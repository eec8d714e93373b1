#pragma once
// A write killed at the worst moment: after its new copy got a name beside
// the file and before that copy was renamed over it. The test program's every
// rename goes through the one below, which kills a child process that asked
// for it; include this header in one source of a test program only.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killed_at_rename {
// Set in a forked child only: its next rename kills it before renaming.
inline std::atomic<bool> gArmed{false};
} // namespace killed_at_rename

// The writes under test reach it through the C library, whichever part of
// the program calls it.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (killed_at_rename::gArmed)
        ::raise(SIGKILL);
    using TRename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

// Runs `write` in a child process, which dies if it renames: true when it
// died there, false when it wrote without a rename (a failed write fails the test).
inline bool KilledAtRename(const std::function<bool()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        killed_at_rename::gArmed = true;
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed";
    return false;
}
