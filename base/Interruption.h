// SIGINT and SIGTERM during a long command. The handler only notes the signal; the command
// looks for it between frames and between files, and wherever a call the signal broke off
// (EINTR) returns, and unwinds from there, so that its output folder is cleaned up as for any
// other failure, and ends with the conventional status.
#pragma once

#include <signal.h>

#include <stdexcept>

namespace base {

class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signal);
    int signal() const { return m_signal; }
    // 128 + the signal's number: 130 for SIGINT, 143 for SIGTERM.
    int exitStatus() const { return 128 + m_signal; }

private:
    int m_signal;
};

// From now on SIGINT and SIGTERM are noted rather than ending the process at once; a second
// one of the same kind ends it as usual, for a command that does not stop soon enough.
void noteInterruptions();

// Throws Interrupted when a signal came since noteInterruptions().
void stopIfInterrupted();

// While one lives, the two signals wait: what it guards (putting files in place) finishes.
class InterruptionsHeld {
public:
    InterruptionsHeld();
    ~InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    sigset_t m_saved; // the thread's mask before
};

} // namespace base
