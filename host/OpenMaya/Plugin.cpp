// Plug-in registration: node types with their creator and attribute initialiser.
#include "Model.h"
#include "Status.h"

#include <maya/MFnPlugin.h>

using lidhost::NodeType;
using lidhost::ObjectAccess;
using lidhost::Plugin;
using lidhost::Registry;
using lidhost::setStatus;

namespace {
// Gives null for a handle that is not a plug-in; accepts and the methods below test for that.
Plugin* pluginOf(const MObject& object) { return ObjectAccess::as<Plugin>(object); }
} // namespace

MFnPlugin::MFnPlugin() {}

MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* ReturnStatus) {
    if (!setObject(object)) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return;
    }
    // Identification given here describes what the plug-in registers from now on.
    Plugin* plugin = pluginOf(m_bound);
    // Stored on the plug-in, from where registerNode copies them into each node type. Types
    // registered earlier keep the texts they were given, so construct with the right ones before
    // registering. Null pointers are replaced because a std::string cannot be made from them.
    plugin->vendor = vendor ? vendor : "Unknown";
    plugin->version = version ? version : "Unknown";
    plugin->requiredApiVersion = requiredApiVersion ? requiredApiVersion : "Any";
    setStatus(ReturnStatus, MStatus::kSuccess);
}

MFnPlugin::~MFnPlugin() {}
MFn::Type MFnPlugin::type() const { return MFn::kPlugin; }
bool MFnPlugin::accepts(const MObject& object) const { return pluginOf(object) != nullptr; }

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                MInitializeFunction initFunction, MPxNode::Type type, const MString* classification) {
    Plugin* plugin = pluginOf(m_bound);
    Registry& registry = Registry::instance();
    // A type still in registering means an initialiser is running; registering another node from
    // inside it would overwrite that pointer, so it is refused.
    if (!plugin || !creatorFunction || registry.registering) return MStatus::kFailure;
    // Both name and id must be free, since types are looked up by either.
    if (registry.typeByName(typeName.asChar()) || registry.typeById(typeId.id())) return MStatus::kFailure;

    lidhost::Ref<NodeType> nodeType(new NodeType());
    nodeType->name = typeName.asChar();
    nodeType->id = typeId;
    nodeType->creator = creatorFunction;
    nodeType->kind = type;
    // Records whether a classification was passed at all, which the text alone could not tell from
    // an empty one.
    nodeType->hasClassification = classification != nullptr;
    if (classification) nodeType->classification = classification->asChar();
    nodeType->plugin = plugin;
    nodeType->vendor = plugin->vendor;
    nodeType->version = plugin->version;
    nodeType->requiredApiVersion = plugin->requiredApiVersion;
    // Put in place before the initialiser runs, so a deformer type has them while its own
    // attributes are added.
    if (type == MPxNode::kDeformerNode) nodeType->inherited = registry.deformerAttributes;

    // MPxNode::addAttribute and attributeAffects take no type argument; they find the one to fill
    // through this pointer and fail when it is null. It must therefore be set around the
    // initialiser and cleared before either way out.
    registry.registering = nodeType.get();
    const MStatus initialised = initFunction ? initFunction() : MStatus(MStatus::kSuccess);
    registry.registering = nullptr;
    if (!initialised) {
        // The type dies when this function returns, so its attributes must not keep pointing at
        // it. A cleared owner also lets addAttribute accept them again, as it refuses an attribute
        // that has one.
        for (const lidhost::Ref<lidhost::Attribute>& a : nodeType->added) a->owner = nullptr;
        return MStatus::kFailure;
    }
    // Published only after the initialiser has succeeded, so a half-built type cannot be looked
    // up. The registry and the plug-in share the one NodeType.
    registry.types.push_back(nodeType);
    plugin->types.push_back(nodeType);
    return MStatus::kSuccess;
}

