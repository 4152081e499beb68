#include "linux/desktop_color_scheme.h"

namespace zevra {
namespace {

constexpr const char* schema_id = "org.gnome.desktop.interface";
constexpr const char* key = "color-scheme";

// The settings of the schema, or nothing where the schema or the key is not
// installed (GSettings would end the process on either).
GSettings* interface_settings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schema_id, TRUE) : nullptr;
    if (!schema) return nullptr;
    const bool has_key = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return has_key ? g_settings_new(schema_id) : nullptr;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(std::function<void()> on_change)
    : settings_(interface_settings()), on_change_(std::move(on_change)) {
    if (!settings_) return;
    const std::string signal = std::string("changed::") + key;
    g_signal_connect(settings_, signal.c_str(), G_CALLBACK(&DesktopColorScheme::on_changed),
                     this);
    // GSettings sends change signals only for keys read once.
    current();
}

DesktopColorScheme::~DesktopColorScheme() {
    if (!settings_) return;
    g_signal_handlers_disconnect_by_data(settings_, this);
    g_object_unref(settings_);
}

std::string DesktopColorScheme::current() const {
    if (!settings_) return "default";
    gchar* value = g_settings_get_string(settings_, key);
    std::string scheme = value;
    g_free(value);
    return scheme;
}

void DesktopColorScheme::on_changed(GSettings*, const char*, gpointer self) {
    const auto& scheme = *static_cast<DesktopColorScheme*>(self);
    if (scheme.on_change_) scheme.on_change_();
}

}  // namespace zevra
