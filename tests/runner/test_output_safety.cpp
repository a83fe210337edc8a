// Nothing of the user's is lost in an output folder: folders named like the runner's, links at
// every name the runner writes, a scene and meshes inside the folder, an output path that is
// no folder, runs killed at any moment (the commit's renames included), a full disk and a
// folder that cannot be written.
#include "LidFixture.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

using namespace runner_tests;

namespace {

const char kJournal[] = ".lidmorph.journal";

// A scene of `frames` frames on the small lid, its blends starting at `offset`.
fs::path writeFramesScene(const TempFolder& folder, const std::string& name, int frames, double offset) {
    folder.write("lid.obj", kLidObj);
    std::string list;
    for (int f = 0; f < frames; ++f)
        list +=
            std::string(f ? ", " : "") + R"({"setAttr": {"blend[0]": )" + std::to_string(f % 4 * 0.25 + offset) + "}}";
    return folder.write(name, lidScene("[" + list + "]"));
}

ProcessResult runInto(const fs::path& scene, const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"run", scene.string(), "--out", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return lidmorph(args);
}

// The two commands that write an output folder: run plays the scene, demo writes its own.
ProcessResult play(const std::string& command, const fs::path& scene, const fs::path& out) {
    return command == "run" ? runInto(scene, out) : lidmorph({"demo", "--out", out.string()});
}

std::string errorLine(const fs::path& source, const std::string& what) {
    return "lidmorph: error: " + source.string() + ": " + what + "\n";
}

bool isLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// One error line naming a file right in `folder` that could not be written for want of space.
bool namesAFileInWithNoSpace(const std::string& err, const fs::path& folder) {
    const std::string start = "lidmorph: error: " + folder.string() + "/";
    if (err.rfind(start, 0) != 0) return false;
    for (const std::string what : {"cannot write the file", "cannot write the picture"}) {
        const std::string end = ": " + what + ": " + std::strerror(ENOSPC) + "\n";
        if (err.size() <= start.size() + end.size() || err.compare(err.size() - end.size(), end.size(), end) != 0)
            continue;
        const std::string name = err.substr(start.size(), err.size() - end.size() - start.size());
        return name.find('/') == std::string::npos && name.find('\n') == std::string::npos;
    }
    return false;
}

// The non-hidden files and folders under `root`, with the files' contents: a run's, without
// the lock file and staging folders that a killed run leaves for the next one to clear.
std::map<std::string, std::string> runTree(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (const auto& [name, text] : tree(root))
        if (name[0] != '.' && name.find("/.") == std::string::npos) found[name] = text;
    return found;
}

bool hasJournal(const fs::path& out) {
    struct stat info {};
    return ::lstat((out / kJournal).c_str(), &info) == 0;
}

// Kills a command writing into `out` outright after a random part of `time`, the time it takes
// whole or, `inCommit`, once its journal is down and up to `mostMicroseconds` more, so that the
// kill lands in its commit's renames.
ProcessResult killAtRandomMoment(ChildProcess& child, const fs::path& out, std::chrono::steady_clock::duration time,
                                 bool inCommit, int mostMicroseconds, std::mt19937& random) {
    if (!inCommit) {
        std::this_thread::sleep_for(std::uniform_real_distribution<double>(0.0, 1.1)(random) * time);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + 3 * time + std::chrono::seconds(1);
        while (!hasJournal(out) && std::chrono::steady_clock::now() < deadline) {
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, mostMicroseconds)(random)));
    }
    child.signal(SIGKILL);
    return child.wait();
}

// A tmpfs of the given size mounted at `path` for the test's time; `why()` says why not, when
// it could not be (mounting needs root).
class SmallDisk {
public:
    SmallDisk(fs::path path, const char* options) : m_path(std::move(path)) {
        fs::create_directories(m_path);
        if (::geteuid() != 0) {
            m_why = "a small tmpfs needs root to mount";
        } else if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options) != 0) {
            m_why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (m_why.empty()) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& why() const { return m_why; }
    operator const fs::path&() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
    std::string m_why;
};

