// Bad input ends the run with status 2 and one line on stderr that names the file and, in it,
// the plug or the line, before anything is written: the whole scene is checked first.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace runner_tests;

namespace {

// How much of one quote an error line shows.
const std::size_t lidhost_quote_limit = 64;

// Three points and one face over them, so the valid indices are 0 to 2 and 3 is the first bad one.
// MemberOutsideTheMesh relies on that: its members are [0, 3], and the error names members[1] and
// a mesh of 3 vertices. Being inline, it needs no file beside the scene.
const char* const kTriangle = R"({"points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "faces": [[0, 1, 2]]})";

// A valid scene on one inline triangle with `more` (keys, comma first) added at the end.
std::string sceneWith(const std::string& more) {
    // The text is pasted together and not built by a JSON library, so a case can hold what a
    // library would refuse or tidy away: repeated keys, raw bytes, values of the wrong type.
    // `more` lands after the closed geometry list, and an empty one still leaves a valid scene.
    return std::string(R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )") + kTriangle + "}]" + more + "}";
}

// `plugs` is the inside of the setAttr object, without its braces, as raw JSON text. With
// "blend[0]": 0.5 and "blend[0]": 1 both in it, the repeated key reaches the program as written,
// which is what the duplicate key cases need.
std::string setAttr(const std::string& plugs) { return sceneWith(R"(, "setAttr": {)" + plugs + "}"); }

// One row of the table below, in the order of its fields. The test body is the same for each row,
// so a new kind of bad input needs only a new row, as long as it should end with status 2 and a
// single error line.
struct BadInputCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    std::string name;
    // Written to scene.json for every row, even when the arguments name another file. SceneMissing
    // leaves it empty and asks for nowhere.json, so its content plays no part there.
    std::string scene;                        // scene.json
    // File name to content, relative to the temporary folder. A row can also use this to put
    // something in the way: OutputPathIsAFile writes a plain file called "out", the very path the
    // run is told to use as its folder.
    std::map<std::string, std::string> files; // beside it
    // An empty list stands for the usual arguments and not for a run without any, so this table
    // cannot express a bare "run".
    std::vector<std::string> args;            // after run; none: scene.json --out out
    // Must follow "lidmorph: error: " directly and be followed by a colon, so it is checked at the
    // start of the line. It is not always the scene: a bad OBJ record names lid.obj, a bad span
    // names the option --frames, and an output path in the way names "out".
    std::string source;                       // the file the message names first
    // Looked for anywhere in the error output, so it may stop in the middle of a message.
    // OverlongKey uses this: it spells out the 64 letters that are shown and the "..." after them,
    // then leaves the rest of the line open.
    std::string fragment;                     // what it says, in part
};

// The usual arguments with a span added. They have to be repeated in full because a row's own
// arguments replace the default ones and are not appended to them.
std::vector<std::string> withFrames(const std::string& span) {
    return {"scene.json", "--out", "out", "--frames", span};
}

// A sound triangle for rows whose fault lies elsewhere. With it in place, UnknownGeometryKey
// cannot fail on a missing or broken mesh, so the error it gets has to be about the key.
const char* const kGoodObj = "v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n";
const std::string kObjScene = R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}]})";
// Three empty frames, which spans count from 1, so 1:3 is the widest one allowed. "2:4" ends past
// it, "0:2" starts before it, "3:2" runs backwards and "2-3" is not in the A:B form. This constant
// and the ones above have to stay ahead of the table: objects at this level are initialised in the
// order they are written, and the table copies their text.
const std::string kThreeFrames = sceneWith(R"(, "frames": [{}, {}, {}])");

