#include "OutputFolder.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace runner {

namespace fs = std::filesystem;

void checkOutputPath(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw InputError(folder.string(), "the output path exists and is not a folder");
    }
}

OutputFolder::OutputFolder(const fs::path& folder) : m_folder(folder) {
    checkOutputPath(folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw InputError(folder.string(), "cannot create the output folder: " + error.message());
    std::string pattern = (folder / ".lidmorph-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error(folder.string() + ": cannot write in the output folder: " + std::strerror(errno));
    }
    m_staging = pattern;
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    fs::remove_all(m_staging, ignored);
}

fs::path OutputFolder::stage(const std::string& name) {
    const fs::path path = m_staging / name;
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
    m_names.push_back(name);
    return path;
}

void OutputFolder::commit() {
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
