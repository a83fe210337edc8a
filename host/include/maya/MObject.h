// Generic handle on a platform-owned object: a node, an attribute, data, a plug-in.
#ifndef LIDHOST_MAYA_MOBJECT_H
#define LIDHOST_MAYA_MOBJECT_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MFn.h>
#include <maya/MStatus.h>

namespace lidhost {
class Object;
struct ObjectAccess;
} // namespace lidhost

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MObject {
public:
    MObject();
    MObject(const MObject& other);
    ~MObject();
    MObject& operator=(const MObject& other);

    bool isNull() const;
    MFn::Type apiType() const;
    bool hasFn(MFn::Type type) const;
    const char* apiTypeStr() const;
    bool operator==(const MObject& other) const;
    bool operator!=(const MObject& other) const;

    // Non-const on the platform: it is the default of MObject& parameters.
    static MObject kNullObj;

private:
    friend struct lidhost::ObjectAccess;
    lidhost::Object* m_object;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
