// Recording fakes of the study panel's frame and flyout panes for the flyout tests: every
// call lands in one shared log, so the order of pane operations and host notices shows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2.hpp>

#include "platform/base/text.h"
#include "study/controller/flyouts/flyout_connection.h"
#include "study/controller/flyouts/flyout_dlg.h"
#include "study/controller/study_interfaces.h"

namespace flyout_test {

using Log = std::vector<std::string>;

/// A pane that records its calls and keeps one clicked signal per button id.
class FakePane : public IZNQParametricStudyFlyout {
 public:
  // The name becomes the prefix of this pane's entries, which tells the panes apart in the shared
  // log. The log must outlive the pane.
  FakePane(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  // Only the last state is kept, but each call is logged, even a hide of a pane that was never
  // shown.
  long ShowPane(bool show) override {
    shown = show;
    return Note(show ? "show" : "hide");
  }
  // A null title is stored as an empty one. The entry is converted to UTF-8 because the log holds
  // narrow strings.
  long SetTitle(const wchar_t* title) override {
    this->title = title ? title : L"";
    return Note("title " + platform::ToUtf8(this->title));
  }
  long SetBackgroundColor(int kind) override { return Note("color " + std::to_string(kind)); }
  long SetHint(int kind) override { return Note("hint " + std::to_string(kind)); }
  // Like the other adders that answer 3, it leaves the caller's pointer untouched and logs
  // nothing, so a flyout gets no control from this pane.
  long AddParamSelector(boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>&, bool) override {
    return 3;
  }
  long AddGoalSelector(boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector>&) override { return 3; }
  long AddSpinEdit(boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>&) override { return 3; }
  long AddListEdit(boost::shared_ptr<IZNQParametricStudyFlyoutListEdit>&) override { return 3; }
  long AddComputerList(boost::shared_ptr<IZNQParametricStudyFlyoutComputerList>&) override { return 3; }
  long AddMaterialSelector(boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector>&, bool) override {
    return 3;
  }
  long AddSelectionBox(boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox>&, bool) override { return 3; }
  long AddCheckBox(boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox>&) override { return 3; }
  long AddStudyOptions(boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions>&, int) override { return 3; }
  long AddExperimentsOptions(boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions>&, int) override {
    return 3;
  }
  long AddCharacterizationOptions(boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions>&,
                                  int) override {
    return 3;
  }
  long SetHeaderColor(int kind) override { return Note("header color " + std::to_string(kind)); }
  // Answers success without an entry, so such a call does not show up in a test that compares the
  // whole log.
  long SetBorder(bool) override { return 0; }
  long AddComboBox(boost::shared_ptr<IZNQParametricStudyFlyoutComboBox>&) override { return 3; }
  long AddListBox(boost::shared_ptr<IZNQParametricStudyFlyoutListBox>&) override { return 3; }
  long AddTreeListBox(boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox>&) override { return 3; }
  long CreateToolbar(boost::shared_ptr<IZNQParametricStudyFlyoutToolbar>&) override { return 3; }
  long RemoveToolbar() override { return 0; }
  long AddTableEdit(boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit>&) override { return 3; }
  long AddOptimizeProperties(boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties>&) override {
    return 3;
  }
  // A repeated id is logged and its bitmap replaced, but the answer is 4 instead of 0. Id 2 with
  // IDB_A_CANCEL, no tooltip and right alignment gives "button 2 IDB_A_CANCEL row 1"; a tooltip
  // would add " tip" before the row.
  long AddButton(int id, const wchar_t* bitmap, const wchar_t* tooltip, bool rightAligned) override {
    // Has to be asked before the next line, since that assignment creates the entry and the id
    // would then look known on its first use.
    const bool existed = buttons.count(id) != 0;
    buttons[id] = bitmap ? bitmap : L"";
    Note("button " + std::to_string(id) + " " + platform::ToUtf8(buttons[id]) + (tooltip ? " tip" : "") +
         " row " + std::to_string(rightAligned ? 1 : 0));
    return existed ? 4 : 0;
  }
  long ShowButton(int, bool) override { return 0; }
  FlyoutConnection ConnectButtonClicked(int id, const std::function<void()>& handler) override {
    // Creates an empty entry for a new id. The reference stays valid, as map elements do not move.
    auto& signal = m_clicked[id];
    signal = std::make_shared<boost::signals2::signal<void()>>();  // replaces earlier handlers
    Note("connect " + std::to_string(id));
    // The caller gets the connection and decides how long the handler lives; the pane itself keeps
    // only the signal.
    return MakeFlyoutConnection(signal->connect(handler));
  }
  long AddCompareFeatureSelector(
      boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector>&) override {
    return 3;
  }
  long AddObjectiveFunction(boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction>&,
                            const boost::shared_ptr<objective_and_constraints>&, int) override {
    return 3;
  }
  long AddStaticBox(boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox>&) override { return 3; }
  long AddRadioBtn(boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn>&) override { return 3; }

  /// Clicks a button as the user would; false when it has no signal. The signal is kept alive
  /// by a local copy while it runs, as a real button's emission is.
  bool Click(int id) {
    const auto it = m_clicked.find(id);
    if (it == m_clicked.end()) return false;
    // If a handler connects this button again, the map entry gets another signal, while the copy
    // keeps the running one from being destroyed under its own call.
    const auto signal = it->second;
    (*signal)();
    // True means that a signal exists, even when its handlers have all been disconnected.
    return true;
  }
  /// Handlers still connected to a button.
  std::size_t Connected(int id) const {
    // Zero covers both a button that was never connected and one whose handlers are gone; find
    // keeps the query from adding an entry.
    const auto it = m_clicked.find(id);
    return it == m_clicked.end() ? 0 : it->second->num_slots();
  }

  bool shown = false;
  std::wstring title;
  std::map<int, std::wstring> buttons;

 private:
  // Returns 0, the success code, so a recording method can log and answer in one statement.
  long Note(const std::string& what) {
    m_log.push_back(m_name + " " + what);
    return 0;
  }
  Log& m_log;
  std::string m_name;
  // Shared pointers let Click hold a signal beyond its replacement in the map.
  std::map<int, std::shared_ptr<boost::signals2::signal<void()>>> m_clicked;
};

/// A panel frame with the four panes; every other getter answers null and every operation 0.
class FakeStudyUI : public IZNQParametricStudyUI {
 public:
  // The order of the names must match the getters below, which return panes by index: 0 input, 1
  // output, 2 scenarios, 3 criteria. The four write into one log, so calls on different panes keep
  // their relative order.
  explicit FakeStudyUI(Log& log)
      : panes{FakePane(log, "input"), FakePane(log, "output"), FakePane(log, "scenarios"),
              FakePane(log, "criteria")} {}
  long EnableTab(int, bool) override { return 0; }
  // Keeps the latest state per button; earlier ones are overwritten, and a button never set has no
  // entry.
  long SetButtonState(VaristadButton button, int state) override {
    buttonStates[button] = state;
    return 0;
  }
  long SetButtonChecked(VaristadButton, bool) override { return 0; }
  // Answers 3 and leaves the caller's bool as it was, so its value means nothing after this call.
  long IsButtonChecked(VaristadButton, bool&) override { return 3; }
  long SelectTab(int) override { return 0; }
  // Points into this object's own array, so the pointer is valid only as long as the FakeStudyUI.
  IZNQParametricStudyFlyout* GetInputFlyout() override { return &panes[0]; }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return &panes[1]; }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return &panes[2]; }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return &panes[3]; }
  IZNQParametricStudyParamList* GetParamList() override { return nullptr; }
  IZNQParametricStudyGoalList* GetGoalList() override { return nullptr; }
  IZNQParametricStudyGoalList* GetCriteriaList() override { return nullptr; }
  varistad::IZNQParametricStudyScenarioTable* GetScenarioTable() override { return nullptr; }
  IZNQParametricStudyMaxRunSelector* GetMaxRunSelector() override { return nullptr; }
  IZNQParametricStudyCompareTab* GetCompareTabs() override { return nullptr; }
  // Answers OK without recording anything; texts that a test wants to check have to come through
  // the host's ShowMessageBox.
  long ShowMessage(const wchar_t*, const wchar_t*, ZNQMessageBoxOptions_e,
                   ZNQMessageBoxResults_e& result) override {
    result = mbrOk;
    return 0;
  }
  // The callable is not run, so work passed in here does not happen although the answer is 0.
  long RunWithHostObject(const std::function<void(void*)>&) override { return 0; }
  long SetStudyType(VaristadMode) override { return 0; }
  long SetStudyTypeState(int, int) override { return 0; }
  // Sets only the outcome; the target value stays as the caller passed it and no callback is
  // called.
  long ShowTargetValueDialog(const VaristadTargetValueCallbacks&, VaristadTargetValue&,
                             int& outcome) override {
    outcome = 3;
    return 0;
  }
  long SetProgress(double, int) override { return 0; }
  long SetProgressText(const wchar_t*) override { return 0; }
  long SetStudyNames(const znq_shared_array<int>&, const znq_shared_array<CZNQString>&, const CZNQString&,
                     const CZNQString&, bool) override {
    return 0;
  }
  long GetStudyName(CZNQString&, bool&) override { return 3; }
  long SetStudyNameReadOnly() override { return 0; }
  // Clears the caller's pointer and returns a reference to that same variable, so the result lives
  // as long as the argument.
  boost::shared_ptr<IZNQProgressControl>& GetProgressControl(boost::shared_ptr<IZNQProgressControl>& out) override {
    out.reset();
    return out;
  }
  long UpdateTabs(bool, bool) override { return 0; }
  IZNQParametricStudyFlyoutCalibration* GetCalibrationFlyout() override { return calibration; }

  FakePane panes[4];
  std::map<VaristadButton, int> buttonStates;
  // Not owned. A test that sets it must keep the object alive while the getter is in use.
  IZNQParametricStudyFlyoutCalibration* calibration = nullptr;
};

}  // namespace flyout_test
