// The check's warnings by code: a short stable name per kind of trap, what it means, and
// whether the value it names is never read (changing it changes no byte of a run) or read
// otherwise than it looks. Scenes and `check --ignore` name warnings by these codes.
#pragma once

#include <string>
#include <vector>

namespace check {

struct WarningCode {
    const char* code;
    bool unread; // the value is never read, or does nothing; otherwise it acts, but not as it looks
    const char* meaning;
};

const std::vector<WarningCode>& warningCodes();
// Null for a name that is no code.
const WarningCode* findWarningCode(const std::string& code);
// The code nearest to a name that is none, for "did you mean".
std::string nearestWarningCode(const std::string& name);

} // namespace check
