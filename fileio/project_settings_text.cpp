// The text file form of the settings tree: a UTF-8 XML text with a `settings`
// root, one element per value, array and child. Writing escapes markup so any
// value survives; reading takes well-formed text through pugixml and falls back
// to a lenient line reader for older or damaged files, within fixed bounds.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <pugixml.hpp>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "fileio/project_settings.h"
#include "fileio/project_settings_text_internal.h"

namespace settings_internal {

namespace {

// XML 1.0 name characters (the Fifth Edition's ranges): what may start a name,
// and what may follow.
bool IsNameStart(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' ||
         (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) ||
         (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) ||
         (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) ||
         (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

bool IsNameChar(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return IsNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == 0xB7 ||
         (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

}  // namespace

bool IsValidKey(std::wstring_view key) {
  if (key.empty() || !IsNameStart(key[0])) return false;
  for (const wchar_t c : key.substr(1))
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsXmlForbidden(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
         u == 0xFFFF;
}

namespace {

// A character XML cannot carry, even as a reference, travels as a hexadecimal reference
// to its image in the private-use plane 15 (U+F0000 + code). Only this exact form
// is turned back: the writer puts every other character of that plane into the text
// as itself, never as a reference.
constexpr std::uint32_t kForbiddenImage = 0xF0000;

void AppendForbidden(std::wstring& out, wchar_t c) {
  static const wchar_t* digits = L"0123456789ABCDEF";
  const std::uint32_t v = kForbiddenImage + static_cast<std::uint32_t>(c);
  out += L"&#x";
  for (int shift = 16; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
  out += L';';
}

// The character a reference of exactly the writer's form "#xFhhhh" stands for; none
// when the name is not of that form or does not name a forbidden character.
std::optional<wchar_t> ForbiddenFromReference(std::wstring_view name) {
  if (name.size() != 7 || name.substr(0, 3) != L"#xF") return std::nullopt;
  std::uint32_t v = 0;
  for (const wchar_t d : name.substr(2)) {
    const int digit = (d >= L'0' && d <= L'9') ? d - L'0' : (d >= L'A' && d <= L'F') ? d - L'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(digit);
  }
  const auto c = static_cast<wchar_t>(v - kForbiddenImage);
  if (!IsXmlForbidden(c)) return std::nullopt;
  return c;
}

}  // namespace

std::wstring Escape(std::wstring_view text, bool escapeBlanks) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (IsXmlForbidden(c)) {
      AppendForbidden(out, c);
      continue;
    }
    switch (c) {
      case L'&':
        out += L"&amp;";
        break;
      case L'<':
        out += L"&lt;";
        break;
      case L'>':
        out += L"&gt;";
        break;
      case L'"':
        out += L"&quot;";
        break;
      case L' ':
        if (escapeBlanks)
          out += L"&#32;";
        else
          out += c;
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          // Line ends and tabs as character references keep them out of the
          // reader's whitespace handling.
          out += L"&#" + std::to_wstring(static_cast<unsigned>(c)) + L";";
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::wstring Unescape(std::wstring_view text) {
  if (text.find(L'&') == std::wstring_view::npos) return std::wstring(text);
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(L';', i);
    if (semi == std::wstring_view::npos || semi - i > 12) {
      out += text[i];
      continue;
    }
    const std::wstring_view name = text.substr(i + 1, semi - i - 1);
    long code = -1;
    if (const auto forbidden = ForbiddenFromReference(name)) {
      out += *forbidden;
      i = semi;
      continue;
    }
    if (name == L"amp")
      code = L'&';
    else if (name == L"lt")
      code = L'<';
    else if (name == L"gt")
      code = L'>';
    else if (name == L"quot")
      code = L'"';
    else if (name == L"apos")
      code = L'\'';
    else if (name.size() >= 2 && name[0] == L'#') {
      const bool hex = name[1] == L'x' || name[1] == L'X';
      const std::wstring digits(name.substr(hex ? 2 : 1));
      if (!digits.empty() &&
          digits.find_first_not_of(hex ? L"0123456789abcdefABCDEF" : L"0123456789") == std::wstring::npos) {
        const unsigned long v = std::wcstoul(digits.c_str(), nullptr, hex ? 16 : 10);
        if (v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) code = static_cast<long>(v);
      }
    }
    if (code < 0) {
      out += text[i];  // not a reference: the ampersand stands for itself
      continue;
    }
    out += static_cast<wchar_t>(code);
    i = semi;
  }
  return out;
}

std::wstring ApplyConfigDir(std::wstring text, const std::wstring& configDir) {
  static constexpr std::wstring_view kPlaceholder = L"${CONFIGDIR}";
  if (configDir.empty() || text.size() < kPlaceholder.size() ||
      text.compare(0, kPlaceholder.size(), kPlaceholder) != 0)
    return text;
  std::wstring out = configDir + text.substr(kPlaceholder.size());
  // The stored path uses either separator; this platform's is the slash.
  for (auto& c : out)
    if (c == L'\\') c = L'/';
  return out;
}

namespace {

// An empty array item: blanks separate the items, so it needs a mark of its own.
constexpr std::wstring_view kEmptyItem = L"<empty/>";
constexpr std::string_view kEmptyItemAscii = "<empty/>";

// --- writer

// A key that is no element name is written as this element with the key in an
// attribute (see project_settings.h); a key that is a name is the element's name.
constexpr std::wstring_view kKeyedElement = L"entry";
constexpr std::wstring_view kKeyAttribute = L"key";

// The opening of an element for `key`, up to its first attribute.
std::wstring ElementHead(const std::wstring& key) {
  if (IsValidKey(key)) return L"<" + key;
  // "=" too as a reference, so that no attribute marker such as value=" can appear
  // inside the key for a reader that looks for one.
  std::wstring escaped;
  for (const wchar_t c : Escape(key, false))
    escaped += c == L'=' ? std::wstring(L"&#61;") : std::wstring(1, c);
  return L"<" + std::wstring(kKeyedElement) + L" " + std::wstring(kKeyAttribute) + L"=\"" + escaped + L"\"";
}

// The writer fills either the wide text (ToText) or, for a file, its UTF-8 bytes directly:
// a study's file is megabytes, and a wide copy of it costs four bytes a character plus a
// second pass to encode. Both give the bytes of ToUtf8(wide text).
void Put(std::wstring& out, std::wstring_view text) { out.append(text); }
void Put(std::string& out, std::wstring_view text) {
  // ASCII (nearly every text) is stored a character at a time into room made once.
  const std::size_t had = out.size();
  out.resize(had + text.size());
  char* ascii = out.data() + had;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const auto u = static_cast<char32_t>(text[i]);
    if (u >= 0x80) break;
    ascii[i] = static_cast<char>(u);
  }
  if (i == text.size()) return;
  out.resize(had + i);
  for (; i < text.size(); ++i) {
    const auto u = static_cast<char32_t>(text[i]);
    if (u < 0x80)
      out += static_cast<char>(u);
    else
      platform::AppendUtf8(out, platform::IsUnicodeScalar(u) ? u : char32_t{0xFFFD});
  }
}
// Markup of the text form, which is ASCII.
void Put(std::wstring& out, std::string_view ascii) { out.append(ascii.begin(), ascii.end()); }
void Put(std::string& out, std::string_view ascii) { out.append(ascii); }

// True for a character that Escape turns into a reference (or that is no ASCII, which the
// plain path below does not encode).
bool NeedsCare(wchar_t c, bool escapeBlanks) {
  const auto u = static_cast<std::uint32_t>(c);
  return u < 0x20 || u >= 0x7f || c == L'&' || c == L'<' || c == L'>' || c == L'"' || (escapeBlanks && c == L' ');
}

// Escape's text appended to `out`; most texts need no reference and are appended as they are.
template <class Out>
void AppendEscapedSlowly(Out& out, std::wstring_view text, bool escapeBlanks) {
  for (const wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x20 || u == 0x7f || u >= 0xD800 || c == L'&' || c == L'<' || c == L'>' || c == L'"' ||
        (escapeBlanks && c == L' ')) {
      Put(out, Escape(text, escapeBlanks));
      return;
    }
  }
  Put(out, text);
}
void AppendEscaped(std::wstring& out, std::wstring_view text, bool escapeBlanks) {
  AppendEscapedSlowly(out, text, escapeBlanks);
}
// The bytes in one pass while the text is plain ASCII (numbers, names, identities).
void AppendEscaped(std::string& out, std::wstring_view text, bool escapeBlanks) {
  const std::size_t had = out.size();
  out.resize(had + text.size());
  char* ascii = out.data() + had;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (NeedsCare(text[i], escapeBlanks)) {
      out.resize(had);
      AppendEscapedSlowly(out, text, escapeBlanks);
      return;
    }
    ascii[i] = static_cast<char>(text[i]);
  }
}

// The opening of the element of `key`, whose name rule is known (`named`: IsValidKey).
template <class Out>
void AppendHead(Out& out, const std::wstring& key, bool named) {
  if (named) {
    Put(out, "<");
    Put(out, key);
  } else {
    Put(out, ElementHead(key));
  }
}

template <class Out>
void AppendEnd(Out& out, const std::wstring& key, bool named) {
  Put(out, "</");
  if (named)
    Put(out, key);
  else
    Put(out, std::wstring_view(kKeyedElement));
  Put(out, ">\n");
}

// Decimal digits of a count or position (no wide formatting: the save writes one per child).
template <class Out>
void AppendCount(Out& out, std::size_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  Put(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Text past this many characters goes on into the file being written.
constexpr std::size_t kChunk = 1 << 16;

// Written piece by piece into `out`: a save of many nodes makes no text twice. With `drain`,
// `out` is handed to it (to be emptied) whenever it grows past a chunk, so that a file's text
// is never held whole.
template <class Out>
void WriteNode(const CZNQProjectSettings& node, Out& out,
               const std::function<void(std::type_identity_t<Out>&)>* drain) {
  for (const auto& [key, text] : node.m_values) {
    AppendHead(out, key.str(), key.Cached(IsValidKey));
    Put(out, " value=\"");
    AppendEscaped(out, text, false);
    Put(out, "\"/>\n");
  }
  for (const auto& [key, items] : node.m_arrays) {
    const bool named = key.Cached(IsValidKey);
    AppendHead(out, key.str(), named);
    Put(out, " size=\"");
    AppendCount(out, items.size());
    Put(out, "\"> ");
    for (const auto& item : items) {
      if (item.empty())
        Put(out, kEmptyItemAscii);
      else
        AppendEscaped(out, item, true);
      Put(out, " ");
    }
    AppendEnd(out, key.str(), named);
  }
  for (const auto& [key, list] : node.m_children) {
    const bool named = key.Cached(IsValidKey);
    for (std::size_t i = 0; i < list.size(); ++i) {
      AppendHead(out, key.str(), named);
      Put(out, " index=\"");
      AppendCount(out, i);
      Put(out, "\">\n");
      WriteNode(list[i], out, drain);
      AppendEnd(out, key.str(), named);
      if (drain != nullptr && out.size() >= kChunk) (*drain)(out);
    }
  }
}

// --- readers

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Splits array text on blanks; each word is decoded after the split, so an
// escaped blank inside an item stays inside it.
std::vector<std::wstring> Words(std::wstring_view text) {
  std::vector<std::wstring> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Integer behind a marker such as `index="`; nullopt when the text lacks the marker.
std::optional<long long> NumberBehind(std::wstring_view tag, std::wstring_view marker, long long fallback) {
  const std::size_t at = tag.find(marker);
  if (at == std::wstring_view::npos) return std::nullopt;
  std::size_t i = at + marker.size();
  bool negative = false;
  if (i < tag.size() && (tag[i] == L'-' || tag[i] == L'+')) negative = tag[i++] == L'-';
  if (i >= tag.size() || tag[i] < L'0' || tag[i] > L'9') return fallback;
  long long v = 0;
  for (; i < tag.size() && tag[i] >= L'0' && tag[i] <= L'9'; ++i) {
    v = v * 10 + (tag[i] - L'0');
    if (v > (1LL << 40)) break;  // far past any bound; stop before overflow
  }
  return negative ? -v : v;
}

class Reader {
 public:
  // Nodes read below `root` share its configuration folder.
  Reader(const CZNQProjectSettings& root, std::size_t elementsInText)
      : m_root(root), m_configDir(root.GetConfigDir()), m_growthBudget(elementsInText + kSlackNodes) {}

  bool refused() const { return m_refused; }

  // Makes room for position `index` of a child list; false (and the element is
  // refused) when the index is past the bounds.
  std::vector<CZNQProjectSettings>* ChildSlot(CZNQProjectSettings& node, const std::wstring& key,
                                              long long index, int depth) {
    if (index < 0 || index > kMaxChildIndex || depth >= kMaxDepth) return Refuse();
    const auto found = node.m_children.find(key);
    const std::size_t have = found == node.m_children.end() ? 0 : found->second.size();
    const auto wanted = static_cast<std::size_t>(index) + 1;
    if (have < wanted && wanted - have > m_growthBudget) return Refuse();  // before any list is made
    auto& list = node.m_children[key];
    if (have < wanted) {
      m_growthBudget -= wanted - have;
      list.resize(wanted);
    }
    return &list;
  }

  std::wstring Value(std::wstring_view raw) const { return ApplyConfigDir(Unescape(raw), m_configDir); }
  std::wstring Item(std::wstring_view word) const {
    return word == kEmptyItem ? std::wstring() : Value(word);
  }

  std::vector<CZNQProjectSettings>* Refuse() {
    m_refused = true;
    return nullptr;
  }

  // --- well-formed text, parsed by pugixml
  void ReadXml(CZNQProjectSettings& node, const pugi::xml_node& element, int depth) {
    for (pugi::xml_node e = element.first_child(); e; e = e.next_sibling()) {
      if (e.type() != pugi::node_element) continue;
      // One pass over the attributes; the first of a name is the one that counts.
      pugi::xml_attribute keyAttr, indexAttr, sizeAttr, valueAttr;
      for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        pugi::xml_attribute* slot = name == "value" ? &valueAttr
                                    : name == "index" ? &indexAttr
                                    : name == "size"  ? &sizeAttr
                                    : name == "key"   ? &keyAttr
                                                      : nullptr;
        if (slot && !*slot) *slot = a;
      }
      // The key and the value are decoded into buffers kept from element to element; the
      // key is used before any child is read (which reuses the buffers).
      std::wstring& key = Decode(e.name(), m_key);
      if (key == kKeyedElement && keyAttr) key = Unescape(Decode(keyAttr.value(), m_text));
      if (indexAttr) {
        const auto n = NumberBehind(Decode(indexAttr.value(), m_text), L"", 0);
        auto* list = ChildSlot(node, key, n.value_or(0), depth);
        if (!list) continue;
        auto& child = (*list)[static_cast<std::size_t>(n.value_or(0))];
        child.m_values.clear();
        child.m_arrays.clear();
        child.m_children.clear();
        child.ShareConfigDir(m_root);
        child.m_values.reserve(ValueRoom(e));
        ReadXml(child, e, depth + 1);
        continue;
      }
      const auto size = sizeAttr ? NumberBehind(Decode(sizeAttr.value(), m_text), L"", -1) : std::nullopt;
      if (!size || *size < 0) {
        node.m_values[key] = Value(Decode(valueAttr ? valueAttr.value() : "", m_text));
        continue;
      }
      std::string text;
      for (pugi::xml_node t = e.first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata)
          text += t.value();
        else if (t.type() == pugi::node_element)
          text.append(" ")
              .append(platform::ToUtf8(kEmptyItem))
              .append(" ");  // no "literal" + string: GCC 12 -Wrestrict
      std::vector<std::wstring> items;
      for (auto& word : Words(platform::FromUtf8(text))) {
        if (items.size() >= static_cast<std::size_t>(*size)) break;
        items.push_back(Item(word));
      }
      node.m_arrays[key] = std::move(items);
    }
  }

  // --- lenient reading of older or damaged text, tag by tag
  // True when the end tag was met.
  bool ReadLenient(CZNQProjectSettings& node, std::wstring_view text, std::size_t& pos,
                   std::wstring_view endTag, int depth) {
    while (pos < text.size()) {
      const std::size_t open = text.find(L'<', pos);
      if (open == std::wstring_view::npos) {
        pos = text.size();
        return false;
      }
      std::wstring tag;
      bool inQuotes = false;
      bool closed = false;
      std::size_t i = open + 1;
      for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') inQuotes = !inQuotes;
        if (c == L'>' && !inQuotes) {
          closed = true;
          ++i;
          break;
        }
        if (c == L'\n' && inQuotes) {
          // An unterminated quote ends the tag at the line end.
          const std::size_t lastQuote = tag.rfind(L'"');
          if (lastQuote != std::wstring::npos) tag.erase(lastQuote);
          tag += L'"';
          closed = true;
          ++i;
          break;
        }
        tag += c;
      }
      pos = i;
      if (!closed) return false;
      if (!tag.empty() && tag.back() == L'/' && tag.find(L"value=\"") == std::wstring::npos &&
          tag.find(L"size=\"") == std::wstring::npos && tag.find(L"index=\"") == std::wstring::npos)
        tag.pop_back();  // an empty element such as <a/> holds an empty value
      if (tag == endTag) return true;
      if (tag.empty() || tag[0] == L'?' || tag[0] == L'!' || tag[0] == L'/') continue;

      std::size_t keyEnd = 0;
      while (keyEnd < tag.size() && !IsBlank(tag[keyEnd]) && tag[keyEnd] != L'/') ++keyEnd;
      const std::wstring elementName = tag.substr(0, keyEnd);
      std::wstring key = elementName;
      if (const std::wstring head = std::wstring(kKeyedElement) + L" key=\"";
          tag.compare(0, head.size(), head) == 0) {
        const std::size_t close = tag.find(L'"', head.size());
        if (close != std::wstring::npos)
          key = Unescape(std::wstring_view(tag).substr(head.size(), close - head.size()));
      }
      const long long size = NumberBehind(tag, L"size=\"", -1).value_or(-1);
      if (tag.size() >= 7) {
        if (const auto index = NumberBehind(tag, L"index=\"", 0)) {
          const std::wstring childEnd = L"/" + elementName;
          auto* list = ChildSlot(node, key, *index, depth);
          if (list) {
            auto& child = (*list)[static_cast<std::size_t>(*index)];
            child.m_values.clear();
            child.m_arrays.clear();
            child.m_children.clear();
            child.ShareConfigDir(m_root);
            ReadLenient(child, text, pos, childEnd, depth + 1);
          } else if (depth < kMaxDepth) {
            CZNQProjectSettings discarded;  // read past the refused element
            ReadLenient(discarded, text, pos, childEnd, depth + 1);
          } else {
            pos = text.size();  // nested too deep: stop reading
            return false;
          }
          continue;
        }
      }
      if (size < 0) {
        std::wstring value;
        const std::size_t at = tag.find(L"value=\"");
        if (at != std::wstring::npos) {
          value = tag.substr(at + 7);
          const std::size_t lastQuote = value.rfind(L'"');
          if (lastQuote != std::wstring::npos) value.erase(lastQuote);
        }
        node.m_values[key] = Value(value);
        continue;
      }
      std::vector<std::wstring> items;
      const std::wstring closeTag = L"</" + elementName + L">";
      while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        const std::wstring_view word = text.substr(start, pos - start);
        if (word.empty() || word == closeTag) break;
        if (items.size() < static_cast<std::size_t>(size)) items.push_back(Item(word));
      }
      node.m_arrays[key] = std::move(items);
    }
    return false;
  }

 private:
  static constexpr long long kMaxChildIndex = 1'000'000;
  static constexpr std::size_t kSlackNodes = 1024;
  static constexpr int kMaxDepth = 256;

  // Room for the values of the node read from `e`: its child elements, at most sixteen
  // (a node with a long list among them does not get room for the list's length).
  static std::size_t ValueRoom(const pugi::xml_node& e) {
    constexpr std::size_t kMost = 16;
    std::size_t n = 0;
    for (pugi::xml_node c = e.first_child(); c && n < kMost; c = c.next_sibling())
      n += c.type() == pugi::node_element ? 1 : 0;
    return n;
  }

  // Valid UTF-8 (checked before parsing) into `out`, whose storage is reused.
  static std::wstring& Decode(const char* utf8, std::wstring& out) {
    out.clear();
    for (const char* p = utf8; *p; ++p) {
      if (static_cast<unsigned char>(*p) >= 0x80) return out = platform::FromUtf8(utf8);
      out += static_cast<wchar_t>(*p);
    }
    return out;
  }

  const CZNQProjectSettings& m_root;
  const std::wstring& m_configDir;
  std::wstring m_key, m_text;  // decoding buffers of ReadXml
  std::size_t m_growthBudget;
  bool m_refused = false;
};

std::size_t CountElements(const pugi::xml_node& root) {
  struct Counter : pugi::xml_tree_walker {
    std::size_t count = 0;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element) ++count;
      return true;
    }
  } counter;
  const_cast<pugi::xml_node&>(root).traverse(counter);
  return counter.count;
}

}  // namespace

namespace {

// Reads a well-formed text given as valid UTF-8; nothing when it is not well-formed.
std::optional<bool> ReadWellFormed(CZNQProjectSettings& node, std::string_view utf8) {
  pugi::xml_document doc;
  const unsigned flags = pugi::parse_cdata | pugi::parse_eol;  // entities are decoded after splitting
  const pugi::xml_parse_result parsed = doc.load_buffer(utf8.data(), utf8.size(), flags, pugi::encoding_utf8);
  if (!parsed) return std::nullopt;
  const pugi::xml_node root = doc.child("settings");
  if (!root) return false;
  Reader reader(node, CountElements(doc));
  reader.ReadXml(node, root, 0);
  return !reader.refused();
}

}  // namespace

namespace {
// IsValidUtf8 with the plain ASCII start of the text (mostly all of it) skipped a word at a time.
bool IsValidUtf8Text(std::string_view utf8) {
  std::size_t i = 0;
  for (std::uint64_t word = 0; i + sizeof word <= utf8.size(); i += sizeof word) {
    std::memcpy(&word, utf8.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  return platform::IsValidUtf8(utf8.substr(i));
}
}  // namespace

bool ReadSettingsUtf8(CZNQProjectSettings& node, std::string_view utf8) {
  if (!IsValidUtf8Text(utf8)) return ReadSettingsText(node, platform::FromUtf8(utf8));
  node.m_values.clear();
  node.m_arrays.clear();
  node.m_children.clear();
  if (const auto read = ReadWellFormed(node, utf8)) return *read;
  // Damaged or older text: the wide reader tries again and reads it tag by tag.
  return ReadSettingsText(node, platform::FromUtf8(utf8));
}

bool ReadSettingsText(CZNQProjectSettings& node, std::wstring_view text) {
  node.m_values.clear();
  node.m_arrays.clear();
  node.m_children.clear();

  if (const auto read = ReadWellFormed(node, platform::ToUtf8(text))) return *read;

  // Not well-formed: an older file (unescaped quotes in values) or a damaged one.
  // Skip the declaration and the root line, then read tag by tag.
  std::size_t pos = 0;
  for (int line = 0; line < 2 && pos < text.size(); ++line) {
    const std::size_t eol = text.find(L'\n', pos);
    pos = eol == std::wstring_view::npos ? text.size() : eol + 1;
  }
  std::size_t elements = 0;
  for (wchar_t c : text) elements += c == L'<';
  Reader reader(node, elements);
  const bool complete = reader.ReadLenient(node, text, pos, L"/settings", 0);
  return complete && !reader.refused();
}

}  // namespace settings_internal

// --- members of CZNQProjectSettings

bool CZNQProjectSettings::WriteToStream(std::wostream& out) const {
  const std::wstring text = ToText();
  if (text.empty()) return false;
  out << text;
  return static_cast<bool>(out);
}

namespace {
constexpr std::wstring_view kTextHead =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"VELTRA\" version =\"1\">\n";
constexpr std::wstring_view kTextTail = L"</settings>\n";
}  // namespace

std::wstring CZNQProjectSettings::ToText() const {
  std::wstring text(kTextHead);
  settings_internal::WriteNode(*this, text, nullptr);
  text += kTextTail;
  return text;
}

bool CZNQProjectSettings::LoadFromStream(std::wistream& in) {
  const std::wstring text((std::istreambuf_iterator<wchar_t>(in)), std::istreambuf_iterator<wchar_t>());
  return settings_internal::ReadSettingsText(*this, text) && !in.bad();
}

bool CZNQProjectSettings::LoadFromText(std::wstring_view text) {
  return settings_internal::ReadSettingsText(*this, text);
}

bool CZNQProjectSettings::LoadFromFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(platform::ToUtf8(path)), std::ios::binary);
  if (!in) return false;
  // Read in blocks, not a character at a time: a study's file runs to megabytes. Room for the
  // whole file is made once from its size (a file that grows meanwhile is still read whole).
  std::string bytes;
  std::error_code sizeError;
  const auto expected = std::filesystem::file_size(std::filesystem::path(platform::ToUtf8(path)), sizeError);
  std::size_t first = std::size_t{1} << 16;
  if (!sizeError && expected < (std::uintmax_t{1} << 31)) first = std::max(first, static_cast<std::size_t>(expected) + 1);
  for (std::size_t chunk = first;; chunk = std::min(chunk * 2, std::size_t{1} << 24)) {
    const std::size_t had = bytes.size();
    bytes.resize(had + chunk);
    in.read(bytes.data() + had, static_cast<std::streamsize>(chunk));
    bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return false;
  // The folder the file is in, also for a bare file name in the current folder.
  std::error_code error;
  const std::filesystem::path file(platform::ToUtf8(path));
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  SetConfigDir(platform::WidePath((error ? file : absolute).parent_path()));
  std::string_view utf8 = bytes;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  return settings_internal::ReadSettingsUtf8(*this, utf8);
}

bool CZNQProjectSettings::SaveToFile(const std::wstring& path) const {
  // The bytes of ToUtf8(ToText()), made as UTF-8 and written a chunk at a time: a large tree's
  // text is never held whole.
  return settings_internal::ReplaceFileWith(
      std::filesystem::path(platform::ToUtf8(path)), [this](const std::filesystem::path& temporary) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return false;
        bool written = true;
        const std::function<void(std::string&)> drain = [&](std::string& bytes) {
          written = written && platform::files::WriteAll(fd, bytes);
          bytes.clear();
        };
        std::string pending = platform::ToUtf8(kTextHead);
        pending.reserve(settings_internal::kChunk * 2);
        settings_internal::WriteNode(*this, pending, &drain);
        pending += platform::ToUtf8(kTextTail);
        drain(pending);
        return ::close(fd) == 0 && written;
      });
}

namespace settings_internal {

namespace {
platform::files::ReplaceOptions SettingsFileOptions() {
  platform::files::ReplaceOptions options;
  // A link is written through, as an ordinary save would: the file it names is replaced and
  // the link stays, with its permissions; a file that could not be opened for writing is not
  // replaced either.
  options.follow_link = true;
  options.keep_mode = true;
  options.require_writable = true;
  options.points.before_rename = "settings_before_rename";
  return options;
}
}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  return platform::files::ReplaceFileAtomically(path, bytes, SettingsFileOptions());
}

bool ReplaceFileWith(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path& temporary)>& write) {
  return platform::files::ReplaceFileWith(path, write, SettingsFileOptions());
}

}  // namespace settings_internal
