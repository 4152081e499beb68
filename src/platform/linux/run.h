#pragma once

namespace zevra {

// Registers the app with the desktop shell, builds it and runs its event loop
// until the app quits; returns the process's exit code.
int run(int argc, char** argv);

}  // namespace zevra
