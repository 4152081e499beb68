/*
 * Records each variable it sets, so children can be given the environment without them.
 */
#include "linux/own_environment.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zevra {
namespace {

// A function-local static, so the list exists on first use. It is not locked, which is why setting
// must happen before threads start.
std::vector<std::string>& names_set_here() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_for_this_process(const char* name, const char* value) {
    // A variable already present, even with an empty value, is left alone and not recorded, so
    // children inherit the user's value.
    if (std::getenv(name)) return;
    setenv(name, value, 1);
    names_set_here().emplace_back(name);
}

gchar** environment_for_children() {
    gchar** environment = g_get_environ();
    for (const std::string& name : names_set_here()) {
        environment = g_environ_unsetenv(environment, name.c_str());
    }
    return environment;
}

}  // namespace zevra
