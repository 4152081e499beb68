/*
 * Owns one file descriptor and closes it on destruction or reset; a move hands it over and leaves
 * -1 behind, so only one owner closes it.
 */
#pragma once
// A file descriptor that is closed when its owner goes.

#include <utility>

#include <unistd.h>

namespace zevra {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // On self-move, reset would close the descriptor that is about to be taken.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

}  // namespace zevra
