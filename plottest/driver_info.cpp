/*
 * Turns a graphics driver record into property-tree nodes and back, using one fixed set of keys
 * for both directions. Two key tables and two index-to-member helpers pair each key with its field
 * by position. Saving writes flags and effects as text, while loading parses that text strictly
 * except for the flags, and stops at the first thing it refuses. Whatever was read before a
 * refusal stays in the caller's record, so a false result means the record must not be used.
 */
#include "plottest/driver_info.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/base/text.h"

namespace regression_tests {

namespace {

using boost::property_tree::wptree;

// The order must match Flag() and the flags array in SaveDriverInfo: index 1 is
// is_vertex_array_supported in all three.
const wchar_t* const kFlagKeys[] = {L"is_fbo_supported", L"is_vertex_array_supported",
                                    L"allow_vertex_arrays_for_pickable_plots"};
// Paired by index with List() and with the lists array in SaveDriverInfo.
const wchar_t* const kListKeys[] = {L"sufficient_effects_for_driver_version", L"available_effects",
                                    L"driver_trusted_effects"};

bool* Flag(ZNQGraphics::GraphicsDriverInfo& info, int i) {
  return i == 0 ? &info.is_fbo_supported : i == 1 ? &info.is_vertex_array_supported
                                                  : &info.allow_vertex_arrays_for_pickable_plots;
}

znq_shared_array<ZNQGraphics::EEffect>& List(ZNQGraphics::GraphicsDriverInfo& info, int i) {
  return i == 0 ? info.sufficient_effects_for_driver_version : i == 1 ? info.available_effects
                                                                      : info.driver_trusted_effects;
}

// "1", "0", "true" or "false" with blanks around; anything else reads as false.
bool FlagText(const std::wstring& text) {
  const auto a = text.find_first_not_of(L" \t\r\n");
  if (a == std::wstring::npos) return false;
  // For " 1\n" the first and last kept positions are both 1, so one character remains. The
  // comparison below is case-sensitive: "TRUE" reads as false.
  const std::wstring t = text.substr(a, text.find_last_not_of(L" \t\r\n") - a + 1);
  return t == L"1" || t == L"true";
}

// True when every character of the text can be written into an XML file and read back: no
// control characters but tab and line ends, no non-characters, no lone surrogates.
bool XmlCanCarry(const std::wstring& text) {
  for (const wchar_t c : text) {
    // Through the cast a negative wchar_t becomes a value above 0x10FFFF, so the range check
    // refuses it too.
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) return false;
    if ((u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF || u > 0x10FFFF) return false;
  }
  return true;
}

}  // namespace

bool PostTestingUtils::SaveDriverInfo(const ZNQGraphics::GraphicsDriverInfo& info, wptree& tree) {
  const bool flags[] = {info.is_fbo_supported, info.is_vertex_array_supported,
                        info.allow_vertex_arrays_for_pickable_plots};
  for (int i = 0; i < 3; ++i)
    tree.add_child(wptree::path_type(kFlagKeys[i], L'.'), wptree(flags[i] ? L"true" : L"false"));
  tree.add_child(wptree::path_type(L"driver_version", L'.'), wptree(info.driver_version.str()));
  const znq_shared_array<ZNQGraphics::EEffect>* lists[] = {&info.sufficient_effects_for_driver_version,
                                                           &info.available_effects, &info.driver_trusted_effects};
  for (int i = 0; i < 3; ++i) {
    wptree list;
    // Effects are stored as their integer values, so renumbering the enum would change the meaning
    // of records already saved.
    for (const ZNQGraphics::EEffect e : *lists[i]) list.add_child(L"value", wptree(std::to_wstring(int(e))));
    tree.add_child(wptree::path_type(kListKeys[i], L'.'), list);
  }
  return true;
}

bool PostTestingUtils::LoadDriverInfo(const wptree& tree, ZNQGraphics::GraphicsDriverInfo& info) {
  for (int i = 0; i < 3; ++i) {
    const auto child = tree.get_child_optional(wptree::path_type(kFlagKeys[i], L'.'));
    if (!child) return false;
    *Flag(info, i) = FlagText(child->data());
  }
  const auto version = tree.get_child_optional(wptree::path_type(L"driver_version", L'.'));
  // A version text the record's file could not hold again is refused with the record.
  if (!version || !XmlCanCarry(version->data())) return false;
  info.driver_version = version->data();
  for (int i = 0; i < 3; ++i) {
    const auto list = tree.get_child_optional(wptree::path_type(kListKeys[i], L'.'));
    if (!list) return false;
    // Children count whatever their key is, and an empty list is accepted as no effects.
    for (const auto& [name, value] : *list) {
      (void)name;
      const std::string text = platform::ToUtf8(value.data());
      int v = 0;
      const char* begin = text.data();
      // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
      if (!text.empty() && text[0] == '+') ++begin;
      const auto [p, ec] = std::from_chars(begin, text.data() + text.size(), v);
      // "12" ends exactly at the text's end and passes; "12x" stops early, " 12" does not start
      // with a digit, and a number too big for int sets ec.
      if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return false;  // not a whole number
      List(info, i).push_back(static_cast<ZNQGraphics::EEffect>(v));
    }
  }
  return true;
}

}  // namespace regression_tests
