// How the graph evaluates a node: the normal context (the current time, the interactive
// scene) or another one. The stand-in evaluates in the normal context only.
#ifndef LIDHOST_MAYA_MDGCONTEXT_H
#define LIDHOST_MAYA_MDGCONTEXT_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MDGContext {
public:
    MDGContext();
    MDGContext(const MDGContext& other);
    ~MDGContext();
    MDGContext& operator=(const MDGContext& other);

    bool isNormal(MStatus* ReturnStatus = NULL) const;

    // Non-const, as the platform's: it defaults context parameters taken by reference.
    static MDGContext fsNormal;

private:
    bool m_normal;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
