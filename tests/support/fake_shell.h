#pragma once
// A shell that records what the core asked of it.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace zevra::testing {

class FakeShell : public Shell {
public:
    bool emit(const std::string& event, const std::string& payload) override {
        std::lock_guard lock(mutex);
        emitted.emplace_back(event, payload);
        return emit_succeeds;
    }
    void run_on_main(std::function<void()> work) override { work(); }
    bool main_window_exists() override { return has_window; }
    void unminimize_main_window() override { record("unminimize"); }
    void show_main_window() override { record("show"); }
    void focus_main_window() override { record("focus"); }
    void hide_main_window() override { record("hide"); }
    void set_activation_policy(ActivationPolicy policy) override {
        record(policy == ActivationPolicy::regular ? "regular" : "accessory");
    }
    std::optional<std::filesystem::path> app_data_dir() override { return data_dir; }
    std::filesystem::path resource_dir() override { return resources; }
    void exit(int code) override { exit_code = code; }

    std::vector<std::string> window_calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<std::pair<std::string, std::string>> events() {
        std::lock_guard lock(mutex);
        return emitted;
    }

    bool has_window = true;
    bool emit_succeeds = true;
    std::optional<std::filesystem::path> data_dir = std::filesystem::path("/nonexistent");
    std::filesystem::path resources = "/nonexistent";
    std::optional<int> exit_code;

private:
    void record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> emitted;
};

}  // namespace zevra::testing
