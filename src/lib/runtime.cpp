#include "lib/runtime.h"

#include <thread>

namespace zevra {

void spawn(std::function<void()> task) {
    std::thread(std::move(task)).detach();
}

}  // namespace zevra
