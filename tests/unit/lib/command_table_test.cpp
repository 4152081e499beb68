// Commands made from plain functions: arguments read by key in order, values
// turned into JSON answers.

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "lib/command_table.h"

namespace zevra::testing {
namespace {

// Counts entries into two_texts, so the first test can show that no argument failure ever reaches
// the body.
int body_runs = 0;

Result<void> two_texts(App&, const std::string& email, const std::string& password) {
    ++body_runs;
    // A failure from inside the body: reaching it means both arguments were read, and its text
    // comes back as the command's error unchanged.
    if (email.empty() || password.empty()) return fail("Enter your email.");
    return {};
}
Result<bool> flag(App&, bool on) { return on; }
std::string named(App&, const std::string& name) { return "hi \"" + name + "\"\n"; }
RawJson raw(App&) { return {"{\"a\":1}"}; }

// Wraps the arguments under the command name "cmd", which is why every expected error text says
// "the command cmd".
Result<std::string> run(const Command& command, App& app, const nlohmann::json& args) {
    return command.body(app, CommandArgs("cmd", args));
}

TEST(CommandTable, ArgumentsAreReadInOrderAndTheFirstBadOneIsReported) {
    TestApp test;
    const Command command = runs_as_task(two_texts, "email", "password");
    EXPECT_EQ(command.runs, Command::Runs::as_task);
    body_runs = 0;

    // The last case has only a password yet reports the email: arguments are read in the order
    // given to runs_as_task and the first failure wins. A number for email is reported by its JSON
    // type name.
    const std::pair<nlohmann::json, std::string> failures[] = {
        {nlohmann::json::object(), "The command cmd needs the argument \"email\"."},
        {{{"email", "a@b.test"}}, "The command cmd needs the argument \"password\"."},
        {{{"email", 1}, {"password", 2}},
         "The argument \"email\" of the command cmd is not valid: expected a string, found "
         "number."},
        {{{"password", "x"}}, "The command cmd needs the argument \"email\"."},
    };
    for (const auto& [args, text] : failures) {
        const auto answer = run(command, test.app, args);
        ASSERT_FALSE(answer.ok()) << args.dump();
        EXPECT_EQ(answer.error(), text);
    }
    EXPECT_EQ(body_runs, 0);

    EXPECT_EQ(run(command, test.app, {{"email", ""}, {"password", "x"}}).error(),
              "Enter your email.");
    // A Result<void> body that succeeds answers the JSON text null.
    EXPECT_EQ(*run(command, test.app, {{"email", "a@b.test"}, {"password", "x"}}), "null");
    EXPECT_EQ(body_runs, 2);
}

TEST(CommandTable, ValuesBecomeJsonAnswers) {
    TestApp test;
    EXPECT_EQ(runs_inline(flag, "on").runs, Command::Runs::inline_on_main);
    EXPECT_EQ(*run(runs_inline(flag, "on"), test.app, {{"on", true}}), "true");
    EXPECT_EQ(*run(runs_inline(flag, "on"), test.app, {{"on", false}}), "false");
    // A string value is JSON-encoded: the quotes and the newline come back escaped, while the
    // non-ASCII letter is kept as it is.
    EXPECT_EQ(*run(runs_inline(named, "name"), test.app, {{"name", "Zoë"}}),
              "\"hi \\\"Zoë\\\"\\n\"");
    // RawJson text is passed on as it is, not quoted as a string.
    EXPECT_EQ(*run(runs_inline(raw), test.app, nlohmann::json::object()), "{\"a\":1}");
}

}  // namespace
}  // namespace zevra::testing
