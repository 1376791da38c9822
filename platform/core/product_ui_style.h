// The product's UI style object, which the product-dependent functions hand out: style colours
// and flags, the CAD look, the icon size and the path object. One provider per process, so that
// every module (the panels and the controls beneath them) asks the same style.
#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/core/product_functions.h"

/// The product's UI style object (operation numbers in comments).
class IZNQProductUIStyle {
 public:
  virtual ~IZNQProductUIStyle() = default;
  virtual bool GetColor(int id, int& colour) = 0;  // 13
  virtual bool GetFlag(int id, bool& flag) = 0;    // 15
  /// Op 21: the CAD look and two further values; op 25: the icon size.
  virtual void GetCadLook(int& look, int& a, int& b) = 0;
  virtual void GetIconSize(int& width, int& height) = 0;
  /// The path of the style's path object (the open project's file); false without one.
  virtual bool GetPath(std::wstring& path) {
    (void)path;
    return false;
  }
};

namespace platform::core {

/// Where the UI style comes from: the product's functions hand it out; the platform's
/// declaration of those functions carries no such operation, so the host installs it here.
using ProductUIStyleProvider = std::function<boost::shared_ptr<IZNQProductUIStyle>()>;
/// Installs provider (an empty one: no style); returns the one it replaces, for a caller that
/// sets a style for a while to put back. Until one is installed the stand-in style serves.
PLATFORM_CORE_API ProductUIStyleProvider SetProductUIStyleProvider(ProductUIStyleProvider provider);
/// Whether a provider is installed.
PLATFORM_CORE_API bool StyleProviderInstalled();
/// The product's UI style: empty without product-dependent functions or without a provider.
PLATFORM_CORE_API boost::shared_ptr<IZNQProductUIStyle> ProductUIStyle();
/// The product's stand-in UI style: the default CAD look, 16-pixel icons, white style colours.
PLATFORM_CORE_API boost::shared_ptr<IZNQProductUIStyle> MakeStandinUIStyle();

}  // namespace platform::core
