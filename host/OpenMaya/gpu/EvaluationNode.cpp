// What a GPU override's evaluation node says changed: the attribute's stored values against
// those at the override's last evaluate.
#include "DeviceEvaluator.h"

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

namespace lidhost {

bool DeviceEvaluationRecord::changed(Attribute* asked) const {
    if (node == nullptr || asked == nullptr) return false;
    auto seen = now.values.find(asked);
    if (seen == now.values.end()) seen = now.values.emplace(asked, valuesOf(node, asked, &now.meshes)).first;
    if (before == nullptr) return true;
    const auto was = before->values.find(asked);
    return was == before->values.end() || was->second != seen->second;
}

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
