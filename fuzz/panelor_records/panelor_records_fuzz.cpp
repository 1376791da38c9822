// The dialogs' records made from entries of the project model and the preset library: entries
// that cannot be read give null records (presets, recent projects) or the JSON library's own
// error (project-model entries), and every dotted path leads back to its pointer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "monitor/panelor/records.h"
#include "platform/base/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Panelor::Json;
  const Json entry = platform::ParseJson<Json>(std::string(reinterpret_cast<const char*>(data), size), false);
  if (entry.is_discarded()) return 0;
  std::string id;
  const Json preset = Panelor::MakePresetEntryRecord(entry, id);
  if (preset.is_null() != id.empty() && !(preset.is_object() && id.empty())) __builtin_trap();
  const Json project = Panelor::MakeProjectEntryRecord(entry, id);
  if (project.is_null() && !id.empty()) __builtin_trap();
  try {
    static_cast<void>(Panelor::MakeSubstanceRecord(entry));
  } catch (const Json::exception&) {
  }
  try {
    static_cast<void>(Panelor::MakeFeatureRecord(entry, Json::json_pointer("/Features/Features_BC/0"), "Features_BC"));
  } catch (const Json::exception&) {
  }
  if (entry.is_object()) {
    Json::json_pointer p;
    for (const auto& item : entry.items()) {
      p /= item.key();
      if (Panelor::DottedPathToPointer(Panelor::PointerToDottedPath(p)) != p && !item.key().empty()) __builtin_trap();
    }
  }
  return 0;
}
