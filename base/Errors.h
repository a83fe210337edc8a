// The failures that what the user gives can cause, named where they are found and said once by
// whoever reports them.
#pragma once

#include "Printable.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace base {

// A place in a text file: line and column (in bytes), both from 1.
struct TextPosition {
    std::size_t line = 0, column = 0;
};

// Something the user can fix; `source()` names the file (or the argument) that holds it, and
// `position()` the place in it when the reader knows it.
class InputError : public std::runtime_error {
public:
    InputError(std::string source, const std::string& what, std::optional<TextPosition> position = std::nullopt)
        : std::runtime_error(what), m_source(std::move(source)), m_position(position) {}
    const std::string& source() const { return m_source; }
    const std::optional<TextPosition>& position() const { return m_position; }

private:
    std::string m_source;
    std::optional<TextPosition> m_position;
};

// A problem at a line of a text file the user gave (a mesh, a run's frame).
[[noreturn]] inline void lineError(const std::string& file, std::size_t line, const std::string& what) {
    throw InputError(file, "line " + std::to_string(line) + ": " + what);
}

// A value that is wrong in itself; whoever knows the file and the place adds them.
class BadValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input text as a message quotes it: escaped, cut when long, in double quotes.
inline std::string quoteInput(std::string_view text) { return "\"" + lidhost::driver::printable(text) + "\""; }

// The JSON reader's message for a parse error, as a message shows it: without the library's
// error id, and with the text it last read (which may be anything, of any length) escaped and
// cut like any other quote.
inline std::string jsonReaderMessage(const std::exception& error) {
    using lidhost::driver::kNoLimit;
    using lidhost::driver::printable;
    std::string message = error.what();
    const std::size_t close = message.find("] ");
    if (message.rfind("[json.exception.", 0) == 0 && close != std::string::npos) message = message.substr(close + 2);
    static const std::string kLastRead = "last read: '";
    const std::size_t start = message.find(kLastRead);
    const std::size_t end = message.rfind('\'');
    if (start == std::string::npos || end < start + kLastRead.size()) return printable(message, kNoLimit);
    const std::size_t from = start + kLastRead.size();
    return printable(message.substr(0, from), kNoLimit) + printable(message.substr(from, end - from)) +
           printable(message.substr(end), kNoLimit);
}

} // namespace base
