// The project settings node: typed setters and getters over three text maps,
// and the process-wide numeric locale switch that lives as long as any node.
#include "fileio/project_settings.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <iterator>
#include <mutex>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace {
// The key the thread looked up last, for a conversion that fails after the lookup: kept in a
// buffer of its own (keys are short), so that a lookup allocates nothing.
thread_local wchar_t t_lastLooked[64] = {};
}  // namespace

namespace {

// LC_NUMERIC is "C" while any node exists. A counter of live nodes, not each
// node's own memory, decides when to restore, so destroying one node (or a copy
// of the node that switched) never switches the locale back under other nodes.
class NumericLocaleSwitch {
 public:
  static NumericLocaleSwitch& Instance() {
    static NumericLocaleSwitch instance;
    return instance;
  }

  // Counts a node in; returns the name it replaced by "C" (empty when none). Nodes come and go
  // by the ten thousand: while the convention is "C" and nothing waits to be restored, no lock
  // is taken. The node is counted before the look: a last node leaving restores only under the
  // lock, seeing this one counted, and a restore pending sends this one to the lock as well.
  std::string Enter() {
    m_live.fetch_add(1, std::memory_order_acq_rel);
    if (!m_restorePending.load(std::memory_order_acquire) && IsClassic(std::setlocale(LC_NUMERIC, nullptr)))
      return {};
    std::lock_guard lock(m_mutex);
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (IsClassic(current)) return {};
    // Someone set another convention while nodes lived, or this is the first node:
    // that convention is the one to restore when the last node goes.
    m_saved = current;
    m_restorePending.store(true, std::memory_order_release);
    std::setlocale(LC_NUMERIC, "C");
    return m_saved;
  }

  // Counts in a node made while another lives (a move): nothing to switch.
  void Join() noexcept { m_live.fetch_add(1, std::memory_order_acq_rel); }

