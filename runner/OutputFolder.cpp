#include "runner/OutputFolder.h"

#include "scene/Errors.h"
#include "scene/Interruption.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace runner {

namespace fs = std::filesystem;

namespace {
// Absolute and without a trailing separator, so that parent_path() goes up one folder.
fs::path absoluteFolder(const fs::path& folder, std::error_code& error) {
    fs::path path = fs::absolute(folder, error).lexically_normal();
    if (path.filename().empty() && path.has_parent_path()) path = path.parent_path();
    return path;
}
} // namespace

void checkOutputPath(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw InputError(folder.string(), "the output path exists and is not a folder");
    }
}

OutputFolder::OutputFolder(const fs::path& folder) : m_folder(folder) {
    checkOutputPath(folder);
    std::error_code error;
    for (fs::path missing = absoluteFolder(folder, error); !missing.empty() && !error;
         missing = missing.parent_path()) {
        if (fs::exists(missing, error)) break;
        m_created = missing;
        if (missing == missing.root_path()) break;
    }
    fs::create_directories(folder, error);
    if (error) {
        removeCreated();
        throw InputError(folder.string(), "cannot create the output folder: " + error.message());
    }
    std::string pattern = (folder / ".lidmorph-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        const int reason = errno;
        removeCreated();
        throw std::runtime_error(folder.string() + ": cannot write in the output folder: " + std::strerror(reason));
    }
    m_staging = pattern;
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    fs::remove_all(m_staging, ignored);
    if (!m_committed) removeCreated();
}

// Only folders left empty go, from the output folder up to the outermost one made here.
void OutputFolder::removeCreated() {
    if (m_created.empty()) return;
    std::error_code error;
    const fs::path created = m_created;
    for (fs::path folder = absoluteFolder(m_folder, error); !error; folder = folder.parent_path()) {
        if (!fs::remove(folder, error) || folder == created || folder == folder.parent_path()) break;
    }
}

fs::path OutputFolder::stage(const std::string& name) {
    stopIfInterrupted();
    const fs::path path = m_staging / name;
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
    m_names.push_back(name);
    return path;
}

void OutputFolder::commit() {
    const InterruptionsHeld held;
    m_committed = true;
    for (const std::string& name : m_names) {
        const fs::path target = m_folder / name;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        fs::rename(m_staging / name, target, error);
        if (error) throw std::runtime_error(target.string() + ": cannot put the file in place: " + error.message());
    }
    m_names.clear();
}

} // namespace runner
