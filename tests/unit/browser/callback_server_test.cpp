// The loopback listener over real sockets on 127.0.0.1: a raw client plays
// the browser tab.

#include "browser/callback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "browser/callback_answers.h"

namespace zevra {
namespace {

using namespace std::chrono_literals;

constexpr const char* expected_state = "Abc-_0123456789xyzXYZw";
constexpr auto generous = 60s;

// One TCP connection to the listener, as a browser tab would open it.
class Tab {
public:
    explicit Tab(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const timeval timeout{.tv_sec = 60, .tv_usec = 0};
        ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = connect_to(socket_, port);
    }
    bool connected() const { return connected_; }

    void send(std::string_view bytes) { EXPECT_TRUE(send_all(socket_, bytes)); }
    void stop_sending() { ::shutdown(socket_.get(), SHUT_WR); }

    // Everything the listener answers, up to its closing the connection.
    std::string answer() {
        std::string data;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(socket_.get(), buffer, sizeof buffer, 0)) > 0) {
            data.append(buffer, static_cast<std::size_t>(got));
        }
        return data;
    }

    static bool connect_to(const UniqueFd& socket, std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                         sizeof address) == 0;
    }

private:
    UniqueFd socket_;
    bool connected_ = false;
};

// A client that sends a head one byte at a time and never ends it, until the
// listener lets go of its connection; it gives up by itself after `give_up`,
// so a test ends even when the listener holds on.
class Dribbler {
public:
    // Connected before this returns: the listener takes it before any
    // connection made after it.
    explicit Dribbler(std::uint16_t port)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        EXPECT_TRUE(Tab::connect_to(socket_, port));
        dribbling_ = std::async(std::launch::async, [this] { return dribble(); });
    }

    // Whether the listener dropped the connection while it was still sending.
    bool dropped() { return dribbling_.get(); }

private:
    static constexpr auto pause = 20ms;
    static constexpr auto give_up = 120s;

    bool dribble() {
        const std::string head = "GET /favicon.ico HTTP/1.1\r\nX-Slow: ";
        const auto end = std::chrono::steady_clock::now() + give_up;
        for (std::size_t sent = 0; std::chrono::steady_clock::now() < end; ++sent) {
            const char byte = sent < head.size() ? head[sent] : 'a';
            if (::send(socket_.get(), &byte, 1, MSG_NOSIGNAL) != 1) return true;
            // Readable: the listener answered, closed or reset the connection.
            pollfd answer{.fd = socket_.get(), .events = POLLIN, .revents = 0};
            if (::poll(&answer, 1, static_cast<int>(pause.count())) != 0) return true;
        }
        return false;
    }

    UniqueFd socket_;
    std::future<bool> dribbling_;
};

std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

std::string callback(const std::string& query) { return get("/callback?" + query); }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string state_query = std::string("state=") + expected_state;

class Listener : public ::testing::Test {
protected:
    void start(CallbackLimits limits = {.wait = 10min}) {
        auto opened = open_loopback_listener();
        ASSERT_TRUE(opened);
        port = opened->port;
        outcome = std::async(std::launch::async,
                             [socket = std::move(opened->socket), flag = cancel,
                              limits]() mutable {
                                 return callback_server(std::move(socket), expected_state, flag,
                                                        limits);
                             });
    }

    bool still_waiting() { return outcome.wait_for(0s) == std::future_status::timeout; }

    CallbackOutcome ended() {
        if (outcome.wait_for(generous) != std::future_status::ready) {
            ADD_FAILURE() << "the listener did not end";
            cancel->store(true);
        }
        CallbackOutcome result = outcome.get();
        // Whatever ended the wait, the listener is gone.
        UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_FALSE(Tab::connect_to(probe, port)) << "the listener is still open";
        return result;
    }

    // Sends one request that must not end the wait, and gives the answer.
    std::string answer_that_goes_on(const std::string& request) {
        Tab tab(port);
        EXPECT_TRUE(tab.connected());
        tab.send(request);
        const std::string answer = tab.answer();
        EXPECT_TRUE(still_waiting()) << request;
        return answer;
    }

    // The wait ends with the code (or, with none, as Refused) and the tab's
    // connection stays open for the answer page.
    void expect_ended_for(Tab& tab, const std::optional<std::string>& expected_code) {
        CallbackOutcome result = ended();
        UniqueFd connection;
        if (expected_code) {
            auto code = std::get_if<CallbackOutcome::Code>(&result.value);
            ASSERT_TRUE(code);
            EXPECT_EQ(code->code, *expected_code);
            connection = std::move(code->connection);
        } else {
            auto refused = std::get_if<CallbackOutcome::Refused>(&result.value);
            ASSERT_TRUE(refused);
            connection = std::move(refused->connection);
        }
        send_page(std::move(connection), "200 OK", "Connected", "You can close this tab.");
        EXPECT_TRUE(tab.answer().starts_with("HTTP/1.1 200 OK\r\n"));
    }

    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    std::uint16_t port = 0;
    std::future<CallbackOutcome> outcome;
};

TEST_F(Listener, AnythingButAGetOfTheCallbackIsNotFoundAndTheWaitGoesOn) {
    start();
    const std::vector<std::string> requests = {
        get("/favicon.ico"),
        get("/other?" + state_query + "&code=abc"),
        get("/callback/?" + state_query + "&code=abc"),
        get("/Callback?" + state_query + "&code=abc"),
        "POST /callback?" + state_query + "&code=abc HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
        "HEAD /callback?" + state_query + "&code=abc HTTP/1.1\r\n\r\n",
        "get /callback?" + state_query + "&code=abc HTTP/1.1\r\n\r\n",
        "GET\r\n\r\n",
        "\r\n\r\n",
    };
    for (const auto& request : requests) {
        EXPECT_EQ(answer_that_goes_on(request), not_found_answer) << request;
    }
    Tab tab(port);
    tab.send(callback(state_query + "&code=abc"));
    expect_ended_for(tab, "abc");
}