// Each row: the case, the scene, files beside it, the arguments after run, the file the
// message names and what it says of it.
// clang-format off
const std::vector<BadInputCase> kCases = {
    {"NotJson", "{\"format\": \"lidmorph-scene/1\",", {}, {}, "scene.json", "not valid JSON"},
    {"SceneMissing", "", {}, {"nowhere.json", "--out", "out"}, "nowhere.json", "cannot read the scene"},
    {"NotAnObject", R"(["lidmorph-scene/1"])", {}, {}, "scene.json", "the scene: must be a JSON object"},
    {"WrongFormat", R"({"format": "lidmorph-scene/2", "geometry": []})", {}, {},
     "scene.json", R"(format: "lidmorph-scene/2" is not "lidmorph-scene/1")"},
    {"MissingFormat", R"({"geometry": []})", {}, {}, "scene.json", "format: missing"},
    {"UnknownTopLevelKey", sceneWith(R"(, "frame": [])"), {}, {}, "scene.json", R"(the scene: unknown key "frame")"},
    {"ViewNotAnObject", sceneWith(R"(, "view": [])"), {}, {}, "scene.json", "view: must be an object"},
    {"UnknownViewKey", sceneWith(R"(, "view": {"camera": {}})"), {}, {}, "scene.json", R"(view: unknown key "camera")"},
    {"EyeWithoutRadius", sceneWith(R"(, "view": {"eye": {"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]}})"), {}, {},
     "scene.json", R"(view.eye: missing "radius")"},
    {"EyeRadiusZero", sceneWith(R"(, "view": {"eye": {"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "radius": 0}})"),
     {}, {}, "scene.json", "view.eye.radius: 0 is not a finite number above 0"},
    {"EyeMatrixShort", sceneWith(R"(, "view": {"eye": {"matrix": [1, 0], "radius": 1}})"), {}, {},
     "scene.json", "view.eye.matrix: "},
    {"UnknownGeometryKey", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj", "matrix": []}]})",
     {{"lid.obj", kGoodObj}}, {}, "scene.json", R"(geometry[0]: unknown key "matrix")"},
    {"NoGeometry", R"({"format": "lidmorph-scene/1", "geometry": []})", {}, {},
     "scene.json", "geometry: must be a list of one or more"},
    {"NameStartingWithADigit", sceneWith(R"(, "name": "2eyes")"), {}, {}, "scene.json", R"(name: "2eyes" is not a node name)"},
    {"NameWithAnEmptyNamespace", sceneWith(R"(, "name": "rig::lids")"), {}, {}, "scene.json", R"(name: "rig::lids" is not a node name)"},
    {"UnknownAttribute", setAttr(R"("blnk[1]": 1)"), {}, {},
     "scene.json", R"(setAttr "blnk[1]": unknown attribute 'blnk' (did you mean 'blink'?))"},
    {"UnknownChild", setAttr(R"("inputTarget[0].inputMsh": null)"), {}, {},
     "scene.json", R"(setAttr "inputTarget[0].inputMsh": 'inputTarget' has no child 'inputMsh' (did you mean 'inputMesh'?))"},
    // A child named at the top is shown in its place, the index carried to the array it belongs to.
    {"ChildAtTheTop", setAttr(R"("eyeMatrix[1]": null)"), {}, {},
     "scene.json", R"(setAttr "eyeMatrix[1]": 'eyeMatrix' is a child of 'inputTarget'; write inputTarget[i].eyeMatrix (did you mean 'inputTarget[1].eyeMatrix'?))"},
    {"ChildMisspeltAtTheTop", setAttr(R"("eyeMatrix_typo[1]": null)"), {}, {},
     "scene.json", R"(setAttr "eyeMatrix_typo[1]": unknown attribute 'eyeMatrix_typo' (did you mean 'inputTarget[1].eyeMatrix'?))"},
    {"ChildArrayAtTheTop", setAttr(R"("tw[3]": 0.5)"), {}, {},
     "scene.json", R"(setAttr "tw[3]": 'tw' is a child of 'inputTarget'; write inputTarget[i].tw (did you mean 'inputTarget[i].targetWeights[3]'?))"},
    {"GrandchildAtTheTop", setAttr(R"("offsetMidY[1]": 0.5)"), {}, {},
     "scene.json", R"(setAttr "offsetMidY[1]": 'offsetMidY' is a child of 'offsetMid'; write offsetMid[i].offsetMidY (did you mean 'offsetMid[1].offsetMidY'?))"},
    {"ArrayWithoutIndex", setAttr(R"("blend": 1)"), {}, {},
     "scene.json", R"(setAttr "blend": 'blend' is an array: give an element index)"},
    {"IndexNotANumber", setAttr(R"("blend[x]": 1)"), {}, {},
     "scene.json", R"(setAttr "blend[x]": an index must be a whole number)"},
    {"NegativeIndex", setAttr(R"("blend[-1]": 1)"), {}, {},
     "scene.json", R"(setAttr "blend[-1]": an index must be a whole number)"},
    {"StringForNumber", setAttr(R"("blend[0]": "1")"), {}, {},
     "scene.json", R"(setAttr "blend[0]": 'blend' takes a number, not a string)"},
    {"NullForAPlainAttribute", setAttr(R"("envelope": null)"), {}, {},
     "scene.json", R"(setAttr "envelope": null creates an array element)"},
    {"TwoNumbersForATriple", setAttr(R"("offsetIn[0]": [0, 1])"), {}, {},
     "scene.json", R"(setAttr "offsetIn[0]": 'offsetIn' takes three numbers, not a list of 2)"},
    {"FifteenNumbersForAMatrix", setAttr(R"("inputTarget[0].inputMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0])"), {}, {},
     "scene.json", R"(setAttr "inputTarget[0].inputMatrix": a matrix is a list of 16 numbers)"},
    {"FifteenNumbersForAWorldMatrix",
     std::string(R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )") + kTriangle +
         R"(, "worldMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]}]})", {}, {},
     "scene.json", "geometry[0].worldMatrix: a matrix is a list of 16 numbers"},
    {"BlinkAboveItsMaximum", setAttr(R"("blink[1]": 2)"), {}, {},
     "scene.json", R"(setAttr "blink[1]": value 2 is beyond the attribute's hard limits (minimum 0, maximum 1))"},
    {"BlinkBelowItsMinimum", setAttr(R"("blink[1]": -0.25)"), {}, {},
     "scene.json", R"(setAttr "blink[1]": value -0.25 is beyond the attribute's hard limits)"},
    {"FollowAngleAboveItsMaximum", setAttr(R"("followMaxAngle[0]": 91)"), {}, {},
     "scene.json", R"(setAttr "followMaxAngle[0]": value 91 is beyond the attribute's hard limits (minimum 0, maximum 90))"},
    {"UnknownEnumField", setAttr(R"("computeDisplacements": "Kept")"), {}, {},
     "scene.json", "'computeDisplacements' takes one of Run, Stored"},
    {"MeshFileMissing", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "nowhere.obj"}]})", {}, {},
     "scene.json", R"(geometry[0].mesh: cannot read mesh file "nowhere.obj")"},
    {"TargetFileMissing", setAttr(R"("inputTarget[0].inputMesh": "nowhere.obj")"), {}, {},
     "scene.json", R"(setAttr "inputTarget[0].inputMesh": cannot read mesh file "nowhere.obj")"},
    {"ObjBadCoordinate", kObjScene, {{"lid.obj", "v 0 0 1\n# a decimal comma\nv 1 0,5 1\nv 0 1 1\n"}}, {},
     "lid.obj", "line 3: coordinate '0,5' is not a number"},
    {"ObjVertexWithTwoNumbers", kObjScene, {{"lid.obj", "v 0 0 1\nv 1 0\n"}}, {},
     "lid.obj", "line 2: a vertex needs x, y and z"},
    {"ObjFaceBeyondTheVertices", kObjScene, {{"lid.obj", "v 0 0 1\nv 1 0 1\nv 0 1 1\n\nf 1 2 4\n"}}, {},
     "lid.obj", "line 5: face names vertex 4 of 3"},
    {"ObjNegativeFaceBeforeItsVertex", kObjScene, {{"lid.obj", "v 0 0 1\nv 1 0 1\nf -3 -2 -1\nv 0 1 1\n"}}, {},
     "lid.obj", "line 3: face names vertex -3 of 2"},
    {"InlineFaceBeyondThePoints",
     R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]], "faces": [[0, 1, 3]]}}]})", {}, {},
     "scene.json", "geometry[0].mesh: face 0 names point 3 of 3"},
    {"InlinePointWithTwoNumbers", setAttr(R"("inputTarget[0].inputMesh": {"points": [[0, 0, 1], [1, 0]]})"), {}, {},
     "scene.json", R"(setAttr "inputTarget[0].inputMesh": points[1]: a point is a list of three numbers)"},
    {"MemberOutsideTheMesh",
     std::string(R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )") + kTriangle + R"(, "members": [0, 3]}]})", {}, {},
     "scene.json", "geometry[0].members[1]: 3 is not a vertex of the mesh (3 vertices)"},
    {"BadPlugInALateFrame", sceneWith(R"(, "frames": [{"setAttr": {"blend[0]": 0.5}}, {}, {}, {"setAttr": {"blend[0]": true}}])"), {}, {},
     "scene.json", R"(frames[3].setAttr "blend[0]": 'blend' takes a number, not true or false)"},
    {"UnknownRemovePlug", sceneWith(R"(, "frames": [{}, {"remove": ["blnd[0]"]}])"), {}, {},
     "scene.json", R"(frames[1].remove "blnd[0]": unknown attribute 'blnd' (did you mean 'blend'?))"},
    {"RemoveOfAPlainAttribute", sceneWith(R"(, "frames": [{"remove": ["envelope"]}])"), {}, {},
     "scene.json", R"(frames[0].remove "envelope": 'envelope' is not an array)"},
    {"UnwritableOutput", setAttr(R"("outputGeometry[0]": {"points": [[0, 0, 1]]})"), {}, {},
     "scene.json", R"(setAttr "outputGeometry[0]": 'outputGeometry' is not writable)"},
    {"DuplicateKey", setAttr(R"("blend[0]": 0.5, "blend[0]": 1)"), {}, {},
     "scene.json", R"(duplicate key "blend[0]")"},
    {"DuplicateKeyAfterANestedValue", setAttr(R"("blend[0]": 0.5, "it[0].inputMesh": {"points": [[0, 0, 1]], "faces": []}, "blend[0]": 1)"), {}, {},
     "scene.json", R"(duplicate key "blend[0]")"},
    {"DuplicateKeyInAGeometry", std::string(R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": )") + kTriangle + R"(, "mesh": "lid.obj"}]})", {}, {},
     "scene.json", R"(duplicate key "mesh")"},
    {"DuplicateKeyAmongMany", setAttr(R"("wl[0].w[1]": 0.5, "wl[0].w[2]": 0.5, "wl[0].w[3]": 0.5, "wl[0].w[1]": 1)"), {}, {},
     "scene.json", R"(duplicate key "wl[0].w[1]")"},
    // One element under two names, among keys that come out of order.
    {"OneElementTwiceOutOfOrder", setAttr(R"("wl[0].w[5]": 0.5, "wl[0].w[2]": 0.5, "wl[0].w[9]": 0.5, "weightList[0].weights[02]": 1)"), {}, {},
     "scene.json", R"(setAttr "weightList[0].weights[02]": the same plug as "wl[0].w[2]" (weightList[0].weights[2]): a plug takes one value per setAttr)"},
    // Arrays indexed by vertex id take a list or an object of vertex id: number; others do not.
    {"ListForAnArrayNotByVertex", setAttr(R"("blend": [1, 0.5])"), {}, {},
     "scene.json", R"(setAttr "blend": 'blend' is an array: give an element index, as in blend[0])"},
    {"NumberForAnArrayByVertex", setAttr(R"("weightList[0].weights": 1)"), {}, {},
     "scene.json", R"(setAttr "weightList[0].weights": 'weights' is an array: give an element index, as in weights[0], a list of numbers by vertex id or an object of vertex id: number, not a number)"},
    {"StringInAVertexList", setAttr(R"("weightList[0].weights": [1, "0.5"])"), {}, {},
     "scene.json", R"(setAttr "weightList[0].weights": [1]: 'weights' takes a number, not a string)"},
    {"ListInAVertexObject", setAttr(R"("it[1].tw": {"3": [0.5]})"), {}, {},
     "scene.json", R"(setAttr "it[1].tw": "3": 'targetWeights' takes a number, not a list of 1)"},
    {"KeyThatIsNotAVertexId", setAttr(R"("it[1].tw": {"3": 0.5, "-4": 0.5})"), {}, {},
     "scene.json", R"(setAttr "it[1].tw": "-4" is not a vertex id (a whole number, at most 9 digits))"},
    {"VertexGivenTwice", setAttr(R"("it[1].tw": {"7": 0.5, "3": 0.5, "07": 1})"), {}, {},
     "scene.json", R"(setAttr "it[1].tw": vertex 7 is given twice)"},
    {"VertexListBeyondALimit", setAttr(R"("it[1].tw": [0.5, 1, 2])"), {}, {},
     "scene.json", R"(setAttr "it[1].tw": [2]: value 2 is beyond the attribute's hard limits (minimum 0, maximum 1))"},
    {"VertexListInABadPlug", setAttr(R"("weightList[0].wieghts": [1])"), {}, {},
     "scene.json", R"(setAttr "weightList[0].wieghts": 'weightList' has no child 'wieghts' (did you mean 'weights'?))"},
    {"UnknownFrameKey", sceneWith(R"(, "frames": [{"setAtr": {}}])"), {}, {},
     "scene.json", R"(frames[0]: unknown key "setAtr")"},
    // Quoted input reaches the terminal escaped, and cut when long.
    {"EscapeSequenceInAPlugName", setAttr(R"("blend\u001b[2J[0]": 1)"), {}, {},
     "scene.json", R"(setAttr "blend\x1b[2J[0]": unexpected '\x1b' at character 6)"},
    {"C1ControlInAPlugName", setAttr(R"("blend\u009b31m[0]": 1)"), {}, {},
     "scene.json", R"(setAttr "blend\xc2\x9b31m[0]")"},
    {"RawByteInANumber", setAttr("\"blend[0]\": 0.5\x85"), {}, {},
     "scene.json", R"(not valid JSON: parse error at line 1, column)"},
    {"RawByteInANumberIsEscaped", setAttr("\"blend[0]\": 0.5\x85"), {}, {},
     "scene.json", R"(last read: '0.5\x85')"},
    {"OverlongKey", setAttr("\"" + std::string(100000, 'b') + "[0]\": 1"), {}, {},
     "scene.json", "setAttr \"" + std::string(lidhost_quote_limit, 'b') + "...\": unknown attribute 'bbbb"},
    {"OverlongUnknownTopLevelKey", sceneWith(", \"" + std::string(5000, 'k') + "\": 1"), {}, {},
     "scene.json", "the scene: unknown key \"kkkk"},
    {"NulByteInAFileName", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj\u0000.txt"}]})",
     {{"lid.obj", kGoodObj}}, {}, "scene.json", R"(geometry[0].mesh: mesh file name "lid.obj\x00.txt" holds a NUL byte)"},
    {"EscapeSequenceInAFileName", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "\u001b]0;owned\u0007.obj"}]})", {}, {},
     "scene.json", R"(geometry[0].mesh: cannot read mesh file "\x1b]0;owned\x07.obj")"},
    {"EscapeSequenceInAnObjCoordinate", kObjScene, {{"lid.obj", "v 0 0 1\nv 1 0 \x1b[2J\nv 0 1 1\n"}}, {},
     "lid.obj", R"(line 2: coordinate '\x1b[2J' is not a number)"},
    {"BytesThatAreNotUtf8InAnObjRecord", kObjScene, {{"lid.obj", "v 0 0 1\n\xff\xfe 1 2\n"}}, {},
     "lid.obj", R"(line 2: '\xff\xfe' is not an OBJ record)"},
    {"OverlongObjCoordinate", kObjScene, {{"lid.obj", "v 0 0 " + std::string(3000, '7') + "x\n"}}, {},
     "lid.obj", "line 1: coordinate '777"},
    {"OutputPathIsAFile", kThreeFrames, {{"out", "a file\n"}}, {}, "out", "the output path exists and is not a folder"},
    {"FramesNotARange", kThreeFrames, {}, withFrames("2-3"), "--frames", R"("2-3" is not A:B)"},
    {"FramesBeyondTheScene", kThreeFrames, {}, withFrames("2:4"), "--frames", R"("2:4" is not within the scene's frames 1:3)"},
    {"FramesFromZero", kThreeFrames, {}, withFrames("0:2"), "--frames", R"("0:2" is not within)"},
    {"FramesBackwards", kThreeFrames, {}, withFrames("3:2"), "--frames", R"("3:2" is not within)"},
};
// clang-format on

