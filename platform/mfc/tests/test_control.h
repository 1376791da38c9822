// The identities of the test control module's gauge control.
#pragma once

#include "platform/base/guid.h"

namespace test_control {
// {6A1E4C52-0B7D-4E8A-9F31-2C5D8E7A1B01}
inline constexpr GUID kClsid{0x6A1E4C52, 0x0B7D, 0x4E8A, {0x9F, 0x31, 0x2C, 0x5D, 0x8E, 0x7A, 0x1B, 0x01}};
// {6A1E4C52-0B7D-4E8A-9F31-2C5D8E7A1B02}
inline constexpr GUID kEvents{0x6A1E4C52, 0x0B7D, 0x4E8A, {0x9F, 0x31, 0x2C, 0x5D, 0x8E, 0x7A, 0x1B, 0x02}};
inline constexpr const wchar_t* kProgId = L"Tarnwell.TestGauge.1";
inline constexpr int kDispValue = 1, kDispReset = 2, kDispCaption = 3;
/// Notify (4): the gauge's window tells its parent what a button's window would (a click, a
/// notification, an item to draw, a colour request, a scroll) and answers what came back, as
/// "click 1, notify 7, draw 1, colour 1, scroll 0".
inline constexpr int kDispNotify = 4;
inline constexpr int kEventValueChanged = 1;
}  // namespace test_control