TEST_F(Listener, ACallbackNotFromThisSignInGetsTheBadRequestPageAndAGoodOneStillWins) {
    start();
    std::string lowered_state = expected_state;
    for (char& c : lowered_state) c = static_cast<char>(std::tolower(c));
    const std::vector<std::string> queries = {
        "code=abc",
        "state=wrong&code=abc",
        "state=" + lowered_state + "&code=abc",
        state_query + "&state=wrong&code=abc",  // the later key counts
        "State=" + std::string(expected_state) + "&code=abc",
        state_query,
        state_query + "&code=",
        state_query + "&code",
        state_query + "&code=" + std::string(129, 'c'),
        state_query + "&code=" + repeated("%41", 129),  // 129 bytes once decoded
    };
    for (const auto& query : queries) {
        const std::string answer = answer_that_goes_on(callback(query));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << query;
        EXPECT_NE(answer.find("<p>This sign-in did not come from Zevra for Mac. Start again from "
                              "the app.</p>"),
                  std::string::npos)
            << query;
    }
    Tab tab(port);
    tab.send(callback("state=wrong&" + state_query + "&code=" + repeated("%41", 128)));
    expect_ended_for(tab, std::string(128, 'A'));
}

TEST_F(Listener, GoodCallbacksEndTheWait) {
    std::string escaped_state;
    for (const char c : std::string(expected_state)) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        escaped_state += escape;
    }
    struct Case {
        std::string query;
        std::optional<std::string> code;  // none: Refused
    };
    const std::vector<Case> cases = {
        {"state=" + escaped_state + "&code=abc", "abc"},
        {"code=a%2Bb+c%C3%A9&" + state_query, "a+b c\u00e9"},
        {state_query + "&code=first&code=second&x=1&y", "second"},
        {state_query + "&code=" + std::string(128, 'x'), std::string(128, 'x')},
        {state_query + "&error=access_denied", std::nullopt},
        {state_query + "&error=&code=abc", std::nullopt},
        {state_query + "&code=abc&error", std::nullopt},
    };
    for (const auto& [query, expected_code] : cases) {
        SCOPED_TRACE(query);
        start();
        Tab tab(port);
        tab.send(callback(query));
        expect_ended_for(tab, expected_code);
    }
}

TEST_F(Listener, GathersAHeadSentInPieces) {
    start();
    Tab tab(port);
    const std::vector<std::string> pieces = {
        "GET /callb", "ack?" + state_query + "&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r", "\n"};
    // The pauses only give the listener the chance to read each piece on its
    // own; it must gather them whatever the timing.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(200ms);
        tab.send(pieces[i]);
    }
    expect_ended_for(tab, "abc");
}

TEST_F(Listener, AHeadWithoutItsBlankLineIsJudgedAfterSilenceOrWhenTheTabStopsSending) {
    for (const bool stops_sending : {false, true}) {
        SCOPED_TRACE(stops_sending ? "stops sending" : "stays silent");
        start();
        Tab tab(port);
        tab.send("GET /callback?" + state_query + "&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        if (stops_sending) tab.stop_sending();
        expect_ended_for(tab, "abc");
    }
}

// One connection holds the listener for the head limit at most, however
// slowly it sends (each byte well within the read timeout).
constexpr CallbackLimits short_head{.wait = 10min, .head = 500ms};

TEST_F(Listener, ASlowClientIsDroppedAndTheCallbackBehindItServed) {
    start(short_head);
    Dribbler slow(port);
    Tab tab(port);
    tab.send(callback(state_query + "&code=abc"));
    expect_ended_for(tab, "abc");
    EXPECT_TRUE(slow.dropped());
}

TEST_F(Listener, CancelAndTheWaitLimitHoldWhileASlowClientSends) {
    struct Case {
        const char* name;
        CallbackLimits limits;
        bool cancels;
        bool timed_out;
    };
    const Case cases[] = {
        {"cancelled", short_head, true, false},
        {"wait limit", {.wait = 200ms, .head = 500ms}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cancel->store(false);
        start(c.limits);
        Dribbler slow(port);
        // Only gives the listener the time to take the slow connection first;
        // the outcome is the same either way.
        std::this_thread::sleep_for(200ms);
        if (c.cancels) cancel->store(true);
        const CallbackOutcome result = ended();
        EXPECT_EQ(std::holds_alternative<CallbackOutcome::TimedOut>(result.value), c.timed_out);
        EXPECT_EQ(std::holds_alternative<CallbackOutcome::Cancelled>(result.value), c.cancels);
        EXPECT_TRUE(slow.dropped());
    }
}

TEST_F(Listener, CancelEndsAWaitUnderWay) {
    start();
    answer_that_goes_on(get("/favicon.ico"));  // the listener is in its loop
    cancel->store(true);
    EXPECT_TRUE(std::holds_alternative<CallbackOutcome::Cancelled>(ended().value));
}

TEST_F(Listener, ASetFlagEndsTheWaitBeforeAnything) {
    cancel->store(true);
    start();
    EXPECT_TRUE(std::holds_alternative<CallbackOutcome::Cancelled>(ended().value));
}

TEST_F(Listener, NoCallbackBeforeTheLimitTimesOut) {
    start({.wait = 300ms});
    EXPECT_TRUE(std::holds_alternative<CallbackOutcome::TimedOut>(ended().value));
}

}  // namespace
}  // namespace zevra
