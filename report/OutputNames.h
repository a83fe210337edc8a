// Every name the runner owns in an output folder, made and recognised here alone: the frames,
// the report, the picture, the demo's rig, the lock, the journal, the staging folders and what
// is in them. The commands stage what these make, the commit removes what these recognise and
// this run does not write, and `diff` reads the frames these parse. Standard library only, so
// that the readers below the command use it as the command does.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace report {

extern const char kReportName[];    // "report.json"
extern const char kPreviewName[];   // "preview.png"
extern const char kRigFolderName[]; // "rig", where the demo writes its rig
extern const char kRigSceneName[];  // "rig/scene.json", the demo's rig as a scene
// The demo rig's meshes, in its rig folder and named so by its scene.
extern const char kDemoLidsFile[];        // "lids.obj"
extern const char kDemoLowerClosedFile[]; // "lower_closed.obj"
extern const char kDemoUpperClosedFile[]; // "upper_closed.obj"
extern const char kDemoEyeFile[];         // "eye.obj"
// The lock file a run holds in its output folder while it writes (flock), removed when it ends.
extern const char kOutputLockName[];
// What a commit moves, on disk from before its first rename until its last one is done.
extern const char kCommitJournalName[];
// Inside a staging folder: the marker that proves it the runner's, and where the files a
// commit replaces or removes wait until it is done.
extern const char kStagingMarkerName[];
extern const char kEarlierFolderName[];

// A frame's file: geo<g>_frame<n>.obj, the frame padded to four digits or to the width of the
// frame count.
std::string frameFileName(std::size_t geometry, int frame, std::size_t frameCount);

struct FrameFile {
    std::size_t geometry = 0;
    int frame = 0;
};
// The one rule for which frames exist: geo<digits>_frame<digits>.obj with any padding, the
// frame from 1 up to the largest a scene can have, the geometry any index that fits. Nothing
// for any other name, which is then no frame of the runner's.
std::optional<FrameFile> parseFrameFileName(const std::string& name);
bool isFrameFileName(const std::string& name);

// "rig/<file>": a file of the demo's rig.
std::string rigFileName(const std::string& file);

// The staging folder's name as mkdtemp makes it (".lidmorph-XXXXXX"), and whether a name is one.
std::string stagingFolderPattern();
bool isStagingFolderName(const std::string& name);
// Whether a name of the output folder's own starts as the staging folders do: a folder of the
// user's may too.
bool hasStagingPrefix(const std::string& name);

// The names a command writes into an output folder, relative to it: files by name and, for
// the commands that play frames, every frame. Together they are the runner's names, which a
// commit removes when it does not write them again.
struct OutputNames {
    std::set<std::string> files; // "report.json", "rig/scene.json", ...
    bool frames = false;         // every frame file, whatever the padding

    bool covers(const std::string& name) const;
    // The folders the names put files in ("rig"), which the runner makes itself.
    std::set<std::string> folders() const;
    OutputNames& operator+=(const OutputNames& other);
};

// What `run` writes: the report, the picture and the frames.
OutputNames runOutputNames();
// What `demo` writes: what `run` does, and its rig.
const OutputNames& demoOutputNames();
// Every command's names together.
const OutputNames& runnerOutputNames();

// Whether `name`, a path relative to an output folder, is one a command of the runner writes.
bool isRunnerFile(const std::string& name);

} // namespace report