// Test names say enough; the case itself is too long to print.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base class; it exists to tie the parameter type to a suite name that TEST_P
// and the instantiation below share.
class BadInput : public testing::TestWithParam<BadInputCase> {};

// Only the first prefix.size() characters take part in the comparison. A text shorter than the
// prefix, even an empty one, compares as different and gives false without throwing, so a run that
// printed nothing fails the check cleanly.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Runs the program once per row in a folder of its own, so rows cannot see each other's files or
// output. Apart from the setup, the checks are expectations and not assertions: a wrong status
// does not hide a wrong message, and each failure prints the error text it got.
TEST_P(BadInput, EndsWithOneErrorLineAndWritesNothing) {
    // A reference is enough, since GoogleTest keeps the parameter alive for as long as the test
    // runs.
    const BadInputCase& c = GetParam();
    TempFolder folder;
    folder.write("scene.json", c.scene);
    // Comes after scene.json and before the run, so whatever the scene refers to, and anything
    // meant to block the output path, is already there when the program starts.
    for (const auto& [name, text] : c.files) folder.write(name, text);
    std::vector<std::string> args = {"run"};
    // Both arms of the conditional must have one type, and a bare braced list cannot be an arm, so
    // the default is spelled out as a vector.
    const std::vector<std::string> given =
        c.args.empty() ? std::vector<std::string>{"scene.json", "--out", "out"} : c.args;
    // Every row goes through the "run" command. With no arguments of its own, a row ends up as:
    // run scene.json --out out.
    args.insert(args.end(), given.begin(), given.end());

    // From inside the folder, so that the message names the files as given.
    const ProcessResult result = lidmorph(args, folder.path());
    // Status 2 is the one for bad input. A crash or another failure would give a different status,
    // so this also tells a refusal apart from a breakdown.
    EXPECT_EQ(result.status, 2) << result.err;
    const std::string prefix = "lidmorph: error: " + c.source + ": ";
    EXPECT_TRUE(startsWith(result.err, prefix)) << result.err;
    // Separate from the prefix check because the fragment need not come right after the source.
    // RawByteInANumberIsEscaped, for one, looks for the "last read" part further along the same
    // message.
    EXPECT_NE(result.err.find(c.fragment), std::string::npos) << result.err;
    // Exactly one newline, and the next check wants it at the end. Only together do they prove a
    // single complete line: one newline alone could also stand in the middle of two lines, the
    // second left unfinished.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(!result.err.empty() && result.err.back() == '\n') << result.err;
    // Whatever the input held, the line is short and plain: printable ASCII only.
    EXPECT_LT(result.err.size(), 400u) << result.err;
    // Bytes of 0x80 and above fail whether char is signed or not: as a signed value they are
    // negative and fall below 0x20, as an unsigned one they are not below 0x7F. So the raw bytes
    // in the table, such as \xff\xfe in an OBJ record, have to reach the terminal as escapes.
    EXPECT_TRUE(std::all_of(result.err.begin(), result.err.end() - 1, [](char c) { return c >= 0x20 && c < 0x7F; }))
        << result.err;
    // This runs for all rows, including the one where "out" is a plain file, so entries has to
    // give an empty set for a path that is missing and for one that is not a folder.
    EXPECT_EQ(entries(folder / "out"), std::set<std::string>{}) << "the output folder is absent or empty";
}

