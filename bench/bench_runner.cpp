// `lidmorph run` on a production-sized scene against floors measured in the same run, on the
// same files: reading the meshes' bytes with plain reads, writing as many bytes into as many
// files of a staging folder with plain writes, and the passes alone. Prints the load, the
// writing and the whole command as ratios to those floors, the commit's share of the command,
// and the command's peak memory.
// Usage: bench_runner SCENE.json [--repeat N] [--work DIR]   (medians of N runs, default 5)
// For the head of make_head_scene: build/release/bin/make_head_scene /tmp/head &&
//   build/release/bin/bench_runner /tmp/head/scene.json
#include "runner/FrameWriter.h"
#include "runner/OutputFolder.h"
#include "runner/RunCommand.h"
#include "scene/Evaluation.h"
#include "scene/Module.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Runs the command in child processes first, then repeats its stages in this process on the same
// scene file, and prints a table once all the timings are in. The stages feed one another: the
// last child's output folder gives the file sizes for the write floor, the last load gives the
// scene that is played, and the last play gives the frames that are written. So the order of the
// blocks in main matters, and so does what each timed lambda leaves behind. The repeat count is
// shared by all the timings and is set from the options before the first of them.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// At least 1 after the options are read: the medians index into a list of this many times.
int g_repeat = 5;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The median of the runs' times in seconds.
double median(const std::function<void()>& work) {
    // Whatever the work leaves in captured variables is the last run's, and main relies on that.
    // An even count takes the upper of the two middle times: of 4 sorted times, index 2, the
    // third.
    std::vector<double> times;
    for (int r = 0; r < g_repeat; ++r) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(seconds(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The OBJ files a scene names, wherever in it: strings that end in ".obj".
void objFiles(const nlohmann::json& value, const fs::path& folder, std::set<fs::path>& files) {
    // The size test comes first so that the subtraction cannot wrap on a short string; a bare
    // ".obj" is not counted, "a.obj" is.
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text.size() > 4 && text.compare(text.size() - 4, 4, ".obj") == 0) {
            // The set and the normal form count a mesh once: "head.obj" and "./head.obj" become
            // the same path. An absolute path in the scene replaces the folder.
            files.insert((folder / text).lexically_normal());
        }
    }
    if (value.is_structured()) {
        // Iterating a JSON object gives its values, so a key that ends in ".obj" is not taken.
        for (const auto& item : value) objFiles(item, folder, files);
    }
}

std::size_t readWhole(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read " + path.string());
    const std::size_t size = fs::file_size(path);
    // One byte more than the size leaves room for the read that returns 0 at the end of the file.
    // The array is left uninitialized, so the floor does not pay for zeroing it.
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    std::size_t done = 0;
    for (ssize_t got; (got = ::read(fd, bytes.get() + done, size + 1 - done)) > 0;)
        done += static_cast<std::size_t>(got);
    ::close(fd);
    return done;
}

// Writes at most 1 MiB a call and goes on from wherever a short write stopped: 2.5 MiB takes at
// least three calls. A size of 0 still creates the file, empty.
void writeWhole(const fs::path& path, const char* bytes, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    const std::size_t chunk = std::size_t(1) << 20;
    for (std::size_t at = 0; at < size;) {
        const ssize_t put = ::write(fd, bytes + at, std::min(chunk, size - at));
        if (put <= 0) throw std::runtime_error("cannot write " + path.string());
        at += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

struct ChildRun {
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// `lidmorph run` as a user starts it, in a process of its own, so that its peak is its own.
ChildRun runChild(const std::string& scene, const fs::path& out) {
    std::error_code ignored;
    // Done before the clock starts, so each run writes into a folder that does not exist yet and
    // clearing the old one is not timed.
    fs::remove_all(out, ignored);
    const std::string runner = LIDMORPH_RUNNER_PATH, outText = out.string();
    // The pointers refer to strings held by this function, which outlive the spawn; the null ends
    // the list.
    std::vector<char*> args = {const_cast<char*>(runner.c_str()),  const_cast<char*>("run"),
                               const_cast<char*>(scene.c_str()),   const_cast<char*>("--out"),
                               const_cast<char*>(outText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped; the child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, runner.c_str(), &actions, nullptr, args.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + runner);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, where getrusage would give the largest of all the
    // children so far. On Linux ru_maxrss is in kilobytes.
    wait4(child, &status, 0, &usage);
    ChildRun run;
    run.seconds = seconds(start);
    run.peakKilobytes = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    // A child ended by a signal counts as failed too, not only a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("lidmorph run failed");
    return run;
}

// Appends one size per regular file, at any depth, in whatever order the directory yields them.
std::size_t folderBytes(const fs::path& folder, std::vector<std::size_t>& sizes) {
    std::size_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        sizes.push_back(entry.file_size());
        total += sizes.back();
    }
    return total;
}

void print(const char* what, double time, const std::string& note) {
    std::printf("  %-14s %9.1f ms  %s\n", what, time * 1e3, note.c_str());
}

// For example 0.030 s over a floor of 0.020 s gives "1.50 x read floor".
std::string ratio(double value, double floor, const std::string& of) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f x %s", value / floor, of.c_str());
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_runner SCENE.json [--repeat N] [--work DIR]\n";
        return 2;
    }
    const std::string sceneFile = argv[1];
    fs::path work = fs::temp_directory_path() / "bench_runner";
    // Options are taken in pairs: a last one without a value is ignored, as is an unknown name
    // together with its value. Text that is not a number gives 0, which is raised to 1.
    for (int a = 2; a + 1 < argc; a += 2) {
        const std::string option = argv[a];
        if (option == "--repeat") g_repeat = std::max(1, std::atoi(argv[a + 1]));
        if (option == "--work") work = argv[a + 1];
    }
    try {
        fs::create_directories(work);
        // The command first, while this process is small: a child's peak starts from its
        // parent's, since the system keeps the larger across the start of a program.
        std::vector<double> times;
        long peak = 0;
        for (int r = 0; r < g_repeat; ++r) {
            const ChildRun run = runChild(sceneFile, work / "run");
            times.push_back(run.seconds);
            // The largest peak of all the runs, not a median like the times.
            peak = std::max(peak, run.peakKilobytes);
        }
        std::sort(times.begin(), times.end());
        const double endToEnd = times[times.size() / 2];

        scene::LoadedModule module("");

        std::set<fs::path> meshFiles;
        {
            std::ifstream in(sceneFile);
            objFiles(nlohmann::json::parse(in), fs::path(sceneFile).parent_path(), meshFiles);
        }
        std::size_t meshBytes = 0;
        const double readFloor = median([&] {
            // Reset in each run, or the total would grow N-fold.
            meshBytes = 0;
            for (const fs::path& file : meshFiles) meshBytes += readWhole(file);
        });

        scene::Scene scene;
        const double load = median([&] { scene = runner::loadScene(sceneFile); });
        // The meshes as the driver holds them, built from arrays already read.
        std::vector<const lidhost::driver::Mesh*> meshes;
        // These point into the scene, which must not be loaded again or have its lists changed
        // while they are in use.
        for (const auto& geometry : scene.geometry) meshes.push_back(&geometry.mesh);
        for (const auto& action : scene.setup) {
            if (action.value.kind == scene::PlugValue::Kind::Mesh) meshes.push_back(&action.value.mesh());
        }
        const double building = median([&] {
            for (const lidhost::driver::Mesh* mesh : meshes) {
                lidhost::driver::Mesh::fromArrays(mesh->pointArray(), mesh->faceCounts(), mesh->faceVertices());
            }
        });

        std::vector<scene::FrameResult> frames;
        scene::PlayOptions play;
        const double passes = median([&] {
            // Each run starts with an empty list and a new node, both within the timing. The last
            // run's frames stay for the writer below.
            frames.clear();
            scene::ScopedNode node(scene::kNodeType, scene.name);
            play.onFrame = [&](scene::FrameResult&& frame) { frames.push_back(std::move(frame)); };
            scene::playScene(scene, node.get(), play);
        });

        std::vector<std::size_t> sizes;
        const std::size_t written = folderBytes(work / "run", sizes);

        // The commit (flushing the files to disk, the journal, the renames) timed apart from
        // the writing, each run into a fresh folder as the command's are.
        std::vector<double> writeTimes, commitTimes;
        for (int r = 0; r < g_repeat; ++r) {
            std::error_code cleared;
            fs::remove_all(work / "writer", cleared);
            runner::OutputFolder out(work / "writer");
            const Clock::time_point start = Clock::now();
            {
                // The inner block ends the writer before the clock is read, so its destruction
                // counts as writing and it is gone before the commit.
                runner::FrameWriter writer(scene, false, out.stage("report.json"));
                for (const scene::FrameResult& frame : frames) {
                    std::vector<fs::path> paths;
                    // One staged path per geometry, in the order of the frame's points.
                    for (std::size_t g = 0; g < frame.points.size(); ++g) {
                        paths.push_back(out.stage(report::frameFileName(g, frame.frame, scene.frames.size())));
                    }
                    writer.write(frame, paths);
                }
                writer.finish();
            }
            writeTimes.push_back(seconds(start));
            const Clock::time_point committing = Clock::now();
            out.commit();
            commitTimes.push_back(seconds(committing));
        }
        std::sort(writeTimes.begin(), writeTimes.end());
        std::sort(commitTimes.begin(), commitTimes.end());
        const double writing = writeTimes[writeTimes.size() / 2];
        const double commit = commitTimes[commitTimes.size() / 2];

        const std::size_t largest = *std::max_element(sizes.begin(), sizes.end());
        std::unique_ptr<char[]> bytes(new char[largest]);
        // One buffer as large as the largest file serves them all. Filling it here touches its
        // memory before the timing begins.
        std::fill(bytes.get(), bytes.get() + largest, 'x');
        const double writeFloor = median([&] {
            // Never committed, so this floor leaves out what a commit costs.
            runner::OutputFolder out(work / "floor");
            for (std::size_t f = 0; f < sizes.size(); ++f) {
                // Named like frames: a staging folder takes only the runner's names.
                writeWhole(out.stage(report::frameFileName(0, static_cast<int>(f) + 1, sizes.size())), bytes.get(),
                           sizes[f]);
            }
        });

        std::error_code ignored;
        fs::remove_all(work / "run", ignored);

        std::size_t vertices = 0;
        for (const auto& geometry : scene.geometry) vertices += static_cast<std::size_t>(geometry.mesh.vertexCount());
        // Nothing is printed before this point, so a failed measurement leaves no partial table.
        std::printf("bench_runner: %s, %zu vertices in %zu geometries, %zu frames; %.1f MB of meshes read, "
                    "%.1f MB in %zu files written (medians of %d)\n",
                    scene.name.c_str(), vertices, scene.geometry.size(), scene.frames.size(), meshBytes / 1e6,
                    written / 1e6, sizes.size(), g_repeat);
        print("read floor", readFloor, "plain reads of the mesh files");
        print("mesh building", building, "the driver's meshes from arrays already read");
        // With a load of 50 ms, a read floor of 10 and building of 20, this prints 5.00 and 50 /
        // (2 x 10 + 20) = 1.25.
        print("load", load,
              ratio(load, readFloor, "read floor; ") +
                  ratio(load, 2 * readFloor + building, "(2 x read floor + building)"));
        print("passes", passes, "the frames played, nothing written");
        print("write floor", writeFloor, "as many bytes and files, plain writes into a staging folder");
        print("writing", writing, ratio(writing, writeFloor, "write floor") + " (the frames and the report)");
        char share[96];
        // The commit is timed in this process and the whole command in the child: 15 ms of 300 is
        // 5%.
        std::snprintf(share, sizeof share, "%.0f%% of end to end (files flushed to disk, journal, renames)",
                      100.0 * commit / endToEnd);
        print("commit", commit, share);
        char peakText[64];
        std::snprintf(peakText, sizeof peakText, "; peak resident %.1f MB", peak / 1024.0);
        // The sum has no part for loading: 450 ms against 100 of write floor and 200 of passes
        // gives 1.50.
        print("end to end", endToEnd, ratio(endToEnd, writeFloor + passes, "(write floor + passes)") + peakText);
    } catch (const std::exception& e) {
        std::cerr << "bench_runner: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
