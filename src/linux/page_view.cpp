#include "linux/page_view.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <variant>

#include "lib/command_args.h"
#include "lib/page_assets.h"
#include "lib/page_message.h"
#include "util/json_text.h"

namespace zevra {
namespace {

constexpr const char* scheme = "zevra";
constexpr std::string_view page_prefix = "zevra://app/";
constexpr const char* message_channel = "zevra";

// Runs in the page with `message` bound to the JSON text of one delivery.
constexpr const char* deliver_function =
    "const native = window.__ZEVRA_NATIVE__; if (native) native.deliver(JSON.parse(message));";

// The body is moved to the heap and freed by GBytes once the stream and response let go of it, so
// the data stays valid while WebKit reads it. Every response is marked no-store, and the policy
// header is added only when non-empty.
void respond(WebKitURISchemeRequest* request, int status, const char* reason,
             const std::string& content_type, std::string body, const std::string& policy) {
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, reason);
    if (!content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (!policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops the local references; the request and response hold their own.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void finish_script_call(GObject* view, GAsyncResult* result, gpointer) {
    // A page without the bridge (or in the middle of a load) just misses the message.
    GError* error = nullptr;
    // Only frees the result and the error; failures are not reported.
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    g_clear_error(&error);
}

}  // namespace

PageView::PageView(const ShellConfig& config, bool automation, PageViewHandlers handlers)
    : config_(config), handlers_(std::move(handlers)) {
    // The page is built in and keeps nothing of its own in web storage, so
    // WebKit keeps its data (storage, caches, HSTS, media keys) in memory
    // only and writes no folders of its own beside the app's.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    context_ = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps the data manager, so the local reference is dropped.
    g_object_unref(data);
    // `this` is WebKit's user data for the scheme, with no destroy notify, so the PageView must
    // outlive the context.
    webkit_web_context_register_uri_scheme(context_, scheme, &PageView::serve, this, nullptr);
    if (automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started",
                         G_CALLBACK(&PageView::on_automation_started), this);
    }

    content_ = webkit_user_content_manager_new();
    // The detailed signal name must match the channel registered below. Connecting first means no
    // message can arrive without a handler.
    g_signal_connect(content_, (std::string("script-message-received::") + message_channel).c_str(),
                     G_CALLBACK(&PageView::on_message), this);
    webkit_user_content_manager_register_script_message_handler(content_, message_channel);
    const std::string bridge(config.bridge_script);
    // Top frame only, and before any page script runs, so the bridge exists when the page starts.
    WebKitUserScript* script =
        webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                         "user-content-manager", content_,
                                         "is-controlled-by-automation", automation, nullptr));
    // Sinks the floating view so PageView holds a full reference whether or not a window ever
    // adopts it.
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Console messages reach stdout only in automation mode.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&PageView::on_load_changed), this);
    // No user data is passed: the policy check needs nothing from the PageView.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&PageView::on_decide_policy), nullptr);
    if (automation) g_signal_connect(view_, "close", G_CALLBACK(&PageView::on_close), this);
}

void PageView::load() { webkit_web_view_load_uri(view_, config_.page_url.c_str()); }

void PageView::serve(WebKitURISchemeRequest* request, gpointer self) {
    const auto& page = *static_cast<PageView*>(self);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    std::string path = uri.starts_with(page_prefix)
                           ? "/" + std::string(uri.substr(page_prefix.size()))
                           : std::string();
    if (const auto query = path.find_first_of("?#"); query != std::string::npos) {
        path.resize(query);
    }
    if (path == "/") path = "/index.html";

    const PageAsset* asset = path.empty() ? nullptr : find_asset(*page.config_.assets, path);
    std::optional<std::string> body;
    if (asset) body = decode_asset(*asset);
    if (!asset) return respond(request, 404, "Not Found", "text/plain", "", "");
    // An asset that exists but fails to decode gives a 500, distinct from the 404 for an unknown
    // path.
    if (!body) return respond(request, 500, "Internal Server Error", "text/plain", "", "");
    // Only HTML documents get the content-security policy, computed for that path.
    const bool document = asset->content_type.starts_with("text/html");
    respond(request, 200, "OK", std::string(asset->content_type), std::move(*body),
            document ? content_security_policy(*page.config_.assets, path) : "");
}

