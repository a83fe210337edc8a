// Base of all function sets: binds to one object at a time and is not copyable.
#ifndef LIDHOST_MAYA_MFNBASE_H
#define LIDHOST_MAYA_MFNBASE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnBase {
public:
    MFnBase();
    virtual ~MFnBase();
    virtual MFn::Type type() const;
    bool hasObj(MFn::Type type) const;
    bool hasObj(const MObject& object) const;
    MObject object(MStatus* ReturnStatus = NULL) const;
    virtual MStatus setObject(MObject& object);

protected:
    // Which object kinds this set accepts; the stand-in checks on binding.
    virtual bool accepts(const MObject& object) const;
    MObject m_bound;

private:
    MFnBase(const MFnBase&);
    MFnBase& operator=(const MFnBase&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