// Searches the plug-in's own list, so a type registered by another plug-in is not found and gives
// kFailure.
MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
    Plugin* plugin = pluginOf(m_bound);
    if (!plugin) return MStatus::kFailure;
    Registry& registry = Registry::instance();
    for (std::size_t i = 0; i < plugin->types.size(); ++i) {
        NodeType* type = plugin->types[i].get();
        if (type->id != typeId) continue;
        // Live nodes still read their type's attributes; the stand-in refuses rather than
        // turning them into unknown nodes.
        if (type->liveNodes > 0) return MStatus::kFailure;
        // The attributes may outlive the type through handles the plug-in still holds, so their
        // way back to it is cut first.
        for (const lidhost::Ref<lidhost::Attribute>& a : type->added) a->owner = nullptr;
        for (std::size_t r = 0; r < registry.types.size(); ++r) {
            if (registry.types[r].get() == type) {
                // The registry lets go first: the plug-in's entry still holds the type, which
                // keeps the raw pointer valid for the comparisons in this loop.
                registry.types.erase(registry.types.begin() + static_cast<long>(r));
                break;
            }
        }
        // Drops the reference that kept the type alive, so type must not be used after this.
        plugin->types.erase(plugin->types.begin() + static_cast<long>(i));
        return MStatus::kSuccess;
    }
    return MStatus::kFailure;
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction) {
    Plugin* plugin = pluginOf(m_bound);
    Registry& registry = Registry::instance();
    const std::string name = commandName.asChar();
    // Command names are one namespace for the whole application.
    if (!plugin || !creatorFunction || name.empty() || registry.commandByName(name)) return MStatus::kFailure;
    lidhost::Ref<lidhost::CommandType> command(new lidhost::CommandType());
    command->name = name;
    command->creator = creatorFunction;
    command->syntax = createSyntaxFunction;
    command->plugin = plugin;
    registry.commands.push_back(command);
    // The plug-in keeps just the name; the command itself is held by the registry, and
    // deregisterCommand clears both lists.
    plugin->commands.push_back(name);
    return MStatus::kSuccess;
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
    Plugin* plugin = pluginOf(m_bound);
    if (!plugin) return MStatus::kFailure;
    Registry& registry = Registry::instance();
    const std::string name = commandName.asChar();
    for (std::size_t i = 0; i < registry.commands.size(); ++i) {
        // Name and plug-in must both match, so a plug-in cannot remove a command that another one
        // registered.
        if (registry.commands[i]->name != name || registry.commands[i]->plugin != plugin) continue;
        registry.commands.erase(registry.commands.begin() + static_cast<long>(i));
        for (std::size_t c = 0; c < plugin->commands.size(); ++c) {
            if (plugin->commands[c] == name) {
                plugin->commands.erase(plugin->commands.begin() + static_cast<long>(c));
                break;
            }
        }
        return MStatus::kSuccess;
    }
    return MStatus::kFailure;
}

// Defines one getter per use. Without a bound plug-in it returns an empty string and
// kInvalidParameter.
#define LIDHOST_PLUGIN_FIELD(Getter, Field)                                                                            \
    MString MFnPlugin::Getter(MStatus* ReturnStatus) const {                                                           \
        Plugin* plugin = pluginOf(m_bound);                                                                            \
        setStatus(ReturnStatus, plugin ? MStatus::kSuccess : MStatus::kInvalidParameter);                              \
        return plugin ? MString(plugin->Field.c_str()) : MString();                                                    \
    }

// The first argument is the method, the second the Plugin member it reads; they differ for
// loadPath, which reads path.
LIDHOST_PLUGIN_FIELD(vendor, vendor)
LIDHOST_PLUGIN_FIELD(version, version)
LIDHOST_PLUGIN_FIELD(apiVersion, apiVersion)
LIDHOST_PLUGIN_FIELD(name, name)
LIDHOST_PLUGIN_FIELD(loadPath, path)
