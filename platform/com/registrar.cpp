// The registrar: registry scripts run against the classes root.
#include <cwctype>
#include <optional>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/internal/regutil.h"
#include "platform/com/internal/util.h"
#include "platform/com/registration.h"

namespace platform::com {

namespace {

// Runs a registry script in two stages: the parser turns the text into a tree of keys and values,
// then a walk over that tree writes to the classes root or removes from it. Tokenizing happens
// while the parser is constructed, Parse then builds the nodes, and the first error stops both.
// The registry is touched only after the whole script has parsed. Registration makes a parent
// before its children and stops at the first failed write; removal visits children first and
// ignores failures. Replacements are applied during tokenizing, so they must be added before a
// script is run.
struct Value {
  std::wstring name;  // "" default
  wchar_t type = L's';
  std::wstring text;
};

struct Node {
  // On both walks remove wins over the other two flags. no_remove holds back force_remove on
  // removal only; registration still deletes the old subtree.
  bool no_remove = false;
  bool force_remove = false;
  bool remove = false;  // "Delete"
  std::wstring name;
  std::optional<Value> value;  // default value
  std::vector<Value> values;   // "val" entries
  std::vector<Node> children;
};

struct Token {
  std::wstring text;
  // Quoted text is taken as a name or value, not as a brace, '=', flag or "val".
  bool quoted = false;
};

class Parser {
 public:
  // The map is held by reference and must outlive the parser. A tokenizing error is kept in ok_,
  // so Parse then returns false without reading a token.
  Parser(std::wstring_view script, const std::map<std::wstring, std::wstring>& repl) : repl_(repl) {
    Tokenize(script);
  }
  // An empty script succeeds with no roots. After a failure *roots may hold the keys parsed so
  // far, so callers must drop it.
  bool Parse(std::vector<Node>* roots) {
    while (ok_ && pos_ < toks_.size()) {
      Token root = Next();
      if (!ok_) break;
      const std::wstring r = internal::Fold(root.text);
      if (r != L"hkcr" && r != L"hkey_classes_root") {
        Fail("registry script: the root \"" + platform::ToUtf8(root.text) +
             "\" is outside the classes root; only HKCR is written");
        break;
      }
      Expect(L"{");
      while (ok_ && !Peek(L"}")) {
        Node n;
        ParseKey(&n);
        roots->push_back(std::move(n));
      }
      Expect(L"}");
    }
    return ok_;
  }
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string why) {
    // Only the first reason is kept; later failures are mostly consequences of it.
    if (ok_) error_ = std::move(why);
    ok_ = false;
  }
  void Tokenize(std::wstring_view s) {
    std::size_t i = 0;
    while (i < s.size() && ok_) {
      const wchar_t c = s[i];
      if (std::iswspace(static_cast<wint_t>(c))) {
        // This test must come before the single '{' case. It needs all 38 characters, a '}' at
        // offset 37 and a valid GUID between them.
        ++i;
      } else if (c == L'{' && i + 38 <= s.size() && s[i + 37] == L'}' &&
                 platform::GuidFromString(s.substr(i, 38))) {
        // A bare "{GUID}" is a key name, not a block.
        toks_.push_back({std::wstring(s.substr(i, 38)), false});
        i += 38;
      } else if (c == L'{' || c == L'}' || c == L'=') {
        toks_.push_back({std::wstring(1, c), false});
        ++i;
      } else if (c == L'\'') {
        std::wstring t;
        ++i;
        for (;;) {
          if (i >= s.size()) {
            Fail("registry script: a quoted text is not closed");
            return;
          }
          if (s[i] == L'\'') {
            // A doubled quote stands for one quote: 'It''s' gives It's.
            if (i + 1 < s.size() && s[i + 1] == L'\'') {
              t += L'\'';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          t += s[i++];
        }
        toks_.push_back({Substitute(t), true});
      } else {
        std::wstring t;
        // The earlier branches have ruled out each of these stop characters for the first one, so
        // at least one character is taken and the outer loop moves on.
        while (i < s.size() && !std::iswspace(static_cast<wint_t>(s[i])) && s[i] != L'{' && s[i] != L'}' &&
               s[i] != L'=' && s[i] != L'\'')
          t += s[i++];
        toks_.push_back({Substitute(t), false});
      }
    }
  }
  // %NAME% replacements inside one token, so a replaced text never changes the script's shape.
  std::wstring Substitute(const std::wstring& t) {
    std::wstring out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != L'%') {
        out += t[i];
        continue;
      }
      const std::size_t end = t.find(L'%', i + 1);
      if (end == std::wstring::npos) {
        Fail("registry script: a '%' without its closing '%'");
        return out;
      }
      const std::wstring name = t.substr(i + 1, end - i - 1);
      // "%%" has an empty name between its signs and yields one "%".
      if (name.empty()) {
        out += L'%';
      } else {
        // Names are folded here as in AddReplacement, so case does not matter. The inserted text
        // is not scanned again for '%'.
        auto it = repl_.find(internal::Fold(name));
        if (it == repl_.end()) {
          Fail("registry script: no replacement for %" + platform::ToUtf8(name) + "%");
          return out;
        }
        out += it->second;
      }
      i = end;
    }
    return out;
  }
  bool Peek(const wchar_t* t) const {
    return pos_ < toks_.size() && !toks_[pos_].quoted && toks_[pos_].text == t;
  }
  Token Next() {
    if (pos_ >= toks_.size()) {
      Fail("registry script: it ends too early");
      return {};
    }
    return toks_[pos_++];
  }
  void Expect(const wchar_t* t) {
    Token k = Next();
    if (ok_ && (k.quoted || k.text != t)) Fail("registry script: expected '" + platform::ToUtf8(t) + "'");
  }
  // Reads a type and its text and leaves the text in the form SetValue relies on: decimal digits
  // within 32 bits for d, an even count of hex digits for b.
  bool ParseValue(Value* v) {
    Token type = Next();
    const std::wstring t = internal::Fold(type.text);
    if (!ok_ || type.quoted || (t != L"s" && t != L"d" && t != L"b")) {
      Fail("registry script: a value type must be s, d or b");
      return false;
    }
    v->type = t[0];
    Token val = Next();
    if (!ok_) return false;
    v->text = val.text;
    if (v->type == L'd') {
      std::wstring digits = v->text;
      // A bare "0x" is too short to count as hex, so it fails below on its 'x'.
      bool hex = digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X');
      if (hex) digits = digits.substr(2);
      // The length limits keep the sum far inside 64 bits. Ten decimal digits can still exceed a
      // DWORD: 4294967296 passes here and is refused by the range check after the loop.
      if (digits.empty() || digits.size() > (hex ? 8u : 10u)) {
        Fail("registry script: a bad number");
        return false;
      }
      unsigned long long n = 0;
      for (wchar_t c : digits) {
        int d = (c >= L'0' && c <= L'9')          ? c - L'0'
                : (hex && c >= L'a' && c <= L'f') ? c - L'a' + 10
                : (hex && c >= L'A' && c <= L'F') ? c - L'A' + 10
                                                  : -1;
        if (d < 0) {
          Fail("registry script: a bad number");
          return false;
        }
        n = n * (hex ? 16 : 10) + static_cast<unsigned>(d);
      }
      if (n > 0xFFFFFFFFull) {
        Fail("registry script: a number above 32 bits");
        return false;
      }
      // Hex is rewritten as decimal: "0x1F" becomes 1 * 16 + 15, stored as "31".
      v->text = std::to_wstring(n);
    } else if (v->type == L'b') {
      if (v->text.size() % 2) {
        Fail("registry script: hex bytes of odd length");
        return false;
      }
      for (wchar_t c : v->text)
        if (!std::iswxdigit(static_cast<wint_t>(c))) {
          Fail("registry script: bad hex bytes");
          return false;
        }
    }
    return true;
  }
  bool ValidKeyName(const std::wstring& n) {
    // A backslash would make one name reach several levels down, past the keys the tree describes.
    if (n.empty() || n.find(L'\\') != std::wstring::npos) {
      Fail("registry script: a key name must be one non-empty name (\"" + platform::ToUtf8(n) + "\")");
      return false;
    }
    return true;
  }
  // Reads flags, a name, an optional "= type value" and an optional block, calling itself for each
  // child key. On an error it returns at once with ok_ false, leaving *n half filled.
  void ParseKey(Node* n) {
    // Flags may come in any order and number before the name. A key really called Delete has to be
    // quoted.
    for (;;) {
      Token t = Next();
      if (!ok_) return;
      const std::wstring f = internal::Fold(t.text);
      if (!t.quoted && f == L"noremove") {
        n->no_remove = true;
      } else if (!t.quoted && f == L"forceremove") {
        n->force_remove = true;
      } else if (!t.quoted && f == L"delete") {
        n->remove = true;
      } else {
        if (!t.quoted && (t.text == L"{" || t.text == L"}" || t.text == L"=")) {
          Fail("registry script: a key name is missing");
          return;
        }
        n->name = t.text;
        break;
      }
    }
    if (!ValidKeyName(n->name)) return;
    if (Peek(L"=")) {
      ++pos_;
      Value v;
      if (!ParseValue(&v)) return;
      n->value = v;
    }
    if (!Peek(L"{")) return;
    ++pos_;
    while (ok_ && !Peek(L"}")) {
      // Inside a block an unquoted "val" starts a named value, so a child key of that name must be
      // quoted.
      if (pos_ < toks_.size() && !toks_[pos_].quoted && internal::Fold(toks_[pos_].text) == L"val") {
        ++pos_;
        Value v;
        v.name = Next().text;
        Expect(L"=");
        if (!ok_ || !ParseValue(&v)) return;
        n->values.push_back(v);
      } else {
        Node c;
        ParseKey(&c);
        if (!ok_) return;
        n->children.push_back(std::move(c));
      }
      if (pos_ >= toks_.size()) Fail("registry script: a '{' is not closed");
    }
    Expect(L"}");
  }

