// Reading JSON values into record fields, with the refusal texts of the command boundary.
#include "models.h"

namespace quillory {

// Strict overloads, one for each C++ type, that never turn text into numbers or numbers into
// booleans. No returned text means success; a refusal leaves `out` untouched.
std::optional<std::string> read_json_value(const Json& v, std::int64_t& out) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      out = v.get<std::int64_t>();
      return std::nullopt;
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      // The parser stores non-negative integers as unsigned: 5 passes, while 9223372036854775808
      // is refused because it exceeds the signed range.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return invalid_value(v, "i64");
      out = static_cast<std::int64_t>(u);
      return std::nullopt;
    }
    default:
      return invalid_type(v, "i64");
  }
}

std::optional<std::string> read_json_value(const Json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_ref<const std::string&>();
  return std::nullopt;
}

std::optional<std::string> read_json_value(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return std::nullopt;
}

std::optional<std::string> read_json_value(const Json& v, double& out) {
  // Integers are accepted too, so 2 is read as 2.0.
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.get<double>();
  return std::nullopt;
}

}  // namespace quillory
