// The per-frame loader of named pictures: a picture name becomes a bitmap handle of the UI
// style's size and CAD look, cached by name when asked; the manager owns every handle it hands
// out and deletes them when it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

/// A PNG resource (kind 5) of the module as a 32-bit bitmap with its alpha; null on failure.
HBITMAP LoadResourceImageAsHBitmap(HMODULE module, int kind, const wchar_t* resourceName);

namespace znq_res {

class BitmapsManager {
 public:
  /// size: the pictures' size in pixels; look: the CAD look, -1 for plain resource names.
  BitmapsManager(int width, int height, int look) : width_(width), height_(height), look_(look) {}
  ~BitmapsManager() = default;
  BitmapsManager(const BitmapsManager&) = delete;
  BitmapsManager& operator=(const BitmapsManager&) = delete;

  /// The named picture; null (with a product log line) when neither its sized name nor the
  /// plain one can be loaded. to24Bit: onto white, pixels of alpha below 151 white.
  HBITMAP LoadBitmapW(const wchar_t* name, bool nextSize, bool cache, bool to24Bit);
  /// Where resources come from (the bitmap library by default); tests give their own.
  using Loader = std::function<HBITMAP(const std::wstring& resourceName)>;
  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  std::size_t OwnedCount() const { return owned_.size(); }
  std::size_t CachedCount() const { return cache_.size(); }
  /// The pictures' size in pixels, as constructed.
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_, look_;
  Loader loader_;
  std::vector<std::shared_ptr<void>> owned_;
  std::map<std::wstring, std::shared_ptr<void>> cache_;
};

/// The ROM panels' pictures: the product's bitmap library when it has the resource, else the
/// panels' own pictures module ("RomPanels_res").
BitmapsManager::Loader PanelPicturesLoader();

/// A 24-bit copy of a 32-bit bitmap: pixels of alpha below 151 white, the others their colour;
/// null when the source is no 32-bit bitmap with pixels.
HBITMAP To24BitOnWhite(HBITMAP source);

}  // namespace znq_res
