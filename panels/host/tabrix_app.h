// The module's application object: start-up (UI resource path, get-message hook, colour mode)
// and shutdown, and the small UI-style services the panels share.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "common/services/product_settings.h"
#include "platform/core/product_ui_style.h"
#include "platform/mfc/afx.h"

/// The UI style's provider lives with the product-dependent functions (one per process).
using platform::core::ProductUIStyleProvider;
using platform::core::SetProductUIStyleProvider;
using platform::core::StyleProviderInstalled;
using platform::core::MakeStandinUIStyle;
/// The product's UI style; empty without the product-dependent functions or a provider.
boost::shared_ptr<IZNQProductUIStyle> GetProductUIStyle();
/// A named bitmap of the product's bitmap library in the style's look and size; null (after a
/// "Can't load bitmap" message) when it cannot be loaded, null without a message without a style.
HBITMAP LoadNamedBitmap(const wchar_t* bitmapName, bool opaque);
/// A named bitmap of the bitmap library resolved for a CAD look and an icon size, scaled to
/// that size when the library's nearest differs, as a 24-bit bitmap: pixels with alpha at most
/// 150 are white, the others keep their colour. Null without a message when it is not there.
HBITMAP LoadLibraryBitmap(const wchar_t* bitmapName, int look, int size);

class CTabrixApp : public mfc::CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
  /// The two chart colours of the product UI style under colour mode 2; false (both white)
  /// otherwise.
  bool GetStyleColors(int& first, int& second);
  /// Arial 9 pt black, then the user's results font.
  services::FontRecord GetDefaultFontSettings();
  /// Mouse messages over the current control come here from the module's message hook, so that
  /// tips and bars see them although the host runs the loop.
  BOOL PreTranslateMessage(MSG* msg) override {
    ++preTranslated;
    return mfc::CWinApp::PreTranslateMessage(msg);
  }
  int colourMode = 8;
  int preTranslated = 0;
};

/// The module's application object.
CTabrixApp& TabrixApp();
