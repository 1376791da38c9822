// The progress strip stand-in of the product UI: position, text and a stop request, set from
// any thread (a running load reads the stop request after each step); the strip's window
// redraws on its own thread.
#pragma once

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "platform/winapi/winapi.h"

namespace znq_controls {

class IZNQProgressCtrl {
 public:
  virtual ~IZNQProgressCtrl() = default;
  /// The done fraction, kept within 0..1 (not a number counts as 0).
  virtual void SetPos(double fraction) = 0;
  virtual bool IsStopRequested() = 0;
  virtual void SetStopRequested(bool stop) = 0;
  virtual void SetText(const wchar_t* text) = 0;
  /// The panels' names: set-up once after creation (0), the bar shown, the done fraction, and a
  /// second fraction (the current step's), kept within 0..1.
  virtual void Configure(int) {}
  virtual void SetBarFlag(bool) {}
  virtual void SetPosition(double fraction) { SetPos(fraction); }
  virtual void SetSecondaryPosition(double fraction) { (void)fraction; }
};

/// Makes the strip as a child of the window in `parent` (an HWND); empty when `parent` holds
/// no window. Release it on the thread of its window.
boost::shared_ptr<IZNQProgressCtrl> CreateProgressCtrl(const boost::any& parent);

}  // namespace znq_controls

namespace host {

/// What a strip shows now, for tests and the scenarios.
struct ProgressState {
  double fraction = 0;
  double secondary = 0;
  std::wstring text;
  bool stop = false;
};
ProgressState ReadProgress(znq_controls::IZNQProgressCtrl& strip);
/// The strip's window.
HWND ProgressWindow(znq_controls::IZNQProgressCtrl& strip);

}  // namespace host
