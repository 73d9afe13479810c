#pragma once
// An optional value kept in its own allocation: a box spends one pointer on a
// field that most boxes leave empty (pictures, painter payloads, parked
// children) instead of the value's full size. It reads like std::optional;
// copying a box copies the value.
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace layout {

template <class T>
class BoxSlot {
 public:
  BoxSlot() = default;
  BoxSlot(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): reads like std::optional
  BoxSlot(const BoxSlot& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  BoxSlot(BoxSlot&& other) noexcept = default;
  BoxSlot& operator=(const BoxSlot& other) {
    if (this != &other) assign_from(other.value_.get());
    return *this;
  }
  BoxSlot& operator=(BoxSlot&& other) noexcept = default;
  ~BoxSlot() = default;

  BoxSlot& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }
  BoxSlot& operator=(const std::optional<T>& value) {
    assign_from(value ? &*value : nullptr);
    return *this;
  }
  BoxSlot& operator=(std::optional<T>&& value) {
    if (!value)
      value_.reset();
    else
      *this = std::move(*value);
    return *this;
  }
  template <class U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxSlot> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
  BoxSlot& operator=(U&& value) {
    if (value_)
      *value_ = std::forward<U>(value);
    else
      value_ = std::make_unique<T>(std::forward<U>(value));
    return *this;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return value_ != nullptr; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }
  template <class U>
  T value_or(U&& fallback) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }
  std::optional<T> as_optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

  friend bool operator==(const BoxSlot& a, const std::optional<T>& b) {
    return a.has_value() ? b && *a == *b : !b;
  }
  friend bool operator==(const BoxSlot& a, const BoxSlot& b) { return a == b.as_optional(); }
  // A present value equal to `b`, as std::optional compares with a value.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, BoxSlot> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
  friend bool operator==(const BoxSlot& a, const U& b) {
    return a.has_value() && *a == b;
  }

 private:
  void assign_from(const T* value) {
    if (!value)
      value_.reset();
    else if (value_)
      *value_ = *value;
    else
      value_ = std::make_unique<T>(*value);
  }

  std::unique_ptr<T> value_;
};

}  // namespace layout
