#pragma once
// The desktop shell as the core sees it: the page, the one window "main", the
// main thread, the app's folders and its exit. Every call may be made from any
// thread; the shell carries window work out on the main thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zevra {

enum class ActivationPolicy { regular, accessory };

// Where the app's resources are: `folder`, and `top`, the highest folder of
// the layout they belong to (`folder` itself or a folder above it). Scripts
// run as root are taken from them only when every folder from the script up
// to and including `top` is safe (helper/install/root_file_trust.h).
struct ResourceDir {
    std::filesystem::path folder;
    std::filesystem::path top;

    bool operator==(const ResourceDir&) const = default;
};

class Shell {
public:
    virtual ~Shell() = default;

    // Sends a named event with a JSON payload to the page; false when it could
    // not be sent.
    virtual bool emit(const std::string& event, const std::string& payload_json) = 0;

    // Runs work on the main thread (at once when already there).
    virtual void run_on_main(std::function<void()> work) = 0;

    // The window "main". Each operation is ignored when the window is missing.
    virtual bool main_window_exists() = 0;
    virtual void unminimize_main_window() = 0;
    virtual void show_main_window() = 0;
    virtual void focus_main_window() = 0;
    virtual void hide_main_window() = 0;

    virtual void set_activation_policy(ActivationPolicy policy) = 0;

    // The per-user application-data folder; nothing when it cannot be found.
    virtual std::optional<std::filesystem::path> app_data_dir() = 0;
    // The app's resources (the helper scripts live under them); nothing when
    // they cannot be found.
    virtual std::optional<ResourceDir> resource_dir() = 0;

    // Ends the app with the given code.
    virtual void exit(int code) = 0;
};

}  // namespace zevra
