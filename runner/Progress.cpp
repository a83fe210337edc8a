/*
 * Redraws one status line in place on stderr, returning to its start and erasing it before each
 * write. m_shown records whether a line is on screen, so clear writes nothing without one.
 */
#include "runner/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace runner {

namespace {
using Clock = std::chrono::steady_clock;
// Short runs stay quiet, and the line is redrawn a few times a second at most.
constexpr std::chrono::milliseconds kQuietStart(500);
constexpr std::chrono::milliseconds kRedraw(200);
} // namespace

Progress::Progress() : m_enabled(isatty(STDERR_FILENO) != 0), m_start(Clock::now()), m_lastShown(m_start) {}

Progress::~Progress() { clear(); }

void Progress::update(int done, int total) {
    if (!m_enabled || total <= 0) return;
    const Clock::time_point now = Clock::now();
    // The last frame passes the redraw limit but not the quiet start.
    if (now - m_start < kQuietStart || (m_shown && now - m_lastShown < kRedraw && done < total)) return;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    // Assumes an even pace: 10 of 40 frames in 5 s leave 5 * 30 / 10 = 15 s.
    const double left = done > 0 ? elapsed * (total - done) / done : 0.0;
    std::fprintf(stderr, "\r\033[Klidmorph: frame %d of %d (%d%%), about %.0f s left", done, total, done * 100 / total,
                 left);
    std::fflush(stderr);
    m_shown = true;
    m_lastShown = now;
}

void Progress::clear() {
    if (!m_shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

} // namespace runner
