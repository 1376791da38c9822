// The check-geometry results panel's toolbar: OK, stop, check geometry, lids and leak tracking
// beside the close, maximise and pin buttons, with an enabled state per command that the frame
// sets as a check runs.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "platform/host/check_geometry.h"

namespace check_geometry_panel {

/// The panel's commands.
enum CheckGeomCommand : int {
  kCmdAccept = 5061,
  kCmdStop = 5093,
  kCmdCheckGeometry = 5507,
  kCmdLids = 5506,
  kCmdLeakTracking = 13614,
  kCmdPin = 5503,
};

/// The panel's texts by module string id; empty for an id it does not use.
std::wstring Text(int id);

class CCheckGeomResultsToolBar : public CMVToolBarEx {
 public:
  CCheckGeomResultsToolBar(boost::shared_ptr<IZNQUnknown> companion, boost::shared_ptr<IZNQUICheckGeomResults> results);
  ~CCheckGeomResultsToolBar() override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void SetCommandEnabled(int id, bool enabled);
  /// The update rule's answer for a command (the panel host enables every command first).
  bool IsCommandEnabled(int id);

 private:
  std::map<int, bool> states_;
  boost::shared_ptr<IZNQUnknown> companion_;
  boost::shared_ptr<IZNQUICheckGeomResults> results_;
};

}  // namespace check_geometry_panel
