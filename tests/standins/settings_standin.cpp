// Stand-in for the settings file until the real one lands.
#include <fstream>

#include <nlohmann/json.hpp>

#include "state/settings.h"

namespace zevra {

void save_settings(const std::filesystem::path& data_dir, const Settings& settings) {
    nlohmann::json out = nlohmann::json::object();
    if (settings.email) out["email"] = *settings.email;
    if (settings.name) out["name"] = *settings.name;
    std::ofstream(data_dir / "settings.json") << out.dump(2);
}

}  // namespace zevra
