// Commands the modules registered, run as the application's script line would, and the one
// undo queue they go on.
#include "Commands.h"
#include "Driver.h"
#include "Printable.h"

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>

#include <memory>

namespace lidhost::driver {

namespace {

// Runs registered commands by name and keeps the undoable ones for undo and redo. executeCommand
// makes a command, runs its doIt and, if it succeeded and is undoable, hands ownership to the
// queue. undo and redo then move that same object between the two lists, since it holds what its
// undoIt and redoIt need. Each run notes the message count first, so that a failure can quote the
// errors shown from there on.
struct QueuedCommand {
    std::unique_ptr<MPxCommand> command;
    std::string name;
};

// Done commands, oldest first, and those undone since, the last undone last.
struct UndoQueue {
    std::vector<QueuedCommand> done;
    std::vector<QueuedCommand> undone;
};

// Allocated once and never deleted, so commands still queued at exit are not destroyed among the
// other statics.
UndoQueue& undoQueue() {
    static UndoQueue* queue = new UndoQueue();
    return *queue;
}

// The errors a command showed since `from`, one after the other.
std::string errorsSince(std::size_t from) {
    Registry& registry = Registry::instance();
    std::lock_guard<std::mutex> lock(registry.messagesMutex);
    std::string text;
    const std::string prefix = "Error: ";
    for (std::size_t m = from; m < registry.messages.size(); ++m) {
        const std::string& message = registry.messages[m];
        if (message.compare(0, prefix.size(), prefix) == 0) {
            // A command's error may quote its argument whole, megabytes of it: an excerpt here.
            text += (text.empty() ? "" : "; ") + printable(message.substr(prefix.size()), kPathLimit);
        }
    }
    return text;
}

std::size_t messageCount() {
    Registry& registry = Registry::instance();
    std::lock_guard<std::mutex> lock(registry.messagesMutex);
    return registry.messages.size();
}

// Falls back to the status's own text when the command showed no error.
[[noreturn]] void failed(const std::string& what, const std::string& name, const MStatus& status, std::size_t from) {
    const std::string shown = errorsSince(from);
    throw Error(what + " " + name + " failed: " + (shown.empty() ? status.errorString().asChar() : shown));
}

} // namespace

std::vector<std::string> executeCommand(const std::string& name, const std::vector<std::string>& args) {
    Registry& registry = Registry::instance();
    CommandType* type = registry.commandByName(name);
    if (!type) throw Error("no command named '" + printable(name) + "' is registered");
    MArgList list;
    for (const std::string& arg : args) {
        // The platform's strings end at a NUL: the command would act on another name than given.
        if (arg.find('\0') != std::string::npos) {
            throw Error("argument '" + printable(arg) + "' of command " + name + " holds a NUL byte");
        }
        list.addArg(MString(arg.c_str()));
    }

    // The creator returns an untyped pointer to an object the caller owns; the unique_ptr frees it
    // on a throw or when it is not queued.
    std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(type->creator()));
    if (!command) throw Error("the creator of command " + name + " returned nothing");
    ObjectAccess::bindCommand(*command, type);
    // Cleared before doIt, or a command that sets no result would return the previous one's.
    registry.commandResult.clear();
    const std::size_t from = messageCount();
    const MStatus status = command->doIt(list);
    if (!status) failed("command", name, status, from);
    // A command that is not undoable is destroyed on return and leaves both lists as they were.
    if (command->isUndoable()) {
        UndoQueue& queue = undoQueue();
        queue.undone.clear(); // a new change ends what could be redone
        queue.done.push_back(QueuedCommand{std::move(command), name});
    }
    return registry.commandResult;
}

void setUndoKeepsMadeElements(bool keeps) {
    setMadeElementOnUndo(keeps ? MadeElementOnUndo::KeptAtDefault : MadeElementOnUndo::Removed);
}

// With a and b done, two undos leave `undone` as b, a, so redo takes a first. A command whose
// undoIt fails is already off `done` and is destroyed as the Error leaves.
bool undo() {
    UndoQueue& queue = undoQueue();
    if (queue.done.empty()) return false;
    QueuedCommand last = std::move(queue.done.back());
    queue.done.pop_back();
    const std::size_t from = messageCount();
    const MStatus status = last.command->undoIt();
    if (!status) failed("undo of", last.name, status, from);
    queue.undone.push_back(std::move(last));
    return true;
}

bool redo() {
    UndoQueue& queue = undoQueue();
    if (queue.undone.empty()) return false;
    QueuedCommand last = std::move(queue.undone.back());
    queue.undone.pop_back();
    const std::size_t from = messageCount();
    const MStatus status = last.command->redoIt();
    if (!status) failed("redo of", last.name, status, from);
    queue.done.push_back(std::move(last));
    return true;
}

// Destroys the commands, which runs module code, so it must come before their module is closed.
void flushUndoQueue() {
    UndoQueue& queue = undoQueue();
    queue.done.clear();
    queue.undone.clear();
}

std::vector<std::string> registeredCommands() {
    std::vector<std::string> names;
    for (const Ref<CommandType>& command : Registry::instance().commands) names.push_back(command->name);
    return names;
}

std::vector<std::string> moduleCommands(const Module& module) {
    return module.plugin() ? module.plugin()->commands : std::vector<std::string>();
}

// The selection is replaced only once every node is checked; an empty list clears it.
void select(const std::vector<Node>& nodes) {
    std::vector<Ref<lidhost::Node>> selection;
    for (const Node& node : nodes) {
        if (!node) throw Error("no node to select");
        selection.push_back(Ref<lidhost::Node>(node.get()));
    }
    Registry::instance().selection = std::move(selection);
}

} // namespace lidhost::driver
