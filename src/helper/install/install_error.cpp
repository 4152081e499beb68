/*
 * Maps each install error kind to the sentence shown to the user; only Failed carries its own
 * text.
 */
#include "helper/install/install_error.h"

namespace zevra {

std::string install_error_text(const InstallError& error) {
    switch (error.kind) {
        case InstallError::Kind::ScriptMissing:
            return "This copy of Zevra has no helper installer inside it.";
        case InstallError::Kind::BadToken:
            return "Sign out and sign in again, then retry.";
        case InstallError::Kind::BadServer:
            return "The server address is not one the installer can be given.";
        case InstallError::Kind::Cancelled:
            return "Cancelled. Nothing was changed.";
        case InstallError::Kind::Failed:
            // Leaves the switch, so the Failed text is returned as it is.
            break;
    }
    return error.text;
}

}  // namespace zevra
