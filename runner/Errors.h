// The two kinds of failure the command tells apart, and the exit statuses they end with.
#pragma once

#include "Printable.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace runner {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFailure = 1,  // the command itself could not do its job: module, disk, a failed pass
    kExitBadInput = 2, // what the user gave is wrong: arguments, scene, mesh or plug
};

// Something the user can fix; `source()` names the file (or the argument) that holds it.
class InputError : public std::runtime_error {
public:
    InputError(std::string source, const std::string& what) : std::runtime_error(what), m_source(std::move(source)) {}
    const std::string& source() const { return m_source; }

private:
    std::string m_source;
};

// A value that is wrong in itself; whoever knows the file and the place adds them.
class BadValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input text as a message quotes it: escaped, cut when long, in double quotes.
inline std::string quoteInput(std::string_view text) { return "\"" + lidhost::driver::printable(text) + "\""; }

} // namespace runner
