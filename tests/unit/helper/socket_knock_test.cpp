#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "fake_helper_socket.h"
#include "util/os_error.h"
#include "helper/knock/socket_knock.h"
#include "temp_dir.h"

namespace zevra {
namespace {

using namespace knock_outcome;
using namespace std::chrono_literals;
using testing::FakeHelperSocket;
using testing::TempDir;
using Mode = FakeHelperSocket::Mode;

// A knock whose peer answers or hangs up gets a deadline it cannot miss, however
// long the machine keeps the fake's thread waiting: it ends as soon as the peer
// has spoken, so the deadline never decides its outcome.
constexpr auto unmissable_deadline = 1min;
// A peer that never answers costs the whole deadline and ends the same way for
// any length, so its knock gets a short one.
constexpr auto silent_deadline = 200ms;

std::string describe(const KnockOutcome& outcome) {
    return std::visit(
        [](const auto& o) -> std::string {
            using O = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<O, NotKnocked>) return "NotKnocked";
            if constexpr (std::is_same_v<O, NoSocket>) return "NoSocket";
            if constexpr (std::is_same_v<O, NotListening>) return "NotListening: " + o.text;
            if constexpr (std::is_same_v<O, BadReply>) return "BadReply";
            if constexpr (std::is_same_v<O, Failed>) return "Failed: " + o.text;
            if constexpr (std::is_same_v<O, Answered>) {
                return "Answered: ok=" + std::to_string(o.reply.ok) + " why=" +
                       o.reply.why.value_or("-") + " version=" + o.reply.version.value_or("-");
            }
        },
        outcome);
}

TEST(SocketKnock, EachKindOfHelperGivesItsOutcome) {
    struct Case {
        const char* name;
        Mode mode;
        std::string reply;
        std::string expected;
        std::chrono::milliseconds deadline = unmissable_deadline;
    };
    const Case cases[] = {
        {"object and line feed", Mode::answer, "{\"ok\":true,\"version\":\"2.0\"}\n",
         "Answered: ok=1 why=- version=2.0"},
        {"object, then close", Mode::answer, R"({"ok":true})", "Answered: ok=1 why=- version=-"},
        {"ok not a boolean", Mode::answer, R"({"ok":"yes","why":"busy","version":3})",
         "Answered: ok=0 why=busy version=-"},
        {"empty array", Mode::answer, "[]", "BadReply"},
        {"two objects in one chunk", Mode::answer, "{\"ok\":true}\n{\"ok\":true}\n", "BadReply"},
        {"garbage", Mode::answer, "hello there\n", "BadReply"},
        {"flood without line feed", Mode::answer, "{\"pad\":\"" + std::string(10'000, 'x'), "BadReply"},
        {"closes without a word", Mode::answer, "", "Failed: the door did not answer in time"},
        {"silent", Mode::silent, "", "Failed: the door did not answer in time", silent_deadline},
        {"refuses", Mode::refuse, "", "NotListening: " + os_error_text(ECONNREFUSED)},
        {"queue full", Mode::full_queue, "", "NotListening: " + os_error_text(EAGAIN)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FakeHelperSocket helper(dir / "hb.sock", c.mode, c.reply);
        EXPECT_EQ(describe(knock_socket(dir / "hb.sock", c.deadline)), c.expected) << c.name;
        // An answering peer has read the hello before it spoke; the others read nothing.
        const auto expected_requests = c.mode == Mode::answer
                                           ? std::vector<std::string>{R"({"type":"hello","by":"menubar"})"}
                                           : std::vector<std::string>{};
        EXPECT_EQ(helper.requests(), expected_requests) << c.name;
    }
}

TEST(SocketKnock, AHelperThatHangsUpFailsTheKnockWithoutEndingTheProcess) {
    TempDir dir;
    FakeHelperSocket helper(dir / "hb.sock", Mode::close_at_once);
    // Whether the hello got out before the helper hung up is the kernel's
    // race; either way the knock fails at the hang-up, and no SIGPIPE ends the
    // test.
    const std::string outcome = describe(knock_socket(dir / "hb.sock", unmissable_deadline));
    EXPECT_TRUE(outcome == "Failed: the knock could not be sent" ||
                outcome == "Failed: the door did not answer in time")
        << outcome;
}

TEST(SocketKnock, HelloToAClosedPeerIsAnError) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    const Result<void> sent = send_hello(pair[0]);
    ::close(pair[0]);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), os_error_text(EPIPE));
}

TEST(SocketKnock, ThePathDecidesBeforeAnyConnection) {
    TempDir dir;
    EXPECT_EQ(describe(knock_socket(dir / "hb.sock")), "NoSocket");

    dir.write("file/hb.sock", "not a socket");  // passes the look-up; connect decides
    EXPECT_EQ(describe(knock_socket(dir / "file/hb.sock")),
              "NotListening: " + os_error_text(ECONNREFUSED));

    // 103 bytes and the NUL fit the address; 104 do not.
    const auto path_of_length = [&](std::size_t length) {
        const std::string base = (dir / "").native();
        return std::filesystem::path(base + std::string(length - base.size(), 'p'));
    };
    const auto fits = path_of_length(103);
    FakeHelperSocket refusing(fits, Mode::refuse);
    EXPECT_EQ(describe(knock_socket(fits)), "NotListening: " + os_error_text(ECONNREFUSED));

    const auto too_long = path_of_length(104);
    dir.write(too_long.filename().native(), "");
    EXPECT_EQ(describe(knock_socket(too_long)), "Failed: the socket path is longer than 104 bytes");
}

}  // namespace
}  // namespace zevra
