/*
 * Resolves a bitmap name to a resource name by probing one library for PNG resources and falling
 * back to the plain name. Lookups that need the library get it from GetBitmapsResDLL, which loads
 * it on first use or returns the module given to SetBitmapsResDLL. Those two functions share the
 * handle and the tried flag under one mutex.
 */
#include "platform/host/znq_res.h"

#include <mutex>

#include "platform/core/product_ui_style.h"
#include "platform/winapi/module.h"

namespace znq_res {

namespace {
std::mutex g_bitmaps_mu;
HMODULE g_bitmaps = nullptr;
// Set before the first load, so that a failed load is not repeated at every lookup.
bool g_bitmaps_tried = false;

bool BitmapLibraryHasPng(HMODULE module, const std::wstring& name) {
  return module && FindResourceW(module, name.c_str(), L"PNG") != nullptr;
}
}  // namespace

std::wstring FindBitmapNameRC(const std::wstring& name) { return name; }

std::wstring FindBitmapNameRC(const std::wstring& name, int look, int size) {
  if (name.empty() || look < 0) return name;
  HMODULE library = GetBitmapsResDLL();
  const std::wstring sized = name + L"_" + std::to_wstring(size);
  // For IDB_A_COPY, look 2 and size 20 this probes IDB_A_COPY_2_20, then IDB_A_COPY_20.
  for (const std::wstring& candidate : {name + L"_" + std::to_wstring(look) + L"_" + std::to_wstring(size), sized})
    if (BitmapLibraryHasPng(library, candidate)) return candidate;
  return name;
}

std::wstring FindPictureNameRC(const std::wstring& name, int look) {
  if (name.empty() || look < 0) return name;
  const std::wstring own = name + L"_" + std::to_wstring(look);
  return BitmapLibraryHasPng(GetBitmapsResDLL(), own) ? own : name;
}

int GetNextBitmapsSize(int size) {
  for (int s : kBitmapSizes)
    if (s > size) return s;
  return kBitmapSizes[std::size(kBitmapSizes) - 1];
}

std::pair<int, int> GetBestBitmapsSize() {
  std::pair<int, int> size{16, 16};
  if (const auto style = platform::core::ProductUIStyle()) style->GetIconSize(size.first, size.second);
  return size;
}

HMODULE GetBitmapsResDLL() {
  std::lock_guard lock(g_bitmaps_mu);
  if (!g_bitmaps && !g_bitmaps_tried) {
    g_bitmaps_tried = true;
    g_bitmaps = LoadLibraryExW(L"ZNQ_Bitmaps_res.dll", nullptr, 0);
  }
  return g_bitmaps;
}

void SetBitmapsResDLL(HMODULE module) {
  std::lock_guard lock(g_bitmaps_mu);
  g_bitmaps = module;
  g_bitmaps_tried = module != nullptr;
}

}  // namespace znq_res
