/*
 * Drives request_credential and api_request against a local FakeService and checks the ApiResult
 * the client returns. Each test first scripts one answer per path, then makes the call. The table
 * test sends many status codes and bodies through one login call and pins either the exact
 * ApiError (kind and message) or the decoded Credential. The other tests cover a closed port, a
 * stalled reply, an unparseable base, the wire form the service recorded, a token with a line
 * break, a dropped POST on a reused connection, and eight threads sharing one HttpClient.
 */
#include "api/api_request.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "fake_service.h"

namespace zevra {
namespace {

using fake::FakeService;
using fake::ScriptedAnswer;
using std::chrono::milliseconds;

constexpr const char* login_path = "/api/auth/login/";
constexpr const char* credential_json = R"({"token":"t1","user":{"email":"a@b.c","name":"A"}})";

// Builds levels opening brackets followed by as many closing ones, so 3 gives "[[[]]]". The 128
// and 129 cases use it to find the depth at which a 400 body stops being read as JSON.
std::string nested_arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Posts the same three fields every time. SendsTheRequestInItsWireForm expects them serialized as
// client, email, password, whatever order they are written in here.
ApiResult<Credential> login(const HttpClient& http, const std::string& base) {
    return request_credential(http, base, login_path,
                              {{"email", "a@b.c"}, {"password", "pw"}, {"client", "mac"}});
}

struct AnswerCase {
    const char* what;
    ScriptedAnswer answer;
    // Holds the exact error the call must return. When it is empty, the call must succeed with the
    // credential.
    std::optional<ApiError> expected;  // nothing: the credential is read
};

// The table pins these rules. A 401 whose body is not a JSON object reads as unreachable, and a
// detail string passes through untrimmed. A 400 or 302 with a missing, empty or non-string detail
// gives the generic refusal. 429 and 503 ignore the detail. A 200 must be a single JSON value,
// with only a trailing CR LF allowed. 201 counts as success.
TEST(ApiRequest, MapsEveryAnswerToTheRecordOrItsFailure) {
    using enum ApiErrorKind;
    using Mode = ScriptedAnswer::Mode;
    const ApiError unreachable{ServerTrouble, "The server is not reachable right now."};
    const ApiError unreadable{ServerTrouble, "The server sent something unreadable."};
    const ApiError not_accepted{Refused, "That was not accepted."};
    const std::vector<AnswerCase> cases = {
        {"401 empty", {Mode::answer, 401, ""}, unreachable},
        {"401 HTML", {Mode::answer, 401, "<html>no</html>"}, unreachable},
        {"401 empty object",
         {Mode::answer, 401, "{}"},
         ApiError{Unauthorized, "You were signed out."}},
        {"401 detail",
         {Mode::answer, 401, R"({"detail":" Token expired. "})"},
         ApiError{Unauthorized, " Token expired. "}},
        {"400 detail",
         {Mode::answer, 400, R"({"detail":"Wrong password."})"},
         ApiError{Refused, "Wrong password."}},
        {"400 empty detail", {Mode::answer, 400, R"({"detail":""})"}, not_accepted},
        {"400 number detail", {Mode::answer, 400, R"({"detail":5})"}, not_accepted},
        {"400 array", {Mode::answer, 400, R"(["detail"])"}, not_accepted},
        {"400 detail twice",
         {Mode::answer, 400, R"({"detail":"first","detail":"second"})"},
         ApiError{Refused, "second"}},
        {"400 128 levels", {Mode::answer, 400, nested_arrays(128)}, not_accepted},
        {"400 129 levels", {Mode::answer, 400, nested_arrays(129)}, unreachable},
        {"302 HTML", {Mode::answer, 302, "<html>moved</html>"}, unreachable},
        {"302 JSON detail",
         {Mode::answer, 302, R"({"detail":"Moved away."})"},
         ApiError{Refused, "Moved away."}},
        {"302 JSON", {Mode::answer, 302, "{}"}, not_accepted},
        {"429 detail",
         {Mode::answer, 429, R"({"detail":"Slow down"})"},
         ApiError{Refused, "Too many attempts. Try again in a few minutes."}},
        {"503 detail",
         {Mode::answer, 503, R"({"detail":"Maintenance"})"},
         ApiError{ServerTrouble, "The server had a problem."}},
        {"500 empty", {Mode::answer, 500, ""}, unreachable},
        {"200 HTML", {Mode::answer, 200, "<html>hello</html>"}, unreadable},
        {"200 null", {Mode::answer, 200, "null"}, unreadable},
        {"200 empty", {Mode::answer, 200, ""}, unreadable},
        {"200 cut short", {Mode::cut_short, 200, credential_json}, unreadable},
        {"200 then newline",
         {Mode::answer, 200, std::string(credential_json) + "\r\n"},
         std::nullopt},
        {"200 then text", {Mode::answer, 200, std::string(credential_json) + " x"}, unreadable},
        {"200 two values", {Mode::answer, 200, std::string(credential_json) + "{}"}, unreadable},
        {"200 then NUL and text",
         {Mode::answer, 200, std::string(credential_json) + std::string("\0x", 2)},
         unreadable},
        {"200 byte-order mark", {Mode::answer, 200, "\xEF\xBB\xBF" + std::string(credential_json)},
         unreadable},
        {"401 byte-order mark", {Mode::answer, 401, "\xEF\xBB\xBF{}"}, unreachable},
        {"200 bad UTF-8", {Mode::answer, 200, "{\"token\":\"t\xff\",\"user\":{}}"}, unreadable},
        {"200 without user", {Mode::answer, 200, R"({"token":"t1"})"}, unreadable},
        {"201 credential", {Mode::answer, 201, credential_json}, std::nullopt},
        {"dropped", {Mode::drop, 0, ""}, ApiError{Transport, "No connection."}},
    };

    // One service and one client serve every case. Each iteration scripts login_path anew before
    // calling, so the outcome follows that case's answer.
    FakeService service;
    // SilentServerTimesOut lowers the second duration to 300 ms to force a timeout; here it is 60
    // s, so no case should time out.
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    for (const auto& c : cases) {
        service.script(login_path, c.answer);
        const auto result = login(http, service.base_url());
        if (c.expected) {
            // ASSERT returns from the test on a mismatch, so error() and value() are read only on
            // the side the case expects.
            ASSERT_FALSE(result.ok()) << c.what;
            EXPECT_EQ(result.error(), *c.expected) << c.what;
        } else {
            // Prints the client's message when a success case fails, so the failing mapping shows
            // in the output.
            ASSERT_TRUE(result.ok()) << c.what << ": " << result.error().message;
            EXPECT_EQ(result.value(), (Credential{"t1", {"a@b.c", "A"}})) << c.what;
        }
    }
}

// Binds port 0 so the system picks a free port, reads that port back with getsockname, then closes
// the socket without ever listening. A connect to it then finds nobody.
TEST(ApiRequest, NothingListeningIsNoConnection) {
    // A port that was free a moment ago and has nobody listening now.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ::close(probe);

    const HttpClient http(milliseconds(2000), milliseconds(60000));
    // ntohs turns the port from network to host byte order before it is put into the URL.
    const auto result = login(http, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), (ApiError{ApiErrorKind::Transport, "No connection."}));
}

TEST(ApiRequest, SilentServerTimesOut) {
    FakeService service;
    service.script(login_path, {ScriptedAnswer::Mode::stall, 0, ""});
    // A 300 ms limit against a service that never answers must yield the timeout message, not "No
    // connection.".
    const HttpClient http(milliseconds(2000), milliseconds(300));
    const auto result = login(http, service.base_url());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              (ApiError{ApiErrorKind::Transport, "The server did not answer in time."}));
}

