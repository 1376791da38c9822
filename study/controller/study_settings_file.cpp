// Study settings text in memory and on disk.
#include "study/controller/study_settings_file.h"
#include "platform/base/text.h"
#include "platform/files/crash_point.h"

#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Low byte first, which makes the order little-endian whatever the machine's own order. Bits above
// the sixteenth are dropped, so a larger code point has to be split before it gets here.
void AppendUnit(std::vector<char>& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

std::vector<char> ToUtf16Le(const std::wstring& text) {
  std::vector<char> out;
  // Two bytes per character is the least needed; one above 0xFFFF takes four and the vector grows.
  out.reserve(text.size() * 2);
  for (const wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u >= 0x10000 && u <= 0x10FFFF) {
      // Splits a code point into a surrogate pair: 0x1F600 leaves v = 0xF600, whose upper bits
      // 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
      const std::uint32_t v = u - 0x10000;
      AppendUnit(out, 0xD800 + (v >> 10));
      AppendUnit(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendUnit(out, u);
    }
  }
  return out;
}

}  // namespace

bool WriteSettingsBytes(const CZNQProjectSettings& tree, znq_shared_array<char>& bytes) {
  const std::wstring text = tree.ToText();
  if (text.empty()) return false;
  const std::vector<char> units = ToUtf16Le(text);
  // Storage that is shared is not overwritten, since its other holders would see their bytes
  // change.
  if (bytes.size() == units.size() && !bytes.is_shared()) {
    if (!units.empty()) std::memcpy(bytes.data(), units.data(), units.size());
    return true;
  }
  bytes = znq_shared_array<char>(units);
  return true;
}

bool ReadSettingsBytes(const znq_shared_array<char>& bytes, CZNQProjectSettings& tree, std::wstring& why) {
  tree.SetConfigDir(std::wstring());
  if (bytes.size() % 2 != 0) {
    tree.m_values.clear();
    tree.m_arrays.clear();
    tree.m_children.clear();
    why = L"the study text has an odd number of bytes (" + std::to_wstring(bytes.size()) + L")";
    return false;
  }
  std::wstring text;
  text.reserve(bytes.size() / 2);
  // Read as unsigned, because a plain char may be signed and a byte from 0x80 up would then spread
  // its sign into the high bits of the unit.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = p[2 * i] | (static_cast<std::uint32_t>(p[2 * i + 1]) << 8);
    // The bound on i keeps the look at the next unit inside the array; a high surrogate in last
    // place falls through to the refusal below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const std::uint32_t low = p[2 * i + 2] | (static_cast<std::uint32_t>(p[2 * i + 3]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The reverse of the split in ToUtf16Le: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The extra step of i passes over the low half.
        text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Reached by a high surrogate with no low one after it and by a low one standing alone.
    if (u >= 0xD800 && u <= 0xDFFF) {
      CZNQProjectSettings empty;
      tree = std::move(empty);
      why = L"the study text holds an unpaired surrogate at code unit " + std::to_wstring(i);
      return false;
    }
    text += static_cast<wchar_t>(u);
  }
  if (text.empty()) {
    CZNQProjectSettings empty;
    tree = std::move(empty);
    return true;
  }
  if (!tree.LoadFromText(text)) {
    CZNQProjectSettings empty;
    tree = std::move(empty);
    why = L"the study text is damaged and was not read";
    return false;
  }
  return true;
}

bool WriteSettingsTreeFile(const CZNQProjectSettings& tree, const fs::path& path, std::wstring& why) {
  // A test can make this save fail as a full disk would.
  if (!platform::files::FailPoint("study_file_save") && tree.SaveToFile(platform::WidePath(path))) return true;
  why = L"the study file " + platform::WidePath(path) + L" could not be written";
  return false;
}

bool ReadSettingsTreeFile(CZNQProjectSettings& tree, const fs::path& path, std::wstring& why) {
  // A folder opens as a stream on this system and reads as nothing: said as what it is.
  std::error_code folderError;
  // The error_code form does not throw; a missing path gives false here and is reported by the
  // probe below.
  if (fs::is_directory(path, folderError)) {
    why = L"the file " + platform::WidePath(path) + L" is a folder";
    CZNQProjectSettings empty;
    tree = std::move(empty);
    return false;
  }
  {
    // Tells a file that cannot be opened from one that is damaged. The block closes the probe
    // before the file is loaded.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      why = L"the file " + platform::WidePath(path) + L" cannot be opened";
      CZNQProjectSettings empty;
      tree = std::move(empty);
      return false;
    }
  }
  if (!tree.LoadFromFile(platform::WidePath(path))) {
    // Taken before the tree is replaced, so the emptied tree still has its configuration folder.
    const std::wstring folder = tree.GetConfigDir();
    CZNQProjectSettings empty;
    tree = std::move(empty);
    tree.SetConfigDir(folder);
    why = L"the file " + platform::WidePath(path) + L" is damaged and was not read";
    return false;
  }
  return true;
}

std::wstring NormalizeFolderText(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out)
    if (c == L'\\') c = L'/';
  std::size_t start = out.find_first_not_of(L'/');
  // Text of separators alone counts as no folder, like empty text.
  if (start == std::wstring::npos) return {};
  out.erase(0, start);
  while (!out.empty() && out.back() == L'/') out.pop_back();
  return out;
}

std::set<std::wstring> ReferencedScenarioFolders(const CZNQProjectSettings& tree) {
  std::set<std::wstring> folders;
  // An explicit stack: a loaded tree may be deep.
  std::vector<const CZNQProjectSettings*> pending{&tree};
  while (!pending.empty()) {
    const CZNQProjectSettings* node = pending.back();
    pending.pop_back();
    const auto it = node->m_values.find(CZNQString(L"ResultsPath"));
    if (it != node->m_values.end()) {
      const std::wstring& text = it->second;
      const std::size_t bar = text.find(L'|');
      // Without a bar, find gives npos and substr takes the whole text. "\runs\s1\|x" becomes
      // "runs/s1".
      const std::wstring folder = NormalizeFolderText(text.substr(0, bar));
      if (!folder.empty()) folders.insert(folder);
    }
    for (const auto& [key, list] : node->m_children)
      for (const CZNQProjectSettings& child : list) pending.push_back(&child);
  }
  return folders;
}

std::set<int> RowsToKeepOnLoad(const std::vector<std::wstring>& currentRowFolders,
                               const std::set<std::wstring>& referenced) {
  std::set<int> rows;
  for (std::size_t i = 0; i < currentRowFolders.size(); ++i) {
    const std::wstring folder = NormalizeFolderText(currentRowFolders[i]);
    // Rows without a folder are never kept. The comparison is case-sensitive, and rows sharing a
    // referenced folder are all kept.
    if (!folder.empty() && referenced.count(folder) != 0) rows.insert(static_cast<int>(i));
  }
  return rows;
}
