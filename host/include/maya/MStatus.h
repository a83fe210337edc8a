// Result status of platform calls (stand-in).
#ifndef LIDHOST_MAYA_MSTATUS_H
#define LIDHOST_MAYA_MSTATUS_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MString.h>

// Carries the outcome of a platform call as a single code. Codes convert implicitly to MStatus and
// compare with it from either side, so callers can return or test bare enumerators. The macros
// below build on that: they compare a result with kSuccess, report a failure through perror and,
// in the returning forms, leave the enclosing function.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MStatus {
public:
    // Numbered upwards from zero, so kFailure is 1 and kEndOfFile is 8; inserting a code in the
    // middle renumbers those after it.
    enum MStatusCode {
        kSuccess = 0,
        kFailure,
        kInsufficientMemory,
        kInvalidParameter,
        kLicenseFailure,
        kUnknownParameter,
        kNotImplemented,
        kNotFound,
        kEndOfFile
    };

    MStatus();
    // Not explicit, so that a function returning MStatus can simply return a code, as
    // MStringArray::append does.
    MStatus(MStatusCode code);
    MStatus(const MStatus& other);
    MStatus& operator=(const MStatus& other);

    bool operator==(const MStatus& other) const;
    bool operator==(const MStatusCode code) const;
    bool operator!=(const MStatus& other) const;
    bool operator!=(const MStatusCode code) const;
    operator bool() const;
    bool error() const;
    MStatusCode statusCode() const;
    void clear();
    MString errorString() const;
    void perror(const char* text) const;
    void perror(const MString& text) const;

private:
    MStatusCode m_code;
};

// Free functions because an enumerator on the left has no members; without them such a comparison
// could go through operator bool and compare plain numbers.
LIDHOST_API bool operator==(const MStatus::MStatusCode code, const MStatus& status);
LIDHOST_API bool operator!=(const MStatus::MStatusCode code, const MStatus& status);

// Reports a failure and carries on. The local copy evaluates the argument once, and do/while (0)
// makes the expansion one statement, so it fits an unbraced if/else.
#define CHECK_MSTATUS(_status)                                                                                         \
    do {                                                                                                               \
        MStatus _check_status = (_status);                                                                             \
        if (_check_status != MStatus::kSuccess) {                                                                      \
            _check_status.perror(__FILE__);                                                                            \
        }                                                                                                              \
    } while (0)

// _retVal is evaluated only on failure, after the report, and must convert to the enclosing
// function's return type.
#define CHECK_MSTATUS_AND_RETURN(_status, _retVal)                                                                     \
    do {                                                                                                               \
        MStatus _check_status = (_status);                                                                             \
        if (_check_status != MStatus::kSuccess) {                                                                      \
            _check_status.perror(__FILE__);                                                                            \
            return (_retVal);                                                                                          \
        }                                                                                                              \
    } while (0)

#define CHECK_MSTATUS_AND_RETURN_IT(_status) CHECK_MSTATUS_AND_RETURN((_status), (_status))

#define MFAIL(_status) ((_status) != MStatus::kSuccess)

OPENMAYA_NAMESPACE_CLOSE

typedef MStatus MS;

#endif
