// Commands: argument lists, syntaxes and their parsing, selections, and the command base.
#include "Commands.h"
#include "Status.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MSyntax.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

using lidhost::ArgDatabaseData;
using lidhost::ArgListData;
using lidhost::Registry;
using lidhost::SelectionData;
using lidhost::setStatus;
using lidhost::SyntaxData;

namespace lidhost {

// Answers with a node only when exactly one has the name, so an ambiguous name never picks a node
// by list order. The count lets a caller tell the two failures apart: no such node gives 0, two
// nodes named ball give null and 2.
Node* nodeByName(const std::string& name, int* matches) {
    Node* found = nullptr;
    int count = 0;
    for (Node* node : Registry::instance().nodes) {
        if (node->name == name) {
            found = node;
            ++count;
        }
    }
    if (matches) *matches = count;
    return count == 1 ? found : nullptr;
}

// Takes a name with or without its dash: r and -r both search for -r, against the short and the
// long name. The pointer goes into flags, so it is good until that list is changed.
const FlagSyntax* SyntaxData::find(const std::string& name) const {
    const std::string dashed = !name.empty() && name[0] == '-' ? name : "-" + name;
    for (const FlagSyntax& flag : flags) {
        if (flag.shortName == dashed || flag.longName == dashed) return &flag;
    }
    return nullptr;
}

const std::vector<std::vector<std::string>>* ArgDatabaseData::usesOf(const SyntaxData& syntaxData,
                                                                     const std::string& flag) const {
    // Uses are filed under the short name, so whichever spelling is asked for is first turned into
    // the declared short one. Null covers both an undeclared flag and one that was not given.
    const FlagSyntax* declared = syntaxData.find(flag);
    if (!declared) return nullptr;
    for (const auto& entry : uses) {
        if (entry.first == declared->shortName) return &entry.second;
    }
    return nullptr;
}

} // namespace lidhost

