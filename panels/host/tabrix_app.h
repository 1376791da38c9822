// The module's application object: start-up (UI resource path, get-message hook, colour mode)
// and shutdown, and the small UI-style services the panels share.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "common/services/product_settings.h"
#include "platform/mfc/afx.h"

/// The product's UI style object, as the panel host asks it (operation numbers in comments).
class IZNQProductUIStyle {
 public:
  virtual ~IZNQProductUIStyle() = default;
  virtual bool GetColor(int id, int& colour) = 0;  // 13
  virtual bool GetFlag(int id, bool& flag) = 0;    // 15
  /// Op 21: the CAD look and two further values; op 25: the icon size.
  virtual void GetCadLook(int& look, int& a, int& b) = 0;
  virtual void GetIconSize(int& width, int& height) = 0;
};

/// Where the UI style comes from: the product's functions hand it out; the platform's
/// declaration of those functions carries no such operation, so the host installs it here.
using ProductUIStyleProvider = std::function<boost::shared_ptr<IZNQProductUIStyle>()>;
/// Installs provider (an empty one: no style); returns the one it replaces, for a caller that
/// sets a style for a while to put back.
ProductUIStyleProvider SetProductUIStyleProvider(ProductUIStyleProvider provider);
/// Whether a provider is installed.
bool StyleProviderInstalled();
/// The product's UI style; empty without one.
boost::shared_ptr<IZNQProductUIStyle> GetProductUIStyle();
/// A named bitmap of the product's bitmap library in the style's look and size; null (after a
/// "Can't load bitmap" message) when it cannot be loaded, null without a message without a style.
HBITMAP LoadNamedBitmap(const wchar_t* bitmapName, bool opaque);
/// A named bitmap of the bitmap library resolved for a CAD look and an icon size, scaled to
/// that size when the library's nearest differs, as a 24-bit bitmap: pixels with alpha at most
/// 150 are white, the others keep their colour. Null without a message when it is not there.
HBITMAP LoadLibraryBitmap(const wchar_t* bitmapName, int look, int size);
/// The product's stand-in UI style: the default CAD look, 16-pixel icons, white style colours.
/// The module's start-up installs it as the provider when the host installed none.
boost::shared_ptr<IZNQProductUIStyle> MakeStandinUIStyle();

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
