#pragma once

namespace zevra {

// Registers the app with the desktop shell, builds it and runs its event loop;
// the process ends inside, with the exit code the app quits with.
[[noreturn]] void run(int argc, char** argv);

}  // namespace zevra
