// The adapters through which the controller's units reach it: the add services' target and
// the flyout frame's host. Internal to the controller's sources.
#pragma once

#include "study/controller/calibration_setup.h"
#include "study/controller/parametric_study_dlg.h"

/// What the add services change: the controller's definition, flags, tab rules and view.
class CParametricStudyDlg::AddTarget : public IStudyAddTarget {
 public:
  explicit AddTarget(CParametricStudyDlg& study) : m_study(study) {}
  VaristadMode GetStudyMode() const override { return m_study.m_mode; }
  void AddStudyParameter(const boost::shared_ptr<CParameter>& parameter) override {
    m_study.m_definition.AddParameter(parameter);
  }
  void AddStudyGoal(const boost::shared_ptr<CGoal>& goal) override { m_study.m_definition.AddGoal(goal); }
  void AddStudyCriterion(const boost::shared_ptr<CGoal>& goal) override {
    m_study.m_definition.RemoveCriterion();  // the criteria tab holds one goal
    m_study.m_definition.AddCriterion(goal);
  }
  void AddStudySummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) override {
    m_study.m_definition.AddSummaryItem(item);
  }
  void EnsureCalibrationParameter() override {
    if (m_study.m_calibrationSetup) m_study.m_calibrationSetup->EnsureCalibrationParameter();
  }
  void ResendParameterRows() override { m_study.m_definition.RefreshParameterList(); }
  void SetParametersChanged() override { m_study.parametersChanged = true; }
  void SetGoalsChanged() override { m_study.goalsChanged = true; }
  void UpdateTabsForMode() override { m_study.UpdateTabsForMode(); }
  void SetButtonEnabled(VaristadButton button, bool enabled) override {
    if (m_study.m_view) m_study.m_view->SetButtonState(button, enabled);
  }

 private:
  CParametricStudyDlg& m_study;
};

/// What the flyout frame holds of the controller.
class CParametricStudyDlg::FlyoutHost : public IFlyoutHost {
 public:
  explicit FlyoutHost(CParametricStudyDlg& study) : m_study(study) {}
  IZNQParametricStudyUI* GetUI() override { return m_study.m_view; }
  void CloseFlyout() override { m_study.CloseFlyout(); }
  void OnFlyoutOpened() override { m_study.OnFlyoutOpened(); }
  void OnFlyoutClosed() override { m_study.OnFlyoutClosed(); }
  ZNQMessageBoxResults_e ShowMessageBox(const wchar_t* text, ZNQMessageBoxOptions_e options) override {
    return m_study.Ask(CZNQString(text ? text : L""), options);
  }

 private:
  CParametricStudyDlg& m_study;
};
