#include "platform/base/json_text.h"

#include <istream>

#include <nlohmann/json.hpp>

namespace platform {

template <class J>
J ParseJson(std::string_view text, bool allow_exceptions) {
  return J::parse(text, nullptr, allow_exceptions);
}

template <class J>
J ParseJson(std::istream& in, bool allow_exceptions) {
  return J::parse(in, nullptr, allow_exceptions);
}

namespace {
template <class J>
std::string Dump(const J& value, int indent, JsonInvalidText invalid) {
  return value.dump(
      indent, ' ', false,
      invalid == JsonInvalidText::Replace ? J::error_handler_t::replace : J::error_handler_t::strict);
}
}  // namespace

std::string DumpJson(const nlohmann::json& value, int indent, JsonInvalidText invalid) {
  return Dump(value, indent, invalid);
}

std::string DumpJson(const nlohmann::ordered_json& value, int indent, JsonInvalidText invalid) {
  return Dump(value, indent, invalid);
}

template nlohmann::json ParseJson<nlohmann::json>(std::string_view, bool);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, bool);
template nlohmann::json ParseJson<nlohmann::json>(std::istream&, bool);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::istream&, bool);

}  // namespace platform
