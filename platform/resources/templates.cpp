// Template parsers over nlohmann::json, with every field checked for type and range.
#include "platform/resources/templates.h"

#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"

namespace platform::resources {

namespace {

using nlohmann::json;

// Turns JSON payloads into dialog and menu templates. ParseDialog and ParseMenu first get a JSON
// object from ParseObject, then read it field by field through small helpers that give a default
// for an absent optional field and throw Bad for a wrong type or range. Bad is private to the
// parsing and carries only the reason; the two entry points catch it, put the kind of template in
// front and return nothing. A template is therefore returned complete or not at all.
struct Bad {
  std::string why;
};

constexpr int kMaxCoord = 32767;
constexpr std::size_t kMaxControls = 4096;
// The top-level items have depth 0, so depths 0 to 16 are accepted, which makes 17 levels.
constexpr int kMaxMenuDepth = 16;

const json& Field(const json& o, const char* name) {
  // One shared null stands for every absent field, so callers can hold a reference and treat an
  // absent field and an explicit null alike.
  static const json null_value;
  auto it = o.find(name);
  return it == o.end() ? null_value : *it;
}

// Absent or null gives def, which is not itself tested against lo and hi.
int Int(const json& o, const char* name, int lo, int hi, int def = 0) {
  const json& v = Field(o, name);
  if (v.is_null()) return def;
  if (!v.is_number_integer()) throw Bad{std::string("\"") + name + "\" is not an integer"};
  const auto n = v.get<std::int64_t>();
  // Compared in 64 bits before the cast, so 3000000000 is refused and not wrapped into an int.
  if (n < lo || n > hi) throw Bad{std::string("\"") + name + "\" is out of range"};
  return static_cast<int>(n);
}

// Style bits use the whole unsigned 32-bit range: 2160590912 is above the largest int and still
// valid here, while -1 is refused.
std::uint32_t Bits(const json& o, const char* name) {
  const json& v = Field(o, name);
  if (v.is_null()) return 0;
  if (!v.is_number_integer()) throw Bad{std::string("\"") + name + "\" is not a number"};
  const auto n = v.get<std::int64_t>();
  if (n < 0 || n > 0xFFFFFFFFll) throw Bad{std::string("\"") + name + "\" is out of range"};
  return static_cast<std::uint32_t>(n);
}

std::wstring Text(const json& o, const char* name) {
  const json& v = Field(o, name);
  if (v.is_null()) return {};
  if (!v.is_string()) throw Bad{std::string("\"") + name + "\" is not a text"};
  return platform::FromUtf8(v.get<std::string>());
}

// Unlike the other fields the rectangle is required, since an absent one reads as null and is not
// an array. The outputs are set only after all four numbers have passed.
void Rect(const json& o, int& x, int& y, int& cx, int& cy) {
  const json& r = Field(o, "rect");
  if (!r.is_array() || r.size() != 4) throw Bad{"\"rect\" is not four integers"};
  int v[4];
  for (int i = 0; i < 4; ++i) {
    if (!r[static_cast<std::size_t>(i)].is_number_integer()) throw Bad{"\"rect\" is not four integers"};
    const auto n = r[static_cast<std::size_t>(i)].get<std::int64_t>();
    // x and y may be negative, down to -32767; the width and height start at 0.
    if (n < (i < 2 ? -kMaxCoord : 0) || n > kMaxCoord) throw Bad{"\"rect\" is out of range"};
    v[i] = static_cast<int>(n);
  }
  x = v[0];
  y = v[1];
  cx = v[2];
  cy = v[3];
}

json ParseObject(std::span<const std::uint8_t> payload) {
  json doc = platform::ParseJson<json>(
      std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()),
      /*allow_exceptions=*/false);
  // With exceptions turned off a syntax error comes back as a discarded value, which must be
  // tested before the document is used.
  if (doc.is_discarded()) throw Bad{"not valid JSON"};
  if (!doc.is_object()) throw Bad{"not a JSON object"};
  return doc;
}

MenuItemTemplate Item(const json& o, int depth) {
  if (!o.is_object()) throw Bad{"a menu item is not an object"};
  if (depth > kMaxMenuDepth) throw Bad{"menus nest too deeply"};
  MenuItemTemplate item;
  const json& sep = Field(o, "separator");
  // A separator returns at once, so an id, text or items given beside it are ignored without being
  // checked.
  if (sep.is_boolean() && sep.get<bool>()) {
    item.separator = true;
    return item;
  }
  item.id = Int(o, "id", 0, 0xFFFF);
  item.text = Text(o, "text");
  // Anything but a true boolean counts as not set; unlike a wrong type in id or text, it is no
  // error.
  item.grayed = Field(o, "grayed").is_boolean() && Field(o, "grayed").get<bool>();
  item.checked = Field(o, "checked").is_boolean() && Field(o, "checked").get<bool>();
  const json& sub = Field(o, "items");
  if (!sub.is_null()) {
    if (!sub.is_array()) throw Bad{"\"items\" is not a list"};
    // Set even when the list is empty, so an empty popup can still be told from a command.
    item.popup = true;
    for (const auto& s : sub) item.items.push_back(Item(s, depth + 1));
  }
  return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialog(std::span<const std::uint8_t> payload, std::string* error) {
  try {
    json doc = ParseObject(payload);
    DialogTemplate t;
    t.caption = Text(doc, "caption");
    t.style = Bits(doc, "style");
    t.exstyle = Bits(doc, "exstyle");
    t.font_face = Text(doc, "font");
    t.font_size = Int(doc, "font_size", 0, 72);
    Rect(doc, t.x, t.y, t.cx, t.cy);
    const json& cs = Field(doc, "controls");
    if (!cs.is_null()) {
      if (!cs.is_array()) throw Bad{"\"controls\" is not a list"};
      if (cs.size() > kMaxControls) throw Bad{"too many controls"};
      for (const auto& c : cs) {
        if (!c.is_object()) throw Bad{"a control is not an object"};
        ControlTemplate ct;
        // -1 is allowed here, though not for menu items, whose ids start at 0.
        ct.id = Int(c, "id", -1, 0xFFFF);
        ct.cls = Text(c, "class");
        if (ct.cls.empty()) throw Bad{"a control has no class"};
        ct.text = Text(c, "text");
        Rect(c, ct.x, ct.y, ct.cx, ct.cy);
        ct.style = Bits(c, "style");
        ct.exstyle = Bits(c, "exstyle");
        const json& props = Field(c, "props");
        if (!props.is_null()) {
          if (!props.is_object()) throw Bad{"\"props\" is not an object"};
          // The properties are kept as JSON text and not interpreted here; without "props" the
          // text stays empty.
          ct.props = platform::DumpJson(props);
        }
        t.controls.push_back(std::move(ct));
      }
    }
    return t;
  } catch (const Bad& b) {
    // Bad does not derive from std::exception, so it needs a handler of its own. The second
    // handler takes what the JSON library and the standard library throw.
    if (error) *error = "bad dialog template: " + b.why;
  } catch (const std::exception& e) {
    if (error) *error = std::string("bad dialog template: ") + e.what();
  }
  return std::nullopt;
}

std::optional<MenuTemplate> ParseMenu(std::span<const std::uint8_t> payload, std::string* error) {
  try {
    json doc = ParseObject(payload);
    MenuTemplate m;
    const json& items = Field(doc, "items");
    // The list is required here, whereas a dialog may come without "controls".
    if (!items.is_array()) throw Bad{"\"items\" is not a list"};
    for (const auto& i : items) m.items.push_back(Item(i, 0));
    return m;
  } catch (const Bad& b) {
    if (error) *error = "bad menu template: " + b.why;
  } catch (const std::exception& e) {
    if (error) *error = std::string("bad menu template: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace platform::resources
