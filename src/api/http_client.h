#pragma once
// The one HTTP client every request of the app goes through: libcurl with the
// app's user agent, a connect timeout, a whole-request timeout and no
// redirects. Safe to use from several threads at once.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zevra {

struct HttpRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "name: value" lines
    std::optional<std::string> body;
};

// What came back: either no answer (the status line never arrived) or a
// status with the whole body, which is empty when reading it broke off.
struct HttpExchange {
    enum class Failure { none, timeout, no_answer };
    Failure failure = Failure::none;
    long status = 0;
    std::string body;
};

class HttpClient {
public:
    HttpClient(std::chrono::milliseconds connect_timeout,
               std::chrono::milliseconds whole_request_timeout);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpExchange perform(const HttpRequest& request) const;

private:
    class Lease;

    std::chrono::milliseconds connect_timeout_;
    std::chrono::milliseconds whole_request_timeout_;
    mutable std::mutex idle_mutex_;
    mutable std::vector<void*> idle_handles_;  // libcurl easy handles
};

// The client the app uses: 10 seconds to connect, 20 for the whole request.
// Nothing when the HTTP library cannot be set up.
std::shared_ptr<HttpClient> make_http_client();

}  // namespace zevra
