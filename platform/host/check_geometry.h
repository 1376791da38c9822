// The product core's geometry check as the check-geometry results panel sees it: the check's
// notifications, its items, messages, groups and report, the commands the panel forwards, and the
// user's choices it hands back. Also the CAD host's window states the panel's toolbar asks for.
// The stand-in core implements the check (standin/geometry_check).
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQUICheckGeomResults : public virtual IZNQUnknown {
 public:
  using Notify = std::function<void()>;
  virtual boost::signals2::connection ConnectCheckFinished(const Notify& handler) = 0;
  virtual boost::signals2::connection ConnectCheckStarted(const Notify& handler) = 0;
  virtual boost::signals2::connection ConnectProgress(const std::function<void(int percent)>& handler) = 0;
  virtual boost::signals2::connection ConnectToolsEnabled(const Notify& handler) = 0;
  virtual boost::signals2::connection ConnectItemsChanged(const Notify& handler) = 0;
  virtual boost::signals2::connection ConnectMessage(
      const std::function<void(const CZNQString& name, const CZNQString& text)>& handler) = 0;
  virtual boost::signals2::connection ConnectProgressText(const std::function<void(const CZNQString&)>& handler) = 0;
  virtual boost::signals2::connection ConnectProgressDone(const Notify& handler) = 0;
  virtual boost::signals2::connection ConnectNotice(const std::function<void(const CZNQString&, bool)>& handler) = 0;
  /// The checkable items: primary and secondary names.
  virtual void GetItems(znq_shared_array<CZNQString>& primary, znq_shared_array<CZNQString>& secondary) = 0;
  /// The user's item choices: names neither checked nor selected, checked or selected, selected.
  virtual void SetItemStates(const znq_shared_array<CZNQString>& plain, const znq_shared_array<CZNQString>& marked,
                             const znq_shared_array<CZNQString>& selected) = 0;
  /// The texts of the cells the user selected in the message and group lists.
  virtual void SelectItems(const znq_shared_array<CZNQString>& texts) = 0;
  virtual void GetResultGroups(znq_shared_array<znq_shared_array<CZNQString>>& groups) = 0;
  virtual void GetReportLines(znq_shared_array<CZNQString>& lines) = 0;
  virtual void GetCheckKind(int& kind) = 0;
  virtual void GetPinned(bool& pinned) = 0;
  virtual void SetPinned(bool pinned) = 0;
  virtual void RunCheckGeometry() = 0;
  virtual void RunLids() = 0;
  virtual void StopCheck() = 0;
  virtual void Accept() = 0;
  virtual void RunLeakTracking() = 0;
  /// The panel goes: the core calls none of its handlers afterwards.
  virtual void ReleasePanel() = 0;
  /// The object the panel factory hands the toolbar (empty: none).
  virtual boost::shared_ptr<IZNQUnknown> GetCompanion() = 0;
};

/// Windows of the CAD host that panels take into account; the stand-in host sets them.
namespace ZNQ_UI {
/// Whether a property-manager window of the host is shown.
bool IsAnyPMWindowVisible();
/// Whether the host's leak-tracking window is shown.
bool IsLeakTrackingWindowVisible();
void SetPMWindowVisible(bool visible);
void SetLeakTrackingWindowVisible(bool visible);
/// Whether the host's check-geometry window is shown.
bool IsCheckGeometryWindowVisible();
void SetCheckGeometryWindowVisible(bool visible);
}  // namespace ZNQ_UI
