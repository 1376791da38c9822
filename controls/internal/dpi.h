// The DPI functions Widgora compiles in, and the twips per screen pixel the grid uses.
#pragma once

namespace widgora {

/// True when QVD_SCREEN_LOG_PIXELS is set (decided once per process).
bool IsDpiAware();
/// The screen's logical pixels per inch: QVD_SCREEN_LOG_PIXELS when it holds a positive
/// number, else the screen's own value, else 96. Asked anew at each call.
int GetScreenLogPixels();
/// GetScreenLogPixels() / 96.
float GetDpiScaleFactor();
/// n x GetDpiScaleFactor() truncated when DPI-aware, else n.
int ScaleForDpi(int n);
/// Twips per screen pixel (15 when the screen gives no value); computed once.
int TwipsPerPixelX();
int TwipsPerPixelY();
/// MulDiv(GetScreenLogPixels(), int(twips), 1440).
int TwipsToPixels(double twips);

namespace internal {
/// Forgets the cached twips factors (tests that change the screen).
void ResetTwipsCache();
}  // namespace internal

}  // namespace widgora