TEST(ApiRequest, UnparseableBaseIsNoConnection) {
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    const auto result = login(http, "not a url at all");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), (ApiError{ApiErrorKind::Transport, "No connection."}));
}

TEST(ApiRequest, SendsTheRequestInItsWireForm) {
    FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    // The refused login is still recorded, so requests[0] is the POST and requests[1] the GET.
    ASSERT_FALSE(login(http, service.base_url()).ok());  // the demo refuses these credentials
    const auto state =
        api_request<FocusState>(http, service.base_url(), HttpMethod::GET, "/api/focus/state/",
                                std::string(fake::demo_token), std::nullopt);
    ASSERT_TRUE(state.ok()) << state.error().message;

    const auto requests = service.requests();
    // Exactly two recorded requests shows that neither call was retried.
    ASSERT_EQ(requests.size(), 2u);
    const auto& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, login_path);
    EXPECT_EQ(post.body, R"({"client":"mac","email":"a@b.c","password":"pw"})");
    // Header names are looked up in lower case.
    EXPECT_EQ(post.headers.at("content-type"), "application/json");
    EXPECT_EQ(post.headers.at("user-agent"), "Zevra-Mac/0.1.0");
    EXPECT_EQ(post.headers.at("accept"), "*/*");
    // The POST carries no token, so no authorization header is sent. The GET sends "Bearer " plus
    // the token and, with no body, no content-type.
    EXPECT_FALSE(post.headers.contains("authorization"));

    const auto& get = requests[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, "/api/focus/state/");
    EXPECT_EQ(get.headers.at("authorization"), std::string("Bearer ") + fake::demo_token);
    EXPECT_FALSE(get.headers.contains("content-type"));
    EXPECT_EQ(get.body, "");
}

