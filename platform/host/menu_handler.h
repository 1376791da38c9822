// The context and drop-down menu stand-in of the product UI: items with text, bitmap name,
// command, check and enabled state, tracked through the platform's menu loop (and so through
// its modal driver: scripted in tests, interactive in the presenter).
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "platform/winapi/winapi.h"

namespace znq_controls {

class IZNQ_RMBMenuHandler {
 public:
  virtual ~IZNQ_RMBMenuHandler() = default;
  /// `reserved` is taken for the callers' sake and changes nothing here. An item of command 0
  /// without text is a separator.
  virtual void AddItem(const wchar_t* text, const wchar_t* bitmapName, UINT command, bool checked, bool enabled,
                       bool reserved) = 0;
  /// Tracks the menu at (x, y) for the owner; answers the chosen command, 0 for none. Without
  /// returnChoice the chosen command is also sent to the owner as WM_COMMAND.
  virtual UINT Track(HWND owner, bool returnChoice, int x, int y) = 0;
  /// The text of the item chosen by the last Track; empty when none was.
  virtual std::wstring GetChosenText() = 0;
};

boost::shared_ptr<IZNQ_RMBMenuHandler> CreateMenu();

}  // namespace znq_controls
