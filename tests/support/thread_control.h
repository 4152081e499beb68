#pragma once
// Watching and steering threads of this process, so a test can set up a race
// that ends the same way every time.
//
// What a thread is blocked on is read from the kernel: whether it sleeps in a
// futex wait whose word lies inside a given object, as a thread does while it
// waits to take a mutex or on a condition variable that is part of that
// object. A test learns so that a thread has asked for a lock without asking
// anything of the lock itself.

#include <sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zevra::testing {

// This thread's id, as /proc/self/task names it.
inline pid_t this_thread_id() { return ::gettid(); }

inline bool sleeps_on_futex_within(pid_t thread, const void* object, std::size_t size) {
    // "<call number> <first argument> …" while it is in a system call,
    // "running" otherwise.
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    std::string first_argument;
    if (!(file >> call >> first_argument) || call != SYS_futex) return false;
    const auto word = static_cast<std::uintptr_t>(std::stoull(first_argument, nullptr, 16));
    const auto begin = reinterpret_cast<std::uintptr_t>(object);
    return word >= begin && word < begin + size;
}

// The lowest-numbered processor this thread may run on.
inline int first_allowed_cpu() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        throw std::runtime_error("sched_getaffinity failed");
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) return cpu;
    }
    throw std::runtime_error("no processor allowed");
}

// Keeps this thread to one processor.
inline void run_this_thread_on(int cpu) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    if (::sched_setaffinity(0, sizeof only, &only) != 0) {
        throw std::runtime_error("sched_setaffinity failed");
    }
}

// Lets this thread run only when its processor has nothing else to do: once
// woken, it never takes the processor from a thread of the normal kind that
// is running there.
inline void run_this_thread_when_idle() {
    const sched_param none{};
    if (::sched_setscheduler(0, SCHED_IDLE, &none) != 0) {
        throw std::runtime_error("sched_setscheduler(SCHED_IDLE) failed");
    }
}

}  // namespace zevra::testing