// Makes one test per row. The lambda takes the row's name in place of the default running number,
// so a failure shows up as Scenes/BadInput.EndsWithOneErrorLineAndWritesNothing/NotJson and can be
// picked by name with a filter. Inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Scenes, BadInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// Complements the table, whose rows start without an output folder: here an earlier run's folder
// already exists, and a refused scene must not touch it.
TEST(OutputFolder, StaysAsItWasAfterBadInput) {
    TempFolder folder;
    folder.write("out/report.json", "earlier\n");
    // The first frame is valid and the fault, a string where blend takes a number, is in the
    // second. A program that checked frame by frame would have written something for the first
    // before it stopped; checking the whole scene first leaves the folder alone.
    folder.write("scene.json", sceneWith(R"(, "frames": [{}, {"setAttr": {"blend[0]": "x"}}])"));
    const ProcessResult result = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    EXPECT_EQ(result.status, 2);
    // The exact set is compared, so a file that was added fails the test, and so does the earlier
    // report being removed.
    EXPECT_EQ(entries(folder / "out"), std::set<std::string>{"report.json"}) << "nothing added";
    // The name alone would not show a report that was emptied or overwritten, so its content is
    // compared as well.
    EXPECT_EQ(readFile(folder / "out" / "report.json"), "earlier\n");
}

// The limits are inclusive, and envelope has none.
TEST(HardLimits, ValuesOnTheLimitsAndAnyEnvelopeAreAccepted) {
    TempFolder folder;
    // The table refuses 2 for blink and 91 for followMaxAngle, whose limits it gives as 1 and 90;
    // here the limits themselves must pass, and so must the lower one, 0, for blinkBias. The
    // envelope is tried on both sides, 5 at the top of the scene and -5 in the second frame, so
    // plugs set in a frame are covered too.
    folder.write("scene.json", sceneWith(R"(, "setAttr": {"blink[1]": 1, "blinkBias[1]": 0, "followMaxAngle[0]": 90,
                                                         "offsetInfluenceAngle[1]": 180, "envelope": 5},
                                          "frames": [{}, {"setAttr": {"envelope": -5}}])"));
    const ProcessResult result = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
    // Only acceptance is tested, through the status. What the node computes with such values is
    // not looked at, and the error text is printed to show which plug was refused.
    EXPECT_EQ(result.status, 0) << result.err;
}
