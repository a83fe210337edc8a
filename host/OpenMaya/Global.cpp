// Script output: each line is printed and kept, so that a caller can read what a pass showed.
#include "Model.h"

#include <maya/MGlobal.h>

#include <iostream>

namespace {
void show(const char* prefix, const MString& text) {
    lidhost::Registry& registry = lidhost::Registry::instance();
    std::lock_guard<std::mutex> lock(registry.messagesMutex);
    registry.messages.push_back(std::string(prefix) + text.asChar());
    if (registry.echoMessages) std::cout << prefix << text.asChar() << '\n';
}
} // namespace

void MGlobal::displayInfo(const MString& theMessage) { show("", theMessage); }
void MGlobal::displayWarning(const MString& theWarning) { show("Warning: ", theWarning); }
void MGlobal::displayError(const MString& theError) { show("Error: ", theError); }