namespace {

// Whole text only: "3x" is not a number.
bool parseLong(const std::string& text, long& value) {
    // Needed because strtol converts nothing from an empty text and leaves end at its start, which
    // the test below would take for a complete number 0.
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not reset it, so an old error would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

bool parseInt(const std::string& text, int& value) {
    long wide = 0;
    // long is wider than int on some platforms, where 3000000000 parses but does not fit an int.
    // value is written after the tests, so it is unchanged on failure.
    if (!parseLong(text, wide) || wide < INT_MIN || wide > INT_MAX) return false;
    value = static_cast<int>(wide);
    return true;
}

bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Two different refusals: 1e999 overflows and sets errno, while inf and nan parse without
    // error and are stopped by isfinite. value has been written by now even for refused text, so
    // callers must go by the return value.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseBool(const std::string& text, bool& value) {
    if (text == "true" || text == "on" || text == "yes" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "off" || text == "no" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

const char* typeText(MSyntax::MArgType type) {
    switch (type) {
    case MSyntax::kBoolean:
        return "a boolean";
    case MSyntax::kLong:
        return "an integer";
    case MSyntax::kUnsigned:
        return "a whole number of 0 or more";
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime:
        return "a number";
    default:
        return "a string";
    }
}

// Checks that a text can be read as the declared type and throws the parsed number away; the
// database keeps the text and getFlagArgument parses it again. kUnsigned goes through int, so its
// range is 0 to INT_MAX.
bool fits(MSyntax::MArgType type, const std::string& text) {
    bool b = false;
    int i = 0;
    double d = 0.0;
    switch (type) {
    case MSyntax::kBoolean:
        return parseBool(text, b);
    case MSyntax::kLong:
        return parseInt(text, i);
    case MSyntax::kUnsigned:
        return parseInt(text, i) && i >= 0;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime:
        return parseDouble(text, d);
    default:
        return true;
    }
}

// Shown as the host shows a command's argument errors, and failed.
MStatus refuse(const std::string& text) {
    MGlobal::displayError(text.c_str());
    return MStatus::kInvalidParameter;
}

} // namespace

// ---- MArgList

const unsigned int MArgList::kInvalidArgIndex = ~0u;

MArgList::MArgList() : m_data(new ArgListData()) {}
MArgList::MArgList(const MArgList& other) : m_data(new ArgListData(*other.m_data)) {}
MArgList::~MArgList() { delete m_data; }
MArgList& MArgList::operator=(const MArgList& other) {
    if (this != &other) *m_data = *other.m_data;
    return *this;
}

unsigned int MArgList::length(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return static_cast<unsigned int>(m_data->args.size());
}

bool MArgList::asBool(unsigned int index, MStatus* ReturnStatus) const {
    bool value = false;
    const bool ok = index < m_data->args.size() && parseBool(m_data->args[index], value);
    setStatus(ReturnStatus, ok ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return ok && value;
}

// The stored text must be a whole integer: 7 reads as 7, while 7.0 or true gives 0 and
// kInvalidParameter. Since 0 is also a normal value, callers need the status.
int MArgList::asInt(unsigned int index, MStatus* ReturnStatus) const {
    int value = 0;
    const bool ok = index < m_data->args.size() && parseInt(m_data->args[index], value);
    setStatus(ReturnStatus, ok ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return ok ? value : 0;
}

double MArgList::asDouble(unsigned int index, MStatus* ReturnStatus) const {
    double value = 0.0;
    const bool ok = index < m_data->args.size() && parseDouble(m_data->args[index], value);
    setStatus(ReturnStatus, ok ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return ok ? value : 0.0;
}

MString MArgList::asString(unsigned int index, MStatus* ReturnStatus) const {
    const bool ok = index < m_data->args.size();
    setStatus(ReturnStatus, ok ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return ok ? MString(m_data->args[index].c_str()) : MString();
}

// Compares whole arguments, dash included, and gives the first position: in -n ball -r, the flag
// -r is at 2. A null name is skipped, so either spelling may be left out.
unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
    for (std::size_t i = 0; i < m_data->args.size(); ++i) {
        const std::string& arg = m_data->args[i];
        if ((shortFlag && arg == shortFlag) || (longFlag && arg == longFlag)) return static_cast<unsigned int>(i);
    }
    return kInvalidArgIndex;
}

// Arguments are kept as text, so the typed overloads choose a spelling that the matching reader
// accepts; true comes back through asBool but not through asInt.
MArgList& MArgList::addArg(bool arg) {
    m_data->args.push_back(arg ? "true" : "false");
    return *this;
}
MArgList& MArgList::addArg(int arg) {
    m_data->args.push_back(std::to_string(arg));
    return *this;
}
MArgList& MArgList::addArg(double arg) {
    MString text;
    text += arg;
    m_data->args.push_back(text.asChar());
    return *this;
}
MArgList& MArgList::addArg(const MString& arg) {
    m_data->args.push_back(arg.asChar());
    return *this;
}

// ---- MSyntax

MSyntax::MSyntax() : m_data(new SyntaxData()) {}
MSyntax::MSyntax(const MSyntax& other) : m_data(new SyntaxData(*other.m_data)) {}
MSyntax::~MSyntax() { delete m_data; }
MSyntax& MSyntax::operator=(const MSyntax& other) {
    if (this != &other) *m_data = *other.m_data;
    return *this;
}

// The argument types set how many values every use of the flag takes: one kDouble means one value,
// three mean three. The flag is assembled aside and added last, so a refused call leaves the
// syntax unchanged. kInvalidParameter stands for a malformed declaration, kFailure for a name
// already taken.
MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType argType1, MArgType argType2,
                         MArgType argType3, MArgType argType4, MArgType argType5, MArgType argType6) {
    if (!shortName || shortName[0] != '-' || shortName[1] == '\0') return MStatus::kInvalidParameter;
    const std::string longText = longName ? longName : shortName;
    if (m_data->find(shortName) || m_data->find(longText)) return MStatus::kFailure;
    lidhost::FlagSyntax flag;
    flag.shortName = shortName;
    flag.longName = longText;
    const MArgType types[] = {argType1, argType2, argType3, argType4, argType5, argType6};
    for (MArgType type : types) {
        if (type == kNoArg) break;
        if (type <= kNoArg || type >= kLastArgType) return MStatus::kInvalidParameter;
        flag.types.push_back(type);
    }
    m_data->flags.push_back(flag);
    return MStatus::kSuccess;
}

// Must come after addFlag for the same flag. The name is compared as written, without find, so the
// dash is required here.
MStatus MSyntax::makeFlagMultiUse(const char* flag) {
    for (lidhost::FlagSyntax& declared : m_data->flags) {
        if (flag && (declared.shortName == flag || declared.longName == flag)) {
            declared.multiUse = true;
            return MStatus::kSuccess;
        }
    }
    return MStatus::kFailure;
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects) {
    return setObjectType(objectFormat, minimumObjects, ~0u);
}

MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects, unsigned int maximumObjects) {
    if (objectFormat <= kInvalidObjectFormat || objectFormat >= kLastObjectFormat || minimumObjects > maximumObjects) {
        return MStatus::kInvalidParameter;
    }
    m_data->objectFormat = objectFormat;
    m_data->minObjects = minimumObjects;
    m_data->maxObjects = maximumObjects;
    return MStatus::kSuccess;
}

void MSyntax::useSelectionAsDefault(bool useSelectionList) { m_data->selectionAsDefault = useSelectionList; }

// Query and edit modes are not modelled: commands here only create or change, and the platform
// reports nothing from these calls either.
void MSyntax::enableQuery(bool) {}
void MSyntax::enableEdit(bool) {}

// ---- MArgDatabase

MArgDatabase::MArgDatabase() : m_data(new ArgDatabaseData()) {}
MArgDatabase::MArgDatabase(const MArgDatabase& other) : m_data(new ArgDatabaseData(*other.m_data)) {}
MArgDatabase::~MArgDatabase() { delete m_data; }
MArgDatabase& MArgDatabase::operator=(const MArgDatabase& other) {
    if (this != &other) *m_data = *other.m_data;
    return *this;
}

// Parses in two stages: the arguments are walked once to file flag values and collect the other
// words, then those words are resolved to nodes and counted. Flags and objects may therefore be
// mixed. With -r declared as one kDouble, the list -r 2.5 ball files 2.5 under -r and leaves ball
// as an object. The first error is shown through refuse, and its status keeps the later checks
// from running.
MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus)
    : m_data(new ArgDatabaseData()) {
    const SyntaxData& declared = *lidhost::ObjectAccess::syntax(syntax);
    m_data->syntax = declared;
    const unsigned int count = argList.length();
    std::vector<std::string> objects;
    MStatus status;
    for (unsigned int a = 0; a < count && status; ++a) {
        const std::string arg = argList.asString(a).asChar();
        // A dash followed by a letter is a flag; "-1" or "-0.5" is a value.
        const bool flagLike = arg.size() > 1 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1]));
        if (!flagLike) {
            objects.push_back(arg);
            continue;
        }
        const lidhost::FlagSyntax* flag = declared.find(arg);
        if (!flag) {
            status = refuse("Invalid flag: " + arg);
            break;
        }
        // Uses are filed under the short name, so -r followed by -radius counts as two uses of one
        // flag.
        std::vector<std::vector<std::string>>* uses = nullptr;
        for (auto& entry : m_data->uses) {
            if (entry.first == flag->shortName) uses = &entry.second;
        }
        if (!uses) {
            m_data->uses.emplace_back(flag->shortName, std::vector<std::vector<std::string>>());
            uses = &m_data->uses.back().second;
        }
        if (!uses->empty() && !flag->multiUse) {
            status = refuse("Flag " + flag->longName + " can be used only once");
            break;
        }
        std::vector<std::string> values;
        for (MSyntax::MArgType type : flag->types) {
            if (a + 1 >= count) {
                status = refuse("Flag " + flag->longName + " needs " + typeText(type));
                break;
            }
            // Advancing a here keeps the value from being read again as an object or flag. The
            // value is taken as it stands, so a string argument may begin with a dash.
            const std::string value = argList.asString(++a).asChar();
            if (!fits(type, value)) {
                status = refuse("Flag " + flag->longName + ": \"" + value + "\" is not " + typeText(type));
                break;
            }
            values.push_back(value);
        }
        // A flag without arguments files an empty list, and that entry is what makes isFlagSet
        // true and counts the use. A partly filled list after an error is removed by the cleanup
        // at the end.
        uses->push_back(values);
    }
    if (status && declared.objectFormat == MSyntax::kNone && !objects.empty()) {
        status = refuse("Unexpected argument: " + objects.front());
    }
    if (status && declared.objectFormat != MSyntax::kNone) {
        for (const std::string& name : objects) {
            int matches = 0;
            lidhost::Node* node = lidhost::nodeByName(name, &matches);
            if (!node) {
                status =
                    refuse((matches > 1 ? "More than one object matches name: " : "No object matches name: ") + name);
                break;
            }
            m_data->objects.nodes.push_back(lidhost::Ref<lidhost::Node>(node));
        }
        // The selection stands in only when no object was named; it is not merged with named ones.
        // It is put in place before the count, so the limits apply to it too.
        if (status && objects.empty() && declared.selectionAsDefault) {
            m_data->objects.nodes = Registry::instance().selection;
        }
        const std::size_t given = m_data->objects.nodes.size();
        if (status && (given < declared.minObjects || given > declared.maxObjects)) {
            status = refuse(given < declared.minObjects
                                ? "Too few objects: at least " + std::to_string(declared.minObjects) +
                                      (declared.selectionAsDefault ? ", named or selected" : "") + ", are needed"
                                : "Too many objects: at most " + std::to_string(declared.maxObjects));
        }
    }
    // A failed parse leaves no half result: flag queries find no uses and getObjects gives an
    // empty list. The syntax stays, so isFlagSet still tells declared flags from unknown ones.
    if (!status) {
        m_data->uses.clear();
        m_data->objects.nodes.clear();
    }
    if (ReturnStatus) *ReturnStatus = status;
}

