// zevra-fake-service: runs the local stand-in service until interrupted.
//   zevra-fake-service [--port N]     (0, the default, picks a free port)
// The first line of standard output is "port=<N>".

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "fake_service.h"

int main(int argc, char** argv) {
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::cerr << "zevra-fake-service: bad port " << argv[i] << "\n";
                return 2;
            }
        } else {
            std::cerr << "usage: zevra-fake-service [--port N]\n";
            return 2;
        }
    }

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::optional<zevra::fake::FakeService> listening;
    try {
        listening.emplace(static_cast<std::uint16_t>(port));
    } catch (const std::system_error& error) {
        std::cerr << "zevra-fake-service: "
                  << (error.code() == std::errc::address_in_use
                          ? "port " + std::to_string(port) + " on 127.0.0.1 is taken"
                          : std::string(error.what()))
                  << "\n";
        return 1;
    }
    const zevra::fake::FakeService& service = *listening;
    std::cout << "port=" << service.port() << "\n"
              << "API and web site base: " << service.base_url() << "\n"
              << "Demo sign-in: " << zevra::fake::demo_email << " / " << zevra::fake::demo_password
              << std::endl;

    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
