/*
 * Turns each shared enumeration into a fixed lowercase word, which is the enumerator's own name.
 * Each switch names every enumerator. The return after it gives a fallback word for a value
 * outside the named ones.
 */
#include "state/view_types.h"

namespace zevra {

std::string_view to_text(LinkState value) {
    switch (value) {
        case LinkState::starting: return "starting";
        case LinkState::signed_out: return "signed_out";
        case LinkState::connecting: return "connecting";
        case LinkState::connected: return "connected";
        case LinkState::not_connected: return "not_connected";
    }
    return "starting";
}

std::string_view to_text(HelperState value) {
    switch (value) {
        case HelperState::checking: return "checking";
        case HelperState::not_installed: return "not_installed";
        case HelperState::needs_repair: return "needs_repair";
        case HelperState::running: return "running";
    }
    return "checking";
}

std::string_view to_text(HelperAction value) {
    switch (value) {
        case HelperAction::install: return "install";
        case HelperAction::repair: return "repair";
        case HelperAction::none: return "none";
    }
    return "none";
}

std::string_view to_text(NotificationPermission value) {
    switch (value) {
        case NotificationPermission::unavailable: return "unavailable";
        case NotificationPermission::not_asked: return "not_asked";
        case NotificationPermission::denied: return "denied";
        case NotificationPermission::allowed: return "allowed";
    }
    return "not_asked";
}

// Severity has two values, so any value that is not broken reads as "degraded".
std::string_view to_text(Severity value) {
    return value == Severity::broken ? "broken" : "degraded";
}

}  // namespace zevra
