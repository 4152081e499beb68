// The module's bodies over the session bus's notification server. A server
// on the bus is the notification centre, and it needs no permission: its
// presence reads as authorized (one that does not answer in time as not yet
// determined), and a request for permission asks nobody.
//
// Every wait is a D-Bus call with its own time limit; GDBus drops an answer
// that comes after the call gave up, so no late answer can reach a caller's
// storage.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "notification_center.h"
#include "notify_module.h"
#include "pending_store.h"
#include "util/json_id_list.h"

namespace zevra::native {
namespace {

using Presence = NotificationCenter::Presence;

constexpr std::int32_t no_center = -1;
constexpr std::int32_t not_determined = 0;
constexpr std::int32_t authorized = 2;
constexpr std::int32_t no_answer = -2;

std::string text_or_empty(const char* text) { return text ? text : ""; }

// Later seconds wait at this one (some 30 million years ahead), so every kept
// second still counts in milliseconds.
constexpr double latest_second = 1e15;

// `when` more than a second ahead: the whole second it falls in; else nothing,
// and the notification is delivered at once (NaN fails the first test).
std::optional<std::int64_t> scheduled_second(double when) {
    if (!(when > 0)) return std::nullopt;
    const double now = std::chrono::duration<double>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    if (!(when > now + 1.0)) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(std::min(when, latest_second)));
}

}  // namespace

void zevraNotifySetup() { NotificationCenter::shared(); }

void zevraNotifySetupIn(const char* data_dir, const char* app_icon) {
    CenterOptions options;
    options.app_icon = text_or_empty(app_icon);
    if (data_dir && *data_dir) options.store = std::filesystem::path(data_dir) / pending_store_name;
    NotificationCenter::shared(std::move(options));
}

std::int32_t zevraNotifyStatus() { return zevraNotifyStatus(NotificationCenter::shared()); }

std::int32_t zevraNotifyStatus(NotificationCenter& center) {
    switch (center.presence()) {
        case Presence::absent: return no_center;
        case Presence::silent: return not_determined;
        case Presence::present: return authorized;
    }
    return no_center;
}

std::int32_t zevraNotifyRequest() { return zevraNotifyStatus(); }

std::int32_t zevraNotifyAdd(const char* id, const char* title, const char* body,
                            const char* url, double when) {
    return zevraNotifyAdd(NotificationCenter::shared(), id, title, body, url, when);
}

std::int32_t zevraNotifyAdd(NotificationCenter& center, const char* id, const char* title,
                            const char* body, const char* url, double when) {
    NotificationRequest request{text_or_empty(id), text_or_empty(title), text_or_empty(body),
                                text_or_empty(url)};
    if (const auto second = scheduled_second(when)) {
        switch (center.presence()) {
            case Presence::absent: return no_center;
            case Presence::silent: return no_answer;
            case Presence::present: break;
        }
        center.schedule(std::move(request), *second);
        return 0;
    }
    return center.post(request);
}

char* zevraNotifyPending() { return zevraNotifyPending(NotificationCenter::shared()); }

// Lists the module's own kept requests, so, like a withdrawal, it asks the
// server nothing: what is scheduled can be found and withdrawn while the
// server is silent or gone, and would otherwise be shown once it is back.
char* zevraNotifyPending(NotificationCenter& center) {
    nlohmann::json ids = nlohmann::json::array();
    for (const std::string& id : center.pending_ids()) ids.push_back(id);
    const std::string text = ids.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return strdup(text.c_str());
}

// Withdraws from the module's own kept requests, so it asks the server
// nothing and never waits.
void zevraNotifyCancel(const char* ids_json) {
    zevraNotifyCancel(NotificationCenter::shared(), ids_json);
}

void zevraNotifyCancel(NotificationCenter& center, const char* ids_json) {
    const auto ids = ids_json ? parse_id_list(ids_json) : std::nullopt;
    if (!ids || ids->empty()) return;
    center.cancel(*ids);
}

void zevraNativeFree(char* text) { std::free(text); }

}  // namespace zevra::native
