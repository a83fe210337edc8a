// MEvaluationNode over the evaluator's record of one evaluation.
#include "DeviceEvaluator.h"

#include <maya/MEvaluationNode.h>

MEvaluationNode::MEvaluationNode(const lidhost::EvaluationRecord* record) : m_record(record) {}

MObject MEvaluationNode::dependencyNode(MStatus* ReturnStatus) const {
    const bool known = m_record != nullptr && m_record->node != nullptr;
    if (ReturnStatus != nullptr) *ReturnStatus = known ? MStatus::kSuccess : MStatus::kFailure;
    return known ? lidhost::ObjectAccess::make(m_record->node) : MObject();
}

bool MEvaluationNode::dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus) const {
    lidhost::Attribute* asked = lidhost::ObjectAccess::as<lidhost::Attribute>(attribute);
    if (ReturnStatus != nullptr) *ReturnStatus = asked != nullptr ? MStatus::kSuccess : MStatus::kInvalidParameter;
    if (m_record == nullptr || m_record->node == nullptr || asked == nullptr) return false;
    // Told for the whole top-level attribute: an element or child changed with it.
    while (asked->parent != nullptr) asked = asked->parent;
    lidhost::SeenValues& now = m_record->now;
    auto seen = now.values.find(asked);
    if (seen == now.values.end()) {
        std::string bits;
        lidhost::fingerprint(*m_record->node->topValue(asked), bits, &now.meshes);
        seen = now.values.emplace(asked, std::move(bits)).first;
    }
    if (m_record->before == nullptr) return true;
    const auto before = m_record->before->values.find(asked);
    return before == m_record->before->values.end() || before->second != seen->second;
}

namespace lidhost {

void fingerprint(const Value& value, std::string& out, std::vector<Ref<MeshData>>* held) {
    out.append(reinterpret_cast<const char*>(&value.d), sizeof value.d);
    out.append(reinterpret_cast<const char*>(&value.f), sizeof value.f);
    out.append(reinterpret_cast<const char*>(&value.s), sizeof value.s);
    out.append(reinterpret_cast<const char*>(&value.i), sizeof value.i);
    out.push_back(value.b ? '1' : '0');
    out.append(reinterpret_cast<const char*>(&value.vec), sizeof value.vec);
    out.append(reinterpret_cast<const char*>(&value.matrix), sizeof value.matrix);
    const MeshData* mesh = value.mesh.get();
    out.append(reinterpret_cast<const char*>(&mesh), sizeof mesh);
    if (mesh != nullptr && held != nullptr) held->push_back(value.mesh);
    out.push_back('[');
    for (const auto& element : value.elements) {
        out.append(reinterpret_cast<const char*>(&element.first), sizeof element.first);
        fingerprint(element.second, out, held);
    }
    out.push_back(']');
    for (const Value& child : value.children) fingerprint(child, out, held);
}

} // namespace lidhost
