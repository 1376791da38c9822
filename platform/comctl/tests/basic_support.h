// A recording parent window for control tests: it logs the notifications its children send and
// answers WM_CTLCOLOR*, UDN_DELTAPOS and WM_MEASUREITEM as a test asks.
#pragma once

#include <string>
#include <vector>

#include "platform/comctl/comctl.h"
#include "platform/uitest/uitest.h"

namespace comctl_test {

struct Event {
  UINT msg = 0;
  UINT code = 0;  // WM_COMMAND notification code, WM_NOTIFY code, WM_CTLCOLOR* message
  int id = 0;
  int value = 0;  // iDelta, itemState, itemID or the scroll code
  int extra = 0;  // iPos, itemID, or the scroll position
};

struct Recorder {
  std::vector<Event> events;
  HBRUSH brush = nullptr;    // answer to every WM_CTLCOLOR*
  LRESULT delta_answer = 0;  // answer to UDN_DELTAPOS
  UINT field_height = 0;     // answer to WM_MEASUREITEM of itemID -1 (0: leave it)
  UINT item_height = 0;      // answer to the other WM_MEASUREITEM (0: leave it)
  /// WM_COMMAND codes sent by the control with this id, in order.
  std::vector<UINT> Codes(int id) const;
  /// Events of one message.
  std::vector<Event> Of(UINT msg) const;
  void Clear() { events.clear(); }
};

Recorder& Rec();

/// Fixture: a visible 400 x 300 top-level window at (100, 100) that records, with every
/// control class registered.
class Controls : public ui::test::Desktop {
 protected:
  void SetUp() override;
  void TearDown() override;
  HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
             DWORD exstyle = 0);
  /// Client point (x, y) of h on the screen.
  static POINT At(HWND h, int x, int y) { return ui::test::Input::At(h, x, y); }
  HWND parent_ = nullptr;
};

/// The window's text.
std::wstring Text(HWND h);

}  // namespace comctl_test