  const std::map<std::wstring, std::wstring>& repl_;
  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::string error_;
};

HRESULT SetValue(const std::wstring& key, const Value& v) {
  HKEY k;
  if (internal::CreateClassesKey(key, &k) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  LSTATUS s;
  if (v.type == L'd') {
    // stoul cannot fail here, since ParseValue left only decimal digits of a number that fits.
    const DWORD n = static_cast<DWORD>(std::stoul(v.text));
    s = RegSetValueExW(k, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
  } else if (v.type == L'b') {
    std::vector<BYTE> bytes;
    // Each pair of digits makes one byte: "0A1F" gives 0x0A, 0x1F.
    for (std::size_t i = 0; i + 1 < v.text.size(); i += 2)
      bytes.push_back(static_cast<BYTE>(std::stoul(v.text.substr(i, 2), nullptr, 16)));
    s = RegSetValueExW(k, v.name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  } else {
    // The size is in bytes and includes the terminator: "Ab" is written as (2 + 1) * 2 = 6 bytes.
    s = RegSetValueExW(k, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                       static_cast<DWORD>((v.text.size() + 1) * 2));
  }
  RegCloseKey(k);
  return s == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

// Writes the key, its values and then its children. A failure returns at once and leaves what was
// already written in place.
HRESULT Register(const Node& n, const std::wstring& parent) {
  const std::wstring path = parent.empty() ? n.name : parent + L"\\" + n.name;
  // A Delete key ends here, so values and children given under it are not looked at. A key that is
  // already missing counts as deleted.
  if (n.remove) return internal::DeleteClassesTree(path) == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
  // The old subtree has to go before the key is made again, or stale values and subkeys would
  // survive.
  if (n.force_remove && internal::DeleteClassesTree(path) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  HKEY k;
  if (internal::CreateClassesKey(path, &k) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  RegCloseKey(k);
  if (n.value) {
    if (HRESULT hr = SetValue(path, *n.value); FAILED(hr)) return hr;
  }
  for (const auto& v : n.values)
    if (HRESULT hr = SetValue(path, v); FAILED(hr)) return hr;
  for (const auto& c : n.children)
    if (HRESULT hr = Register(c, path); FAILED(hr)) return hr;
  return S_OK;
}

void Unregister(const Node& n, const std::wstring& parent) {
  const std::wstring path = parent.empty() ? n.name : parent + L"\\" + n.name;
  // Registration wrote nothing for a Delete key, so there is nothing to take back.
  if (n.remove) return;
  if (n.force_remove && !n.no_remove) {
    // This takes the whole subtree, including entries the script does not name.
    internal::DeleteClassesTree(path);
    return;
  }
  // Children go first, because the key can only be found empty once they are gone.
  for (const auto& c : n.children) Unregister(c, path);
  HKEY k;
  if (internal::OpenClassesKeyWrite(path, &k) == ERROR_SUCCESS) {
    if (n.value) RegDeleteValueW(k, L"");
    for (const auto& v : n.values) RegDeleteValueW(k, v.name.c_str());
    RegCloseKey(k);
  }
  // Values are deleted even from a NoRemove key; only the key itself stays.
  if (!n.no_remove) internal::DeleteClassesKeyIfEmpty(path);
}

}  // namespace

void Registrar::AddReplacement(std::wstring_view name, std::wstring_view value) {
  // Adding a name again, in any case, replaces its earlier value.
  replacements_[internal::Fold(name)] = std::wstring(value);
}
void Registrar::ClearReplacements() { replacements_.clear(); }

// error() explains parse failures only; when a registry write fails it stays empty and the HRESULT
// alone tells.
HRESULT Registrar::StringRegister(std::wstring_view script) {
  error_.clear();
  std::vector<Node> roots;
  Parser p(script, replacements_);
  if (!p.Parse(&roots)) {
    error_ = p.error();
    return DISP_E_EXCEPTION;
  }
  for (const auto& n : roots)
    if (HRESULT hr = Register(n, L""); FAILED(hr)) return hr;
  return S_OK;
}

// Needs the same script and replacements as the registration, since the names to remove are worked
// out again from them. Once the script parses, the result is S_OK even if some keys could not be
// removed.
HRESULT Registrar::StringUnregister(std::wstring_view script) {
  error_.clear();
  std::vector<Node> roots;
  Parser p(script, replacements_);
  if (!p.Parse(&roots)) {
    error_ = p.error();
    return DISP_E_EXCEPTION;
  }
  for (const auto& n : roots) Unregister(n, L"");
  return S_OK;
}

}  // namespace platform::com
