// The folder a command writes into. Files are written under temporary names in a hidden
// staging folder inside it and renamed into place only when the whole job succeeded, so an
// interrupted or failed run leaves no half-written file behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace runner {

class OutputFolder {
public:
    // Creates `folder` (and its parents) when missing; throws InputError when it cannot.
    explicit OutputFolder(const std::filesystem::path& folder);
    // Without a commit, removes what was staged and the folders it created: the output path
    // is left as it was.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // The temporary path to write `name` to (a relative path inside the folder); the file
    // reaches its place at commit, in the order staged. Staging a name again moves it last.
    // Throws Interrupted when the command was interrupted.
    std::filesystem::path stage(const std::string& name);
    // Interruptions wait until every file is in place.
    void commit();

    const std::filesystem::path& folder() const { return m_folder; }

private:
    void removeCreated();

    std::filesystem::path m_folder;
    std::filesystem::path m_created; // the outermost folder this one created; empty: none
    bool m_committed = false;
    std::filesystem::path m_staging;
    std::vector<std::string> m_names;
};

// A command refuses an output path that exists and is not a folder before doing any work.
void checkOutputPath(const std::filesystem::path& folder);

} // namespace runner
