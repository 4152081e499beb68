// The portal's appearance settings map onto GTK's dark preference and
// animations; "no preference" and unknown values leave them to the theme.

#include <gtest/gtest.h>

#include <string>

#include "linux/desktop_appearance.h"

namespace zevra {
namespace {

TEST(GtkPreference, MapsThePortalsAppearanceSettings) {
    const std::string dark = "gtk-application-prefer-dark-theme";
    const std::string animations = "gtk-enable-animations";
    const struct {
        const char* key;
        GVariant* value;
        std::optional<std::string> property;
        std::optional<bool> set_to;
    } cases[] = {
        {"color-scheme", g_variant_new_uint32(1), dark, true},
        {"color-scheme", g_variant_new_uint32(2), dark, false},
        {"color-scheme", g_variant_new_uint32(0), dark, std::nullopt},
        {"color-scheme", g_variant_new_uint32(9), dark, std::nullopt},
        {"reduced-motion", g_variant_new_uint32(1), animations, false},
        {"reduced-motion", g_variant_new_uint32(0), animations, std::nullopt},
        {"reduced-motion", g_variant_new_uint32(5), animations, std::nullopt},
        // Values of the wrong type and keys the app does not follow change nothing.
        {"color-scheme", g_variant_new_int32(1), std::nullopt, std::nullopt},
        {"color-scheme", g_variant_new_string("dark"), std::nullopt, std::nullopt},
        {"contrast", g_variant_new_uint32(1), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        g_variant_ref_sink(c.value);
        const auto preference = gtk_preference_for(c.key, c.value);
        gchar* printed = g_variant_print(c.value, TRUE);
        const std::string shown = c.key + std::string(" ") + printed;
        g_free(printed);
        ASSERT_EQ(preference.has_value(), c.property.has_value()) << shown;
        if (preference) {
            EXPECT_EQ(preference->property, *c.property) << shown;
            EXPECT_EQ(preference->value, c.set_to) << shown;
        }
        g_variant_unref(c.value);
    }
}

}  // namespace
}  // namespace zevra
