// Character string of the platform (stand-in): UTF-8 bytes, value semantics.
#ifndef LIDHOST_MAYA_MSTRING_H
#define LIDHOST_MAYA_MSTRING_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

// Holds text as a raw buffer pointer and a separate length, with overloads that assign, append and
// compare C strings directly. Copying, assignment and destruction are all declared because
// memberwise copies would share one buffer.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MString {
public:
    MString();
    MString(const char* text);
    MString(const char* text, int length);
    MString(const MString& other);
    ~MString();

    MString& operator=(const MString& other);
    MString& operator=(const char* text);
    // Numbers can be assigned but not constructed from: no constructor takes a double.
    MString& operator=(double value);

    MString& operator+=(const MString& other);
    MString& operator+=(const char* text);
    MString& operator+=(double value);
    // With both double and float offered, an int argument would be ambiguous without its own
    // overload.
    MString& operator+=(int value);
    MString& operator+=(unsigned int value);
    MString& operator+=(float value);

    MString operator+(const MString& other) const;
    MString operator+(const char* text) const;
    MString operator+(double value) const;

    bool operator==(const MString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const MString& other) const;
    bool operator!=(const char* text) const;

    const char* asChar() const;
    unsigned int length() const;
    unsigned int numChars() const;

private:
    void assign(const char* text, unsigned int length);
    void append(const char* text, unsigned int length);

    char* m_data;
    unsigned int m_length;
};

// Lets a C string stand on the left, where a member operator cannot apply.
LIDHOST_API MString operator+(const char* left, const MString& right);

OPENMAYA_NAMESPACE_CLOSE

#endif
