// The output folder in process, on hand-made folders: a commit that cannot finish, a staging
// folder that cannot be made, a second writer, what dead runs left, and which files a commit
// removes as the runner's.
#include "../TempFolder.h"

#include "runner/CommitJournal.h"
#include "runner/OutputFolder.h"
#include "report/OutputNames.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace runner_tests;
using runner::OutputFolder;

namespace {

void stageFile(OutputFolder& out, const std::string& name, const std::string& text) {
    // stage() only hands back a path to write to. The text stays in the staging folder, and the
    // output folder shows the name once commit() has put it in place.
    writeFile(out.stage(name), text);
}

// An earlier run's files, one the new run leaves out and a file of the user's.
void writeEarlierRun(const TempFolder& folder) {
    folder.write("out/report.json", "earlier report\n");
    folder.write("out/geo0_frame0001.obj", "earlier frame 1\n");
    // Frame 9 has a runner's file name but is not staged again, so a commit that finishes would
    // remove it. One that fails must leave it there.
    folder.write("out/geo0_frame0009.obj", "earlier frame 9\n");
    folder.write("out/notes.txt", "the user's\n");
}

struct UnfinishedCommit {
    // Becomes the last part of the test's name, where gtest accepts letters, digits and
    // underscores only.
    const char* name;
    const char* inTheWay;     // the user's, made before the commit; a trailing '/' makes a folder
    const char* stagedSecond; // staged between the first frame and the report, cannot be put in place
    const char* says;
};

// In the first case out/preview.png is a folder with a file in it, so a file cannot take its name.
// In the second out/rig is a plain file, so rig/scene.json has no folder to go into.
const UnfinishedCommit kUnfinished[] = {
    {"AFolderWhereAFileGoes", "preview.png/", "preview.png", "preview.png: cannot put the file in place: "},
    {"AFileWhereAFolderGoes", "rig", "rig/scene.json", "rig/scene.json: cannot put the file in place: "},
};

class CommitThatCannotFinish : public testing::TestWithParam<UnfinishedCommit> {};

} // namespace

