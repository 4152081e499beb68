#pragma once
// How a command is described in the dispatcher's table: whether it runs
// inline on the main thread or as a task, and its body, made from a plain
// function and the JSON keys of its arguments:
//
//   {"sign_in", runs_as_task(sign_in, "email", "password")},
//
// calls `Result<void> sign_in(App&, const std::string&, const std::string&)`
// with the two keys read as texts; the value it returns becomes the answer.

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "lib/command_args.h"
#include "lib/command_call.h"
#include "util/json_text.h"
#include "util/result.h"

namespace zevra {

struct App;

struct Command {
    enum class Runs { inline_on_main, as_task };
    Runs runs;
    std::function<Result<std::string>(App&, const CommandArgs&)> body;
};

namespace command_detail {

inline std::string answer_text(bool value) { return value ? "true" : "false"; }
inline std::string answer_text(const std::string& value) {
    std::string out;
    append_json_string(out, value);
    return out;
}
inline std::string answer_text(RawJson value) { return std::move(value.text); }

template <class R>
Result<std::string> to_answer(R value) {
    return answer_text(std::move(value));
}
template <class T>
Result<std::string> to_answer(Result<T> value) {
    if (!value) return fail(value.error());
    return answer_text(std::move(*value));
}
inline Result<std::string> to_answer(Result<void> value) {
    if (!value) return fail(value.error());
    return std::string("null");
}

template <class R, class... Params, class... Keys>
Result<std::string> call_with_args(R (*body)(App&, Params...), App& app,
                                   const CommandArgs& args, Keys... keys) {
    // Braced initialisation reads the keys in order, so the first bad key is
    // the one reported.
    std::tuple<Result<std::decay_t<Params>>...> read{
        args.template get<std::decay_t<Params>>(keys)...};
    std::optional<std::string> error;
    std::apply(
        [&](auto&... value) { ((!error && !value ? void(error = value.error()) : void()), ...); },
        read);
    if (error) return fail(*error);
    return std::apply(
        [&](auto&... value) -> Result<std::string> {
            if constexpr (std::is_void_v<R>) {
                body(app, *value...);
                return std::string("null");
            } else {
                return to_answer(body(app, *value...));
            }
        },
        read);
}

template <class R, class... Params, class... Keys>
Command make_command(Command::Runs runs, R (*body)(App&, Params...), Keys... keys) {
    static_assert(sizeof...(Params) == sizeof...(Keys), "one JSON key per argument");
    return {runs, [body, keys...](App& app, const CommandArgs& args) {
                return call_with_args(body, app, args, keys...);
            }};
}

}  // namespace command_detail

template <class Body, class... Keys>
Command runs_inline(Body body, Keys... keys) {
    return command_detail::make_command(Command::Runs::inline_on_main, body, keys...);
}

template <class Body, class... Keys>
Command runs_as_task(Body body, Keys... keys) {
    return command_detail::make_command(Command::Runs::as_task, body, keys...);
}

}  // namespace zevra
