// State behind the command classes: argument lists, syntaxes, parsed arguments, selections
// and the modifier's record.
#pragma once

#include "Model.h"

#include <maya/MSyntax.h>

#include <string>
#include <vector>

namespace lidhost {

struct ArgListData {
    std::vector<std::string> args;
};

struct FlagSyntax {
    std::string shortName, longName; // with their dash
    std::vector<MSyntax::MArgType> types;
    bool multiUse = false;
};

struct SyntaxData {
    std::vector<FlagSyntax> flags;
    MSyntax::MObjectFormat objectFormat = MSyntax::kNone;
    unsigned int minObjects = 0;
    unsigned int maxObjects = ~0u;
    bool selectionAsDefault = false;

    // The flag named by its short or long name, dash or not; null when none.
    const FlagSyntax* find(const std::string& name) const;
};

struct SelectionData {
    std::vector<Ref<Node>> nodes;
};

struct ArgDatabaseData {
    // Per flag (by its short name), the values of each use.
    std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> uses;
    SelectionData objects;
    const std::vector<std::vector<std::string>>* usesOf(const SyntaxData& syntax, const std::string& flag) const;
    SyntaxData syntax;
};

// What undoing a plug change leaves of an array element the change made: the platform does not
// promise that it goes (asking a plug for an element makes it in the data block, and it usually
// stays), so the stand-in offers both readings. The one place the choice is kept.
enum class MadeElementOnUndo { Removed, KeptAtDefault };
LIDHOST_API MadeElementOnUndo madeElementOnUndo();
LIDHOST_API void setMadeElementOnUndo(MadeElementOnUndo reading);

// The node of that name; null when none or more than one has it.
LIDHOST_API Node* nodeByName(const std::string& name, int* matches = nullptr);

} // namespace lidhost
