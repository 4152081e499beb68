#pragma once
// What the install script is given: the server, the token file and the
// browsers, and the checks that make the server and the token fit to pass.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zevra {

// The API base URL without its trailing '/'s, followed by "/api/focus/".
std::string helper_server_text(std::string_view api_base);

// Whether the server text is fit for the script: http:// or https://, at most
// 512 bytes of printable ASCII without a space or a shell-special character.
bool is_fit_server(std::string_view server);

// Whether the sign-in token is fit for the token file: 1 to 512 ASCII letters,
// digits and . _ ~ + / = -.
bool is_fit_token(std::string_view token);

// The install script's argument words, in their order.
std::vector<std::string> install_args(std::string_view api_base,
                                      const std::filesystem::path& token_file,
                                      const std::vector<std::string>& browsers);

}  // namespace zevra
