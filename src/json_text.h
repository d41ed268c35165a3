// Compact JSON writing straight into a string, and the wording used when a JSON value is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory {

using Json = nlohmann::json;

class JsonWriter {
 public:
  void begin_object() { comma(); out_ += '{'; first_ = true; }
  void end_object() { out_ += '}'; first_ = false; }
  void begin_array() { comma(); out_ += '['; first_ = true; }
  void end_array() { out_ += ']'; first_ = false; }
  void key(std::string_view name);
  void null() { comma(); out_ += "null"; }
  // Appends the items of another writer's top-level sequence (values written one after the other
  // without an enclosing array) inside the array being written.
  void raw_items(std::string_view items) {
    if (items.empty()) return;
    comma();
    out_ += items;
  }
  // Appends text that is already one JSON value.
  void raw(std::string_view json) {
    comma();
    out_ += json;
  }
  void boolean(bool v) { comma(); out_ += v ? "true" : "false"; }
  void integer(std::int64_t v);
  void number(double v);
  // Writes a JSON string; byte sequences that are not UTF-8 become U+FFFD.
  void string(std::string_view v);

  std::string take() { return std::move(out_); }
  // Empties the text but keeps its capacity.
  void clear() {
    out_.clear();
    first_ = true;
  }
  const std::string& str() const { return out_; }
  void reserve(std::size_t n) { out_.reserve(n); }

 private:
  void comma() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

// Shortest text that reads back as the same double, always with a decimal point (1.0, 0.5, 1e20
// as 100000000000000000000.0): the form used in messages and in settings.json.
std::string format_float(double v);

// "null", "boolean `true`", "integer `5`", "floating point `3.0`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const Json& v);

std::string invalid_type(const Json& found, std::string_view expected);
std::string invalid_value(const Json& found, std::string_view expected);
std::string invalid_length(std::size_t count, std::string_view expected);
std::string missing_field(std::string_view name);

// Parses JSON text in which an object key given twice is an error. On failure returns the reader's
// message in `error`.
std::optional<Json> parse_json_unique_keys(std::string_view text, std::string& error);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace quillory
