#include "base/Interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

namespace base {

namespace {

// Atomic rather than a plain sig_atomic_t: the viewer's server threads read scenes, and so
// look for the signal, while the handler writes it on another thread.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void noteSignal(int number) { g_signal = number; }

sigset_t interruptionSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error(std::string("interrupted by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM")), m_signal(signal) {
}

void noteInterruptions() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = noteSignal;
    // Not restarted: a read or a wait that the signal breaks returns, and its caller looks.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void stopIfInterrupted() {
    const int signal = g_signal;
    if (signal != 0) throw Interrupted(signal);
}

InterruptionsHeld::InterruptionsHeld() {
    const sigset_t held = interruptionSignals();
    pthread_sigmask(SIG_BLOCK, &held, &m_saved);
}

InterruptionsHeld::~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }

} // namespace base
