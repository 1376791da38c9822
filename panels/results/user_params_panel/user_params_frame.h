// The user-parameters panel: the user-parameter table in a grid beside a flyout column, over the
// host's user-parameters manager. The table's editing rules are the user-parameter logic's; the
// panel creates the logic, routes the toolbar's commands to it, keeps the set taken at opening
// (handed back when the user closes without confirming) and asks about inconsistent units.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/explorer/user_params/user_params_logic.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/check_combo.h"
#include "panels/host/grid_frames.h"
#include "panels/host/host_services.h"
#include "panels/host/mv_frame.h"
#include "panels/host/mv_toolbar.h"

namespace ParametricStudy {
class Splitter;
}
class IZNQGUIProject;

namespace user_params_panel {

/// The panel's commands.
enum UserParamsCommand : int {
  kCmdRemove = 184,
  kCmdUndo = 287,
  kCmdAdd = 291,
  kCmdCopy = 5044,
  kCmdCopyAll = 5045,
  kCmdPaste = 5050,
  kCmdEditInHost = 5066,
  kCmdClose = 5091,
  kCmdOk = 5502,
  kCmdApply = 16849,
  kGroupFilter = 45222,
  // The units pane's OK: the flyout's button 1.
  kUnitsPaneOk = 1,
};

/// The panel host's factory entry of the user-parameters panel.
inline constexpr int kUserParamsTabrixEntry = 16;

/// A project item other than a user parameter that expressions may reference.
class IUserParamsExternalItem {
 public:
  virtual ~IUserParamsExternalItem() = default;
  virtual std::wstring GetName() = 0;
  virtual std::wstring GetValueText(const boost::shared_ptr<IZNQGUIProject>& project) = 0;
};

/// The host's user-parameters manager with its operations (the factory only probes the marker).
class IUserParamsManager : public IZNQUIUserParamsMgr {
 public:
  using Session = boost::shared_ptr<void>;
  using Cleanup = std::function<void(const Session&)>;
  using Completion = std::function<void(bool accepted)>;
  virtual znq_shared_array<ParamPtr> GetParameters() = 0;
  /// Takes the set back; false when the host refuses it (its project would not hold it), with
  /// the reason for the user in `refusal` and the host's parameters as they were.
  virtual bool SetParameters(const znq_shared_array<ParamPtr>& parameters, std::wstring& refusal) = 0;
  /// A copy of the parameter that later edits of the original leave alone; empty when it fails.
  virtual ParamPtr Clone(const ParamPtr& parameter) = 0;
  virtual void GetItemName(std::wstring& origin, const ParamPtr& parameter) = 0;
  virtual bool IsParameterLocked(const ParamPtr& parameter) = 0;
  virtual bool IsNameTaken(const std::wstring& id, const std::wstring& name) = 0;
  virtual void CreateParameter(ParamPtr& parameter) = 0;
  virtual int GetHostValue(const ParamPtr& parameter, bool& known) = 0;
  virtual boost::shared_ptr<IUnitsSystem> GetUnitsSystem() = 0;
  virtual bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>& units, const std::wstring& in, int quantity,
                                bool toDisplay, std::wstring& out) = 0;
  virtual std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsA() = 0;
  virtual std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsB() = 0;
  /// Tells the host's project that the parameter is about to be edited there (what the project
  /// makes ready is its own); called just before BeginHostEdit.
  virtual void PrepareParameterEdit(const ParamPtr& parameter) = 0;
  /// Starts the host's own edit of the parameter; completion is called when that edit ends.
  virtual void BeginHostEdit(const ParamPtr& parameter, const Completion& completion, Session& session,
                             Cleanup& cleanup) = 0;
};

class CUserParamsFrame;
class CUIMockup;

class CUserParamsToolBar : public CMVToolBarEx {
 public:
  struct FilterItem {
    std::wstring group;
    bool state = true;
  };
  explicit CUserParamsToolBar(CUserParamsFrame* frame);
  ~CUserParamsToolBar() override;
  void RepositionControls() override;
  void AddSystemButtons() override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;

