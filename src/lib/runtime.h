#pragma once
// The async runtime: every task runs on a worker thread of its own, so a task
// that waits (network, Keychain, prompt, notification centre) simply blocks
// its worker while the main thread stays free.

#include <functional>

namespace zevra {

// Starts a detached task; nothing waits for it.
void spawn(std::function<void()> task);

}  // namespace zevra
