#pragma once
// A value or a failure: how every failure a user can meet travels.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zevra {

// A value of type T, or the error E that took its place.
template <class T, class E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : content_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(content_); }
    const T& value() const& { return std::get<0>(content_); }
    T&& value() && { return std::get<0>(std::move(content_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const { return std::get<1>(content_); }

private:
    std::variant<T, E> content_;
};

// The failure side of a Result: one complete user-facing sentence (or a marker
// such as "Cancelled").
struct Failure {
    std::string text;
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }

template <class T>
class [[nodiscard]] Result : public Expected<T, Failure> {
public:
    using Expected<T, Failure>::Expected;
    const std::string& error() const { return Expected<T, Failure>::error().text; }
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_->text; }

private:
    std::optional<Failure> failure_;
};

}  // namespace zevra
