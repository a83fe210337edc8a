// An output folder holds exactly one run: after a run killed outright, after a longer run or
// the demo, beside files of the user's, and with two runs started into it at once.
#include "LidFixture.h"
#include "LongRun.h"

#include <algorithm>
#include <csignal>

using namespace runner_tests;

namespace {

// Writes a scene of `frames` frames on `geometries` copies of the small lid as `name`.
fs::path writeLidScene(const TempFolder& folder, const std::string& name, int frames, int geometries) {
    // The mesh goes beside the scene because the geometry entries name it by a relative path.
    // Scenes written into the same folder share this one file, rewritten each time with the same
    // text.
    folder.write("small.obj", kLidObj);
    std::string frameList, geometryList;
    // The blends cycle through 0, 0.5 and 1: frame index 4 gives 4 % 3 * 0.5 = 0.5. The separator
    // is empty for the first entry, so the list stays valid JSON.
    for (int f = 0; f < frames; ++f)
        frameList += std::string(f ? ", " : "") + R"({"setAttr": {"blend[0]": )" + std::to_string(f % 3 * 0.5) + "}}";
    for (int g = 0; g < geometries; ++g) geometryList += std::string(g ? ", " : "") + R"({"mesh": "small.obj"})";
    return folder.write(name, lidScene("[" + frameList + "]", "[" + geometryList + "]"));
}

// The names a run of the scene above writes, with `extra` besides.
std::set<std::string> runFiles(int frames, int geometries, std::set<std::string> extra = {}) {
    // `extra` is taken by value, so the set can be built in it without touching the caller's.
    extra.insert("report.json");
    for (int g = 0; g < geometries; ++g) {
        // Geometries count from 0 but frames from 1: runFiles(2, 1) is report.json,
        // geo0_frame0001.obj and geo0_frame0002.obj.
        for (int f = 1; f <= frames; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "geo%d_frame%04d.obj", g, f);
            extra.insert(name);
        }
    }
    return extra;
}

ProcessResult run(const fs::path& scene, const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"run", scene.string(), "--out", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return lidmorph(args);
}

// The whole of stderr, newline included: the tests compare it for equality, so a second line of
// output would fail them.
std::string busyLine(const fs::path& out) {
    return "lidmorph: error: " + out.string() + ": another run is writing into this folder\n";
}

} // namespace

TEST(OneRun, ARunKilledOutrightIsClearedByTheNextRun) {
    TempFolder folder;
    const fs::path longScene = writeLongScene(folder);
    const fs::path earlier = writeLidScene(folder, "earlier.json", 3, 1);
    // One frame fewer than the earlier scene, so a leftover geo0_frame0003.obj would show in the
    // last check.
    const fs::path next = writeLidScene(folder, "next.json", 2, 1);
    const fs::path out = folder / "out";
    ASSERT_EQ(run(earlier, out).status, 0);
    // Copied before the kill, as the reference the earlier run is compared with afterwards.
    fs::copy(out, folder / "copy", fs::copy_options::recursive);

    ChildProcess killed({LIDMORPH_RUNNER_PATH, "run", longScene.string(), "--out", out.string()});
    ASSERT_TRUE(waitForStagedFrames(out)) << "the run staged no frames";
    killed.signal(SIGKILL);
    // SIGKILL cannot be caught, so the runner gets no chance to clean up, and the status is the
    // negated signal number. A run stopped by SIGTERM exits by itself with 128 + 15 = 143 instead.
    ASSERT_EQ(killed.wait().status, -SIGKILL);
    // What no run can help: its lock file and its staging folder stay, beside the earlier run.
    std::set<std::string> left = entries(out);
    EXPECT_EQ(left.erase(".lidmorph.lock"), 1u);
    // Only the start of the staging folder's name is known here. Exactly one such entry is taken
    // out, so a second staging folder would fail the comparison below.
    const auto staging = std::find_if(left.begin(), left.end(),
                                      [](const std::string& name) { return name.rfind(".lidmorph-", 0) == 0; });
    ASSERT_NE(staging, left.end());
    left.erase(staging);
    EXPECT_EQ(left, runFiles(3, 1));
    const ProcessResult same = lidmorph({"diff", out.string(), (folder / "copy").string()});
    EXPECT_EQ(same.status, 0) << "diff reads the earlier run past what the killed one left\n" << same.out << same.err;

    // The killed run's lock file is still there, so this also shows that the file's mere presence
    // does not make the folder count as in use.
    const ProcessResult result = run(next, out);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(entries(out), runFiles(2, 1)) << "no staging folder, no lock file, no frame of the earlier run";
}

