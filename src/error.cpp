// Display text and JSON form of AppError.
#include "error.h"

#include "json_text.h"

namespace quillory {

// Message text passes through unprefixed, while a validation error with code "a" and text "b"
// gives "validation_failed:a: b".
std::string AppError::display() const {
  switch (kind_) {
    case Kind::Database: return "Database error: " + text_;
    case Kind::NotFound: return "Not found";
    case Kind::FileNotFound: return "File not found: " + text_;
    case Kind::Message: return text_;
    case Kind::ValidationFailed: return "validation_failed:" + code_ + ": " + text_;
  }
  // Reached only if kind_ holds no listed enumerator; keeps every path returning a value.
  return text_;
}

std::string AppError::to_json() const {
  JsonWriter w;
  // Keeps code and message as separate fields, without the prefix display() adds.
  if (kind_ == Kind::ValidationFailed) {
    w.begin_object();
    w.key("code");
    w.string(code_);
    w.key("message");
    w.string(text_);
    w.end_object();
  } else {
    w.string(display());
  }
  return w.take();
}

}  // namespace quillory
