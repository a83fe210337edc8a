// Numeric identity of a node or data type.
#ifndef LIDHOST_MAYA_MTYPEID_H
#define LIDHOST_MAYA_MTYPEID_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

// Wraps one unsigned number as a type's identity, so types compare by value.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MTypeId {
public:
    MTypeId();
    // Not explicit: a plain number converts to an MTypeId wherever one is expected.
    MTypeId(unsigned int id);
    MTypeId(unsigned int prefix, unsigned int id);
    MTypeId(const MTypeId& other);
    MTypeId& operator=(const MTypeId& other);
    bool operator==(const MTypeId& other) const;
    bool operator!=(const MTypeId& other) const;
    unsigned int id(MStatus* ReturnStatus = NULL) const;

private:
    unsigned int m_id;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