TEST(OneRun, AShortRunAfterALongOneLeavesNothingOfItButTheUsersFiles) {
    TempFolder folder;
    const fs::path longer = writeLidScene(folder, "long.json", 30, 2);
    const fs::path shorter = writeLidScene(folder, "short.json", 10, 1);
    const fs::path out = folder / "out";
    // Only the long run gets these options, so a preview.png or points found after the short run
    // would be leftovers.
    ASSERT_EQ(run(longer, out, {"--preview", "--points"}).status, 0);
    ASSERT_EQ(entries(out), runFiles(30, 2, {"preview.png"}));
    folder.write("out/notes.txt", "the user's\n");
    // Named like a frame of the long run but one level down: clearing old frames by name through
    // subfolders would delete it.
    folder.write("out/mine/geo0_frame0020.obj", "the user's\n");

    const ProcessResult result = run(shorter, out);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(entries(out), runFiles(10, 1, {"notes.txt", "mine"}));
    EXPECT_EQ(readFile(folder / "out" / "notes.txt"), "the user's\n");
    EXPECT_EQ(entries(out / "mine"), std::set<std::string>{"geo0_frame0020.obj"});
    // The report must be the short run's own, with nothing carried over from the one written with
    // --points.
    EXPECT_FALSE(readReport(out)["frames"][0]["geometry"][0].contains("points"));
    // The folder is the short run, as diff reads it.
    ASSERT_EQ(run(shorter, folder / "fresh").status, 0);
    const ProcessResult same = lidmorph({"diff", out.string(), (folder / "fresh").string()});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
}

TEST(OneRun, ARunAfterTheDemoLeavesNothingOfItButTheUsersFiles) {
    TempFolder folder;
    const fs::path scene = writeLidScene(folder, "lid.json", 3, 1);
    const fs::path out = folder / "out";
    const ProcessResult demo = lidmorph({"demo", "--out", out.string()});
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The user's file sits inside the demo's own folder, so the next run has to empty rig of the
    // demo's files yet keep the folder.
    folder.write("out/rig/notes.txt", "the user's\n");

    const ProcessResult result = run(scene, out);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(entries(out), runFiles(3, 1, {"rig"}));
    EXPECT_EQ(entries(out / "rig"), std::set<std::string>{"notes.txt"});
}

TEST(OneRun, ARunIntoAFolderInUseIsRefusedAndLeavesNoTrace) {
    TempFolder folder;
    const fs::path longScene = writeLongScene(folder);
    const fs::path shorter = writeLidScene(folder, "short.json", 2, 1);
    const fs::path out = folder / "out";
    folder.write("out/notes.txt", "the user's\n");
    // Taken once both scenes and the note are written, so the final comparison sees only what the
    // runs change.
    const auto before = tree(folder.path());

    ChildProcess first({LIDMORPH_RUNNER_PATH, "run", longScene.string(), "--out", out.string()});
    ASSERT_TRUE(waitForStagedFrames(out)) << "the run staged no frames";
    // Holds the names right in the folder, the first run's lock and staging folder among them.
    // Frames it goes on staging do not change this set, so a difference comes from the second run.
    const std::set<std::string> during = entries(out);
    const ProcessResult second = run(shorter, out);
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, busyLine(out));
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(entries(out), during);

    // SIGTERM, unlike SIGKILL, lets the first run remove its staging folder and lock file before
    // it ends.
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait().status, 143);
    EXPECT_EQ(tree(folder.path()), before);
}

// Started together, either may win; the folder ends as one run, whole.
TEST(OneRun, TwoRunsStartedAtOnceLeaveOneRunWhole) {
    TempFolder folder;
    const fs::path a = writeLidScene(folder, "a.json", 6, 2);
    const fs::path b = writeLidScene(folder, "b.json", 3, 1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A fresh folder for each attempt, so neither run finds files of an earlier race.
        const fs::path out = folder / ("out" + std::to_string(attempt));
        ChildProcess runA({LIDMORPH_RUNNER_PATH, "run", a.string(), "--out", out.string()});
        ChildProcess runB({LIDMORPH_RUNNER_PATH, "run", b.string(), "--out", out.string()});
        const ProcessResult resultA = runA.wait(), resultB = runB.wait();
        for (const ProcessResult* result : {&resultA, &resultB}) {
            // Both may succeed, when one finishes before the other claims the folder; a loser must
            // be refused with exactly the busy line.
            EXPECT_TRUE(result->status == 0 || (result->status == 2 && result->err == busyLine(out)))
                << result->status << ": " << result->err;
        }
        // Rules out the two runs refusing each other.
        EXPECT_TRUE(resultA.status == 0 || resultB.status == 0);
        const std::set<std::string> found = entries(out);
        EXPECT_TRUE(found == runFiles(6, 2) || found == runFiles(3, 1)) << found.size() << " files";
        // The file count tells whose run it is, 6 * 2 + 1 = 13 against 3 * 1 + 1 = 4, and the
        // report must have that same run's frame count.
        EXPECT_EQ(readReport(out)["frames"].size(), found.size() == runFiles(6, 2).size() ? 6u : 3u);
    }
}
