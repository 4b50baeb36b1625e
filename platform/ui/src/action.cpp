/*
 * Keeps one process-wide table from action names to builders, so an action can be made from its
 * name and JSON data; an unknown name gives an Error.
 */
#include "platform/action.hpp"

#include "platform/json.hpp"

namespace platform {

ActionRegistry& ActionRegistry::instance() {
    static ActionRegistry registry;
    return registry;
}

// Adding a name again replaces its type and builder, so the last registration wins.
void ActionRegistry::add(std::string name, std::type_index type, ActionBuilder build) {
    entries_.insert_or_assign(std::move(name), Entry{type, std::move(build)});
}

Result<BoxedAction> ActionRegistry::build(std::string_view name, const json::Value& data) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return Error("Unknown action: " + std::string(name));
    return it->second.build(data);
}

// The builder gets JSON null here and must cope with it.
Result<BoxedAction> ActionRegistry::build(std::string_view name) const { return build(name, json::Value(nullptr)); }

bool ActionRegistry::contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

std::vector<std::string> ActionRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

}  // namespace platform