// A token containing CR LF cannot be a header value. The client must fail with Transport before
// connecting, which the empty request log confirms.
TEST(ApiRequest, TokenThatCannotBeAHeaderSendsNothing) {
    FakeService service;
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    const auto result = api_request<Me>(http, service.base_url(), HttpMethod::GET, "/api/auth/me/",
                                        std::string("abc\r\nx-extra: 1"), std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), (ApiError{ApiErrorKind::Transport, "No connection."}));
    EXPECT_TRUE(service.requests().empty());
}

TEST(ApiRequest, PostIsSentOnceWhenTheServiceDropsItUnanswered) {
    // The service keeps the connection of a GET open, then reads the login
    // and closes without answering: the login must not reach it again.
    FakeService service;
    // keep_alive leaves the GET's connection open so the later login may reuse it, while drop
    // reads the login and closes without answering.
    service.script("/api/auth/me/", {ScriptedAnswer::Mode::keep_alive, 200, R"({"rev":3})"});
    service.script(login_path, {ScriptedAnswer::Mode::drop, 0, ""});
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    ASSERT_TRUE(api_request<Me>(http, service.base_url(), HttpMethod::GET, "/api/auth/me/",
                                std::string("t"), std::nullopt)
                    .ok());

    const auto result = login(http, service.base_url());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), (ApiError{ApiErrorKind::Transport, "No connection."}));
    const auto requests = service.requests();
    // Exactly one recorded POST means the unanswered login was not resent on a fresh connection.
    EXPECT_EQ(std::ranges::count(requests, std::string("POST"), &fake::ReceivedRequest::method),
              1);
}

TEST(ApiRequest, ConcurrentRequestsShareOneClient) {
    FakeService service;
    // The 50 ms delay keeps the eight requests in flight at the same time.
    service.script("/api/auth/me/",
                   {ScriptedAnswer::Mode::answer, 200, R"({"rev":3})", milliseconds(50)});
    const HttpClient http(milliseconds(2000), milliseconds(60000));
    std::vector<std::jthread> threads;
    // Atomic because all eight threads may increment it at once.
    std::atomic<int> read{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            const auto me = api_request<Me>(http, service.base_url(), HttpMethod::GET,
                                            "/api/auth/me/", std::string("t"), std::nullopt);
            if (me.ok() && me.value().rev == 3) ++read;
        });
    }
    // Clearing the vector destroys each jthread, which joins it, so every request has finished
    // before read is checked.
    threads.clear();
    EXPECT_EQ(read, 8);
}

}  // namespace
}  // namespace zevra
