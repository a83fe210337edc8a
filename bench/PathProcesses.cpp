/*
 * Starts the running program again through posix_spawn for one SIMD path and gets its figures back
 * through a temporary file. The parent creates the file, names it in an added argument, waits for
 * the child, then loads what the child saved there. The file is removed whether the run worked or
 * not.
 */
#include "PathProcesses.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace bench {

std::optional<Results> runPathProcess(const std::string& path, const std::vector<std::string>& args) {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error) folder = "/tmp";
    std::string resultsFile = folder + "/bench_deform.XXXXXX";
    const int fd = mkstemp(resultsFile.data());
    if (fd < 0) {
        std::perror("bench_deform: cannot make a results file");
        return std::nullopt;
    }
    // Only the reserved name is needed; the child opens the file by that name itself.
    close(fd);

    std::vector<std::string> argStrings = args;
    argStrings.push_back(kResultsFlag + resultsFile);
    // The pointers are taken once argStrings is complete, since a later push_back could move the
    // strings and leave argv dangling. The same holds for envp below.
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        // Drops an inherited setting (the prefix is 14 characters), so the child finds one
        // LIDMORPH_SIMD entry.
        if (std::strncmp(*e, "LIDMORPH_SIMD=", 14) != 0) envStrings.push_back(*e);
    }
    envStrings.push_back("LIDMORPH_SIMD=" + path);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Text still buffered here would otherwise come out after the child's output on the shared
    // stream.
    std::fflush(stdout);
    pid_t child = 0;
    std::optional<Results> results;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::perror("bench_deform: cannot start the run");
    } else {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        Results loaded;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && loaded.load(resultsFile)) {
            results = std::move(loaded);
        } else {
            std::fprintf(stderr, "bench_deform: the run with LIDMORPH_SIMD=%s failed\n", path.c_str());
        }
    }
    std::remove(resultsFile.c_str());
    return results;
}

} // namespace bench
