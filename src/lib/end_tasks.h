#pragma once
// What quitting does with the command tasks still under way.

#include <chrono>

namespace zevra {

struct App;

// Ends the waiting browser sign-in at once and gives the other command tasks
// up to `grace` to finish what they write (a sign-in storing its token, a
// sign-out clearing the account). True when no task is left running.
bool end_tasks(App& app, std::chrono::steady_clock::duration grace);

}  // namespace zevra