  void UpdateParametersCombo();
  void OnComboCheckChanged();
  void SetCommandEnabled(int id, bool enabled);
  bool IsCommandEnabled(int id) const;
  CCheckComboBox& Filter() { return filter_; }
  const std::vector<FilterItem>& FilterItems() const { return items_; }

 private:
  std::map<int, bool> states_;
  CUserParamsFrame* frame_;
  CCheckComboBox filter_;
  std::vector<FilterItem> items_;
};

class CUserParamPaneDialog {
 public:
  explicit CUserParamPaneDialog(const boost::shared_ptr<IZNQGUIProject>& project) : project_(project) {}
  virtual ~CUserParamPaneDialog();
  virtual void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) = 0;
  void SetCloseCallback(const std::function<void()>& callback) { close_ = callback; }

 protected:
  boost::shared_ptr<IZNQGUIProject> project_;
  std::list<FlyoutConnection> connections_;
  std::function<void()> close_;
};

class CWrogUnitMessagePaneDialog : public CUserParamPaneDialog {
 public:
  CWrogUnitMessagePaneDialog(const boost::shared_ptr<IZNQGUIProject>& project, CUserParamsFrame* frame);
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  /// 0 keep editing, 1 accept this time, 2 accept and stop asking.
  int GetChoice();
  void OnOk();
  void OnCancel();
  IZNQParametricStudyFlyoutRadioBtn* Radio(int i) const { return i >= 0 && i < 3 ? radios_[i].get() : nullptr; }

 private:
  void Check(int index);
  boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> text_;
  boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn> radios_[3];
  CUserParamsFrame* frame_;
  bool confirmed_ = false;
};

class CUserParamsFrame : public CMVFrame,
                         public ParametricStudy::FlyoutPaneManipulator,
                         public ParametricStudy::EventsHandler {
 public:
  CUserParamsFrame();
  ~CUserParamsFrame() override;

  void UpdateContent() override;
  bool CanCopy() override { return false; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  bool OnOk() override;
  void OnLayout(bool flag) override;
  void ShowFlyoutPane(bool show) override;
  int GetFlyoutPaneWidth() override;
  void SetFlyoutPaneWidth(int width) override;
  int LeastTableWidth() const;
  void PlaceFlyout(int panelWidth);
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

  void OnWrongUnitsPaneClosed();
  znq_shared_array<user_params_logic::IUserParamsLogic::External> BuildExternals();

  FlexGrid::IFlexGrid* Grid() const { return grid_.grid.get(); }
  CUserParamsToolBar* Toolbar() const { return toolbar_; }
  boost::shared_ptr<IUserParamsManager> Manager() const { return manager_; }
  boost::shared_ptr<user_params_logic::IUserParamsLogic> Logic() const { return logic_; }
  CUserParamPaneDialog* Pane() const { return pane_.get(); }
  ParametricStudy::Flyout::Dialog* Flyout() const { return flyout_.get(); }
  ParametricStudy::Splitter* FlyoutSplitter() const { return splitter_.get(); }
  const znq_shared_array<ParamPtr>& Snapshot() const { return snapshot_; }
  boost::shared_ptr<IZNQGUIProject> Project() const;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void TakeSnapshot();
  void Accept();
  void UnitsCheck();

  boost::shared_ptr<CUIMockup> adapter_;
  boost::shared_ptr<user_params_logic::IUserParamsLogic> logic_;
  boost::shared_ptr<IUserParamsManager> manager_;
  CMVFlexGrid grid_;
  CUserParamsToolBar* toolbar_ = nullptr;
  std::unique_ptr<ParametricStudy::Splitter> splitter_;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> flyout_;
  znq_shared_array<ParamPtr> snapshot_;
  boost::shared_ptr<CUserParamPaneDialog> pane_;
  bool loaded_ = false;
};

/// The chosen menu command as an index into a menu of count entries (commands 1000 + i); -1 for none.
int MenuChoiceToIndex(UINT chosen, int count);

/// Puts the user-parameters panel into the panel host's factory; Unregister brings the stand-in back.
void RegisterUserParamsTabrixEntry();
void UnregisterUserParamsTabrixEntry();

}  // namespace user_params_panel
