// An ordered list of selected objects; here, dependency nodes.
#ifndef LIDHOST_MAYA_MSELECTIONLIST_H
#define LIDHOST_MAYA_MSELECTIONLIST_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace lidhost {
struct SelectionData;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MSelectionList {
public:
    MSelectionList();
    MSelectionList(const MSelectionList& other);
    ~MSelectionList();
    MSelectionList& operator=(const MSelectionList& other);

    // The node of that name (kInvalidParameter when none has it); the stand-in matches whole
    // names only, no wildcards.
    MStatus add(const MString& matchString, bool searchChildNamespacesToo = false);
    MStatus add(const MObject& object, bool mergeWithExisting = false);
    MStatus clear();
    bool isEmpty(MStatus* ReturnStatus = NULL) const;
    unsigned int length(MStatus* ReturnStatus = NULL) const;
    MStatus getDependNode(unsigned int index, MObject& depNode) const;

private:
    friend struct lidhost::ObjectAccess;
    lidhost::SelectionData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
