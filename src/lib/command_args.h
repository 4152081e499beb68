#pragma once
// Reads a command's JSON arguments by key; a missing key or a value of the
// wrong type gives the shell's argument-error text.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace zevra {

class CommandArgs {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args)
        : command_(command), args_(args) {}

    template <class T>
    Result<T> get(const char* key) const;

private:
    const nlohmann::json* find(const char* key) const;
    Failure missing(const char* key) const;
    Failure wrong_type(const char* key, std::string_view expected,
                       const nlohmann::json& found) const;

    std::string_view command_;
    const nlohmann::json& args_;
};

template <>
Result<bool> CommandArgs::get<bool>(const char* key) const;
template <>
Result<std::string> CommandArgs::get<std::string>(const char* key) const;

// The shell's answer to a call of a command it does not know.
std::string unknown_command_text(std::string_view name);

}  // namespace zevra
