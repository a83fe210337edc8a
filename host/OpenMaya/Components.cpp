// Component function sets: the vertex components that a geometry's groups hold.
//
// UNSETTLED in the class reference, taken here: a complete component does not list its
// indices, so getElements gives an empty array for one (a caller asks isComplete and
// getCompleteData first), while elementCount counts every index it stands for.
#include "Model.h"
#include "Status.h"

#include <maya/MFnComponent.h>
#include <maya/MFnSingleIndexedComponent.h>

using lidhost::ObjectAccess;
using lidhost::setStatus;
using lidhost::VertexComponent;

namespace {
VertexComponent* componentOf(const MObject& object) { return ObjectAccess::as<VertexComponent>(object); }
} // namespace

// ---- MFnComponent

MFnComponent::MFnComponent() {}
MFnComponent::MFnComponent(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnComponent::~MFnComponent() {}
MFn::Type MFnComponent::type() const { return MFn::kComponent; }
bool MFnComponent::accepts(const MObject& object) const { return componentOf(object) != nullptr; }

int MFnComponent::elementCount(MStatus* ReturnStatus) const {
    const VertexComponent* component = componentOf(m_bound);
    setStatus(ReturnStatus, component ? MStatus::kSuccess : MStatus::kInvalidParameter);
    if (!component) return 0;
    return component->complete ? component->completeCount : static_cast<int>(component->ids.size());
}

MFn::Type MFnComponent::componentType(MStatus* ReturnStatus) const {
    const VertexComponent* component = componentOf(m_bound);
    setStatus(ReturnStatus, component ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return component ? component->apiType() : MFn::kInvalid;
}

bool MFnComponent::isEmpty(MStatus* ReturnStatus) const { return elementCount(ReturnStatus) == 0; }

bool MFnComponent::isComplete(MStatus* ReturnStatus) const {
    const VertexComponent* component = componentOf(m_bound);
    setStatus(ReturnStatus, component ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return component && component->complete;
}

MStatus MFnComponent::setComplete(bool complete) {
    VertexComponent* component = componentOf(m_bound);
    if (!component) return MStatus::kInvalidParameter;
    component->complete = complete;
    return MStatus::kSuccess;
}

// ---- MFnSingleIndexedComponent

MFnSingleIndexedComponent::MFnSingleIndexedComponent() {}
MFnSingleIndexedComponent::MFnSingleIndexedComponent(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnSingleIndexedComponent::~MFnSingleIndexedComponent() {}
MFn::Type MFnSingleIndexedComponent::type() const { return MFn::kSingleIndexedComponent; }
bool MFnSingleIndexedComponent::accepts(const MObject& object) const { return componentOf(object) != nullptr; }

MObject MFnSingleIndexedComponent::create(MFn::Type compType, MStatus* ReturnStatus) {
    if (compType != MFn::kMeshVertComponent) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    m_bound = ObjectAccess::make(new VertexComponent());
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_bound;
}

MStatus MFnSingleIndexedComponent::addElement(int element) {
    VertexComponent* component = componentOf(m_bound);
    if (!component) return MStatus::kInvalidParameter;
    component->ids.push_back(element);
    return MStatus::kSuccess;
}

MStatus MFnSingleIndexedComponent::addElements(MIntArray& elements) {
    VertexComponent* component = componentOf(m_bound);
    if (!component) return MStatus::kInvalidParameter;
    for (unsigned int i = 0; i < elements.length(); ++i) component->ids.push_back(elements[i]);
    return MStatus::kSuccess;
}

int MFnSingleIndexedComponent::element(int index, MStatus* ReturnStatus) const {
    const VertexComponent* component = componentOf(m_bound);
    const bool listed =
        component && !component->complete && index >= 0 && static_cast<std::size_t>(index) < component->ids.size();
    setStatus(ReturnStatus, listed ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return listed ? component->ids[static_cast<std::size_t>(index)] : 0;
}

MStatus MFnSingleIndexedComponent::getElements(MIntArray& elements) const {
    const VertexComponent* component = componentOf(m_bound);
    if (!component) return MStatus::kInvalidParameter;
    const std::size_t count = component->complete ? 0u : component->ids.size();
    elements.setLength(static_cast<unsigned int>(count));
    for (std::size_t i = 0; i < count; ++i) elements[static_cast<unsigned int>(i)] = component->ids[i];
    return MStatus::kSuccess;
}

MStatus MFnSingleIndexedComponent::setCompleteData(int numElements) {
    VertexComponent* component = componentOf(m_bound);
    if (!component || numElements < 0) return MStatus::kInvalidParameter;
    component->complete = true;
    component->completeCount = numElements;
    component->ids.clear();
    return MStatus::kSuccess;
}

MStatus MFnSingleIndexedComponent::getCompleteData(int& numElements) const {
    const VertexComponent* component = componentOf(m_bound);
    numElements = component && component->complete ? component->completeCount : 0;
    if (!component) return MStatus::kInvalidParameter;
    return component->complete ? MStatus::kSuccess : MStatus::kFailure;
}
