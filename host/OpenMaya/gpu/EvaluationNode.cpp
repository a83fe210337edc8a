// MEvaluationNode over the evaluator's record of one evaluation.
#include "DeviceEvaluator.h"

#include <maya/MEvaluationNode.h>

MEvaluationNode::MEvaluationNode() : m_record(nullptr) {}
MEvaluationNode::~MEvaluationNode() {}

MObject MEvaluationNode::dependencyNode(MStatus* ReturnStatus) const {
    const bool known = m_record != nullptr && m_record->node != nullptr;
    if (ReturnStatus != nullptr) *ReturnStatus = known ? MStatus::kSuccess : MStatus::kFailure;
    return known ? lidhost::ObjectAccess::make(m_record->node) : MObject();
}

namespace {

// The asked attribute's values in the node: a top-level attribute whole; a child of a top-level
// compound (or of each element of a compound array) alone; anything deeper as its top level.
std::string valuesOf(lidhost::Node* node, lidhost::Attribute* asked, std::vector<lidhost::Ref<lidhost::MeshData>>* held) {
    std::string bits;
    lidhost::Attribute* top = asked;
    while (top->parent != nullptr) top = top->parent;
    const lidhost::Value& value = *node->topValue(top);
    const int child = asked->parent == top ? top->childIndex(asked) : -1;
    if (asked == top || child < 0) {
        lidhost::fingerprint(value, bits, held);
    } else if (top->array) {
        for (const auto& element : value.elements) {
            bits.append(reinterpret_cast<const char*>(&element.first), sizeof element.first);
            if (static_cast<std::size_t>(child) < element.second.children.size()) {
                lidhost::fingerprint(element.second.children[static_cast<std::size_t>(child)], bits, held);
            }
        }
    } else if (static_cast<std::size_t>(child) < value.children.size()) {
        lidhost::fingerprint(value.children[static_cast<std::size_t>(child)], bits, held);
    }
    return bits;
}

} // namespace

bool MEvaluationNode::dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus) const {
    lidhost::Attribute* asked = lidhost::ObjectAccess::as<lidhost::Attribute>(attribute);
    if (ReturnStatus != nullptr) *ReturnStatus = asked != nullptr ? MStatus::kSuccess : MStatus::kInvalidParameter;
    if (m_record == nullptr || m_record->node == nullptr || asked == nullptr) return false;
    lidhost::SeenValues& now = m_record->now;
    auto seen = now.values.find(asked);
    if (seen == now.values.end()) seen = now.values.emplace(asked, valuesOf(m_record->node, asked, &now.meshes)).first;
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