void PageView::on_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                          gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    // Non-string messages are dropped. The copied text is freed after handle_message returns,
    // since handling runs synchronously.
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    static_cast<PageView*>(self)->handle_message(text);
    g_free(text);
}

void PageView::handle_message(const std::string& text) {
    // Malformed messages are dropped without any answer.
    auto message = read_page_message(text);
    if (!message) return;
    // A drag carries nothing else; any other message is taken as a PageCall.
    if (std::holds_alternative<PageDrag>(*message)) return handlers_.on_drag();
    auto& asked = std::get<PageCall>(*message);
    // The answer closure captures the current load count. answer compares it with load_, so a
    // result for a page that has since been replaced is discarded.
    CommandCall call{
        .name = std::move(asked.name),
        .args = std::move(asked.args),
        .answer = [this, load = load_, token = std::move(asked.token),
                   id = asked.id](Result<std::string> result) {
            // Results may be produced on a task's thread, so the reply is built and delivered on
            // the main thread, where load_ and the view are used.
            handlers_.run_on_main([this, load, token, id, result = std::move(result)] {
                answer(load, token, id, result);
            });
        },
    };
    // An unknown command is answered at once with an error, still through run_on_main.
    if (!handlers_.on_call(call)) call.answer(fail(unknown_command_text(call.name)));
}

// Example: token "t", id 7 and value 42 give {"token":"t","id":7,"ok":true,"value":42}, while the
// error "nope" gives ..."ok":false,"error":"nope"}. The value is inserted raw, so it must already
// be JSON text.
void PageView::answer(std::uint64_t load, const std::string& token, std::int64_t id,
                      const Result<std::string>& result) {
    if (load != load_) return;  // the page that asked has gone
    std::string message = "{\"token\":";
    append_json_string(message, token);
    message += ",\"id\":" + std::to_string(id);
    if (result) {
        message += ",\"ok\":true,\"value\":" + *result + "}";
    } else {
        message += ",\"ok\":false,\"error\":";
        append_json_string(message, result.error());
        message += "}";
    }
    deliver(message);
}

// The event name is escaped as a JSON string; the payload is inserted unquoted and must already be
// JSON text.
void PageView::emit(const std::string& event, const std::string& payload_json) {
    std::string message = "{\"event\":";
    append_json_string(message, event);
    message += ",\"payload\":" + payload_json + "}";
    deliver(message);
}

// The message travels as one string argument named `message`, which the page-side function parses,
// so the message never becomes part of the script source.
void PageView::deliver(const std::string& message_json) {
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "message", "s", message_json.c_str());
    // WebKit only reads the arguments: the floating reference the dictionary
    // hands out is the app's to drop, or every message would stay behind.
    GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&dict));
    // -1 means the function text is null-terminated. No world name, source URI or cancellable is
    // passed.
    webkit_web_view_call_async_javascript_function(view_, deliver_function, -1, arguments, nullptr,
                                                   nullptr, nullptr, finish_script_call, nullptr);
    g_variant_unref(arguments);
}

void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // A committed load is where the new page replaces the old one; incrementing here invalidates
    // every answer still in flight for the previous page.
    if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<PageView*>(self)->load_;
}

gboolean PageView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // The view shows the app's own page and nothing else: every page in it
    // can call the app's commands, so a link, a dropped file or a script
    // never takes it to another address.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string_view uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri.starts_with(page_prefix)) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void PageView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
    const auto& page = *static_cast<PageView*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, page.config_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Parts that are missing or fail to parse stay 0, so "2.1" is reported as 2.1.0.
    std::sscanf(page.config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Every view the session asks for is this same view.
    g_signal_connect(session, "create-web-view", G_CALLBACK(&PageView::on_create_web_view), self);
}

WebKitWebView* PageView::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<PageView*>(self)->view_;
}

// Connected only in automation mode.
void PageView::on_close(WebKitWebView*, gpointer self) {
    static_cast<PageView*>(self)->handlers_.on_automation_close();
}

}  // namespace zevra
