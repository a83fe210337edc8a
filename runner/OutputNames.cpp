/*
 * Answers which names are the runner's by exact lookup in a set and, where frames are allowed, by
 * the pattern of the name. The run and demo names are joined once, on first use, and isRunnerFile
 * asks that union.
 */
#include "runner/OutputNames.h"

#include "runner/DemoCommand.h"
#include "runner/RunCommand.h"

#include <cctype>
#include <filesystem>

namespace runner {

namespace {

bool allDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

bool isFrameFileName(const std::string& name) {
    const std::size_t frame = name.find("_frame");
    // The size test comes first so that size() - 4 cannot wrap. In geo0_frame0001.obj, frame is 4
    // and the digits are at [3, 4) and [10, 14).
    return name.size() > 4 && name.rfind("geo", 0) == 0 && frame != std::string::npos &&
           name.compare(name.size() - 4, 4, ".obj") == 0 && allDigits(name, 3, frame) &&
           allDigits(name, frame + 6, name.size() - 4);
}

bool OutputNames::covers(const std::string& name) const {
    return files.count(name) || (frames && isFrameFileName(name));
}

std::set<std::string> OutputNames::folders() const {
    std::set<std::string> found;
    for (const std::string& name : files) {
        // "a/b/c.obj" adds "a/b" and "a". Names must be relative: a root is its own parent, so the
        // walk would not end.
        for (std::filesystem::path parent = std::filesystem::path(name).parent_path(); !parent.empty();
             parent = parent.parent_path())
            found.insert(parent.string());
    }
    return found;
}

OutputNames& OutputNames::operator+=(const OutputNames& other) {
    files.insert(other.files.begin(), other.files.end());
    frames = frames || other.frames;
    return *this;
}

const OutputNames& runnerOutputNames() {
    static const OutputNames names = [] {
        OutputNames all = runOutputNames();
        all += demoOutputNames();
        return all;
    }();
    return names;
}

bool isRunnerFile(const std::string& name) { return runnerOutputNames().covers(name); }

} // namespace runner
