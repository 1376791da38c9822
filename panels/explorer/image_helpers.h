// Pictures of the panel library from PNG resources: keeping the imaging layer started while
// something needs it, loading a named resource as a bitmap, and the grey twin of an icon.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/winapi/types.h"

namespace Gdiplus {
class Bitmap;
}

/// Keeps the imaging layer started while any instance lives (module-wide use count).
class CGdiplusInitializer {
 public:
  CGdiplusInitializer();
  ~CGdiplusInitializer();
  CGdiplusInitializer(const CGdiplusInitializer&) = delete;
  CGdiplusInitializer& operator=(const CGdiplusInitializer&) = delete;
  /// Whether the imaging layer is running (a token is held).
  static bool Running();
};

/// Resource kinds: 0 the custom type "BITMAP", 5 "PNG"; anything else finds nothing.
inline constexpr int kResourceKindBitmap = 0;
inline constexpr int kResourceKindPng = 5;

/// The named resource of that kind decoded as a bitmap; empty when any step fails.
boost::shared_ptr<Gdiplus::Bitmap> LoadGdiplusBitmapFromResource(HMODULE module, int kind, const wchar_t* name);
/// The grey copy: each pixel's blue, green and red become their mean (integer), alpha kept.
boost::shared_ptr<Gdiplus::Bitmap> MakeGrayscaleBitmap(const boost::shared_ptr<Gdiplus::Bitmap>& source);