// Sanitizer builds run the commands several times slower: fewer kills there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 5;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// The user's things that hold names like the runner's staging folders.
const char* const kUserFolders[] = {".lidmorph-backup", ".lidmorph-Ab12Cd", ".lidmorph-000000"};

} // namespace

// Whether the run commits or fails at its commit (a folder of the user's where its picture
// goes), the user's folders named like staging ones stay, with what is in them.
TEST(OutputSafety, FoldersNamedLikeStagingOnesAreTheUsers) {
    struct Case {
        const char* name;
        bool commitFails;
    };
    for (const Case c : {Case{"a run that commits", false}, Case{"a run whose commit fails", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path scene = writeFramesScene(folder, "scene.json", 3, 0.0);
        const fs::path out = folder / "out";
        ASSERT_EQ(runInto(scene, out).status, 0);
        for (const char* user : kUserFolders) folder.write(std::string("out/") + user + "/report.json", "the user's\n");
        if (c.commitFails) folder.write("out/preview.png/mine.txt", "the user's\n");
        const auto before = tree(out);
        const ProcessResult result = runInto(scene, out, {"--preview"});
        EXPECT_EQ(result.status, c.commitFails ? 1 : 0) << result.err;
        const auto after = tree(out);
        for (const char* user : kUserFolders) {
            const std::string file = std::string(user) + "/report.json";
            ASSERT_TRUE(after.count(file)) << file << " removed";
            EXPECT_EQ(after.at(file), "the user's\n");
        }
        if (c.commitFails) {
            EXPECT_EQ(after, before) << "the folder is as it was";
        }
    }
}

// A link at a name the runner writes: where a folder goes it is refused before anything is
// staged, where a file goes it is replaced as a file is; its target is never written.
TEST(OutputSafety, LinksAtTheRunnersNamesAreNeverFollowed) {
    struct Case {
        const char* link;    // in the output folder
        bool toFolder;       // the target is a folder holding scene.json, else a file
        const char* command; // "run", "run --preview", "demo" or "diff"
        int status;          // 2: refused, naming the link
        const char* refusal; // the refusal's text after the link's path
    };
    const Case cases[] = {
        {"rig", true, "demo", 2,
         "is a link where the run writes a folder; the runner follows no link in its output "
         "folder (remove the link, or write to another folder)"},
        {"rig", true, "run", 0, ""},
        {"rig/scene.json", false, "demo", 0, ""},
        {"rig/eye.obj", false, "run", 0, ""},
        {"geo0_frame0001.obj", false, "run", 0, ""},
        {"report.json", false, "run", 0, ""},
        {"preview.png", false, "run --preview", 0, ""},
        {".lidmorph.lock", false, "run", 2,
         "is a link; the runner's lock file is a file of its own, and the runner follows no link in its output folder"},
        {kJournal, false, "run", 2,
         "is a link; the runner's commit journal is a file of its own, and the runner follows no link in its output "
         "folder"},
        {kJournal, false, "diff", 2,
         "is a link; the runner's commit journal is a file of its own, and the runner follows no link in its output "
         "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " with " + c.command);
        TempFolder folder;
        const fs::path scene = writeFramesScene(folder, "scene.json", 2, 0.0);
        const fs::path out = folder / "out";
        ASSERT_EQ(runInto(scene, out).status, 0);
        const fs::path inFolder = folder.write("elsewhere/scene.json", "the user's\n");
        const fs::path file = folder.write("elsewhere.txt", "the user's\n");
        const fs::path target = c.toFolder ? inFolder.parent_path() : file;
        fs::create_directories((out / c.link).parent_path());
        fs::remove(out / c.link);
        fs::create_symlink(target, out / c.link);
        const auto outside = tree(folder / "elsewhere");
        const auto before = tree(out);
        ProcessResult result;
        const std::string command = c.command;
        if (command == "demo") result = lidmorph({"demo", "--out", out.string()});
        if (command == "diff") result = lidmorph({"diff", out.string(), out.string()});
        if (command.rfind("run", 0) == 0)
            result = runInto(scene, out,
                             command == "run --preview" ? std::vector<std::string>{"--preview"}
                                                        : std::vector<std::string>{});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(readFile(folder / "elsewhere.txt"), "the user's\n");
        EXPECT_EQ(tree(folder / "elsewhere"), outside);
        if (c.status == 2) {
            EXPECT_EQ(result.err, errorLine(out / c.link, c.refusal));
            EXPECT_EQ(tree(out), before) << "nothing staged, nothing moved";
            EXPECT_TRUE(isLink(out / c.link));
        } else if (std::string(c.link) == "rig") {
            EXPECT_TRUE(isLink(out / c.link)) << "not the runner's folder: left as it is";
        } else {
            EXPECT_FALSE(isLink(out / c.link)) << "replaced by the run's file";
        }
    }
}

// A run that would replace or remove a file it reads refuses before staging anything. The
// demo's rig played again into the demo's own folder is one: the run would remove rig/.
TEST(OutputSafety, ARunThatWouldReplaceWhatItReadsIsRefused) {
    TempFolder folder;
    const fs::path out = folder / "out";
    ASSERT_EQ(lidmorph({"demo", "--out", out.string()}).status, 0);
    folder.write("out/mine/lid.obj", kLidObj);
    folder.write("out/mine.json", lidScene(R"([{"setAttr": {"blend[0]": 1}}])", R"([{"mesh": "mine/lid.obj"}])"));
    folder.write("outside.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "out/geo0_frame0001.obj"}]})");

    struct Case {
        fs::path scene;
        fs::path out;
        fs::path refused; // the file named in the refusal; empty: the run goes ahead
    };
    // In this order: the last one runs into the demo's folder.
    const Case cases[] = {
        {out / "rig" / "scene.json", out, out / "rig" / "scene.json"},
        {folder / "outside.json", out, out / "geo0_frame0001.obj"},
        {out / "rig" / "scene.json", folder / "replay", {}},
        {out / "mine.json", out, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene.string() + " into " + c.out.string());
        const auto before = tree(out);
        const ProcessResult result = runInto(c.scene, c.out);
        if (!c.refused.empty()) {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, errorLine(c.refused, "the run reads this file and would replace or remove it in " +
                                                           c.out.string() + "; write the run to another folder"));
            EXPECT_EQ(tree(out), before) << "nothing staged, nothing moved";
        } else if (c.out != out) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(tree(out), before) << "the demo's folder, rig/ and all, whole";
        } else {
            EXPECT_EQ(result.status, 0) << "the user's scene and mesh are not the runner's files: " << result.err;
            EXPECT_EQ(readFile(out / "mine" / "lid.obj"), kLidObj);
            EXPECT_TRUE(fs::exists(out / "mine.json"));
        }
    }
    // A mesh reached through a link that the run replaces: the link goes, the mesh stays.
    const fs::path mesh = folder.write("kept/lid.obj", kLidObj);
    fs::remove(out / "geo0_frame0002.obj");
    fs::create_symlink(mesh, out / "geo0_frame0002.obj");
    const fs::path linked = folder.write("linked.json", lidScene("[{}]", R"([{"mesh": "out/geo0_frame0002.obj"}])"));
    const ProcessResult result = runInto(linked, out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(mesh), kLidObj);
    EXPECT_FALSE(isLink(out / "geo0_frame0002.obj"));
}

TEST(OutputSafety, AnOutputPathThatIsNoFolderIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        const char* what;
    };
    for (const Case c : {Case{"a link to nothing", "the output path is a link to nothing"},
                         Case{"a file", "the output path exists and is not a folder"},
                         Case{"a link to a file", "the output path exists and is not a folder"}}) {
        for (const char* command : {"run", "demo"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + command);
            TempFolder folder;
            const fs::path scene = writeFramesScene(folder, "scene.json", 2, 0.0);
            const fs::path out = folder / "out";
            const std::string kind = c.name;
            if (kind == "a file") folder.write("out", "the user's\n");
            if (kind == "a link to nothing") fs::create_symlink(folder / "nowhere", out);
            if (kind == "a link to a file") fs::create_symlink(folder.write("file.txt", "the user's\n"), out);
            const auto before = tree(folder.path());
            const ProcessResult result = play(command, scene, out);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, errorLine(out, c.what));
            EXPECT_EQ(tree(folder.path()), before);
            EXPECT_EQ(isLink(out), kind != "a file") << "the link is left as it was";
        }
    }
}

