// Frames done and time left on stderr, for long runs watched on a terminal; silent when
// stderr is a file or a pipe, so logs and tests see only real messages.
#pragma once

#include <chrono>

namespace runner {

class Progress {
public:
    Progress();
    ~Progress();
    void update(int done, int total);
    // Clears the line, so that a message printed next starts on a clean line.
    void clear();

private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start, m_lastShown;
};

} // namespace runner
