/*
 * Keeps a short list of file paths in memory and mirrors it in numbered string values under one
 * registry key of the current user. Load replaces the memory list with the stored one, while Add
 * and Remove change the memory list and then write all of it back through Save. Load therefore has
 * to come before the first change, or the stored entries are overwritten.
 */
#include "calculator/view/recent_files.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/registry/registry.h"

namespace numaro {

namespace {
std::wstring EntryName(std::size_t i) { return L"File" + std::to_wstring(i + 1); }
}  // namespace

RecentFileList::RecentFileList(std::wstring program)
    : key_(L"Software\\Tarnwell\\" + program + L"\\Recent File List") {}

void RecentFileList::Load() {
  files_.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (std::size_t i = 0; i < kSize; ++i) {
    const std::wstring name = EntryName(i);
    DWORD type = 0, bytes = 0;
    // The first query asks just for the type and size; values other than REG_SZ are skipped, and
    // later entries move up to close the gap.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
      continue;
    // One character more than the stored size, zero-filled, ends the text even if it was stored
    // without a NUL: 10 bytes give 6 characters.
    std::wstring text(bytes / 2 + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * 2);
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
      continue;
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    if (!text.empty()) files_.push_back(platform::PathFromWide(text));
  }
  RegCloseKey(key);
}

void RecentFileList::Add(const std::filesystem::path& file) {
  // Paths are compared as spelled, so two spellings of one file count as two entries.
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
  files_.insert(files_.begin(), file);
  if (files_.size() > kSize) files_.resize(kSize);
  Save();
}

void RecentFileList::Remove(const std::filesystem::path& file) {
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
  Save();
}

std::wstring RecentFileList::MenuText(std::size_t i) const {
  if (i >= files_.size()) return {};
  return L"&" + std::to_wstring(i + 1) + L" " + platform::WidePath(files_[i].filename());
}

void RecentFileList::Save() const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  for (std::size_t i = 0; i < kSize; ++i) {
    const std::wstring name = EntryName(i);
    if (i >= files_.size()) {
      // Values past the end of a shortened list are deleted, or the next Load would bring the old
      // entries back.
      RegDeleteValueW(key, name.c_str());
      continue;
    }
    const std::wstring text = platform::WidePath(files_[i]);
    // String byte counts are two per UTF-16 unit, with the terminating NUL.
    const DWORD bytes = static_cast<DWORD>((platform::ToUtf16(text).size() + 1) * 2);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  }
  RegCloseKey(key);
}

}  // namespace numaro
