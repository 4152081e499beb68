/*
 * Builds the shell's fixed configuration, either directly or on a thread of its own with an 8 MiB
 * stack. That thread writes into a job struct on the caller's stack, which works only because the
 * caller joins before returning.
 */
#include "linux/shell_config.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/config.h"
#include "state/state_view.h"

namespace zevra {
namespace {

constexpr std::size_t config_thread_stack = 8 * 1024 * 1024;

struct ContextJob {
    const AssetTable* assets;
    std::string_view bridge_script;
    ShellConfig result;
};

void* run_context_thread(void* job_pointer) {
    auto* job = static_cast<ContextJob*>(job_pointer);
    job->result = build_context(*job->assets, job->bridge_script);
    return nullptr;
}

// pthread calls return their error number instead of setting errno, so it is passed in and turned
// into text here.
[[noreturn]] void stop(const char* what, int error) {
    std::fprintf(stderr, "zevra: %s: %s\n", what, std::strerror(error));
    std::abort();
}

}  // namespace

// The config keeps a pointer to assets and a view of bridge_script, not copies, so both must
// outlive it.
ShellConfig build_context(const AssetTable& assets, std::string_view bridge_script) {
    return ShellConfig{
        .app_id = bundle_id,
        .product_name = "Zevra",
        .version = app_version,
        .window_title = "Zevra",
        .window_width = 380,
        .window_height = 700,
        .page_url = "zevra://app/index.html",
        .assets = &assets,
        .bridge_script = bridge_script,
    };
}

ShellConfig build_context_on_own_thread(const AssetTable& assets, std::string_view bridge_script) {
    ContextJob job{&assets, bridge_script, {}};
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes)) stop("thread attributes", error);
    if (int error = pthread_attr_setstacksize(&attributes, config_thread_stack)) {
        stop("configuration thread stack", error);
    }
    pthread_t thread;
    if (int error = pthread_create(&thread, &attributes, run_context_thread, &job)) {
        stop("could not start the configuration thread", error);
    }
    pthread_attr_destroy(&attributes);
    // Joining before reading job.result keeps job alive while the thread writes it and makes that
    // write visible here.
    pthread_join(thread, nullptr);
    return std::move(job.result);
}

}  // namespace zevra
