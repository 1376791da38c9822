// CZNQProjectSettings: one node of the project settings tree, the form in which
// studies and panels keep the data they save. A node holds named single values,
// named value arrays and named child lists; every value is text ("." as decimal
// point, doubles with 17 significant digits), and the tree has a text file form.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "platform/znq/project_settings_interface.h"
#include "platform/znq/znq_unknown.h"
#include "fileio/project_settings_text_forms.h"
#include "fileio/settings_map.h"

class CZNQProjectSettings : public CZNQAPIBaseClass<CZNQProjectSettings>,
                            public boost::enable_shared_from_this<CZNQProjectSettings>,
                            public IZNQProjectSettings {
 public:
  /// An empty node; while any node exists the process's LC_NUMERIC is "C".
  CZNQProjectSettings();
  /// Deep copy (children copied node by node); the weak self pointer is not copied.
  CZNQProjectSettings(const CZNQProjectSettings& other);
  /// Takes the source's data (the source is left empty); the weak self pointer stays behind.
  CZNQProjectSettings(CZNQProjectSettings&& other) noexcept;
  /// Deep copy through Assign.
  CZNQProjectSettings& operator=(const CZNQProjectSettings& other);
  /// Takes the source's data; this node keeps its weak self pointer.
  CZNQProjectSettings& operator=(CZNQProjectSettings&& other) noexcept;
  /// Restores the numeric locale when it is the last node alive.
  ~CZNQProjectSettings() override;

  /// Deep copy of the keyed lists, the saved locale name and the configuration folder;
  /// keeps this node's weak self pointer; copying a node into itself does nothing.
  void Assign(const CZNQProjectSettings& other);
  /// True when both nodes hold the same values, arrays and children (recursively).
  bool operator==(const CZNQProjectSettings& other) const;

  // --- IZNQProjectSettings
  boost::shared_ptr<IZNQProjectSettings> CreateSettings() override;
  void SetSettings(const wchar_t* name, const boost::shared_ptr<IZNQProjectSettings>& child) override;
  void SetBool(const wchar_t* name, bool value) override { SetBoolValue(name, value); }
  void SetDouble(const wchar_t* name, double value) override { SetDoubleValue(name, value); }
  void SetInt(const wchar_t* name, int value) override;
  void SetString(const wchar_t* name, const CZNQString& value) override { SetStringValue(name, value.str()); }
  void SetSettingsArray(const wchar_t* name,
                        const znq_shared_array<boost::shared_ptr<IZNQProjectSettings>>& children) override;
  void SetDoubleArray(const wchar_t* name, const znq_shared_array<double>& values) override {
    SetDoubleArrayValue(name, values);
  }
  void SetIntArray(const wchar_t* name, const znq_shared_array<int>& values) override {
    SetIntArrayValue(name, values);
  }

  // --- single values (add the key or replace its text)
  /// Stores "0" or "1".
  void SetBoolValue(const wchar_t* name, bool value);
  /// Stores the decimal text of a 64-bit integer (signed or unsigned as given).
  template <std::integral T>
  void SetInt64(const wchar_t* name, T value) {
    if constexpr (std::is_signed_v<T>)
      StoreValue(name, settings_text::FormatInt64(static_cast<std::int64_t>(value)));
    else
      StoreValue(name, settings_text::FormatUInt64(static_cast<std::uint64_t>(value)));
  }
  /// Stores "%.17g" text ("nan", "inf", "-inf" for the special values).
  void SetDoubleValue(const wchar_t* name, double value);
  /// Stores the characters of a null-terminated wide text (null: empty text).
  void SetStringValue(const wchar_t* name, const wchar_t* text);
  /// Stores every character of the text, null characters too (the text form carries them), so
  /// that a value read from a tree is written back whole.
  void SetStringValue(const wchar_t* name, const std::wstring& text);
  /// Stores the enumeration's integer value as decimal text.
  template <class E>
  requires std::is_enum_v<E>
  void SetEnumValue(const wchar_t* name, E value) {
    SetInt64(name, static_cast<std::underlying_type_t<E>>(value));
  }
  /// Stores the text of any value a wide text stream can write: numbers and bools by
  /// the tree's own rules (doubles with 17 digits), others by a classic-locale stream;
  /// a value the stream cannot write throws boost::bad_lexical_cast.
  template <class V>
  void SetValue(const wchar_t* name, const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
      SetBoolValue(name, value);
    } else if constexpr (std::is_floating_point_v<V>) {
      SetDoubleValue(name, static_cast<double>(value));
    } else if constexpr (std::is_enum_v<V>) {
      SetEnumValue(name, value);
    } else if constexpr (std::is_same_v<V, wchar_t> || std::is_same_v<V, char>) {
      StoreValue(name, std::wstring(1, static_cast<wchar_t>(value)));  // a character, as a stream writes it
    } else if constexpr (std::is_integral_v<V>) {
      SetInt64(name, value);
    } else {
      std::wostringstream out;
      out.imbue(std::locale::classic());
      if (!(out << value)) ThrowUnwritable(typeid(V));
      StoreValue(name, out.str());
    }
  }

  // --- value arrays (the key's array is replaced; an empty input leaves an empty array)
  void SetIntArrayValue(const wchar_t* name, const znq_shared_array<int>& values);
  void SetDoubleArrayValue(const wchar_t* name, const znq_shared_array<double>& values);
  void SetDoubleVector(const wchar_t* name, const std::vector<double>& values);
  /// Decimal texts of unsigned 64-bit integers.
  template <std::unsigned_integral T>
  requires(sizeof(T) == 8) void SetInt64Vector(const wchar_t* name, const std::vector<T>& values) {
    auto& texts = m_arrays[name];
    texts.clear();
    for (T v : values) texts.push_back(settings_text::FormatUInt64(v));
  }
  /// Same as SetInt64Vector (the name some callers use for 64-bit integer lists).
  template <std::unsigned_integral T>
  requires(sizeof(T) == 8) void SetDoubleVector(const wchar_t* name, const std::vector<T>& values) {
    SetInt64Vector(name, values);
  }
  /// The texts as they are.
  void SetStringVector(const wchar_t* name, const std::vector<CZNQString>& values);

  // --- child lists
  /// Grows the list to index + 1 nodes with empty ones, then assigns `child` at index.
  /// A negative index does nothing.
  void SetChildAt(const wchar_t* name, const CZNQProjectSettings& child, int index);
  /// The same, taking the child's data instead of copying it (the child is left empty;
  /// with a negative index it is left as it was).
  void SetChildAt(const wchar_t* name, CZNQProjectSettings&& child, int index);
  /// Replaces the list by copies of `children`, in order.
  void SetChildren(const wchar_t* name, const std::vector<CZNQProjectSettings>& children);
  /// Replaces the list by `children` themselves (the vector is left empty).
  void SetChildren(const wchar_t* name, std::vector<CZNQProjectSettings>&& children);
  /// Same as SetChildren.
  void SetChildList(const wchar_t* name, const std::vector<CZNQProjectSettings>& children) {
    SetChildren(name, children);
  }
  void SetChildList(const wchar_t* name, std::vector<CZNQProjectSettings>&& children) {
    SetChildren(name, std::move(children));
  }

  // --- getters: true when the key is present and its text converts; never throw
  /// Int rule, not 0 means true; on any failure out becomes false.
  bool GetBool(const wchar_t* name, bool& out) const;
  /// Optional sign, decimal digits, whole text, int range; out unchanged on failure.
  bool GetInt(const wchar_t* name, int& out) const;
  /// Optional sign and decimal digits up to 2^64-1; "-" negates modulo 2^64.
  bool GetInt64(const wchar_t* name, std::uint64_t& out) const;
  bool GetInt64(const wchar_t* name, unsigned long long& out) const;
  /// Optional sign and decimal digits inside the signed 64-bit range.
  bool GetInt64(const wchar_t* name, std::int64_t& out) const;
  bool GetInt64(const wchar_t* name, long long& out) const;
  /// The whole text as a double ("." decimal point, nan/inf forms); out unchanged on failure.
  bool GetDouble(const wchar_t* name, double& out) const;
  /// Reads an enumeration stored by SetEnumValue; out unchanged on failure.
  template <class E>
  requires std::is_enum_v<E>
  bool GetEnumValue(const wchar_t* name, E& out) const {
    std::int64_t v = 0;
    if (!GetInt64(name, v)) return false;
    out = static_cast<E>(v);
    return true;
  }
  /// Missing key: false, out unchanged.
  bool GetString(const wchar_t* name, std::wstring& out) const;
  /// Missing key: false, out emptied.
  bool GetString(const wchar_t* name, CZNQString& out) const;
  /// Found: out emptied then filled; at the first text that does not convert, false
  /// with the values before it kept. Missing key: false, out unchanged.
  bool GetDoubleVector(const wchar_t* name, std::vector<double>& out) const;
  /// Through GetDoubleVector; on success the values are copied in place when out's
  /// storage is its own and of the same length, else out gets new storage.
  bool GetDoubleArray(const wchar_t* name, znq_shared_array<double>& out) const;
  /// Like GetDoubleVector, for ints.
  bool GetIntVector(const wchar_t* name, std::vector<int>& out) const;
  /// Found: out replaced by the texts. Missing key: false, out unchanged.
  bool GetStringVector(const wchar_t* name, std::vector<CZNQString>& out) const;
  /// Empties out, then fills it with the texts; false when the key is absent.
  bool GetStringArray(const wchar_t* name, std::vector<CZNQString>& out) const;
  /// The same into a shared array (new storage when the old one is shared).
  bool GetStringArray(const wchar_t* name, znq_shared_array<CZNQString>& out) const;
  /// Copies the node at index (default 0); false with out unchanged when absent or out of range.
  bool GetChild(const wchar_t* name, CZNQProjectSettings& out, int index = 0) const;
  /// Copies the whole list; false with out unchanged when the key has no child list.
  bool GetChildren(const wchar_t* name, std::vector<CZNQProjectSettings>& out) const;

  // --- text file form
  // The text is always well-formed XML, whatever the keys and values hold:
  // - A key that is an XML name is the element's name, as in <Width value="2"/>.
  // - Any other key (blanks, quotes, markup, a leading digit, line breaks, empty...)
  //   is written as an "entry" element holding the key in a "key" attribute, escaped
  //   like a value: <entry key="Inlet 1" value="2"/>. Reading gives the key back; an
  //   "entry" element without that attribute is the key "entry".
  // - Markup and line breaks in values are character references; a character that
  //   XML cannot carry at all (other controls, surrogate codes, U+FFFE, U+FFFF) is
  //   written as "&#xFhhhh;", its code plus U+F0000, and read back as itself.
  /// Writes the settings text to `path` as UTF-8, replacing an existing file atomically
  /// (a crash leaves the old file or the new one, never a mixture). False, with the old
  /// file untouched, when it cannot be written.
  bool SaveToFile(const std::wstring& path) const;
  /// Writes the whole settings text (declaration, root element, this node's entries);
  /// false when the stream fails.
  bool WriteToStream(std::wostream& out) const;
  /// The settings text of this node.
  std::wstring ToText() const;
  /// Empties the node and reads a settings text into it, applying the "${CONFIGDIR}"
  /// rule with m_configDir. True when the text was read whole; false when it was
  /// damaged (read as far as it goes) or held an element that was refused.
  bool LoadFromStream(std::wistream& in);
  /// LoadFromStream of a text in memory.
  bool LoadFromText(std::wstring_view text);
  /// Reads a settings file (UTF-8); the file's folder becomes m_configDir.
  /// False when the file cannot be read or LoadFromStream would give false.
  bool LoadFromFile(const std::wstring& path);

  /// Folder put in place of a leading "${CONFIGDIR}" in loaded values.
  const std::wstring& GetConfigDir() const;
  void SetConfigDir(const std::wstring& folder);
  /// The same folder as another node's, shared rather than copied (the nodes of a file read).
  void ShareConfigDir(const CZNQProjectSettings& other) { m_configDir = other.m_configDir; }

  // The node's data, read and filled directly by the study controller: entries in key order,
  // the order the text form writes them in.
  settings_tree::SettingsMap<std::wstring> m_values;
  settings_tree::SettingsMap<std::vector<std::wstring>> m_arrays;
  settings_tree::SettingsMap<std::vector<CZNQProjectSettings>> m_children;
  /// Name of LC_NUMERIC that this node's construction replaced by "C"; empty when none.
  std::string m_savedNumericLocale;

 private:
  /// Throws boost::bad_lexical_cast from `source` to std::wstring (out of line, so that this
  /// header need not load the conversion library).
  [[noreturn]] static void ThrowUnwritable(const std::type_info& source);
  void StoreValue(const wchar_t* name, std::wstring text);
  void Clear();
  const std::wstring* FindValue(const wchar_t* name) const;
  const std::vector<std::wstring>* FindArray(const wchar_t* name) const;

  // Shared by every node read from one file; null when there is none.
  std::shared_ptr<const std::wstring> m_configDir;
};

/// The last key a getter of this thread asked for and did not find or could not read, and
/// whether it was there (false: missing; true: its text does not convert); reset by the reader
/// that wants to name what an entry lacked.
struct SettingsMiss {
  std::wstring key;
  bool unreadable = false;
};
SettingsMiss& LastSettingsMiss();