// Two answers: the status says whether the flag is declared, the return value whether it was
// given. A declared flag that was left out gives false with kSuccess.
bool MArgDatabase::isFlagSet(const char* flag, MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, flag && m_data->syntax.find(flag) ? MStatus::kSuccess : MStatus::kInvalidParameter);
    const std::vector<std::vector<std::string>>* uses = flag ? m_data->usesOf(m_data->syntax, flag) : nullptr;
    return uses && !uses->empty();
}

unsigned int MArgDatabase::numberOfFlagUses(const char* flag) const {
    const std::vector<std::vector<std::string>>* uses = flag ? m_data->usesOf(m_data->syntax, flag) : nullptr;
    return uses ? static_cast<unsigned int>(uses->size()) : 0u;
}

namespace {
// Looks at the first use of the flag; later uses of a multi-use flag are reached through
// getFlagArgumentList. index counts the values within that use from 0.
const std::string* flagValue(const ArgDatabaseData& data, const char* flag, unsigned int index) {
    const std::vector<std::vector<std::string>>* uses = flag ? data.usesOf(data.syntax, flag) : nullptr;
    if (!uses || uses->empty() || index >= uses->front().size()) return nullptr;
    return &uses->front()[index];
}
} // namespace

// The type of result decides how the text is parsed, not the type declared in the syntax: a stored
// 1 can be read as a bool, an int, a double or a string.
MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, bool& result) const {
    const std::string* value = flagValue(*m_data, flag, index);
    return value && parseBool(*value, result) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, int& result) const {
    const std::string* value = flagValue(*m_data, flag, index);
    return value && parseInt(*value, result) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, double& result) const {
    const std::string* value = flagValue(*m_data, flag, index);
    return value && parseDouble(*value, result) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const {
    const std::string* value = flagValue(*m_data, flag, index);
    int parsed = 0;
    if (!value || !parseInt(*value, parsed) || parsed < 0) return MStatus::kInvalidParameter;
    result = static_cast<unsigned int>(parsed);
    return MStatus::kSuccess;
}

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, MString& result) const {
    const std::string* value = flagValue(*m_data, flag, index);
    if (!value) return MStatus::kInvalidParameter;
    result = value->c_str();
    return MStatus::kSuccess;
}

