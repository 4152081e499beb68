#pragma once
// Watching and stopping threads of this process, so a test can set up a race
// that ends the same way every time.
//
// What a thread is blocked on is read from the kernel: whether it sleeps in a
// futex wait whose word lies inside a given object, as a thread does while it
// waits to take a mutex or on a condition variable that is part of that
// object. A test learns so that a thread has asked for a lock without asking
// anything of the lock itself.
//
// A thread seen so can then be frozen where it stands: it cannot take the
// lock, nor anything else, until the test thaws it, however the threads
// happen to be scheduled meanwhile.

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace zevra::testing {

// This thread's id, as /proc/self/task names it.
inline pid_t this_thread_id() { return ::gettid(); }

// The system call a thread is in, as the kernel tells it.
struct SystemCall {
    long number;
    std::uintptr_t first_argument;
};

// From "<call number> <first argument> …" while the thread is in a system
// call; nothing while it runs outside the kernel ("running"), or if the file
// cannot be read.
inline std::optional<SystemCall> system_call_of(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    SystemCall call{};
    if (!(file >> call.number >> std::hex >> call.first_argument)) return std::nullopt;
    return call;
}

// Whether the kernel tells what the threads of this process are doing: the
// calling thread, reading its own file, is in a system call while it does.
inline bool system_calls_are_visible() { return system_call_of(this_thread_id()).has_value(); }

inline bool sleeps_on_futex_within(pid_t thread, const void* object, std::size_t size) {
    const std::optional<SystemCall> call = system_call_of(thread);
    if (!call || call->number != SYS_futex) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(object);
    return call->first_argument >= begin && call->first_argument < begin + size;
}

// Stops one thread at a time where it is until thawed: the thread is sent
// SIGUSR2, whose handler (installed for the freezer's lifetime) waits for a
// byte on a pipe. One freezer at a time.
class ThreadFreezer {
public:
    ThreadFreezer() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        thaw_read_ = ends[0];
        thaw_write_ = ends[1];
        struct sigaction hold {};
        hold.sa_handler = &ThreadFreezer::hold;
        hold.sa_flags = SA_RESTART;
        if (::sigaction(SIGUSR2, &hold, &previous_) != 0) {
            ::close(thaw_read_);
            ::close(thaw_write_);
            throw std::runtime_error("sigaction(SIGUSR2) failed");
        }
    }
    ~ThreadFreezer() {
        ::sigaction(SIGUSR2, &previous_, nullptr);
        ::close(thaw_read_);
        ::close(thaw_write_);
    }
    ThreadFreezer(const ThreadFreezer&) = delete;
    ThreadFreezer& operator=(const ThreadFreezer&) = delete;

    // Sends the signal; false if the thread is not there to take it. Every
    // freeze sent is to be thawed, whether or not the thread was seen frozen.
    bool freeze(pid_t thread) { return ::tgkill(::getpid(), thread, SIGUSR2) == 0; }
    // Whether the thread stands in the handler now.
    static bool frozen() { return frozen_; }
    // Lets the thread go on; one that the signal has yet to reach goes on at
    // once when it does.
    void thaw() {
        if (::write(thaw_write_, "", 1) != 1) throw std::runtime_error("cannot thaw");
    }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);  // safe in the handler

    static void hold(int) {
        const int saved_errno = errno;
        frozen_ = true;
        char byte;
        while (::read(thaw_read_, &byte, 1) < 0 && errno == EINTR) {
        }
        frozen_ = false;
        errno = saved_errno;
    }

    static inline std::atomic<bool> frozen_ = false;
    static inline int thaw_read_ = -1;
    int thaw_write_ = -1;
    struct sigaction previous_ {};
};

}  // namespace zevra::testing
