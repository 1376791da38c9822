// The module's application object: start-up (UI resource path, get-message hook, colour mode)
// and shutdown, and the small UI-style services the panels share.
#pragma once

#include "common/services/product_settings.h"
#include "platform/mfc/afx.h"

class CTabrixApp : public mfc::CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
  /// The two chart colours of the product UI style under colour mode 2; false (both white)
  /// otherwise.
  bool GetStyleColors(int& first, int& second);
  /// Arial 9 pt black, then the user's results font.
  services::FontRecord GetDefaultFontSettings();
  int colourMode = 8;
};

/// The module's application object.
CTabrixApp& TabrixApp();
