// A signal breaks off a read that waits: the command's handler does not have it restarted, so
// the command sees the signal at once rather than when the read ends, which may be never.
#include "base/Interruption.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Run in a child of the test: a read from a pipe that nothing is written to, and `number` sent
// to the reading thread a moment later. The pipe's far end closes after five seconds, so that
// a read the system restarts ends too, and the child then exits 0.
[[noreturn]] void readUntilSignalled(int number) {
    base::noteInterruptions();
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(3);
    const pthread_t reader = ::pthread_self();
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(reader, number);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ::close(ends[1]);
    });
    sender.detach();
    char byte = 0;
    const ssize_t got = ::read(ends[0], &byte, 1);
    const bool broken = got < 0 && errno == EINTR;
    try {
        base::stopIfInterrupted();
    } catch (const base::Interrupted& e) {
        ::_exit(broken ? e.exitStatus() : 4);
    }
    ::_exit(0);
}

} // namespace

TEST(InterruptedRead, ASignalBreaksOffAReadThatWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct { int signal, status; } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(readUntilSignalled(c.signal), testing::ExitedWithCode(c.status), "") << c.signal;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.signal;
    }
}
