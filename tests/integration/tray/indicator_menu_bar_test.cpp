// The real indicator on a private session bus under Xvfb: read back over
// D-Bus what a status-notifier host would see.
#include "linux/indicator_menu_bar.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tray/tray_icon.h"

#include "temp_dir.h"

namespace zevra {
namespace {

// The stand-in Settings portal's program, from the command line.
std::string portal_program;

constexpr const char* item_path = "/org/ayatana/NotificationItem/zevra";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* menu_interface = "com.canonical.dbusmenu";

struct MenuRow {
    std::int32_t id = 0;
    std::string type;  // "separator" or empty
    std::string label;
    bool enabled = true;
};

// Calls a method of this process's own bus objects while the main loop keeps
// running (they answer on it); nothing on failure.
GVariant* call_self(GDBusConnection* bus, const char* path, const char* interface,
                    const char* method, GVariant* parameters) {
    struct Pending {
        GVariant* reply = nullptr;
        bool done = false;
    } pending;
    g_dbus_connection_call(
        bus, g_dbus_connection_get_unique_name(bus), path, interface, method, parameters,
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* waiting = static_cast<Pending*>(data);
            waiting->reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            waiting->done = true;
        },
        &pending);
    while (!pending.done) g_main_context_iteration(nullptr, TRUE);
    return pending.reply;
}

std::optional<std::string> item_property(GDBusConnection* bus, const char* name) {
    GVariant* reply = call_self(bus, item_path, "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", item_interface, name));
    if (!reply) return std::nullopt;
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    std::string value = g_variant_get_string(boxed, nullptr);
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return value;
}

std::vector<MenuRow> menu_rows(GDBusConnection* bus, const std::string& menu_path) {
    GVariant* reply =
        call_self(bus, menu_path.c_str(), menu_interface, "GetLayout",
                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    std::vector<MenuRow> rows;
    if (!reply) return rows;
    GVariant* root = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        MenuRow row;
        GVariant* properties = nullptr;
        g_variant_get_child(child, 0, "i", &row.id);
        properties = g_variant_get_child_value(child, 1);
        const gchar* text = nullptr;
        if (g_variant_lookup(properties, "type", "&s", &text)) row.type = text;
        if (g_variant_lookup(properties, "label", "&s", &text)) row.label = text;
        gboolean enabled = TRUE;
        if (g_variant_lookup(properties, "enabled", "b", &enabled)) row.enabled = enabled;
        rows.push_back(row);
        g_variant_unref(properties);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(reply);
    return rows;
}

// Runs the main loop until `done` holds, or gives up after thirty seconds: a
// bound for a stuck run only, far above what a slow, busy machine needs.
bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10'000);
    }
    return true;
}

MenuBarSpec menu_spec(std::vector<std::string>& clicked) {
    return MenuBarSpec{
        .id = "zevra",
        .tooltip = "Zevra",
        .icon_png = tray_icon_png(),
        .entries = {{"open", "Open Zevra", true},
                    {},
                    {"session", "No focus session", false},
                    {"window", "Show window", true}},
        .on_click = [&clicked](const std::string& id) { clicked.push_back(id); },
    };
}

class Indicator : public ::testing::Test {
protected:
    void SetUp() override {
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(bus, nullptr);
    }
    void TearDown() override { g_clear_object(&bus); }
    GDBusConnection* bus = nullptr;
    DesktopAppearance appearance;
    IndicatorMenuBar menu_bar{appearance};
};

