// A string kept once for the whole process (Foundation, 2018 and later): two of the same text
// are the same object, so that names compare in one step. The GPU override names its buffers so.
#ifndef LIDHOST_MAYA_MUNIQUESTRING_H
#define LIDHOST_MAYA_MUNIQUESTRING_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MString.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MUniqueString {
public:
    MUniqueString();
    static MUniqueString intern(const MString& text);
    MString string() const;
    bool isEmpty() const;
    bool operator==(const MUniqueString& other) const { return m_text == other.m_text; }
    bool operator!=(const MUniqueString& other) const { return m_text != other.m_text; }
    bool operator<(const MUniqueString& other) const { return m_text < other.m_text; }

private:
    explicit MUniqueString(const void* text) : m_text(text) {}
    const void* m_text; // the one copy of the text; NULL for the empty string
};

OPENMAYA_NAMESPACE_CLOSE

#endif
