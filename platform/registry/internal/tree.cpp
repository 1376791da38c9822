/*
 * Converts the in-memory key tree to JSON text and back, and supplies the name folding, child
 * lookup and key ids that the tree relies on. Serialize walks each hive recursively through
 * KeyToJson. Parse checks the bracket depth, then the header fields, then rebuilds each hive
 * through KeyFromJson, and gives up on the whole text at the first bad field. The folded names
 * that index the maps are not written out, so loading computes them again with FoldName.
 */
#include "platform/registry/internal/store.h"

#include <locale.h>
#include <wctype.h>
#include <cstring>
#include <cwctype>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/base/json_text.h"
#include "platform/base/text.h"

namespace platform::registry_internal {

namespace {

using json = nlohmann::json;

constexpr const char* kFormatName = "tarnwell-registry";
constexpr int kFormatVersion = 1;
constexpr const char* kHiveNames[kHiveCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Writes two digits per byte, high half first, so byte 0x4A gives "4a". The loop variable is
// unsigned because a negative char would index outside the digit table.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Hex and also takes upper-case digits: "4a" gives 4 * 16 + 10 = 74. After a false
// return, out may still hold the bytes decoded before the bad digit.
bool Unhex(std::string_view hex, std::string* out) {
  if (hex.size() % 2) return false;
  out->clear();
  out->reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

json KeyToJson(const Key& key) {
  json node = json::object();
  node["name"] = ToUtf8(key.name);
  // The id is written as its bytes in memory order, so on a little-endian machine id 1 becomes
  // "0100000000000000". KeyFromJson copies them back in the same order.
  node["id"] = Hex(std::string(reinterpret_cast<const char*>(&key.id), sizeof key.id));
  json values = json::array();
  for (const auto& [folded, v] : key.values)
    values.push_back(json{{"name", ToUtf8(v.name)}, {"type", v.type}, {"data", Hex(v.data)}});
  node["values"] = std::move(values);
  json keys = json::array();
  for (const auto& [folded, child] : key.children) keys.push_back(KeyToJson(*child));
  node["keys"] = std::move(keys);
  // Written only when set; on loading, a missing mark leaves the field at its default, false.
  if (key.denied) node["denied"] = true;
  return node;
}

// Nesting deeper than any store we write is refused before the JSON parser sees it.
bool NestingWithin(std::string_view text, int limit) {
  // Parse passes 2 * 512 + 8 = 1032. The deepest valid text needs 1029: the document, the hive
  // list and the hive make 3, 512 key levels add 1024, and the last key's value list and a value
  // in it add 2.
  int depth = 0;
  // Brackets inside strings do not count, and an escaped quote does not end a string, so a key
  // name containing "[" cannot change the depth.
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// Fills key from node and recurses into its sub-keys. On false the key may be half filled, so
// callers drop it. A hive has depth 0, so a path of 512 components passes and one of 513 is
// refused.
bool KeyFromJson(const json& node, int depth, bool is_root, Key* key, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (depth > kMaxDepth) return fail("key tree too deep");
  if (!node.is_object()) return fail("key is not an object");
  const auto name = node.find("name");
  const auto id = node.find("id");
  const auto values = node.find("values");
  const auto keys = node.find("keys");
  if (name == node.end() || !name->is_string()) return fail("key without name");
  if (id == node.end() || !id->is_string()) return fail("key without id");
  if (values == node.end() || !values->is_array()) return fail("key without value list");
  if (keys == node.end() || !keys->is_array()) return fail("key without sub-key list");
  if (const auto denied = node.find("denied"); denied != node.end()) {
    if (!denied->is_boolean()) return fail("bad access mark");
    key->denied = denied->get<bool>();
  }
  // A hive's stored name must be a string but is otherwise ignored; the Tree constructor has
  // already set it.
  if (!is_root) {
    key->name = FromUtf8(name->get_ref<const std::string&>());
    if (key->name.empty() || key->name.size() > kMaxKeyName || key->name.find(L'\\') != std::wstring::npos)
      return fail("bad key name");
  }
  std::string id_bytes;
  if (!Unhex(id->get_ref<const std::string&>(), &id_bytes) || id_bytes.size() != sizeof key->id)
    return fail("bad key id");
  std::memcpy(&key->id, id_bytes.data(), sizeof key->id);
  for (const json& v : *values) {
    if (!v.is_object()) return fail("value is not an object");
    const auto vn = v.find("name");
    const auto vt = v.find("type");
    const auto vd = v.find("data");
    if (vn == v.end() || !vn->is_string()) return fail("value without name");
    // The range test comes before the narrowing cast: 4294967296 is refused here, where the cast
    // would turn it into type 0.
    if (vt == v.end() || !vt->is_number_unsigned() || vt->get<std::uint64_t>() > 0xFFFFFFFFu)
      return fail("bad value type");
    if (vd == v.end() || !vd->is_string()) return fail("value without data");
    Value value;
    value.name = FromUtf8(vn->get_ref<const std::string&>());
    if (value.name.size() > kMaxValueName) return fail("value name too long");
    value.type = static_cast<DWORD>(vt->get<std::uint64_t>());
    if (!Unhex(vd->get_ref<const std::string&>(), &value.data)) return fail("bad value data");
    // Names that differ only in letter case share a map slot, so "Path" beside "PATH" makes the
    // text invalid rather than losing one of them.
    if (!key->values.emplace(FoldName(value.name), std::move(value)).second) return fail("duplicate value");
  }
  for (const json& k : *keys) {
    auto child = std::make_unique<Key>();
    if (!KeyFromJson(k, depth + 1, false, child.get(), error)) return false;
    std::wstring folded = FoldName(child->name);
    if (!key->children.emplace(std::move(folded), std::move(child)).second) return fail("duplicate key");
  }
  return true;
}

}  // namespace

// The result is both the map index and the lookup form, so a change here alters which names
// collide and the order in which keys are enumerated.
std::wstring FoldName(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = ToUpperChar(c);
  return out;
}

// A const method can return a mutable Key because constness does not pass through unique_ptr;
// Locate depends on this.
Key* Key::Child(std::wstring_view child_name) const {
  const auto it = children.find(FoldName(child_name));
  return it == children.end() ? nullptr : it->second.get();
}

Tree::Tree() {
  for (int h = 0; h < kHiveCount; ++h) hives[h].name = FromUtf8(kHiveNames[h]);
}

// Zero is drawn again because it is the id of the hives. The mutex guards the engine, which
// threads share.
std::uint64_t NewKeyId() {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard lock(mutex);
  std::uint64_t id = 0;
  while (id == 0) id = engine();
  return id;
}

std::string Serialize(const Tree& tree) {
  json hives = json::object();
  for (int h = 0; h < kHiveCount; ++h) hives[kHiveNames[h]] = KeyToJson(tree.hives[h]);
  json doc = {{"format", kFormatName}, {"version", kFormatVersion}, {"hives", std::move(hives)}};
  return platform::DumpJson(doc, 1, platform::JsonInvalidText::Replace) + "\n";
}

std::optional<Tree> Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Tree> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Each key level is two containers deep (the key object and its list).
  if (!NestingWithin(text, 2 * kMaxDepth + 8)) return fail("nesting too deep");
  // Exceptions from the JSON library while reading end in the catch below and become a nullopt
  // with their message.
  try {
    const json doc = platform::ParseJson<json>(text, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    const auto format = doc.find("format");
    const auto version = doc.find("version");
    const auto hives = doc.find("hives");
    if (format == doc.end() || *format != kFormatName) return fail("not a registry store");
    if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion)
      return fail("unknown store version");
    if (hives == doc.end() || !hives->is_object()) return fail("no hives");
    Tree tree;
    for (int h = 0; h < kHiveCount; ++h) {
      const auto hive = hives->find(kHiveNames[h]);
      // A hive absent from the text stays empty, and entries under other names are ignored.
      if (hive == hives->end()) continue;
      if (!KeyFromJson(*hive, 0, true, &tree.hives[h], error)) return std::nullopt;
      // Whatever id the text holds, a hive must keep 0: HandleTable::Find gives predefined handles
      // id 0, and Locate would answer ERROR_KEY_DELETED on a mismatch.
      tree.hives[h].id = 0;
    }
    return tree;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace platform::registry_internal
