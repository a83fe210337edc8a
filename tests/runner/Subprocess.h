// Runs a program as a child process, without a shell (so arguments with spaces pass as they
// are), and captures what it prints and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner_tests {

struct ProcessResult {
    int status = -1; // the exit status; -N when signal N ended the process
    std::string out;
    std::string err;
};

namespace detail {

inline void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

// Reads both pipes together: a child that fills one while the parent waits on the other
// would otherwise block for good.
// `late`, when given, is called once if the pipes are still open at `deadline`.
inline void drain(int outFd, int errFd, std::string& out, std::string& err,
                  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
                  const std::function<void()>& late = {}) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[4096];
    bool called = !late;
    while (open > 0) {
        int timeout = -1;
        if (!called) {
            const auto left = deadline - std::chrono::steady_clock::now();
            timeout = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1, 0, 60000));
        }
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (ready == 0 && !called && std::chrono::steady_clock::now() >= deadline) {
            called = true;
            late();
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// This environment with the leak checker pointed at the suppressions of the libraries the
// command loads (fontconfig keeps its caches to the end), unless it names suppressions already:
// a sanitizer build's command then ends as it would for a user, whoever runs the tests.
inline std::vector<std::string> childEnvironment() {
    const std::string suppressions = "suppressions=" LIDMORPH_SOURCE_DIR "/tests/runner/lsan.supp";
    std::vector<std::string> environment;
    bool named = false;
    for (char** at = environ; *at; ++at) {
        std::string entry = *at;
        if (entry.rfind("LSAN_OPTIONS=", 0) == 0) {
            named = true;
            if (entry.find("suppressions=") == std::string::npos)
                entry += (entry.size() > 13 ? ":" : "") + suppressions + ":print_suppressions=0";
        }
        environment.push_back(entry);
    }
    if (!named) environment.push_back("LSAN_OPTIONS=" + suppressions + ":print_suppressions=0");
    return environment;
}

} // namespace detail

// A child process started without a shell, standard input from /dev/null, the environment as
// childEnvironment() makes it. `args[0]` is the program's path; the child starts in
// `workingDir` when one is given.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDir = {}) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const std::vector<std::string> environment = detail::childEnvironment();
        std::vector<char*> envp;
        for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const std::string directory = workingDir.string();

        int outPipe[2], errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            detail::closeQuietly(outPipe[0]);
            detail::closeQuietly(outPipe[1]);
            throw std::runtime_error("pipe failed");
        }
        m_pid = ::fork();
        if (m_pid < 0) {
            for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) detail::closeQuietly(fd);
            throw std::runtime_error("fork failed");
        }
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(outPipe[1], 1) < 0 || ::dup2(errPipe[1], 2) < 0)
                ::_exit(127);
            if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        detail::closeQuietly(outPipe[1]);
        detail::closeQuietly(errPipe[1]);
        m_out = outPipe[0];
        m_err = errPipe[0];
    }
    // A child never waited for is killed and reaped, so that a failed test leaves none behind.
    ~ChildProcess() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        detail::closeQuietly(m_out);
        detail::closeQuietly(m_err);
        int ignored = 0;
        while (::waitpid(m_pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int number) const { ::kill(m_pid, number); }

    // Reads what the child prints until it ends, and how it ended.
    ProcessResult wait() { return collect(std::chrono::steady_clock::time_point::max(), {}); }

    // The same, but a child still running after `limit` is killed (status -9), so that a test
    // of something that must end ends whatever the command does.
    ProcessResult waitAtMost(std::chrono::steady_clock::duration limit) {
        const pid_t pid = m_pid;
        return collect(std::chrono::steady_clock::now() + limit, [pid] { ::kill(pid, SIGKILL); });
    }

private:
    ProcessResult collect(std::chrono::steady_clock::time_point deadline, const std::function<void()>& late) {
        ProcessResult result;
        detail::drain(m_out, m_err, result.out, result.err, deadline, late);
        m_out = m_err = -1;
        int wstatus = 0;
        while (::waitpid(m_pid, &wstatus, 0) < 0) {
            if (errno != EINTR) throw std::runtime_error("waitpid failed");
        }
        m_pid = -1;
        if (WIFEXITED(wstatus)) {
            result.status = WEXITSTATUS(wstatus);
        } else if (WIFSIGNALED(wstatus)) {
            result.status = -WTERMSIG(wstatus);
        }
        return result;
    }

    pid_t m_pid = -1;
    int m_out = -1, m_err = -1;
};

inline ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDir = {}) {
    return ChildProcess(args, workingDir).wait();
}

// The lidmorph command built with these tests.
inline ProcessResult lidmorph(std::vector<std::string> args, const std::filesystem::path& workingDir = {}) {
    args.insert(args.begin(), LIDMORPH_RUNNER_PATH);
    return runProcess(args, workingDir);
}

} // namespace runner_tests