// Runs into one folder killed outright at random moments, half of them once the commit's
// journal is down, so that they land in its renames: each time the folder then reads, to diff,
// as the earlier run or the new one, whole, never as a mixture.
TEST(OutputSafety, ARunKilledAtAnyMomentLeavesOneRunWhole) {
    TempFolder folder;
    const fs::path scenes[2] = {writeFramesScene(folder, "a.json", 2000, 0.0),
                                writeFramesScene(folder, "b.json", 1500, 0.1)};
    const fs::path copies[2] = {folder / "copy a", folder / "copy b"};
    for (int s = 0; s < 2; ++s) ASSERT_EQ(runInto(scenes[s], copies[s]).status, 0);
    const fs::path out = folder / "out";
    ASSERT_EQ(runInto(scenes[0], out).status, 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runInto(scenes[1], folder / "timed").status, 0);
    const auto runTime = std::chrono::steady_clock::now() - start;

    std::mt19937 random(20);
    int holds = 0, inRenames = 0;
    const int kKills = 12;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int next = 1 - holds;
        ChildProcess child({LIDMORPH_RUNNER_PATH, "run", scenes[next].string(), "--out", out.string()});
        const ProcessResult killed = killAtRandomMoment(child, out, runTime, kill % 2 == 1, 3000, random);
        inRenames += hasJournal(out);

        int equal = -1;
        for (int s = 0; s < 2; ++s) {
            const ProcessResult diff = lidmorph({"diff", out.string(), copies[s].string()});
            ASSERT_TRUE(diff.status == 0 || diff.status == 1) << diff.out << diff.err;
            if (diff.status == 0) {
                EXPECT_EQ(equal, -1) << "equal to both runs";
                equal = s;
            }
        }
        ASSERT_NE(equal, -1) << "the folder holds a mixture (the run ended with " << killed.status << ")";
        EXPECT_FALSE(hasJournal(out)) << "diff finished the commit";
        std::set<std::string> runs;
        for (const std::string& name : entries(out))
            if (name[0] != '.') runs.insert(name);
        std::set<std::string> expected;
        for (const std::string& name : entries(copies[equal])) expected.insert(name);
        EXPECT_EQ(runs, expected) << "no file of the other run left";
        holds = equal;
    }
    std::cout << "[          ] " << inRenames << " of " << kKills << " kills landed in a commit's renames\n";
    EXPECT_GT(inRenames, 0) << "no kill reached a commit; the test no longer tests it";
    const ProcessResult after = runInto(scenes[0], out);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(entries(out), entries(copies[0])) << "the next run clears what the killed ones left";
}