TEST_F(Indicator, PublishesItsMenuLabelAndClicks) {
    std::vector<std::string> clicked;
    auto item = menu_bar.build(menu_spec(clicked));
    ASSERT_TRUE(item.ok()) << item.error();

    std::optional<std::string> menu_path;
    ASSERT_TRUE(run_until([&] { return (menu_path = item_property(bus, "Menu")).has_value(); }));
    EXPECT_EQ(item_property(bus, "Id"), "zevra");
    EXPECT_EQ(item_property(bus, "Title"), "Zevra");

    std::vector<MenuRow> rows;
    ASSERT_TRUE(run_until([&] { return (rows = menu_rows(bus, *menu_path)).size() == 4; }));
    EXPECT_EQ(rows[0].label, "Open Zevra");
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].type, "separator");
    EXPECT_EQ(rows[2].label, "No focus session");
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_EQ(rows[3].label, "Show window");

    (*item)->set_title("24:58");
    (*item)->set_item_text("session", "Write \u00B7 24:58 left");
    EXPECT_TRUE(run_until([&] { return item_property(bus, "XAyatanaLabel") == "24:58"; }));
    EXPECT_TRUE(run_until(
        [&] { return menu_rows(bus, *menu_path)[2].label == "Write \u00B7 24:58 left"; }));
    (*item)->set_title("");
    EXPECT_TRUE(run_until([&] { return item_property(bus, "XAyatanaLabel") == ""; }));

    GVariant* reply = call_self(bus, menu_path->c_str(), menu_interface, "Event",
                                g_variant_new("(isvu)", rows[3].id, "clicked",
                                              g_variant_new_int32(0), 0u));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    EXPECT_TRUE(run_until([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<std::string>{"window"});
}

// Quitting takes the item off the panel: the panel hears that it is passive,
// though no event loop runs any more.
TEST_F(Indicator, WithdrawingTellsThePanelTheItemIsPassive) {
    std::vector<std::string> clicked;
    auto item = menu_bar.build(menu_spec(clicked));
    ASSERT_TRUE(item.ok()) << item.error();
    ASSERT_TRUE(run_until([&] { return item_property(bus, "Status") == "Active"; }));

    std::vector<std::string> statuses;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, item_interface, "NewStatus", item_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*,
           GVariant* parameters, gpointer seen) {
            const char* status = nullptr;
            g_variant_get(parameters, "(&s)", &status);
            static_cast<std::vector<std::string>*>(seen)->push_back(status);
        },
        &statuses, nullptr);
    (*item)->withdraw();
    EXPECT_TRUE(run_until([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, std::vector<std::string>{"Passive"});
    EXPECT_EQ(item_property(bus, "Status"), "Passive");
    g_dbus_connection_signal_unsubscribe(bus, subscription);
}

// The icon file the indicator names: an absolute path, with no icon theme
// path beside it.
std::optional<std::filesystem::path> icon_file(GDBusConnection* bus) {
    const auto name = item_property(bus, "IconName");
    if (!name || !std::filesystem::path(*name).is_absolute()) return std::nullopt;
    return *name;
}

// The colour of the icon's opaque pixels: light or dark, as a panel shows it.
enum class Ink { light, dark, mixed };

Ink ink_of(const std::filesystem::path& file) {
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (!icon) return Ink::mixed;
    const int stride = gdk_pixbuf_get_rowstride(icon);
    const guchar* pixels = gdk_pixbuf_get_pixels(icon);
    int light = 0;
    int dark = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(icon); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(icon); ++x) {
            const guchar* p = pixels + y * stride + x * 4;
            if (p[3] != 255) continue;
            (p[0] + p[1] + p[2] > 3 * 128 ? light : dark) += 1;
        }
    }
    g_object_unref(icon);
    if (light > 0 && dark == 0) return Ink::light;
    if (dark > 0 && light == 0) return Ink::dark;
    return Ink::mixed;
}

void set_color_scheme(const char* scheme) {
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_string(settings, "color-scheme", scheme);
    g_object_unref(settings);
}

// The stand-in Settings portal on the test's bus, serving the appearance
// settings given on its command line; `change` switches one as the desktop
// would. Stopped, and its name free again, when it goes.
class SettingsPortal {
public:
    SettingsPortal(GDBusConnection* bus, std::vector<std::string> settings) : bus_(bus) {
        std::vector<char*> argv{portal_program.data()};
        for (std::string& word : settings) argv.push_back(word.data());
        argv.push_back(nullptr);
        int out = -1;
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                      nullptr, nullptr, &pid_, &in_, &out, nullptr, &error)) {
            ADD_FAILURE() << "the stand-in portal did not start: " << error->message;
            g_error_free(error);
            return;
        }
        output_ = fdopen(out, "r");
        EXPECT_EQ(next_line(), "ready");
    }

    ~SettingsPortal() {
        if (pid_ <= 0) return;
        close(in_);
        waitpid(pid_, nullptr, 0);
        std::fclose(output_);
        EXPECT_TRUE(run_until([this] { return !owned(); }));
    }

    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    void change(const std::string& key, int value) {
        const std::string line = key + " " + std::to_string(value) + "\n";
        ASSERT_EQ(write(in_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        EXPECT_EQ(next_line(), "changed " + key);
    }

private:
    std::string next_line() {
        char line[256] = {};
        if (!std::fgets(line, sizeof line, output_)) return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    bool owned() {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.freedesktop.portal.Desktop"),
            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean has_owner = FALSE;
        if (reply) g_variant_get(reply, "(b)", &has_owner), g_variant_unref(reply);
        return has_owner;
    }

    GDBusConnection* bus_;
    GPid pid_ = 0;
    int in_ = -1;
    FILE* output_ = nullptr;
};

// Starts following the desktop and waits for its first word on the colour
// scheme: the portal's answer, or the GNOME key standing in for it.
void follow_and_wait(DesktopAppearance& appearance) {
    bool told = false;
    const int listener = appearance.add_color_scheme_listener([&told] { told = true; });
    appearance.follow();
    EXPECT_TRUE(run_until([&] { return told; }));
    appearance.remove_color_scheme_listener(listener);
}

// Waits until the indicator names an icon file in `ink`.
bool shows_ink(GDBusConnection* bus, Ink ink) {
    return run_until([&] {
        const auto file = icon_file(bus);
        return file && ink_of(*file) == ink;
    });
}

// Where no Settings portal answers, the desktop's GNOME key tells the panel's
// colour, followed while it changes.
TEST_F(Indicator, WithoutAPortalInksTheIconByTheGnomeKey) {
    set_color_scheme("default");
    appearance.follow();
    std::vector<std::string> clicked;
    auto item = menu_bar.build(menu_spec(clicked));
    ASSERT_TRUE(item.ok()) << item.error();

    std::optional<std::filesystem::path> file;
    ASSERT_TRUE(run_until([&] { return (file = icon_file(bus)).has_value(); }));
    EXPECT_EQ(item_property(bus, "IconThemePath").value_or(""), "");
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(file->c_str(), nullptr);
    ASSERT_NE(icon, nullptr) << *file;
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 36);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 36);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    g_object_unref(icon);
    // Stock panels are dark: a light picture.
    EXPECT_TRUE(shows_ink(bus, Ink::light));

    // The desktop switches to light and back while the app runs.
    set_color_scheme("prefer-light");
    EXPECT_TRUE(shows_ink(bus, Ink::dark));
    set_color_scheme("prefer-dark");
    EXPECT_TRUE(shows_ink(bus, Ink::light));
}

