// The import-data panel's toolbar: import the checked data, scan the model again, stop, and one
// toggle per data kind when the host offers all three; it keeps the commands' enabled states,
// the kinds' inclusion flags and the panel's running flag for the frame.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "platform/host/import_data.h"

namespace import_data_panel {

/// The panel's commands.
enum ImportCommand : int {
  kCmdImport = 41021,
  kCmdFind = 41013,
  kCmdStop = 41014,
  kCmdMaterial = 41015,
  kCmdSource = 41016,
  kCmdPcb = 41017,
  kCmdImportOne = 41057,
};

/// The panel's texts by module string id; empty for an id it does not use.
std::wstring Text(int id);

class CImportDataFromModelFrame;

class CImportDataFromModelToolBar : public CMVToolBarEx {
 public:
  CImportDataFromModelToolBar(const boost::shared_ptr<IZNQUIImportDataFromModel>& host, CImportDataFromModelFrame* frame);
  ~CImportDataFromModelToolBar() override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;

  void SetCommandState(int id, int state) { states_[id] = state; }
  bool IsRunning() const { return running_; }
  void SetRunning(bool running) { running_ = running; }
  bool HasThreeKinds() const { return threeKinds_; }
  /// The inclusion flag of a kind (a kind not yet in the map is added as excluded).
  bool& Included(int kind) { return inclusion_[kind]; }
  bool HasInclusion(int kind) const { return inclusion_.count(kind) > 0; }

  static int KindToCommand(int kind);
  static int CommandToKind(int id);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void UpdateKindCheck(mfc::CCmdUI* ui);

  std::map<int, bool> inclusion_;
  std::map<int, int> states_;
  boost::shared_ptr<IZNQUIImportDataFromModel> host_;
  bool running_ = false;
  CImportDataFromModelFrame* frame_;
  bool threeKinds_ = false;
};

}  // namespace import_data_panel
