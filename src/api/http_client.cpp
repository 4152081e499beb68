#include "api/http_client.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace zevra {
namespace {

constexpr const char* user_agent = "Zevra-Mac/0.1.0";

// Whether libcurl's process-wide set-up worked; it runs once.
bool curl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

size_t collect_body(char* data, size_t size, size_t count, void* body) {
    try {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;  // ends the transfer: the body counts as broken off
    }
}

// Idle handles kept for their open connections; more are closed.
constexpr std::size_t max_idle_handles = 4;

// A header list that frees itself.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list_); }

    bool append(const std::string& line) {
        curl_slist* grown = curl_slist_append(list_, line.c_str());
        if (grown) list_ = grown;
        return grown != nullptr;
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

}  // namespace

HttpClient::HttpClient(std::chrono::milliseconds connect_timeout,
                       std::chrono::milliseconds whole_request_timeout)
    : connect_timeout_(connect_timeout), whole_request_timeout_(whole_request_timeout) {
    curl_ready();
}

HttpClient::~HttpClient() {
    for (void* handle : idle_handles_) curl_easy_cleanup(handle);
}

// An easy handle serves one request at a time; between requests it waits in
// the idle list, keeping its kept-alive connections for the next one.
class HttpClient::Lease {
public:
    explicit Lease(const HttpClient& client) : client_(client) {
        {
            std::lock_guard lock(client_.idle_mutex_);
            if (!client_.idle_handles_.empty()) {
                handle_ = client_.idle_handles_.back();
                client_.idle_handles_.pop_back();
            }
        }
        if (handle_) {
            curl_easy_reset(handle_);
        } else {
            handle_ = curl_easy_init();
        }
    }
    ~Lease() {
        if (!handle_) return;
        std::unique_lock lock(client_.idle_mutex_);
        if (client_.idle_handles_.size() < max_idle_handles) {
            client_.idle_handles_.push_back(handle_);
            return;
        }
        lock.unlock();
        curl_easy_cleanup(handle_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CURL* handle() const { return handle_; }

private:
    const HttpClient& client_;
    CURL* handle_ = nullptr;
};

HttpExchange HttpClient::perform(const HttpRequest& request) const {
    HttpExchange exchange;
    const Lease lease(*this);
    CURL* handle = lease.handle();
    if (!handle) {
        exchange.failure = HttpExchange::Failure::no_answer;
        return exchange;
    }

    HeaderList headers;
    bool formed = true;
    for (const auto& line : request.headers) formed = formed && headers.append(line);
    // A POST body goes out at once, without waiting for "100 Continue".
    formed = formed && headers.append("expect:");
    if (!formed) {
        exchange.failure = HttpExchange::Failure::no_answer;
        return exchange;
    }

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(connect_timeout_.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(whole_request_timeout_.count()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange.body);
    if (request.method == "POST") {
        // libcurl sends a request again by itself when a reused connection
        // closes before any answer, though the service may have acted on it;
        // a POST goes out at most once, so it never takes a reused connection.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
        const std::string& body = request.body ? *request.body : std::string();
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) {
        // The status line never arrived: no answer at all.
        exchange.failure = code == CURLE_OPERATION_TIMEDOUT ? HttpExchange::Failure::timeout
                                                            : HttpExchange::Failure::no_answer;
        exchange.body.clear();
        return exchange;
    }
    exchange.status = status;
    // An answer whose body broke off counts as one with an empty body.
    if (code != CURLE_OK) exchange.body.clear();
    return exchange;
}

std::shared_ptr<HttpClient> make_http_client() {
    if (!curl_ready()) return nullptr;
    return std::make_shared<HttpClient>(std::chrono::seconds(10), std::chrono::seconds(20));
}

}  // namespace zevra
