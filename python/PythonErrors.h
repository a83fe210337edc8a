// Failures as Python sees them, with the words the command prints in its one-line errors:
// ValueError for what a script passes wrong (plug, value, array, scene, mesh file contents),
// OSError for a file that cannot be read or written, RuntimeError for a module that will not
// load or a pass that fails.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

namespace lidmorph_python {

// Raised as OSError(errno, what, path), which Python turns into FileNotFoundError,
// IsADirectoryError ... by the number.
class FileError : public std::runtime_error {
public:
    FileError(int number, const std::string& what, std::string path)
        : std::runtime_error(what), m_number(number), m_path(std::move(path)) {}
    int number() const { return m_number; }
    const std::string& path() const { return m_path; }

private:
    int m_number;
    std::string m_path;
};

// Throws FileError("<doing>: <why>", path) unless `path` is a file that opens for reading, so
// that a reader that reports such files as bad input never sees them: "cannot read the scene".
void requireReadableFile(const std::string& path, const std::string& doing);

// Raised as ValueError.
class BadArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised as KeyError: an array element that is not there.
class MissingElement : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised as RuntimeError: the host's own work failed (a module that will not load, a node it
// cannot make, a pass), not something the script gave.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a driver call was for decides how Python sees what the driver refuses: a plug or value
// the script gave is a ValueError, the host's own work a RuntimeError. The one place that
// decides; `context` ("scene.json: ") goes before the driver's words.
enum class DriverWork { Plug, Host };
[[noreturn]] void raiseDriverError(const std::exception& error, DriverWork work, const std::string& context = "");

// A path as Python gives it: str, bytes or os.PathLike (pathlib.Path); TypeError otherwise.
std::string pathFrom(pybind11::handle path);

// Between frames of a long call: raises KeyboardInterrupt (or what a signal handler raised)
// when a signal came. Call with the GIL held.
void stopOnSignals();

// Maps these, the driver's errors and the runner's input errors onto Python's classes.
void registerErrors();

} // namespace lidmorph_python
