#pragma once
// Makes the system refuse every new thread of this process for one scope, as
// it does once threads or memory run out: each new thread asks for a stack
// larger than any address space, which the system cannot give it.

#include <pthread.h>

#include <cstddef>

namespace zevra::testing {

class ThreadsCannotStart {
public:
    ThreadsCannotStart() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t unthinkable;
        pthread_attr_init(&unthinkable);
        pthread_attr_setstacksize(&unthinkable, std::size_t{1} << 52);  // 4 PiB
        pthread_setattr_default_np(&unthinkable);
        pthread_attr_destroy(&unthinkable);
    }
    ~ThreadsCannotStart() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

private:
    pthread_attr_t saved_;
};

}  // namespace zevra::testing
