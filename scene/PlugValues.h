// Scene values for plugs: read from JSON by the kind of plug the node reports, and set on a
// node through the driver, as the host's setAttr would.
#pragma once

#include "Driver.h"

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace scene {

class PlugValue {
public:
    // Element: null, the element with its default. Elements: numbers by vertex id for an array
    // indexed by vertex (weightList[g].weights, inputTarget[i].targetWeights), each element as
    // its own plug would take it.
    enum class Kind { Element, Number, Triple, Matrix, Mesh, Elements };
    Kind kind = Kind::Element;
    double number = 0.0;

    static PlugValue ofNumber(double number);
    static PlugValue ofTriple(const MVector& triple);
    static PlugValue ofMatrix(const MMatrix& matrix);
    static PlugValue ofMesh(const lidhost::driver::Mesh& mesh);
    static PlugValue ofElements(lidhost::driver::ElementValues elements); // ascending vertex ids

    // The value of its kind; another kind's reads as empty (a zero triple, the identity).
    const MVector& triple() const;
    const MMatrix& matrix() const;
    const lidhost::driver::Mesh& mesh() const;
    const lidhost::driver::ElementValues& elements() const;

private:
    // What is not a number is held apart and shared by copies, so that a scene of a million
    // numbers (a key per vertex) keeps each in a few words.
    struct Payload;
    static PlugValue holding(Kind kind, const std::function<void(Payload&)>& fill);
    const Payload& payload() const;
    std::shared_ptr<const Payload> m_payload;
};

// Turns a scene's mesh value (a file name or an inline mesh) into a mesh.
using MeshResolver = std::function<lidhost::driver::Mesh(const nlohmann::ordered_json&)>;

// Throws BadValue when the value does not fit the plug. An array indexed by vertex takes a
// list (element k for vertex k) or an object of vertex id: number, null for an element at its
// default.
PlugValue readPlugValue(const lidhost::driver::PlugInfo& info, const nlohmann::ordered_json& value,
                        const MeshResolver& meshes);

// Throws lidhost::driver::Error for what the node refuses (limits, enum values).
void applyPlugValue(lidhost::driver::Node& node, const std::string& plug, const PlugValue& value);
// The same for a node that only checks values: a number for an element of an array of numbers
// is checked as it would be set, and not set.
void checkPlugValue(lidhost::driver::Node& node, const std::string& plug, const PlugValue& value);

// 16 numbers, row by row (translation in the 13th to 15th); throws BadValue.
MMatrix readMatrix(const nlohmann::ordered_json& value);

} // namespace scene