// A disk that fills while a run writes: the error names the file where it would have gone and
// the system's reason, and the earlier run stays whole.
TEST(OutputSafety, AFullDiskSaysWhyAndLeavesTheEarlierRun) {
    TempFolder folder;
    const SmallDisk disk(folder / "disk", "size=256k");
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    const fs::path small = writeFramesScene(folder, "small.json", 3, 0.0);
    const fs::path large = writeFramesScene(folder, "large.json", 600, 0.1);
    const fs::path out = disk / "out";
    struct Case {
        const char* command;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"run", {"run", large.string(), "--out", out.string(), "--points"}},
                          {"run --preview", {"run", large.string(), "--out", out.string(), "--preview"}},
                          {"demo", {"demo", "--out", out.string()}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(runInto(small, out).status, 0);
        const auto before = tree(out);
        const ProcessResult result = lidmorph(c.args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(namesAFileInWithNoSpace(result.err, out)) << result.err;
        EXPECT_EQ(result.err.find(".lidmorph-"), std::string::npos) << "no staging path";
        EXPECT_EQ(tree(out), before);
    }
}

TEST(OutputSafety, AFolderThatCannotBeWrittenIsRefusedAndLeftAsItWas) {
    TempFolder folder;
    const fs::path scene = writeFramesScene(folder, "scene.json", 3, 0.0);
    const fs::path out = folder / "out";
    ASSERT_EQ(runInto(scene, out).status, 0);
    const auto before = tree(out);
    std::string reason;
    struct Restore {
        fs::path path;
        bool mounted = false;
        ~Restore() {
            if (mounted) ::umount2(path.c_str(), MNT_DETACH);
            std::error_code ignored;
            fs::permissions(path, fs::perms::owner_all, ignored);
        }
    } restore{out};
    if (::geteuid() == 0) {
        // Permissions do not stop root: a read-only mount of the folder on itself does.
        if (::mount(out.c_str(), out.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            (restore.mounted = true,
             ::mount(nullptr, out.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
            GTEST_SKIP() << "cannot make a read-only mount here: " << std::strerror(errno);
        reason = std::strerror(EROFS);
    } else {
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
        reason = std::strerror(EACCES);
    }
    for (const char* command : {"run", "demo"}) {
        SCOPED_TRACE(command);
        const ProcessResult result = play(command, scene, out);
        EXPECT_EQ(result.status, 2) << "as for a folder that cannot be made";
        EXPECT_EQ(result.err, errorLine(out, "cannot write in the output folder: " + reason));
        EXPECT_EQ(tree(out), before);
    }
    const ProcessResult diff = lidmorph({"diff", out.string(), out.string()});
    EXPECT_EQ(diff.status, 0) << "a folder that cannot be written still reads: " << diff.err;
}

// diff reads a folder while runs commit into it, time and again: always one run, whole.
TEST(OutputSafety, DiffWhileRunsCommitReadsOneRunWhole) {
    TempFolder folder;
    const fs::path scenes[2] = {writeFramesScene(folder, "a.json", 600, 0.0),
                                writeFramesScene(folder, "b.json", 400, 0.1)};
    const fs::path copy = folder / "copy a", out = folder / "out";
    ASSERT_EQ(runInto(scenes[0], copy).status, 0);
    ASSERT_EQ(runInto(scenes[0], out).status, 0);
    std::atomic<bool> done{false};
    std::thread runs([&] {
        for (int r = 0; r < 8; ++r) runInto(scenes[(r + 1) % 2], out);
        done = true;
    });
    int diffs = 0, equal = 0;
    while (!done) {
        const ProcessResult diff = lidmorph({"diff", out.string(), copy.string()});
        EXPECT_TRUE(diff.status == 0 || diff.status == 1) << diff.err;
        EXPECT_EQ(diff.err, "");
        ++diffs;
        equal += diff.status == 0;
    }
    runs.join();
    EXPECT_GT(diffs, 0);
    std::cout << "[          ] " << diffs << " diffs, " << equal << " equal to the first run\n";
}

// The next run into a folder finishes a commit killed in its renames before anything else:
// even when that run's own commit then fails, the folder holds the killed run whole.
TEST(OutputSafety, TheNextRunFinishesACommitKilledInItsRenames) {
    TempFolder folder;
    const fs::path earlier = writeFramesScene(folder, "a.json", 300, 0.0);
    const fs::path killedScene = writeFramesScene(folder, "b.json", 2000, 0.1);
    const fs::path copy = folder / "copy b", out = folder / "out";
    ASSERT_EQ(runInto(killedScene, copy).status, 0);
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        ASSERT_EQ(runInto(earlier, out).status, 0);
        ChildProcess child({LIDMORPH_RUNNER_PATH, "run", killedScene.string(), "--out", out.string()});
        struct stat info {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::lstat((out / kJournal).c_str(), &info) != 0 && std::chrono::steady_clock::now() < deadline) {
        }
        child.signal(SIGKILL);
        child.wait();
        caught = ::lstat((out / kJournal).c_str(), &info) == 0;
    }
    if (!caught) GTEST_SKIP() << "no kill landed in a commit's renames";
    folder.write("out/preview.png/mine.txt", "the user's\n");
    const ProcessResult failed = runInto(earlier, out, {"--preview"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find("the output folder is as it was"), std::string::npos) << failed.err;
    const ProcessResult diff = lidmorph({"diff", out.string(), copy.string()});
    EXPECT_EQ(diff.status, 0) << "the killed run, whole\n" << diff.out << diff.err;
    EXPECT_EQ(readFile(out / "preview.png" / "mine.txt"), "the user's\n");
}

// `demo` and `run` into one folder, in turn, each killed outright at a random moment, half the
// time once its journal is down, so that many kills land in a commit's renames; a demo's rig
// goes into a rig/ that the run before it removed. After every kill, diff finishes what the
// killed command left and the folder is one complete run of the two, never a mixture.
TEST(OutputSafety, ADemoAndARunKilledInTurnLeaveOneOfThemWhole) {
    TempFolder folder;
    const fs::path scene = writeFramesScene(folder, "run.json", 300, 0.1);
    const fs::path out = folder / "out";
    struct Command {
        const char* name;
        std::vector<std::string> args;
        fs::path copy;
        std::chrono::steady_clock::duration time{};
        int kills = 0, beforeJournal = 0, inRenames = 0, finished = 0;
    };
    Command commands[2] = {
        {"demo", {LIDMORPH_RUNNER_PATH, "demo", "--out", out.string()}, folder / "copy demo"},
        {"run", {LIDMORPH_RUNNER_PATH, "run", scene.string(), "--out", out.string()}, folder / "copy run"}};
    ASSERT_EQ(lidmorph({"demo", "--out", commands[0].copy.string()}).status, 0);
    ASSERT_EQ(runInto(scene, commands[1].copy).status, 0);
    for (Command& command : commands) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> timed = command.args;
        timed[timed.size() - 1] = (folder / "timed").string();
        ASSERT_EQ(runProcess(timed).status, 0);
        command.time = std::chrono::steady_clock::now() - start;
    }
    ASSERT_EQ(runInto(scene, out).status, 0);

    std::mt19937 random(28);
    const int kKills = 300 / kSanitizerSlowdown;
    int holds = 1, mixtures = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        Command& command = commands[kill % 2];
        ChildProcess child(command.args);
        const ProcessResult killed = killAtRandomMoment(child, out, command.time, kill % 4 >= 2, 2000, random);
        ++command.kills;
        if (hasJournal(out)) {
            ++command.inRenames;
        } else if (killed.status == 0) {
            ++command.finished;
        } else {
            ++command.beforeJournal;
        }

        int equal = -1;
        for (int c = 0; c < 2; ++c) {
            const ProcessResult diff = lidmorph({"diff", out.string(), commands[c].copy.string()});
            ASSERT_TRUE(diff.status == 0 || diff.status == 1)
                << "the folder cannot be read after a " << command.name << " was killed: " << diff.err;
            if (diff.status == 0) equal = c;
        }
        ASSERT_FALSE(hasJournal(out)) << "diff finished the commit";
        if (equal < 0 || runTree(out) != runTree(commands[equal].copy)) {
            ++mixtures;
            ADD_FAILURE() << "the folder holds a mixture after a " << command.name << " was killed";
            break;
        }
        EXPECT_TRUE(equal == holds || equal == kill % 2) << "neither the run before nor the one killed";
        holds = equal;
    }
    for (const Command& command : commands) {
        std::cout << "[          ] " << command.name << ": " << command.kills << " kills, " << command.beforeJournal
                  << " before its journal, " << command.inRenames << " in its commit's renames, " << command.finished
                  << " after it had finished\n";
        EXPECT_GT(command.inRenames, 0) << "no kill of a " << command.name << " reached its commit";
    }
    std::cout << "[          ] mixtures: " << mixtures << "\n";
    const ProcessResult after = runInto(scene, out);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(tree(out), tree(commands[1].copy)) << "the next run clears what the killed ones left";
}

// `--out` a link to a folder, with a trailing separator or without: the link is read once as
// the command starts and the command works in the folder it leads to, which then holds the
// run whole and nothing else of the runner's; the link stays as it was.
TEST(OutputSafety, AnOutputLinkToAFolderIsReadOnceAndTheRunGoesWhereItLeads) {
    for (const char* ending : {"", "/"}) {
        for (const char* command : {"run", "demo"}) {
            SCOPED_TRACE(std::string(command) + " --out link" + ending);
            TempFolder folder;
            const fs::path scene = writeFramesScene(folder, "scene.json", 3, 0.0);
            const fs::path target = folder / "target", link = folder / "link", copy = folder / "copy";
            folder.write("target/notes.txt", "the user's\n");
            fs::create_symlink(target, link);
            const std::string out = link.string() + ending;
            const auto playInto = [&](const std::string& into) { return play(command, scene, into); };
            ASSERT_EQ(playInto(copy.string()).status, 0);
            for (int again = 0; again < 2; ++again) {
                const ProcessResult result = playInto(out);
                EXPECT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.err, "");
            }
            EXPECT_TRUE(isLink(link));
            std::map<std::string, std::string> expected = tree(copy);
            expected["notes.txt"] = "the user's\n";
            EXPECT_EQ(tree(target), expected) << "the run, whole, and no journal, lock or staging folder";
            const ProcessResult diff = lidmorph({"diff", out, copy.string()});
            EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
        }
    }
}

// A disk out of inodes at any step, from making the output folder to staging the frames, is
// one failure, status 1 with the system's reason; it leaves nothing behind, neither a folder
// made on the way nor a staging folder or its marker, and the earlier run stays whole.
TEST(OutputSafety, ADiskOutOfInodesAtAnyStepIsOneStatusAndLeavesNothing) {
    TempFolder folder;
    const SmallDisk disk(folder / "disk", "size=8m,nr_inodes=400");
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    const fs::path small = writeFramesScene(folder, "small.json", 2, 0.0);
    const fs::path large = writeFramesScene(folder, "large.json", 40, 0.1);
    ASSERT_EQ(runInto(small, disk / "out").status, 0);
    for (int left = 0; left <= 6; ++left) {
        for (const char* into : {"out", "new/deeper/out"}) {
            for (const char* command : {"run", "demo"}) {
                SCOPED_TRACE(std::string(command) + " into " + into + " with " + std::to_string(left) + " inodes left");
                const fs::path out = disk / into;
                const auto before = tree(disk);
                std::vector<fs::path> filled;
                for (int i = 0;; ++i) {
                    const fs::path file = disk / ("fill" + std::to_string(i));
                    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    if (fd < 0) break;
                    ::close(fd);
                    filled.push_back(file);
                }
                ASSERT_GE(filled.size(), static_cast<std::size_t>(left));
                for (int i = 0; i < left; ++i) {
                    fs::remove(filled.back());
                    filled.pop_back();
                }
                const ProcessResult result = play(command, large, out);
                for (const fs::path& file : filled) fs::remove(file);
                EXPECT_EQ(result.status, 1) << result.err;
                const std::string reason = std::string(": ") + std::strerror(ENOSPC) + "\n";
                EXPECT_TRUE(result.err.size() > reason.size() &&
                            result.err.compare(result.err.size() - reason.size(), reason.size(), reason) == 0)
                    << result.err;
                EXPECT_EQ(result.err.find(".lidmorph-"), std::string::npos) << "no staging path: " << result.err;
                EXPECT_EQ(tree(disk), before);
            }
        }
    }
}
