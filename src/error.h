// The one error type of every command, and the Result that carries a value or an AppError.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quillory {

class AppError {
 public:
  enum class Kind { Database, NotFound, FileNotFound, Message, ValidationFailed };

  static AppError database(std::string message) { return {Kind::Database, std::move(message), {}}; }
  static AppError not_found() { return {Kind::NotFound, {}, {}}; }
  static AppError file_not_found(std::string path) { return {Kind::FileNotFound, std::move(path), {}}; }
  static AppError message(std::string text) { return {Kind::Message, std::move(text), {}}; }
  static AppError validation(std::string code, std::string message) {
    return {Kind::ValidationFailed, std::move(message), std::move(code)};
  }

  Kind kind() const { return kind_; }
  // The payload text: the database message, the path, the ready message or the validation message.
  const std::string& text() const { return text_; }
  const std::string& code() const { return code_; }

  std::string display() const;
  // The value the interface receives: a JSON string, or {"code":..,"message":..} for ValidationFailed.
  std::string to_json() const;

 private:
  AppError(Kind kind, std::string text, std::string code)
      : kind_(kind), text_(std::move(text)), code_(std::move(code)) {}

  Kind kind_;
  std::string text_;
  std::string code_;
};

// The unit value of commands that answer JSON null.
using Unit = std::monostate;

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(AppError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& value() const& { return std::get<0>(v_); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  AppError& error() & { return std::get<1>(v_); }
  AppError&& error() && { return std::get<1>(std::move(v_)); }
  const AppError& error() const& { return std::get<1>(v_); }

 private:
  std::variant<T, AppError> v_;
};

// Result<Unit> for the steps that only succeed or fail.
using Status = Result<Unit>;
inline Status ok_status() { return Status(Unit{}); }

}  // namespace quillory

// Propagates the error of an expression that yields a Result; keeps early returns one line long.
#define QY_TRY(expr)                                    \
  do {                                                  \
    auto&& qy_try_result_ = (expr);                     \
    if (!qy_try_result_.ok()) return std::move(qy_try_result_).error(); \
  } while (0)

#define QY_CONCAT_INNER(a, b) a##b
#define QY_CONCAT(a, b) QY_CONCAT_INNER(a, b)
// Binds the value of a Result to `decl`, or returns its error.
#define QY_ASSIGN(decl, expr) QY_ASSIGN_IMPL(QY_CONCAT(qy_assign_, __LINE__), decl, expr)
#define QY_ASSIGN_IMPL(tmp, decl, expr)          \
  auto tmp = (expr);                             \
  if (!tmp.ok()) return std::move(tmp).error();  \
  decl = std::move(tmp).value()
