/*
 * Looks up a command's arguments by key and builds the user-facing error texts for a missing or
 * mistyped one. Only the bool and string readers are specialised. Each checks presence, then type,
 * and only then converts.
 */
#include "lib/command_args.h"

namespace zevra {

const nlohmann::json* CommandArgs::find(const char* key) const {
    // Arguments that are not a JSON object, such as null or an array, read as if every key were
    // missing.
    if (!args_.is_object()) return nullptr;
    const auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

Failure CommandArgs::missing(const char* key) const {
    return fail("The command " + std::string(command_) + " needs the argument \"" + key + "\".");
}

Failure CommandArgs::wrong_type(const char* key, std::string_view expected,
                                const nlohmann::json& found) const {
    return fail("The argument \"" + std::string(key) + "\" of the command " +
                std::string(command_) + " is not valid: expected " + std::string(expected) +
                ", found " + found.type_name() + ".");
}

template <>
Result<bool> CommandArgs::get<bool>(const char* key) const {
    const nlohmann::json* value = find(key);
    if (!value) return missing(key);
    // Example: reading {"force": 1} as a bool gives "expected a boolean, found number".
    if (!value->is_boolean()) return wrong_type(key, "a boolean", *value);
    return value->get<bool>();
}

template <>
Result<std::string> CommandArgs::get<std::string>(const char* key) const {
    const nlohmann::json* value = find(key);
    if (!value) return missing(key);
    if (!value->is_string()) return wrong_type(key, "a string", *value);
    return value->get<std::string>();
}

std::string unknown_command_text(std::string_view name) {
    return "There is no command named \"" + std::string(name) + "\".";
}

}  // namespace zevra
