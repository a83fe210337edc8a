/*
 * Turns SIGINT and SIGTERM into an Interrupted exception at places the program chooses. The
 * handler only notes the signal's number; stopIfInterrupted reads it and throws, and
 * InterruptionsHeld blocks both signals on its thread for a scope.
 */
#include "scene/Interruption.h"

#include <csignal>
#include <cstring>
#include <string>

namespace runner {

namespace {

// 0 means no signal yet. It is not put back to 0 after a throw, so later calls of
// stopIfInterrupted throw again.
volatile std::sig_atomic_t g_signal = 0;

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

// SA_RESETHAND makes the handler serve once per signal: a second SIGINT takes the default action
// and ends the process even if stopIfInterrupted is not reached.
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

// Puts back the mask saved at construction instead of unblocking, so an inner hold does not end an
// outer one.
InterruptionsHeld::~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }

} // namespace runner