// The Settings portal tells the panel's colour wherever one answers, whatever
// the GNOME key says: dark ink only where the desktop prefers light.
TEST_F(Indicator, InksTheIconByThePortalsColourScheme) {
    const struct {
        const char* gnome_key;
        std::vector<std::string> portal_settings;
        Ink ink;
    } cases[] = {
        {"default", {"--color-scheme", "2"}, Ink::dark},       // a light panel
        {"prefer-light", {"--color-scheme", "1"}, Ink::light},  // a dark one
        {"prefer-light", {"--color-scheme", "0"}, Ink::light},  // no preference
        {"default", {"--color-scheme", "7"}, Ink::light},       // unknown value
        // A portal that does not tell the colour scheme leaves it to the key.
        {"prefer-light", {"--reduced-motion", "0"}, Ink::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gnome_key) + " " + c.portal_settings[0] + " " +
                     c.portal_settings[1]);
        set_color_scheme(c.gnome_key);
        const SettingsPortal portal(bus, c.portal_settings);
        DesktopAppearance followed;
        follow_and_wait(followed);
        std::vector<std::string> clicked;
        auto item = IndicatorMenuBar(followed).build(menu_spec(clicked));
        ASSERT_TRUE(item.ok()) << item.error();
        EXPECT_TRUE(shows_ink(bus, c.ink));
    }
}

// As in the app, the item is built before the portal's answer arrives.
TEST_F(Indicator, FollowsThePortalWhenTheDesktopSwitches) {
    set_color_scheme("default");
    SettingsPortal portal(bus, {"--color-scheme", "2"});
    appearance.follow();
    std::vector<std::string> clicked;
    auto item = menu_bar.build(menu_spec(clicked));
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_TRUE(shows_ink(bus, Ink::dark));

    portal.change("color-scheme", 1);
    EXPECT_TRUE(shows_ink(bus, Ink::light));
    portal.change("color-scheme", 2);
    EXPECT_TRUE(shows_ink(bus, Ink::dark));
    // The GNOME key does not count while the portal answers.
    set_color_scheme("prefer-light");
    portal.change("color-scheme", 0);
    EXPECT_TRUE(shows_ink(bus, Ink::light));
}

// The status icon the indicator library falls back to, once it has.
GtkWidget* fallback_status_icon() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w; w = w->next) {
        if (std::string(G_OBJECT_TYPE_NAME(w->data)) == "GtkTrayIcon") found = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    return found;
}

bool fell_back_to_a_status_icon() { return fallback_status_icon() != nullptr; }

// Without a status-notifier watcher on the bus (no tray extension, a minimal
// session) the library shows a status icon of its own instead.
TEST_F(Indicator, FallsBackToAStatusIconWithoutAWatcher) {
    std::vector<std::string> clicked;
    auto item = menu_bar.build(menu_spec(clicked));
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_TRUE(run_until(fell_back_to_a_status_icon));
    // It follows the item's changes.
    (*item)->set_title("24:58");
    (*item)->set_item_text("session", "Write \u00B7 24:58 left");
    EXPECT_TRUE(run_until([&] { return item_property(bus, "XAyatanaLabel") == "24:58"; }));
    // Quitting hides it at once.
    EXPECT_TRUE(gtk_widget_get_visible(fallback_status_icon()));
    (*item)->withdraw();
    EXPECT_FALSE(gtk_widget_get_visible(fallback_status_icon()));
}

TEST_F(Indicator, ABrokenIconFailsTheBuild) {
    std::vector<std::string> clicked;
    MenuBarSpec spec = menu_spec(clicked);
    const unsigned char broken[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    spec.icon_png = broken;
    const auto item = menu_bar.build(spec);
    ASSERT_FALSE(item.ok());
    EXPECT_TRUE(item.error().starts_with("the menu-bar icon image could not be decoded"))
        << item.error();
}

}  // namespace
}  // namespace zevra

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--portal") zevra::portal_program = argv[i + 1];
    }
    // The icon goes to the per-user runtime folder: a throwaway one here.
    const zevra::testing::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The desktop's colour scheme lives in memory, set by the tests.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