TEST_P(CommitThatCannotFinish, LeavesTheFolderAsItWasAndSaysSo) {
    const UnfinishedCommit& c = GetParam();
    TempFolder folder;
    writeEarlierRun(folder);
    const std::string inTheWay = c.inTheWay;
    // "preview.png/" becomes out/preview.png/mine.txt, so the folder in the way is not empty and
    // holds something the commit could lose.
    if (inTheWay.back() == '/') {
        folder.write("out/" + inTheWay + "mine.txt", "the user's\n");
    } else {
        folder.write("out/" + inTheWay, "the user's\n");
    }
    // Taken before the OutputFolder exists, so a lock, journal or staging folder left behind shows
    // up as a difference at the end.
    const auto before = tree(folder.path());
    std::string error;
    {
        // The inner block ends the OutputFolder before the trees are compared, because its lock
        // goes only when it is destroyed.
        OutputFolder out(folder / "out");
        stageFile(out, "geo0_frame0001.obj", "new frame 1\n");
        stageFile(out, c.stagedSecond, "new\n");
        stageFile(out, "report.json", "new report\n");
        // No FAIL() is needed after the commit: if it does not throw, error stays empty and both
        // searches below fail.
        try {
            out.commit();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("the output folder is as it was"), std::string::npos) << error;
    EXPECT_EQ(tree(folder.path()), before) << "no file replaced, removed or added, no staging folder left";
}

INSTANTIATE_TEST_SUITE_P(InTheWay, CommitThatCannotFinish, testing::ValuesIn(kUnfinished),
                         [](const testing::TestParamInfo<UnfinishedCommit>& info) { return info.param.name; });

TEST(OutputFolder, CommitReplacesTheRunnersFilesAndNoOneElses) {
    TempFolder folder;
    for (const char* earlier : {"report.json", "preview.png", "geo0_frame0001.obj", "geo0_frame0002.obj",
                                "geo1_frame0001.obj", "geo0_frame00001.obj", "rig/scene.json", "rig/lids.obj"})
        folder.write(std::string("out/") + earlier, "earlier\n");
    // Each name comes close to a runner's in one way: a suffix after .obj, a runner's name inside
    // another folder, a stranger inside rig, a folder named like a frame, or the prefix of staging
    // folders on a plain file.
    const std::map<std::string, std::string> users = {
        {"notes.txt", "the user's\n"},         {"geo0_frame0001.obj.bak", "the user's\n"},
        {"mine/report.json", "the user's\n"},  {"mine/geo0_frame0005.obj", "the user's\n"},
        {"rig/notes.txt", "the user's\n"},     {"geo0_frame0007.obj/keep.txt", "the user's\n"},
        {".lidmorph-settings", "the user's\n"}};
    for (const auto& [name, text] : users) folder.write("out/" + name, text);
    {
        OutputFolder out(folder / "out");
        stageFile(out, "geo0_frame0001.obj", "new frame 1\n");
        stageFile(out, "report.json", "new report\n");
        out.commit();
    }
    // Of the runner's earlier files only the two staged again are left, with their new text. The
    // rig folder outlives its scene.json and lids.obj because the user's notes.txt is still in it.
    std::map<std::string, std::string> expected = {{"report.json", "new report\n"},
                                                   {"geo0_frame0001.obj", "new frame 1\n"},
                                                   {"mine", "(folder)"},
                                                   {"rig", "(folder)"},
                                                   {"geo0_frame0007.obj", "(folder)"}};
    // Adds the user's files with their text unchanged. insert() keeps an entry that already
    // exists, but no name is in both maps.
    expected.insert(users.begin(), users.end());
    EXPECT_EQ(tree(folder / "out"), expected);
}

TEST(OutputFolder, StageReportsAFolderItCannotMake) {
    TempFolder folder;
    OutputFolder out(folder / "out");
    // The parent of a staged top-level file is the staging folder itself. A plain file called rig
    // in it makes the next stage() fail, since rig/scene.json needs a folder of that name.
    writeFile(out.stage("report.json").parent_path() / "rig", "a file where the next name wants a folder\n");
    try {
        out.stage("rig/scene.json");
        FAIL() << "staged into a folder that could not be made";
    } catch (const std::runtime_error& e) {
        // Only the start of the message is compared; whatever follows the last colon is left open.
        EXPECT_NE(std::string(e.what()).find("rig/scene.json: cannot make the folder to stage it in: "),
                  std::string::npos)
            << e.what();
    }
}

// Locks are held per open file, so a second writer in the same process is refused as one in
// another process is.
TEST(OutputFolder, ASecondWriterIsRefusedAndLeavesNoTrace) {
    TempFolder folder;
    const fs::path path = folder / "new" / "out";
    std::optional<OutputFolder> first(std::in_place, path);
    stageFile(*first, "report.json", "first\n");
    const auto during = tree(folder.path());
    try {
        OutputFolder second(path);
        FAIL() << "a second writer was let in";
    } catch (const base::InputError& e) {
        EXPECT_EQ(e.source(), path.string());
        EXPECT_STREQ(e.what(), "another run is writing into this folder");
    }
    EXPECT_EQ(tree(folder.path()), during);
    first.reset();
    EXPECT_EQ(entries(folder.path()), std::set<std::string>{}) << "the folders it made and its lock go with it";
    { OutputFolder third(path); }
}

TEST(OutputFolder, RemovesWhatDeadRunsStagedAndNothingElse) {
    TempFolder folder;
    folder.write("out/.lidmorph-Ab12yZ/geo0_frame0001.obj", "a dead run's\n");
    folder.write("out/.lidmorph-000000/rig/scene.json", "a dead run's\n");
    fs::create_directories(folder / "out" / ".lidmorph-q1w2e3");
    for (const char* dead : {".lidmorph-Ab12yZ", ".lidmorph-000000", ".lidmorph-q1w2e3"})
        runner::markStaging(folder / "out" / dead);
    // Runs killed after making their staging folder, before or while marking it.
    fs::create_directories(folder / "out" / ".lidmorph-k1ll3d");
    folder.write(std::string("out/.lidmorph-h4lfm4/") + report::kStagingMarkerName, "");
    folder.write(std::string("out/") + report::kOutputLockName, ""); // held by no one
    // Named like staging folders, but without the marker a run writes into its own.
    const std::set<std::string> users = {".lidmorph-notes", ".lidmorph-config", "report.json", ".lidmorph-Ab12Cd",
                                         ".lidmorph-backup"};
    folder.write("out/.lidmorph-Ab12Cd/geo0_frame0001.obj", "the user's\n");
    folder.write("out/.lidmorph-backup/report.json", "the user's\n");
    folder.write("out/.lidmorph-notes/keep.txt", "the user's\n");
    folder.write("out/.lidmorph-config", "the user's\n");
    folder.write("out/report.json", "an earlier run's\n");
    {
        OutputFolder out(folder / "out");
        std::set<std::string> names = entries(folder / "out");
        EXPECT_EQ(names.erase(report::kOutputLockName), 1u);
        for (const std::string& user : users) EXPECT_EQ(names.erase(user), 1u) << user;
        EXPECT_EQ(names, std::set<std::string>{}) << "no staging folder until the run stages a file";
    }
    EXPECT_EQ(entries(folder / "out"), users);
    EXPECT_EQ(readFile(folder / "out" / "report.json"), "an earlier run's\n");
}

TEST(OutputFolder, NamesTheRunnersFilesOnly) {
    for (const char* name :
         {"report.json", "preview.png", "geo0_frame0001.obj", "geo12_frame00042.obj", "geo0_frame1.obj",
          "rig/scene.json", "rig/lids.obj", "rig/eye.obj", "rig/upper_closed.obj", "rig/lower_closed.obj"})
        EXPECT_TRUE(report::isRunnerFile(name)) << name;
    for (const char* name :
         {"notes.txt", "report.json.bak", "geo0_frame0001.obj.bak", "geo_frame0001.obj", "geo0_frame.obj",
          "geo0_frame0000.obj", "geo0_frame2147483648.obj", "geo0_frame+001.obj", "geo0_frame0001.OBJ",
          "geo0_frame-001.obj", "geo+1_frame0001.obj", "geo0frame0001.obj", "Report.json", "mine/report.json",
          "mine/geo0_frame0001.obj", "rig/notes.txt", "rig/geo0_frame0001.obj", "scene.json", ".lidmorph.lock"})
        EXPECT_FALSE(report::isRunnerFile(name)) << name;
    TempFolder folder;
    OutputFolder out(folder / "out");
    EXPECT_THROW(out.stage("notes.txt"), std::logic_error);
}

// A journal is the folder's, and so as much the user's input as any file there: one the runner
// did not write, or one that names a folder of the user's, is refused with the folder untouched.
TEST(OutputFolder, RefusesAJournalItDidNotWrite) {
    struct Case {
        const char* name;
        const char* journal;
        const char* says;
        const char* refused = nullptr; // the path the refusal names, in the test's folder; none: the journal
    };
    const char* const throughALink = "is a link; the runner follows no link in its output folder; the interrupted "
                                     "commit cannot be finished";
    const Case cases[] = {
        {"not a journal", "hello\n", "not a commit journal of the runner's (no lidmorph-commit/1 line)"},
        {"cut short", "lidmorph-commit/1\nstaging .lidmorph-Ab12Cd\nplace report.json\n",
         "not a commit journal of the runner's (cut short)"},
        {"a name out of the folder", "lidmorph-commit/1\nstaging .lidmorph-Ab12Cd\nplace ../../notes.txt\nend\n",
         "not a commit journal of the runner's (a line it cannot read)"},
        {"a file of the user's", "lidmorph-commit/1\nstaging .lidmorph-Ab12Cd\naside notes.txt\nend\n",
         "not a commit journal of the runner's (a line it cannot read)"},
        {"a folder of the user's", "lidmorph-commit/1\nstaging .lidmorph-Ab12Cd\nplace report.json\nend\n",
         "names .lidmorph-Ab12Cd, which is not a staging folder of the runner's"},
        {"an earlier file through a link", "lidmorph-commit/1\nstaging .lidmorph-q1w2e3\naside rig/scene.json\nend\n",
         throughALink, "out/rig"},
        {"a staged file through a link", "lidmorph-commit/1\nstaging .lidmorph-q1w2e3\nplace rig/scene.json\nend\n",
         throughALink, "out/rig"},
        {"a staging folder that is not there", "lidmorph-commit/1\nstaging .lidmorph-zz9zz9\nplace report.json\nend\n",
         "names .lidmorph-zz9zz9, which is not there; the interrupted commit cannot be finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("out/.lidmorph-Ab12Cd/report.json", "the user's\n");
        folder.write("notes.txt", "the user's\n");
        folder.write("out/notes.txt", "the user's\n");
        folder.write("out/report.json", "an earlier run's\n");
        // A staging folder of the runner's, and its rig/ a link to a folder outside.
        folder.write("out/.lidmorph-q1w2e3/rig/scene.json", "staged\n");
        runner::markStaging(folder / "out" / ".lidmorph-q1w2e3");
        folder.write("elsewhere/scene.json", "the user's\n");
        fs::create_symlink(folder / "elsewhere", folder / "out" / "rig");
        folder.write(std::string("out/") + report::kCommitJournalName, c.journal);
        const auto before = tree(folder.path());
        try {
            OutputFolder out(folder / "out");
            FAIL() << "opened";
        } catch (const base::InputError& e) {
            EXPECT_EQ(e.source(), c.refused ? (folder / c.refused).string()
                                            : (folder / "out" / report::kCommitJournalName).string());
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(tree(folder.path()), before);
    }
}

// A reader waits while a live run puts its files in place, and says so past its bound.
TEST(OutputFolder, AReaderWaitsForALiveCommitWithinItsBound) {
    TempFolder folder;
    OutputFolder live(folder / "out");
    folder.write(std::string("out/") + report::kCommitJournalName, "as a live run's commit holds it\n");
    try {
        runner::settleRunFolder(folder / "out", 1.0);
        FAIL() << "read while the commit went on";
    } catch (const base::InputError& e) {
        EXPECT_EQ(e.source(), (folder / "out").string());
        EXPECT_STREQ(e.what(), "another run is putting its files in place here; gave up waiting after 1 s");
    }
    fs::remove(folder / "out" / report::kCommitJournalName);
    EXPECT_NO_THROW(runner::settleRunFolder(folder / "out", 1.0));
}

// Frame files are named by one rule and read back by it, by the commit (which frames are the
// runner's to remove) and by diff (which frames a run holds) alike.
TEST(OutputNames, FramesAreNamedAndReadByOneRule) {
    struct Made {
        std::size_t geometry;
        int frame;
        std::size_t frameCount;
        const char* name;
    };
    const Made made[] = {{0, 1, 3, "geo0_frame0001.obj"},
                         {2, 42, 10000, "geo2_frame00042.obj"},
                         {12, 123456, 200000, "geo12_frame123456.obj"},
                         {0, 2147483647, 2147483647, "geo0_frame2147483647.obj"}};
    for (const Made& m : made) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(report::frameFileName(m.geometry, m.frame, m.frameCount), m.name);
        const std::optional<report::FrameFile> read = report::parseFrameFileName(m.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->geometry, m.geometry);
        EXPECT_EQ(read->frame, m.frame);
    }
    const std::optional<report::FrameFile> padded = report::parseFrameFileName("geo003_frame1.obj");
    ASSERT_TRUE(padded) << "any padding";
    EXPECT_EQ(padded->geometry, 3u);
    EXPECT_EQ(padded->frame, 1);
    for (const char* name : {"geo0_frame0000.obj", "geo0_frame2147483648.obj", "geo99999999999999999999_frame1.obj",
                             "geo0_frame.obj", "geo_frame1.obj", "geo0_frame-1.obj", "geo0_frame 1.obj",
                             "geo0_frame1_frame1.obj", "geo0_frame1.obj.bak", "geo0frame1.obj"})
        EXPECT_FALSE(report::parseFrameFileName(name)) << name;
}

// A crash can stop a commit after any of its steps; the next command applies the journal's
// plan from there with the same steps, which each look whether they were done, so that every
// stopping point, the plan's first steps applied twice included, ends in the new run whole. The
// plan is a demo's over an earlier run: its rig goes into a rig/ that is not there yet.
TEST(OutputFolder, RecoveryFinishesACommitStoppedAfterAnyStep) {
    const runner::CommitPlan plan = {".lidmorph-Ab12yZ",
                                     {"report.json", "geo0_frame0001.obj", "geo0_frame0009.obj"},
                                     {"geo0_frame0001.obj", "rig/lids.obj", "rig/scene.json", "report.json"},
                                     {}};
    const std::map<std::string, std::string> expected = {{"notes.txt", "the user's\n"},
                                                         {"geo0_frame0001.obj", "new geo0_frame0001.obj"},
                                                         {"rig", "(folder)"},
                                                         {"rig/lids.obj", "new rig/lids.obj"},
                                                         {"rig/scene.json", "new rig/scene.json"},
                                                         {"report.json", "new report.json"}};
    for (std::size_t done = 0; done <= plan.aside.size() + plan.place.size(); ++done) {
        SCOPED_TRACE("stopped after " + std::to_string(done) + " steps");
        TempFolder folder;
        writeEarlierRun(folder);
        const fs::path out = folder / "out";
        for (const std::string& name : plan.place) folder.write("out/" + plan.staging + "/" + name, "new " + name);
        runner::markStaging(out / plan.staging);
        runner::writeJournal(out, plan);
        runner::CommitPlan stopped = plan;
        stopped.aside.resize(std::min(done, plan.aside.size()));
        stopped.place.resize(done - stopped.aside.size());
        for (int twice = 0; twice < 2; ++twice) {
            runner::AppliedSteps applied;
            runner::applyCommitPlan(out, stopped, applied);
        }
        { OutputFolder next(out); }
        EXPECT_EQ(tree(out), expected);
    }
}
