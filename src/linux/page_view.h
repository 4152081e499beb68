#pragma once
// The web view showing the embedded page: serves it through the zevra://
// scheme under its content-security policy, injects the page-side bridge and
// carries calls and answers between the page and native code. Main thread
// only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "lib/command_call.h"
#include "linux/shell_config.h"

namespace zevra {

struct PageViewHandlers {
    // Runs work on the main thread (answers of tasks come from their threads).
    std::function<void(std::function<void()>)> run_on_main;
    // A command call from the page; false when no command has that name.
    std::function<bool(const CommandCall&)> on_call;
    // A primary-button press on a drag region.
    std::function<void()> on_drag;
    // The automation session closed the view.
    std::function<void()> on_automation_close;
};

class PageView {
public:
    PageView(const ShellConfig& config, bool automation, PageViewHandlers handlers);
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(view_); }

    // Starts loading the page.
    void load();

    // Sends a named event with a JSON payload to the page.
    void emit(const std::string& event, const std::string& payload_json);

private:
    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                           gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);

    void handle_message(const std::string& text);
    void answer(std::uint64_t load, const std::string& token, std::int64_t id,
                const Result<std::string>& result);
    void deliver(const std::string& message_json);

    const ShellConfig& config_;
    PageViewHandlers handlers_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::uint64_t load_ = 0;  // counts page loads, so answers to older loads are dropped
};

}  // namespace zevra
