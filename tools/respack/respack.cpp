// respack: checks a module's resource.json (strings, dialogs, menus, bitmaps, icons, cursors and raw
// typed entries) and writes the binary pack, a header of symbolic ids and a C++ source that
// embeds the pack and registers it when the module loads.
//
//   respack --input res/resource.json --name Module --pack out.twrs --header Module_res.h
//           --source Module_res.cpp
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/json_text.h"
#include "platform/resources/pack.h"
#include "platform/resources/templates.h"

namespace fs = std::filesystem;
namespace res = platform::resources;
using nlohmann::json;

namespace {

// Turns a JSON description of resources into a binary pack, a header of constants and a C++ source
// holding the same pack. After main parses the input, Packer::Run walks the sections, checks each
// item and passes its key and bytes to Add, while symbols collect on the side. A broken rule
// throws Failure, whose text names the offending item; main prints it and exits with 1. Outputs
// are written only after the whole document has passed, so bad input leaves existing outputs
// untouched.
struct Failure {
  std::string what;
};

// One flat table serves window, dialog and control styles, so equal values recur: ES_NUMBER and
// BS_MULTILINE are both 0x2000. Some names are not single bits. WS_CAPTION is WS_BORDER plus
// WS_DLGFRAME, and the button kinds are numbers in the low bits, so BS_DEFPUSHBUTTON (1) combined
// with BS_CHECKBOX (2) reads as BS_AUTOCHECKBOX (3).
const std::map<std::string, std::uint32_t>& StyleNames() {
  // A packed table reads better than one name per line.
  // clang-format off
  static const std::map<std::string, std::uint32_t> names = {
      {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_EX_CLIENTEDGE", 0x00000200},
      {"WS_EX_STATICEDGE", 0x00020000}, {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_TOOLWINDOW", 0x80},
      {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_FIXEDSYS", 0x8}, {"DS_CONTROL", 0x400},
      {"DS_CENTER", 0x800}, {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},
      {"BS_AUTOCHECKBOX", 0x3}, {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6},
      {"BS_GROUPBOX", 0x7}, {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"ES_LEFT", 0x0},
      {"ES_MULTILINE", 0x4}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800},
      {"ES_NUMBER", 0x2000}, {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BITMAP", 0xE},
      {"SS_OWNERDRAW", 0xD}, {"SS_CENTERIMAGE", 0x200}, {"SS_NOTIFY", 0x100}, {"CBS_DROPDOWN", 0x2},
      {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10}, {"CBS_OWNERDRAWVARIABLE", 0x20},
      {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200}, {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2},
      {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_HASSTRINGS", 0x40}, {"LBS_EXTENDEDSEL", 0x800},
      {"DS_NOFAILCREATE", 0x10}, {"BS_LEFTTEXT", 0x20}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_AUTOVSCROLL", 0x40},
      {"ES_WANTRETURN", 0x1000}, {"SS_NOPREFIX", 0x80}, {"SS_SUNKEN", 0x1000}, {"SS_ETCHEDHORZ", 0x10},
      {"CBS_SIMPLE", 0x1}, {"CBS_AUTOHSCROLL", 0x40}, {"LBS_MULTIPLESEL", 0x8}, {"LBS_OWNERDRAWFIXED", 0x10},
      {"UDS_WRAP", 0x1}, {"UDS_SETBUDDYINT", 0x2}, {"UDS_ALIGNRIGHT", 0x4}, {"UDS_ALIGNLEFT", 0x8},
      {"UDS_AUTOBUDDY", 0x10}, {"UDS_ARROWKEYS", 0x20}, {"UDS_HORZ", 0x40}, {"UDS_NOTHOUSANDS", 0x80},
      {"UDS_HOTTRACK", 0x100}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_REALSIZEIMAGE", 0x800},
      {"PBS_SMOOTH", 0x1}, {"PBS_VERTICAL", 0x4}, {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"TBS_TOP", 0x4},
      {"TBS_BOTH", 0x8}, {"TBS_NOTICKS", 0x10}, {"TBS_ENABLESELRANGE", 0x20}, {"TBSTYLE_TOOLTIPS", 0x100},
      {"TBSTYLE_WRAPABLE", 0x200}, {"TBSTYLE_FLAT", 0x800}, {"TBSTYLE_LIST", 0x1000},
      {"TBSTYLE_TRANSPARENT", 0x8000}, {"CCS_TOP", 0x1}, {"CCS_NOMOVEY", 0x2}, {"CCS_BOTTOM", 0x3},
      {"CCS_NORESIZE", 0x4}, {"CCS_NOPARENTALIGN", 0x8}, {"CCS_NODIVIDER", 0x40}, {"SBARS_SIZEGRIP", 0x100},
      {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4}, {"TVS_SHOWSELALWAYS", 0x20},
      {"TVS_CHECKBOXES", 0x100}, {"TVS_FULLROWSELECT", 0x1000}, {"LVS_ICON", 0x0}, {"LVS_REPORT", 0x1},
      {"LVS_SMALLICON", 0x2}, {"LVS_LIST", 0x3}, {"LVS_SINGLESEL", 0x4}, {"LVS_SHOWSELALWAYS", 0x8},
      {"LVS_ALIGNLEFT", 0x800}, {"LVS_NOSORTHEADER", 0x8000}, {"HDS_BUTTONS", 0x2}, {"HDS_HOTTRACK", 0x4},
      {"HDS_DRAGDROP", 0x40}, {"HDS_FULLDRAG", 0x80}, {"TCS_BUTTONS", 0x100}, {"TCS_FLATBUTTONS", 0x8},
      {"TCS_MULTILINE", 0x200}, {"TCS_FIXEDWIDTH", 0x400}, {"TTS_ALWAYSTIP", 0x1}, {"TTS_NOPREFIX", 0x2},
      {"TTS_BALLOON", 0x40},
  };
  return names;
}

// Entries must be lower case, because a control's class is lowered before the lookup.
const std::set<std::string>& KnownClasses() {
  static const std::set<std::string> names = {
      "button", "edit", "static", "listbox", "combobox", "scrollbar", "msctls_updown32", "msctls_trackbar32",
      "msctls_progress32", "tooltips_class32", "toolbarwindow32", "systreeview32", "syslistview32",
      "systabcontrol32", "msctls_statusbar32", "richedit20w", "sysheader32", "checklistbox"};
  return names;
}
// clang-format on

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII text can be where char is signed.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts a missing value (0), a non-negative number or a list of names that are combined by OR.
// For example, WS_CHILD, WS_VISIBLE and WS_TABSTOP give 0x50010000. A negative number fails the
// test for numbers and ends in the error about the list.
std::uint32_t Style(const json& v, const std::string& where) {
  if (v.is_null()) return 0;
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    // Read as 64 bits so that 0x100000000 is refused instead of being cut down to 0.
    auto n = v.get<std::uint64_t>();
    if (n > 0xFFFFFFFFull) throw Failure{where + ": style out of range"};
    return static_cast<std::uint32_t>(n);
  }
  if (!v.is_array()) throw Failure{where + ": style must be a number or a list of names"};
  std::uint32_t bits = 0;
  for (const auto& n : v) {
    if (!n.is_string()) throw Failure{where + ": style names must be texts"};
    auto it = StyleNames().find(n.get<std::string>());
    if (it == StyleNames().end()) throw Failure{where + ": unknown style " + n.get<std::string>()};
    bits |= it->second;
  }
  return bits;
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Failure{"cannot read " + p.string()};
  // An empty file gives an empty vector, which is not an error here.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes carry no terminating zero; the length comes from the vector.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A key from "id" (number) or "name" (text); records its symbol for the header.
res::Key KeyOf(const json& o, const std::string& where) {
  // When both are given, "id" wins, and a bad id is an error even if a usable name stands beside
  // it.
  if (o.contains("id")) {
    if (!o["id"].is_number_integer() || o["id"].get<std::int64_t>() < 0 || o["id"].get<std::int64_t>() > 0xFFFF)
      throw Failure{where + ": \"id\" must be a number 0..65535"};
    return res::Key::Id(static_cast<std::uint32_t>(o["id"].get<std::int64_t>()));
  }
  // An empty name has to be refused: throughout this code an empty Key name means that the key is
  // a number.
  if (o.contains("name") && o["name"].is_string() && !o["name"].get<std::string>().empty())
    return res::Key::Name(o["name"].get<std::string>());
  throw Failure{where + ": needs an \"id\" or a \"name\""};
}

// Collects the entries of one pack. The folder given to the constructor is the base for the image
// and raw files that the document names.
class Packer {
 public:
  explicit Packer(fs::path dir) : dir_(std::move(dir)) {}

  void Add(const res::Key& type, const res::Key& name, std::vector<std::uint8_t> data, const std::string& where) {
    // The "#" keeps a numeric name apart from a textual one: id 5 becomes "#5" and the name "5"
    // stays "5", so both may exist under one type.
    auto k = std::make_pair(type.name.empty() ? std::to_string(type.id) : type.name,
                            name.name.empty() ? "#" + std::to_string(name.id) : name.name);
    if (!seen_.insert(k).second) throw Failure{where + ": duplicate id " + k.second + " of type " + k.first};
    res::Entry e;
    e.type = type;
    e.name = name;
    // Entry and payload are appended together, which keeps equal indexes in the two vectors
    // belonging to each other.
    entries_.push_back(std::move(e));
    payloads_.push_back(std::move(data));
  }

  // The symbol is optional and does nothing when absent or not a text. If it occurs twice, the
  // later id replaces the earlier one.
  void Symbol(const json& o, std::uint32_t id) {
    if (o.contains("symbol") && o["symbol"].is_string()) symbols_[o["symbol"].get<std::string>()] = id;
  }

  // Every section is optional. The first broken rule ends the run by exception, so a packer that
  // threw holds a partial set.
  void Run(const json& doc) {
    if (!doc.is_object()) throw Failure{"resource.json must hold an object"};
    // Gathered before the dialogs, whose controls may use these classes besides the known ones.
    // They are lowered for the same comparison.
    std::set<std::string> own_classes;
    if (doc.contains("classes"))
      for (const auto& c : doc["classes"]) own_classes.insert(Lower(c.get<std::string>()));
    if (doc.contains("strings")) {
      for (const auto& [k, v] : doc["strings"].items()) {
        std::string where = "string " + k;
        char* end = nullptr;
        // A left-over character, as in "12a", makes *end non-zero. The empty key needs its own
        // test since strtoul would return 0 for it with nothing left over. "7" and "007" are
        // different JSON keys but the same id, and the second one fails in Add.
        unsigned long id = std::strtoul(k.c_str(), &end, 10);
        if (k.empty() || *end || id > 0xFFFF) throw Failure{where + ": ids are numbers 0..65535"};
        if (!v.is_string()) throw Failure{where + ": not a text"};
        // The limit counts UTF-8 bytes, not letters: 2048 letters of two bytes each make 4096 and
        // are refused.
        if (v.get<std::string>().size() > 4095) throw Failure{where + ": longer than 4095"};
        Add(res::Key::Id(res::kRtString), res::Key::Id(static_cast<std::uint32_t>(id)), Bytes(v.get<std::string>()),
            where);
      }
    }
    if (doc.contains("dialogs")) {
      for (const auto& d : doc["dialogs"]) {
        res::Key key = KeyOf(d, "dialog");
        std::string where = "dialog " + (key.name.empty() ? std::to_string(key.id) : key.name);
        // Only numeric keys get a symbol, because the header declares integer constants.
        if (key.name.empty()) Symbol(d, key.id);
        json out = json::object();
        out["caption"] = d.value("caption", "");
        out["style"] = Style(d.value("style", json()), where);
        out["exstyle"] = Style(d.value("exstyle", json()), where);
        out["font"] = d.value("font", "MS Shell Dlg");
        out["font_size"] = d.value("font_size", 8);
        // A missing rectangle throws from at(), and main reports that as an ordinary exception.
        // Its elements are used as x, y, width and height.
        out["rect"] = d.at("rect");
        const int w = d["rect"][2].get<int>(), h = d["rect"][3].get<int>();
        json controls = json::array();
        for (const auto& c : d.value("controls", json::array())) {
          std::string cw = where + " control " + std::to_string(c.value("id", -1));
          std::string cls = c.value("class", "");
          const std::string lc = Lower(cls);
          // rfind with position 0 is a test for a prefix, so controls named by "clsid:" or
          // "progid:" pass without being listed.
          if (!KnownClasses().count(lc) && !own_classes.count(lc) && lc.rfind("clsid:", 0) != 0 &&
              lc.rfind("progid:", 0) != 0)
            throw Failure{cw + ": unknown control class \"" + cls + "\""};
          const auto& r = c.at("rect");
          // Control rectangles are relative to the dialog and may touch its edge: in a dialog 200
          // wide, x 150 with width 50 fits, while width 60 reaches 210 and is refused.
          if (r[0].get<int>() < 0 || r[1].get<int>() < 0 || r[0].get<int>() + r[2].get<int>() > w ||
              r[1].get<int>() + r[3].get<int>() > h)
            throw Failure{cw + ": lies outside its dialog"};
          // Style names are resolved to numbers here, so the packed dialog does not depend on the
          // name table.
          json oc = {{"id", c.value("id", -1)}, {"class", cls}, {"text", c.value("text", "")}, {"rect", r},
                     {"style", Style(c.value("style", json()), cw)}, {"exstyle", Style(c.value("exstyle", json()), cw)}};
          // Copied through as given, without a check of its content.
          if (c.contains("props")) oc["props"] = c["props"];
          if (c.contains("symbol") && c["symbol"].is_string()) symbols_[c["symbol"].get<std::string>()] = c.value("id", 0);
          controls.push_back(oc);
        }
        out["controls"] = controls;
        auto bytes = Bytes(platform::DumpJson(out));
        std::string error;
        // The finished bytes are parsed once more before packing, so a template that ParseDialog
        // refuses stops the run with its message instead of reaching the pack.
        if (!res::ParseDialog(bytes, &error)) throw Failure{where + ": " + error};
        Add(res::Key::Id(res::kRtDialog), key, std::move(bytes), where);
      }
    }
    if (doc.contains("menus")) {
      for (const auto& m : doc["menus"]) {
        res::Key key = KeyOf(m, "menu");
        std::string where = "menu " + (key.name.empty() ? std::to_string(key.id) : key.name);
        if (key.name.empty()) Symbol(m, key.id);
        // Only the items go into the packed menu; the id, name and symbol serve the key and the
        // header.
        json out = {{"items", m.at("items")}};
        auto bytes = Bytes(platform::DumpJson(out));
        std::string error;
        if (!res::ParseMenu(bytes, &error)) throw Failure{where + ": " + error};
        Add(res::Key::Id(res::kRtMenu), key, std::move(bytes), where);
      }
    }
    for (const char* section : {"bitmaps", "icons", "cursors"}) {
      if (!doc.contains(section)) continue;
      const bool cursors = std::string(section) == "cursors";
      // Cursors count as icons too, so icons is true for both sections and the choice of type
      // below must ask for cursors first.
      const bool icons = cursors || std::string(section) == "icons";
      for (const auto& b : doc[section]) {
        res::Key key = KeyOf(b, section);
        std::string where = std::string(section) + " " + (key.name.empty() ? std::to_string(key.id) : key.name);
        if (key.name.empty()) Symbol(b, key.id);
        auto bytes = ReadFile(dir_ / b.at("png").get<std::string>());
        // Decoding proves that the PNG is readable and supplies the source for scaled variants.
        // The main entry still stores the file's own bytes, not a new encoding.
        QImage img;
        if (!img.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"))
          throw Failure{where + ": " + b["png"].get<std::string>() + " is not a readable PNG"};
        const std::string kind = b.value("type", icons ? "ICON" : "BITMAP");
        // Only the bitmaps section lets "type" matter: without it the entry gets the numeric
        // bitmap type, and with "PNG" it gets a type named PNG. Icons and cursors keep their
        // numeric types whatever "type" says.
        res::Key type = cursors ? res::Key::Id(res::kRtCursor)
                        : icons ? res::Key::Id(res::kRtIcon)
                              : (kind == "BITMAP" ? res::Key::Id(res::kRtBitmap) : res::Key::Name(kind));
        // The test looks at the image format, not at the pixels, so a fully opaque image stored
        // with an alpha channel is refused as well.
        if (!icons && kind == "BITMAP" && img.hasAlphaChannel())
          throw Failure{where + ": a BITMAP entry must have no alpha channel (use type \"PNG\")"};
        Add(type, key, bytes, where);
        for (const auto& size : b.value("sizes", json::array())) {
          // Variants are told apart by a suffix on the name, which a number cannot carry. The
          // check sits in the loop, so a numeric entry without sizes is fine.
          if (key.name.empty()) throw Failure{where + ": size variants need a named entry"};
          const int s = size.get<int>();
          // The size is a square to fit into, not the exact result: a 64 by 32 image at size 16
          // becomes 16 by 8.
          QImage scaled = img.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
          QByteArray png;
          QBuffer buf(&png);
          buf.open(QIODevice::WriteOnly);
          scaled.save(&buf, "PNG");
          // An entry LOGO with sizes 16 and 32 yields LOGO, LOGO_16 and LOGO_32. A separate entry
          // of the same type already called LOGO_16 would be a duplicate.
          Add(type, res::Key::Name(key.name + "_" + std::to_string(s)),
              std::vector<std::uint8_t>(png.begin(), png.end()), where);
        }
      }
    }
    if (doc.contains("raw")) {
      for (const auto& r : doc["raw"]) {
        res::Key key = KeyOf(r, "raw");
        // A type is a name, or the number of a standard type (23: a page the resource URLs find).
        const json& t = r.at("type");
        // Zero is excluded here, unlike for ids, where 0 is allowed.
        if (t.is_number_integer() && (t.get<std::int64_t>() < 1 || t.get<std::int64_t>() > 0xFFFF))
          throw Failure{"raw: type " + std::to_string(t.get<std::int64_t>()) + " is not a resource type number"};
        // A type that is neither an integer nor a text makes get throw, which ends the run through
        // main's second handler.
        const res::Key type = t.is_number_integer() ? res::Key::Id(static_cast<std::uint32_t>(t.get<std::int64_t>()))
                                                    : res::Key::Name(t.get<std::string>());
        std::string where = "raw " + (type.name.empty() ? "#" + std::to_string(type.id) : type.name);
        if (key.name.empty()) Symbol(r, key.id);
        Add(type, key, ReadFile(dir_ / r.at("file").get<std::string>()), where);
      }
    }
  }

  // Meaningful only after Run has returned; it can be called again, since it changes nothing.
  std::vector<std::uint8_t> Pack() const { return res::WritePack(entries_, payloads_); }
  const std::map<std::string, std::uint32_t>& symbols() const { return symbols_; }

 private:
  fs::path dir_;
  std::vector<res::Entry> entries_;
  // Runs parallel to entries_: payload i belongs to entry i.
  std::vector<std::vector<std::uint8_t>> payloads_;
  std::set<std::pair<std::string, std::string>> seen_;
  // A sorted map, so the header lists its constants by name and does not change when the document
  // is merely reordered.
  std::map<std::string, std::uint32_t> symbols_;
};

void WriteText(const fs::path& p, const std::string& text) {
  // A bare file name has no parent path and needs no folder made.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  // Binary mode matters because the pack goes through here too, as a string that may hold zero
  // bytes and line-feed values.
  std::ofstream out(p, std::ios::binary);
  out << text;
  // Also catches a file that could not be opened, since the stream stays failed through the write.
  if (!out) throw Failure{"cannot write " + p.string()};
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  // Arguments are taken in pairs of option and value. A last one without a partner is dropped, and
  // a repeated option keeps its later value.
  for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  if (!opt.count("--input")) {
    std::cerr << "usage: respack --input resource.json --name NAME [--pack F] [--header F] [--source F]\n";
    return 2;
  }
  const fs::path input = opt["--input"];
  // The name appears only in the comments of the generated files, so leaving it out does not
  // affect registration.
  const std::string name = opt.count("--name") ? opt["--name"] : "module";
  try {
    auto bytes = ReadFile(input);
    json doc = platform::ParseJson<json>(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
    // Malformed input is recognised by the discarded value and turned into the same kind of
    // message as the other errors.
    if (doc.is_discarded()) throw Failure{"not valid JSON"};
    Packer packer(input.parent_path());
    packer.Run(doc);
    // Built once, so that the pack file and the embedded array hold identical bytes.
    const auto pack = packer.Pack();
    if (opt.count("--pack")) WriteText(opt["--pack"], std::string(pack.begin(), pack.end()));
    if (opt.count("--header")) {
      std::ostringstream h;
      h << "// Generated by respack from " << input.filename().string() << "; symbolic resource ids of " << name
        << ".\n#pragma once\n\n";
      for (const auto& [sym, id] : packer.symbols()) h << "inline constexpr int " << sym << " = " << id << ";\n";
      WriteText(opt["--header"], h.str());
    }
    if (opt.count("--source")) {
      std::ostringstream c;
      c << "// Generated by respack: the resource pack of " << name << ", registered when the module loads.\n"
        << "#include <cstddef>\n#include <cstdint>\n\n#include \"platform/winapi/module_resources.h\"\n\nnamespace {\n"
        << "alignas(8) const std::uint8_t kPack[] = {";
      // Starts a new row at indexes 0, 24, 48 and so on. The cast to int is needed because a
      // stream would write a uint8_t as a character; the comma after the last number is legal in
      // an initialiser.
      for (std::size_t i = 0; i < pack.size(); ++i) c << (i % 24 == 0 ? "\n  " : "") << int(pack[i]) << ',';
      // The generated function carries the constructor attribute, so it runs when the program or
      // shared library containing it is loaded, with no call from elsewhere. The address of
      // kAnchor lies inside that same module.
      c << "\n};\nconst int kAnchor = 0;\n"
        << "__attribute__((constructor)) void RegisterPack() {\n"
        << "  platform::winapi::RegisterModuleResources(&kAnchor, kPack, sizeof kPack);\n}\n}  // namespace\n";
      WriteText(opt["--source"], c.str());
    }
  } catch (const Failure& f) {
    std::cerr << "respack: " << input.string() << ": " << f.what << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Reached by errors the libraries throw, such as a missing JSON member or a folder that cannot
    // be created. The exit code is 1 as above, while wrong usage gives 2.
    std::cerr << "respack: " << input.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
