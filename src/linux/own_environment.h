#pragma once
// Environment variables the app sets for the libraries in its own process
// and keeps from the programs it starts (the browser it opens a page in must
// not render differently because of them). A value the user set is left
// alone and passed on.

#include <glib.h>

namespace zevra {

// Sets `name` to `value` in this process unless it is already set. Call
// before any thread is started.
void set_for_this_process(const char* name, const char* value);

// This process's environment without the variables it set for itself; free
// with g_strfreev.
gchar** environment_for_children();

}  // namespace zevra
