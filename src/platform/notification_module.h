#pragma once
// The native notification module as the core calls it: the C functions
// of native/zevra_native.h behind one seam, so tests can stand in for it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zevra {

class NotificationModule {
public:
    virtual ~NotificationModule() = default;
    // Starts the module, keeping the scheduled notifications in `data_dir`.
    virtual void setup(const std::filesystem::path& data_dir) = 0;
    virtual std::int32_t status() = 0;
    virtual std::int32_t request() = 0;
    virtual std::int32_t add(const char* id, const char* title, const char* body,
                             const char* url, double when) = 0;
    // An owned C string (released with release()); may be null.
    virtual char* pending() = 0;
    virtual void cancel(const char* ids_json) = 0;
    virtual void release(char* text) = 0;
};

}  // namespace zevra
