// Handle on one value in a node's data block. Readers return references into the block,
// so writing through them changes the stored value.
#ifndef LIDHOST_MAYA_MDATAHANDLE_H
#define LIDHOST_MAYA_MDATAHANDLE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

namespace lidhost {
struct Value;
class Attribute;
} // namespace lidhost

// Reads and writes one stored value through typed accessors, or steps down to a child of a
// compound value and returns a handle on that. The accessor called fixes the C++ type, so it has
// to match what the attribute holds; type and numericType let a caller check first.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class MPlug;

class LIDHOST_API MDataHandle {
public:
    MDataHandle();

    MFnData::Type type() const;
    MFnNumericData::Type numericType() const;
    bool isNumeric() const;
    MTypeId typeId() const;
    MObject data();
    MStatus copy(const MDataHandle& src);
    void setClean();

    bool& asBool() const;
    char& asChar() const;
    short& asShort() const;
    int& asInt() const;
    OPENMAYA_DEPRECATED(2019, "use asInt instead") int& asLong() const;
    float& asFloat() const;
    double& asDouble() const;
    double3& asDouble3() const;
    MVector& asVector() const;
    MMatrix& asMatrix() const;
    MObject asMesh() const;

    // Overload resolution picks the type: set(1) stores through int, set(1.0) through double and
    // set(1.0f) through float. An unsigned int matches no overload best and does not compile, so
    // cast it.
    void set(bool value);
    void set(char value);
    void set(short value);
    void set(int value);
    void set(float value);
    void set(double value);
    void set(const MMatrix& value);
    void set(const MVector& value);
    void set(short value1, short value2, short value3);
    void set(int value1, int value2, int value3);
    void set(float value1, float value2, float value3);
    void set(double value1, double value2, double value3);
    MStatus set(const MObject& data);

    MDataHandle child(const MObject& attribute);
    MDataHandle child(const MPlug& plug);

private:
    friend struct lidhost::ObjectAccess;
    // No destructor or copy operation is declared, so copying a handle copies these pointers: both
    // copies refer to the same value, and neither frees it.
    lidhost::Value* m_value;
    lidhost::Attribute* m_attribute;
    int m_component;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
