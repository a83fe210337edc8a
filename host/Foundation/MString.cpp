#include <maya/MString.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Numbers are appended in the shortest form that reads back, as a script editor shows them.
std::string formatNumber(double value) {
    char buffer[64];
    // Tries more digits until the text parses to the same double: 0.1 stops at one digit, 1.0/3 at
    // sixteen. Seventeen are enough for any finite double; a NaN never equals itself, so it runs
    // through the loop and keeps the last text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    return buffer;
}

} // namespace

// Even an empty string gets a one-byte buffer, so asChar() does not return null.
MString::MString() : m_data(nullptr), m_length(0) { assign("", 0); }

MString::MString(const char* text) : m_data(nullptr), m_length(0) {
    assign(text ? text : "", text ? static_cast<unsigned int>(std::strlen(text)) : 0u);
}

// A null text or a length of zero or less gives an empty string. Otherwise `length` bytes are
// copied without looking for a terminator, so the caller must have that many readable.
MString::MString(const char* text, int length) : m_data(nullptr), m_length(0) {
    assign(text ? text : "", (text && length > 0) ? static_cast<unsigned int>(length) : 0u);
}

// The null pointer must be set first, because assign() frees whatever m_data holds.
MString::MString(const MString& other) : m_data(nullptr), m_length(0) { assign(other.m_data, other.m_length); }

MString::~MString() { std::free(m_data); }

MString& MString::operator=(const MString& other) {
    if (this != &other) {
        assign(other.m_data, other.m_length);
    }
    return *this;
}

MString& MString::operator=(const char* text) {
    std::string copy(text ? text : "");
    assign(copy.c_str(), static_cast<unsigned int>(copy.size()));
    return *this;
}

MString& MString::operator=(double value) {
    std::string text = formatNumber(value);
    assign(text.c_str(), static_cast<unsigned int>(text.size()));
    return *this;
}

// The copy makes `s += s` work: append() may move the buffer, which would leave a pointer into the
// old one dangling. The overload for plain text copies for the same reason, as its argument may
// come from asChar().
MString& MString::operator+=(const MString& other) {
    std::string copy(other.m_data, other.m_length);
    append(copy.c_str(), static_cast<unsigned int>(copy.size()));
    return *this;
}

MString& MString::operator+=(const char* text) {
    std::string copy(text ? text : "");
    append(copy.c_str(), static_cast<unsigned int>(copy.size()));
    return *this;
}

MString& MString::operator+=(double value) {
    std::string text = formatNumber(value);
    append(text.c_str(), static_cast<unsigned int>(text.size()));
    return *this;
}

MString& MString::operator+=(int value) {
    std::string text = std::to_string(value);
    append(text.c_str(), static_cast<unsigned int>(text.size()));
    return *this;
}

MString& MString::operator+=(unsigned int value) {
    std::string text = std::to_string(value);
    append(text.c_str(), static_cast<unsigned int>(text.size()));
    return *this;
}

// Widened before formatting, so the digits are those of the double: 0.1f appends
// 0.10000000149011612.
MString& MString::operator+=(float value) { return *this += static_cast<double>(value); }

MString MString::operator+(const MString& other) const {
    MString result(*this);
    result += other;
    return result;
}

MString MString::operator+(const char* text) const {
    MString result(*this);
    result += text;
    return result;
}

MString MString::operator+(double value) const {
    MString result(*this);
    result += value;
    return result;
}

bool MString::operator==(const MString& other) const {
    // Lengths are compared first, which keeps memcmp inside both buffers; bytes after an embedded
    // zero count too.
    return m_length == other.m_length && std::memcmp(m_data, other.m_data, m_length) == 0;
}

// Goes through a temporary string, so a null text compares equal to an empty string.
bool MString::operator==(const char* text) const { return *this == MString(text); }
bool MString::operator!=(const MString& other) const { return !(*this == other); }
bool MString::operator!=(const char* text) const { return !(*this == text); }

const char* MString::asChar() const { return m_data; }
unsigned int MString::length() const { return m_length; }

unsigned int MString::numChars() const {
    unsigned int count = 0;
    for (unsigned int i = 0; i < m_length; ++i) {
        // Count UTF-8 lead bytes only.
        if ((static_cast<unsigned char>(m_data[i]) & 0xC0u) != 0x80u) {
            ++count;
        }
    }
    return count;
}

// The old buffer is freed only after the copy, so `text` may point into it.
void MString::assign(const char* text, unsigned int length) {
    char* data = static_cast<char*>(std::malloc(length + 1u));
    if (!data) {
        std::abort();
    }
    std::memcpy(data, text, length);
    data[length] = '\0';
    std::free(m_data);
    m_data = data;
    m_length = length;
}

// `text` must not point into m_data, since realloc may release that block before the copy is made.
void MString::append(const char* text, unsigned int length) {
    char* data = static_cast<char*>(std::realloc(m_data, m_length + length + 1u));
    if (!data) {
        std::abort();
    }
    std::memcpy(data + m_length, text, length);
    m_length += length;
    data[m_length] = '\0';
    m_data = data;
}

// Free operators are declared in the API namespace: defined there too.
OPENMAYA_MAJOR_NAMESPACE_OPEN
MString operator+(const char* left, const MString& right) {
    MString result(left);
    result += right;
    return result;
}
OPENMAYA_NAMESPACE_CLOSE
