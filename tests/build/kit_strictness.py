"""Compiles small plug-in sources against the stand-in's headers and checks that each compiles
or fails as it would with a real kit of the generation: what passes here must build there, and
what a kit from 2018 on refuses (an API class the plug-in declares itself, a deprecated member
under -Werror, C++98) must fail here too.

usage: kit_strictness.py CXX GENERATION WORK INCLUDE_DIR...
"""
import os
import subprocess
import sys

# name, standard, extra flags, compiles with a 2016 kit, with a 2022 kit, source
CASES = [
    ("plain_use", 17, [], True, True,
     "#include <maya/MObject.h>\nvoid take(const MObject& o) { (void)o.isNull(); }\n"),
    ("plain_use_cxx98", 98, [], True, False,
     "#include <maya/MObject.h>\nvoid take(const MObject& o) { (void)o.isNull(); }\n"),
    ("own_forward_declaration", 17, [], True, False,
     "class MObject;\nvoid take(MObject& o);\n#include <maya/MObject.h>\nvoid take(MObject& o) { (void)o.isNull(); }\n"),
    ("versioned_name", 17, [], False, True,
     "#include <maya/MObject.h>\n"
     "void take(Autodesk::Maya::OpenMaya20220000::MObject& o) { MObject& same = o; (void)same; }\n"),
    ("c_linkage_entry_point", 17, [], True, False,
     "#include <maya/MFnPlugin.h>\n"
     "extern \"C\" PLUGIN_EXPORT MStatus initializePlugin(MObject obj) { (void)obj; return MStatus::kSuccess; }\n"),
    ("mutex_lock", 17, [], True, False,
     "#include <maya/MMutexLock.h>\nvoid run() { MMutexLock lock; lock.lock(); lock.unlock(); }\n"),
    ("mutex_lock_warnings_off", 17, ["-D_OPENMAYA_DEPRECATION_DISABLE_WARNING"], True, True,
     "#include <maya/MMutexLock.h>\nvoid run() { MMutexLock lock; lock.lock(); lock.unlock(); }\n"),
    ("data_handle_as_long", 17, [], True, False,
     "#include <maya/MDataHandle.h>\nint read(MDataHandle& h) { return h.asLong(); }\n"),
    ("data_handle_as_int", 17, [], True, True,
     "#include <maya/MDataHandle.h>\nint read(MDataHandle& h) { return h.asInt(); }\n"),
    ("rotation_with_space", 17, [], True, False,
     "#include <maya/MTransformationMatrix.h>\n"
     "void read(const MTransformationMatrix& m) {\n"
     "    double r[3];\n    MTransformationMatrix::RotationOrder o;\n    m.getRotation(r, o, MSpace::kObject);\n}\n"),
    ("rotation_without_space", 17, [], True, True,
     "#include <maya/MTransformationMatrix.h>\n"
     "void read(const MTransformationMatrix& m) {\n"
     "    double r[3];\n    MTransformationMatrix::RotationOrder o;\n    m.getRotation(r, o);\n}\n"),
    ("typed_create_without_default", 17, [], True, False,
     "#include <maya/MFnTypedAttribute.h>\n"
     "void make() { MFnTypedAttribute fn; MStatus s; fn.create(\"inputMesh\", \"im\", MFnData::kMesh, &s); }\n"),
    ("typed_create_with_default", 17, [], True, True,
     "#include <maya/MFnTypedAttribute.h>\n"
     "void make() {\n    MFnTypedAttribute fn;\n    MStatus s;\n"
     "    fn.create(\"inputMesh\", \"im\", MFnData::kMesh, MObject::kNullObj, &s);\n}\n"),
    ("mp_safe", 17, [], True, False,
     "#include <maya/MPxNode.h>\nclass Node : public MPxNode {\npublic:\n    Node() { setMPSafe(true); }\n};\n"),
    ("syntax_setters_return_nothing", 17, [], True, True,
     "#include <maya/MSyntax.h>\n"
     "void make(MSyntax& s) {\n    s.useSelectionAsDefault(true);\n    s.enableQuery(false);\n    s.enableEdit(false);\n}\n"
     "void (MSyntax::*query)(bool) = &MSyntax::enableQuery;\n"
     "void (MSyntax::*edit)(bool) = &MSyntax::enableEdit;\n"
     "void (MSyntax::*selection)(bool) = &MSyntax::useSelectionAsDefault;\n"),
]


def main():
    cxx, generation, work = sys.argv[1], sys.argv[2], sys.argv[3]
    include_flags = ["-I" + d for d in sys.argv[4:]]
    os.makedirs(work, exist_ok=True)
    wrong = 0
    for name, std, flags, in2016, in2022, source in CASES:
        expected = in2016 if generation == "2016" else in2022
        path = os.path.join(work, name + ".cpp")
        with open(path, "w") as f:
            f.write(source)
        result = subprocess.run([cxx, "-std=c++%d" % std, "-Wall", "-Wextra", "-Werror", "-fsyntax-only"] + flags +
                                include_flags + [path], capture_output=True, text=True)
        compiled = result.returncode == 0
        verdict = "compiles" if compiled else "fails"
        if compiled != expected:
            wrong += 1
            print("%s: %s in generation %s, where a real kit's %s\n%s\n%s" %
                  (name, verdict, generation, "compiles" if expected else "fails", source, result.stderr))
        else:
            print("%s: %s, as with a real kit of generation %s" % (name, verdict, generation))
    if wrong:
        print("%d sources built otherwise than against a real kit" % wrong)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