MStatus MArgDatabase::getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& args) const {
    const std::vector<std::vector<std::string>>* uses = flag ? m_data->usesOf(m_data->syntax, flag) : nullptr;
    if (!uses || useIndex >= uses->size()) return MStatus::kInvalidParameter;
    args = MArgList();
    // The MString is spelled out because a bare const char* would convert to bool and choose
    // addArg(bool), turning the value into true.
    for (const std::string& value : (*uses)[useIndex]) args.addArg(MString(value.c_str()));
    return MStatus::kSuccess;
}

MStatus MArgDatabase::getObjects(MSelectionList& list) const {
    list.clear();
    for (const lidhost::Ref<lidhost::Node>& node : m_data->objects.nodes) {
        list.add(lidhost::ObjectAccess::make(node.get()));
    }
    return MStatus::kSuccess;
}

// ---- MSelectionList

MSelectionList::MSelectionList() : m_data(new SelectionData()) {}
MSelectionList::MSelectionList(const MSelectionList& other) : m_data(new SelectionData(*other.m_data)) {}
MSelectionList::~MSelectionList() { delete m_data; }
MSelectionList& MSelectionList::operator=(const MSelectionList& other) {
    if (this != &other) *m_data = *other.m_data;
    return *this;
}

// The name must belong to exactly one node, and patterns are not expanded. The second argument is
// ignored, so adding a name twice gives two entries.
MStatus MSelectionList::add(const MString& matchString, bool) {
    lidhost::Node* node = lidhost::nodeByName(matchString.asChar());
    if (!node) return MStatus::kInvalidParameter;
    m_data->nodes.push_back(lidhost::Ref<lidhost::Node>(node));
    return MStatus::kSuccess;
}

