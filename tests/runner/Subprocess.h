// Runs a program as a child process, without a shell (so arguments with spaces pass as they
// are), and captures what it prints and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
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

// `args[0]` is the program's path. The child starts in `workingDir` when one is given, with
// standard input from /dev/null.
inline ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDir = {}) {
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
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) detail::closeQuietly(fd);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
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

    ProcessResult result;
    detail::drain(outPipe[0], errPipe[0], result.out, result.err);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.status = -WTERMSIG(wstatus);
    }
    return result;
}

// The lidmorph command built with these tests.
inline ProcessResult lidmorph(std::vector<std::string> args, const std::filesystem::path& workingDir = {}) {
    args.insert(args.begin(), LIDMORPH_RUNNER_PATH);
    return runProcess(args, workingDir);
}

} // namespace runner_tests
