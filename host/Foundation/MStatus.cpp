#include <maya/MStatus.h>

#include <iostream>

MStatus::MStatus() : m_code(kSuccess) {}
MStatus::MStatus(MStatusCode code) : m_code(code) {}
MStatus::MStatus(const MStatus& other) : m_code(other.m_code) {}

MStatus& MStatus::operator=(const MStatus& other) {
    m_code = other.m_code;
    return *this;
}

bool MStatus::operator==(const MStatus& other) const { return m_code == other.m_code; }
bool MStatus::operator==(const MStatusCode code) const { return m_code == code; }
bool MStatus::operator!=(const MStatus& other) const { return m_code != other.m_code; }
bool MStatus::operator!=(const MStatusCode code) const { return m_code != code; }
// True means success, the opposite of error(), so `if (status)` enters its branch when the call
// worked.
MStatus::operator bool() const { return m_code == kSuccess; }
bool MStatus::error() const { return m_code != kSuccess; }
MStatus::MStatusCode MStatus::statusCode() const { return m_code; }
void MStatus::clear() { m_code = kSuccess; }

MString MStatus::errorString() const {
    switch (m_code) {
    case kSuccess:
        return "(kSuccess): No error";
    case kFailure:
        return "(kFailure): Unexpected Internal Failure";
    case kInsufficientMemory:
        return "(kInsufficientMemory): Insufficient Memory";
    case kInvalidParameter:
        return "(kInvalidParameter): Object does not exist";
    case kLicenseFailure:
        return "(kLicenseFailure): License Failure";
    case kUnknownParameter:
        return "(kUnknownParameter): Unknown Parameter";
    case kNotImplemented:
        return "(kNotImplemented): Not Implemented";
    case kNotFound:
        return "(kNotFound): Not Found";
    case kEndOfFile:
        return "(kEndOfFile): End of File";
    }
    // Reached only by a value outside the cases above; leaving out a default label lets compilers
    // warn when an enumerator is not handled.
    return "(unknown status)";
}

// A null text prints as an empty prefix. The string from errorString() is a temporary that lives
// until the end of the statement, which keeps its asChar() pointer valid while printing.
void MStatus::perror(const char* text) const {
    std::cerr << (text ? text : "") << ": " << errorString().asChar() << '\n';
}

void MStatus::perror(const MString& text) const { perror(text.asChar()); }

// Free operators are declared in the API namespace: defined there too.
OPENMAYA_MAJOR_NAMESPACE_OPEN
bool operator==(const MStatus::MStatusCode code, const MStatus& status) { return status == code; }
bool operator!=(const MStatus::MStatusCode code, const MStatus& status) { return status != code; }
OPENMAYA_NAMESPACE_CLOSE
