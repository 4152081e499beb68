#pragma once
// A shell that records what the core asked of it.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace zevra::testing {

// By default every call is carried out at once on the calling thread, one at
// a time as on the desktop's one main thread. With `queues_off_main` it
// behaves like the desktop's shell: work and emits from any thread but the one
// that made the shell wait in a queue until the test runs them with
// run_queued, while the shell's own thread is served at once.
class FakeShell : public Shell {
public:
    bool emit(const std::string& event, const std::string& payload) override {
        run_on_main([this, event, payload] {
            std::lock_guard lock(mutex);
            emitted.emplace_back(event, payload);
        });
        return emit_succeeds;
    }
    void run_on_main(std::function<void()> work) override {
        if (queues_off_main && std::this_thread::get_id() != main_thread) {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(work));
            return;
        }
        run_as_main(work);
    }
    void run_queued() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(queued);
        }
        for (auto& item : work) run_as_main(item);
    }
    bool main_window_exists() override { return has_window; }
    void unminimize_main_window() override { record("unminimize"); }
    void show_main_window() override { record("show"); }
    void focus_main_window() override { record("focus"); }
    void hide_main_window() override { record("hide"); }
    void set_activation_policy(ActivationPolicy policy) override {
        record(policy == ActivationPolicy::regular ? "regular" : "accessory");
    }
    std::optional<std::filesystem::path> app_data_dir() override { return data_dir; }
    // The resources are their own top, as a folder the environment names.
    std::optional<ResourceDir> resource_dir() override {
        if (!resources) return std::nullopt;
        return ResourceDir{*resources, *resources};
    }
    void exit(int code) override { exit_code = code; }

    std::vector<std::string> window_calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<std::pair<std::string, std::string>> events() {
        std::lock_guard lock(mutex);
        return emitted;
    }

    bool queues_off_main = false;
    bool has_window = true;
    bool emit_succeeds = true;
    std::optional<std::filesystem::path> data_dir = std::filesystem::path("/nonexistent");
    std::optional<std::filesystem::path> resources = "/nonexistent";
    std::optional<int> exit_code;

private:
    // Work for the main thread never overlaps other such work, whichever
    // thread runs it; work may ask for more (an emit) and gets it at once.
    void run_as_main(const std::function<void()>& work) {
        std::lock_guard turn(main_turn);
        work();
    }
    void record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::recursive_mutex main_turn;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> emitted;
    const std::thread::id main_thread = std::this_thread::get_id();
    std::vector<std::function<void()>> queued;
};

}  // namespace zevra::testing
