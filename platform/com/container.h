// A container for controls: makes controls by ProgID or CLSID in site windows (for dialog
// templates whose class is "progid:..." or "clsid:{...}", through the dialog manager's control
// factory), applies their persisted properties, gives them a client site with ambient
// properties, and records the events they fire, by DISPID.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"

namespace platform::com {

/// One event a hosted control fired.
struct RecordedEvent {
  int control_id = 0;  ///< the site window's control id
  DISPID id = 0;
  std::vector<_variant_t> args;  ///< in the caller's order
};

/// The site window class the container makes ("TarnwellControlSite"); the control's own
/// window fills it.
inline constexpr const wchar_t* kControlSiteClass = L"TarnwellControlSite";

class PLATFORM_COM_API ControlContainer {
 public:
  /// Installs itself as the dialog manager's factory of hosted controls (removed again on
  /// destruction).
  ControlContainer();
  ~ControlContainer();
  ControlContainer(const ControlContainer&) = delete;
  ControlContainer& operator=(const ControlContainer&) = delete;

  /// Makes the control named by cls ("progid:X", "clsid:{...}", a ProgID or a "{CLSID}") in a
  /// new site window (child of parent, with id, at rect in pixels), loads props into it, sets
  /// its client site, in-place activates it and advises to its event interface. The site window,
  /// or null with the reason in *hr.
  HWND CreateControl(HWND parent, int id, std::wstring_view cls, const RECT& rect, const PropertyMap& props,
                     HRESULT* hr = nullptr);
  /// The control hosted in a site window (AddRef'd), or null.
  IUnknown* ControlOf(HWND site) const;
  /// The control's IDispatch (AddRef'd), or null.
  IDispatch* DispatchOf(HWND site) const;
  /// Sites made by this container and still alive.
  std::vector<HWND> Sites() const;

  /// Events received so far, in order.
  const std::vector<RecordedEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  /// Called for every event as it arrives (after it is recorded); may destroy the site.
  void SetEventHandler(std::function<void(HWND site, const RecordedEvent&)> handler) {
    handler_ = std::move(handler);
  }

  /// Closes and releases the control of a site (destroying the site window does the same).
  void Close(HWND site);

  /// One hosted control (internal to the container).
  struct Site;

 private:
  friend struct ContainerAccess;
  std::vector<Site*> sites_;
  std::vector<RecordedEvent> events_;
  std::function<void(HWND, const RecordedEvent&)> handler_;
};

}  // namespace platform::com
