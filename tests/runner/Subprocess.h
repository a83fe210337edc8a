// Runs a program as a child process, without a shell (so arguments with spaces pass as they
// are), and captures what it prints and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
inline void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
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

} // namespace detail

// A child process started without a shell, standard input from /dev/null. `args[0]` is the
// program's path; the child starts in `workingDir` when one is given.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDir = {}) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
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
            ::execv(argv[0], argv.data());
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
    ProcessResult wait() {
        ProcessResult result;
        detail::drain(m_out, m_err, result.out, result.err);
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

private:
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
