// Walks the plugs of a node that the evaluation manager will evaluate dirty (from API 201600).
#ifndef LIDHOST_MAYA_MEVALUATIONNODEITERATOR_H
#define LIDHOST_MAYA_MEVALUATIONNODEITERATOR_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace lidhost {
struct DirtyPlugs;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class MEvaluationNode;

class LIDHOST_API MEvaluationNodeIterator {
public:
    MEvaluationNodeIterator(const MEvaluationNode& node, MStatus* ReturnStatus = NULL);
    MEvaluationNodeIterator(const MEvaluationNodeIterator& other);
    ~MEvaluationNodeIterator();
    MEvaluationNodeIterator& operator=(MEvaluationNodeIterator& other);

    // The dirty plug it stands on; a null plug once it is done.
    MPlug plug();
    bool isDone() const;
    void next();
    void reset();

private:
    const lidhost::DirtyPlugs* m_plugs;
    unsigned int m_position;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