MStatus MSelectionList::add(const MObject& object, bool mergeWithExisting) {
    lidhost::Node* node = lidhost::ObjectAccess::as<lidhost::Node>(object);
    if (!node) return MStatus::kInvalidParameter;
    // Merging compares node identity, not names; a node already held is reported as success and
    // keeps its place.
    if (mergeWithExisting) {
        for (const lidhost::Ref<lidhost::Node>& held : m_data->nodes) {
            if (held.get() == node) return MStatus::kSuccess;
        }
    }
    m_data->nodes.push_back(lidhost::Ref<lidhost::Node>(node));
    return MStatus::kSuccess;
}

MStatus MSelectionList::clear() {
    m_data->nodes.clear();
    return MStatus::kSuccess;
}

bool MSelectionList::isEmpty(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_data->nodes.empty();
}

unsigned int MSelectionList::length(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return static_cast<unsigned int>(m_data->nodes.size());
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& depNode) const {
    if (index >= m_data->nodes.size()) return MStatus::kInvalidParameter;
    depNode = lidhost::ObjectAccess::make(m_data->nodes[index].get());
    return MStatus::kSuccess;
}

// Copies the registry's selection into dest, so later selection changes do not show in it and
// editing dest does not change the selection. The second argument has no effect.
MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool) {
    dest.clear();
    for (const lidhost::Ref<lidhost::Node>& node : Registry::instance().selection) {
        dest.add(lidhost::ObjectAccess::make(node.get()));
    }
    return MStatus::kSuccess;
}

// ---- MPxCommand

MPxCommand::MPxCommand() : m_type(nullptr) {}
MPxCommand::~MPxCommand() {}
// The defaults describe a command that cannot be undone. One that answers true from isUndoable has
// to supply undoIt and redoIt, or both report kFailure.
MStatus MPxCommand::undoIt() { return MStatus::kFailure; }
MStatus MPxCommand::redoIt() { return MStatus::kFailure; }
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return true; }

MSyntax MPxCommand::syntax() const {
    // dynamic_cast gives null for a null m_type as well as for another type, so a command without
    // a usable syntax function falls back to an empty MSyntax, which declares no flags.
    lidhost::CommandType* type = dynamic_cast<lidhost::CommandType*>(m_type);
    return type && type->syntax ? type->syntax() : MSyntax();
}

void MPxCommand::displayInfo(const MString& theInfo) { MGlobal::displayInfo(theInfo); }
void MPxCommand::displayWarning(const MString& theWarning) { MGlobal::displayWarning(theWarning); }
void MPxCommand::displayError(const MString& theError) { MGlobal::displayError(theError); }

// The result is one list in the registry and not a member of the command, so entries from an
// earlier command would mix with new ones if they were not cleared first.
void MPxCommand::clearResult() { Registry::instance().commandResult.clear(); }
void MPxCommand::setResult(bool result) {
    clearResult();
    appendToResult(MString(result ? "1" : "0"));
}
// setResult replaces and appendToResult extends: setResult(3) then appendToResult(4) leaves 3 and
// 4, and a further setResult(5) leaves 5 alone.
void MPxCommand::setResult(int result) {
    clearResult();
    appendToResult(result);
}
void MPxCommand::setResult(double result) {
    clearResult();
    appendToResult(result);
}
void MPxCommand::setResult(const MString& result) {
    clearResult();
    appendToResult(result);
}
void MPxCommand::appendToResult(int result) { Registry::instance().commandResult.push_back(std::to_string(result)); }
void MPxCommand::appendToResult(double result) {
    MString text;
    text += result;
    Registry::instance().commandResult.push_back(text.asChar());
}
void MPxCommand::appendToResult(const MString& result) {
    Registry::instance().commandResult.push_back(result.asChar());
}