  void Leave() {
    if (m_live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (!m_restorePending.load(std::memory_order_acquire)) return;
    std::lock_guard lock(m_mutex);
    // A node may have come in since: it keeps the switch.
    if (m_live.load(std::memory_order_acquire) == 0 && !m_saved.empty()) {
      std::setlocale(LC_NUMERIC, m_saved.c_str());
      m_saved.clear();
      m_restorePending.store(false, std::memory_order_release);
    }
  }

 private:
  static bool IsClassic(const char* name) {
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
  }

  std::mutex m_mutex;
  std::atomic<long> m_live{0};
  std::atomic<bool> m_restorePending{false};  // m_saved holds a name
  std::string m_saved;                        // guarded by m_mutex
};

template <class Map>
auto Find(const Map& map, const wchar_t* name) -> const typename Map::mapped_type* {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// A getter's answer: false with `out` untouched when the text is missing or
// does not convert (the key is then the thread's last miss).
template <class T, class Parse>
bool Convert(const std::wstring* text, Parse parse, T& out) {
  if (!text) return false;
  const auto v = parse(*text);
  if (!v) {
    LastSettingsMiss() = {t_lastLooked, true};
    return false;
  }
  out = *v;
  return true;
}

// An array getter's answer: `out` emptied when the key is found, then filled up to
// the first text that does not convert.
template <class T, class Parse>
bool ConvertAll(const std::vector<std::wstring>* texts, Parse parse, std::vector<T>& out) {
  if (!texts) return false;
  out.clear();
  out.reserve(texts->size());
  for (const auto& text : *texts) {
    const auto v = parse(text);
    if (!v) return false;
    out.push_back(*v);
  }
  return true;
}

template <class T, class Format>
std::vector<std::wstring> Texts(const T& values, Format format) {
  std::vector<std::wstring> texts;
  texts.reserve(values.size());
  for (const auto& v : values) texts.push_back(format(v));
  return texts;
}

}  // namespace

CZNQProjectSettings::CZNQProjectSettings() : m_savedNumericLocale(NumericLocaleSwitch::Instance().Enter()) {}

CZNQProjectSettings::CZNQProjectSettings(const CZNQProjectSettings& other)
    : CZNQAPIBaseClass<CZNQProjectSettings>(),
      boost::enable_shared_from_this<CZNQProjectSettings>(),
      IZNQProjectSettings(),
      m_values(other.m_values),
      m_arrays(other.m_arrays),
      m_children(other.m_children),
      m_savedNumericLocale(other.m_savedNumericLocale),
      m_configDir(other.m_configDir) {
  NumericLocaleSwitch::Instance().Enter();
}

CZNQProjectSettings::CZNQProjectSettings(CZNQProjectSettings&& other) noexcept
    : CZNQAPIBaseClass<CZNQProjectSettings>(),
      boost::enable_shared_from_this<CZNQProjectSettings>(),
      IZNQProjectSettings(),
      m_values(std::move(other.m_values)),
      m_arrays(std::move(other.m_arrays)),
      m_children(std::move(other.m_children)),
      m_savedNumericLocale(std::move(other.m_savedNumericLocale)),
      m_configDir(std::move(other.m_configDir)) {
  other.Clear();
  NumericLocaleSwitch::Instance().Join();
}

CZNQProjectSettings& CZNQProjectSettings::operator=(CZNQProjectSettings&& other) noexcept {
  if (this != &other) {
    // Take the data out first: the source may be one of this node's own children,
    // which the last assignment below destroys.
    auto values = std::move(other.m_values);
    auto arrays = std::move(other.m_arrays);
    auto children = std::move(other.m_children);
    auto savedLocale = std::move(other.m_savedNumericLocale);
    auto configDir = std::move(other.m_configDir);
    other.m_configDir.reset();
    other.Clear();
    m_values = std::move(values);
    m_arrays = std::move(arrays);
    m_savedNumericLocale = std::move(savedLocale);
    m_configDir = std::move(configDir);
    m_children = std::move(children);
  }
  return *this;
}

CZNQProjectSettings& CZNQProjectSettings::operator=(const CZNQProjectSettings& other) {
  Assign(other);
  return *this;
}

CZNQProjectSettings::~CZNQProjectSettings() {
  // Children go first, so the locale comes back only once no node is left.
  m_children.clear();
  NumericLocaleSwitch::Instance().Leave();
}

void CZNQProjectSettings::Assign(const CZNQProjectSettings& other) {
  if (this == &other) return;
  // Copy before replacing: `other` may be one of this node's own children.
  auto values = other.m_values;
  auto arrays = other.m_arrays;
  auto children = other.m_children;
  std::string savedLocale = other.m_savedNumericLocale;
  auto configDir = other.m_configDir;
  m_values.swap(values);
  m_arrays.swap(arrays);
  m_children.swap(children);
  m_savedNumericLocale.swap(savedLocale);
  m_configDir.swap(configDir);
}

bool CZNQProjectSettings::operator==(const CZNQProjectSettings& other) const {
  return m_values == other.m_values && m_arrays == other.m_arrays && m_children == other.m_children;
}

const std::wstring& CZNQProjectSettings::GetConfigDir() const {
  static const std::wstring none;
  return m_configDir ? *m_configDir : none;
}

void CZNQProjectSettings::SetConfigDir(const std::wstring& folder) {
  m_configDir = folder.empty() ? nullptr : std::make_shared<const std::wstring>(folder);
}

void CZNQProjectSettings::Clear() {
  m_values.clear();
  m_arrays.clear();
  m_children.clear();
}

// --- IZNQProjectSettings

boost::shared_ptr<IZNQProjectSettings> CZNQProjectSettings::CreateSettings() {
  boost::shared_ptr<CZNQProjectSettings> node(
      new CZNQProjectSettings, [](CZNQProjectSettings* p) { delete static_cast<IZNQProjectSettings*>(p); });
  return node;
}

void CZNQProjectSettings::SetSettings(const wchar_t* name,
                                      const boost::shared_ptr<IZNQProjectSettings>& child) {
  if (!child) return;
  SetChildAt(name, static_cast<const CZNQProjectSettings&>(*child), 0);
}

void CZNQProjectSettings::SetInt(const wchar_t* name, int value) {
  StoreValue(name, settings_text::FormatInt64(value));
}

void CZNQProjectSettings::SetSettingsArray(
    const wchar_t* name, const znq_shared_array<boost::shared_ptr<IZNQProjectSettings>>& children) {
  std::vector<CZNQProjectSettings> copies;
  copies.reserve(children.size());
  for (const auto& child : children) {
    if (!child) return;  // all or nothing
    copies.push_back(static_cast<const CZNQProjectSettings&>(*child));
  }
  m_children[name].swap(copies);
}

// --- single values

void CZNQProjectSettings::ThrowUnwritable(const std::type_info& source) {
  throw boost::bad_lexical_cast(source, typeid(std::wstring));
}

void CZNQProjectSettings::StoreValue(const wchar_t* name, std::wstring text) {
  m_values[name] = std::move(text);
}

void CZNQProjectSettings::SetBoolValue(const wchar_t* name, bool value) {
  StoreValue(name, settings_text::FormatBool(value));
}

void CZNQProjectSettings::SetDoubleValue(const wchar_t* name, double value) {
  StoreValue(name, settings_text::FormatDouble(value));
}

void CZNQProjectSettings::SetStringValue(const wchar_t* name, const wchar_t* text) {
  StoreValue(name, text ? std::wstring(text) : std::wstring());
}

void CZNQProjectSettings::SetStringValue(const wchar_t* name, const std::wstring& text) { StoreValue(name, text); }

// --- arrays

void CZNQProjectSettings::SetIntArrayValue(const wchar_t* name, const znq_shared_array<int>& values) {
  m_arrays[name] = Texts(values, [](int v) { return settings_text::FormatInt64(v); });
}

void CZNQProjectSettings::SetDoubleArrayValue(const wchar_t* name, const znq_shared_array<double>& values) {
  m_arrays[name] = Texts(values, settings_text::FormatDouble);
}

void CZNQProjectSettings::SetDoubleVector(const wchar_t* name, const std::vector<double>& values) {
  m_arrays[name] = Texts(values, settings_text::FormatDouble);
}

void CZNQProjectSettings::SetStringVector(const wchar_t* name, const std::vector<CZNQString>& values) {
  m_arrays[name] = Texts(values, [](const CZNQString& v) { return v.str(); });
}

// --- child lists

void CZNQProjectSettings::SetChildAt(const wchar_t* name, const CZNQProjectSettings& child, int index) {
  if (index < 0) return;
  // Copy first (once): `child` may live inside the list that is about to grow.
  SetChildAt(name, CZNQProjectSettings(child), index);
}

void CZNQProjectSettings::SetChildAt(const wchar_t* name, CZNQProjectSettings&& child, int index) {
  if (index < 0) return;
  // Take the data out first: `child` may live inside the list that is about to grow.
  CZNQProjectSettings taken(std::move(child));
  auto& list = m_children[name];
  if (list.size() < static_cast<std::size_t>(index) + 1) list.resize(static_cast<std::size_t>(index) + 1);
  list[static_cast<std::size_t>(index)] = std::move(taken);  // the slot keeps its weak self pointer
}

void CZNQProjectSettings::SetChildren(const wchar_t* name, const std::vector<CZNQProjectSettings>& children) {
  std::vector<CZNQProjectSettings> copies(children);
  m_children[name].swap(copies);
}

void CZNQProjectSettings::SetChildren(const wchar_t* name, std::vector<CZNQProjectSettings>&& children) {
  // Taken out first: the vector may be a list of this node, replaced below.
  std::vector<CZNQProjectSettings> taken(std::move(children));
  children.clear();
  m_children[name].swap(taken);
}

// --- getters

SettingsMiss& LastSettingsMiss() {
  thread_local SettingsMiss miss;
  return miss;
}

namespace {
template <class T>
const T* Noted(const T* found, const wchar_t* name) {
  std::size_t n = 0;
  for (; name && name[n] && n + 1 < std::size(t_lastLooked); ++n) t_lastLooked[n] = name[n];
  t_lastLooked[n] = L'\0';
  if (!found) LastSettingsMiss() = {t_lastLooked, false};
  return found;
}
}  // namespace

const std::wstring* CZNQProjectSettings::FindValue(const wchar_t* name) const {
  return Noted(Find(m_values, name), name);
}

const std::vector<std::wstring>* CZNQProjectSettings::FindArray(const wchar_t* name) const {
  return Noted(Find(m_arrays, name), name);
}

bool CZNQProjectSettings::GetBool(const wchar_t* name, bool& out) const {
  out = false;
  const auto* text = FindValue(name);
  if (!text) return false;
  const auto v = settings_text::ParseInt(*text);
  if (!v) return false;
  out = *v != 0;
  return true;
}

bool CZNQProjectSettings::GetInt(const wchar_t* name, int& out) const {
  return Convert(FindValue(name), settings_text::ParseInt, out);
}

bool CZNQProjectSettings::GetInt64(const wchar_t* name, std::uint64_t& out) const {
  return Convert(FindValue(name), settings_text::ParseUInt64, out);
}

bool CZNQProjectSettings::GetInt64(const wchar_t* name, unsigned long long& out) const {
  std::uint64_t v = 0;
  if (!GetInt64(name, v)) return false;
  out = v;
  return true;
}

bool CZNQProjectSettings::GetInt64(const wchar_t* name, std::int64_t& out) const {
  return Convert(FindValue(name), settings_text::ParseInt64, out);
}

bool CZNQProjectSettings::GetInt64(const wchar_t* name, long long& out) const {
  std::int64_t v = 0;
  if (!GetInt64(name, v)) return false;
  out = v;
  return true;
}

bool CZNQProjectSettings::GetDouble(const wchar_t* name, double& out) const {
  return Convert(FindValue(name), settings_text::ParseDouble, out);
}

bool CZNQProjectSettings::GetString(const wchar_t* name, std::wstring& out) const {
  const auto* text = FindValue(name);
  if (!text) return false;
  out = *text;
  return true;
}

bool CZNQProjectSettings::GetString(const wchar_t* name, CZNQString& out) const {
  out.clear();
  const auto* text = FindValue(name);
  if (!text) return false;
  out = CZNQString(*text);
  return true;
}

bool CZNQProjectSettings::GetDoubleVector(const wchar_t* name, std::vector<double>& out) const {
  return ConvertAll(FindArray(name), settings_text::ParseDouble, out);
}

bool CZNQProjectSettings::GetDoubleArray(const wchar_t* name, znq_shared_array<double>& out) const {
  std::vector<double> values;
  if (!GetDoubleVector(name, values)) return false;
  if (!out.is_shared() && out.size() == values.size()) {
    std::copy(values.begin(), values.end(), out.begin());
  } else {
    out = znq_shared_array<double>(std::move(values));
  }
  return true;
}

bool CZNQProjectSettings::GetIntVector(const wchar_t* name, std::vector<int>& out) const {
  return ConvertAll(FindArray(name), settings_text::ParseInt, out);
}

bool CZNQProjectSettings::GetStringVector(const wchar_t* name, std::vector<CZNQString>& out) const {
  const auto* texts = FindArray(name);
  if (!texts) return false;
  out.assign(texts->begin(), texts->end());
  return true;
}

bool CZNQProjectSettings::GetStringArray(const wchar_t* name, std::vector<CZNQString>& out) const {
  out.clear();
  return GetStringVector(name, out);
}

bool CZNQProjectSettings::GetStringArray(const wchar_t* name, znq_shared_array<CZNQString>& out) const {
  out.clear();
  const auto* texts = FindArray(name);
  if (!texts) return false;
  out.assign(texts->begin(), texts->end());
  return true;
}

bool CZNQProjectSettings::GetChild(const wchar_t* name, CZNQProjectSettings& out, int index) const {
  // A missing child node is a miss of its key as a missing value is.
  const auto* list = Noted(Find(m_children, name), name);
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
    LastSettingsMiss() = {t_lastLooked, false};
    return false;
  }
  out.Assign((*list)[static_cast<std::size_t>(index)]);
  return true;
}

bool CZNQProjectSettings::GetChildren(const wchar_t* name, std::vector<CZNQProjectSettings>& out) const {
  const auto* list = Find(m_children, name);
  if (!list) return false;
  if (&out == list) return true;
  // Copy before replacing: the list may belong to a node inside `out`.
  std::vector<CZNQProjectSettings> copies(*list);
  out.swap(copies);
  return true;
}
