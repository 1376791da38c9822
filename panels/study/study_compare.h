// The study panel's compare pages: the compare frame living inside the study panel over the
// study's compare session, the study's compare parameters (its scenario table's parameters and
// values) handed to it, and its feature pages kept in step with the panel host's strip that the
// study's own pages share. The compare frame and the host's window classes stay behind this
// header, so the study frame's users do not compile them.
#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/winapi/winapi.h"
#include "study/controller/study_interfaces.h"

class CMVTabFrame;
class IZNQViewService;
class CScenarioTable;
class CParametricStudyDlg;
namespace compare_panel {
class CCompareConfigurationsFrame;
class CCompareTabItems;
}  // namespace compare_panel

namespace ParametricStudy {

class ComparePages {
 public:
  ComparePages();
  ~ComparePages();
  ComparePages(const ComparePages&) = delete;
  ComparePages& operator=(const ComparePages&) = delete;

  /// Gives the compare frame the study's compare session (asked of the controller; none when
  /// the host offers no comparer) and the study's compare parameters, and makes its tabs. The
  /// parameters follow the scenario rows from then on.
  void Attach(IZNQParametricStudyDlg* controller);
  /// Stops following the study (before the controller lets the panel go).
  void Release();
  /// The panel host's view service, which the goals tab asks about the goal history and
  /// physical time.
  void SetViewService(const boost::shared_ptr<IZNQViewService>& service);
  /// The panel host's strip the study's pages live in: the compare pages are added after the
  /// strip's own items. Null takes them out again; the host does so before its strip goes
  /// (the pages leave a strip that outlives the panel by themselves).
  void SetStrip(CMVTabFrame* strip);
  CMVTabFrame* Strip() const { return m_strip; }
  /// The tabs follow the session's compared features; the strip's pages follow the tabs.
  void RefreshFeatureTabs();
  /// One of the study's own pages became current: no compare tab is the active one now.
  void OnStudyPageSelected();
  /// Lays every compare page out again in the strip's page area, with the flag of the layout.
  void Layout(bool flag);
  /// Whether the compare frame is ready for the panel's idle updates.
  bool IsReady() const;
  /// Whether the window is one of the compare pages or lies inside one.
  bool IsOwnWindow(HWND window) const;
  /// The study's compare parameters, read again from the scenario table.
  void UpdateDefinition();

  /// The compare tabs and pages shown again once the current round of changes is over: a run
  /// that changes many rows refills the current compare tab once, not once per row.
  void ScheduleRefresh();
  bool RefreshPending() const { return m_refreshPending; }

  IZNQParametricStudyCompareTab* Tabs();
  compare_panel::CCompareConfigurationsFrame& Frame() { return *m_frame; }
  compare_panel::CCompareTabItems& Pages() { return *m_pages; }

 private:
  std::unique_ptr<compare_panel::CCompareConfigurationsFrame> m_frame;
  std::unique_ptr<compare_panel::CCompareTabItems> m_pages;
  CMVTabFrame* m_strip = nullptr;
  CScenarioTable* m_table = nullptr;
  CParametricStudyDlg* m_study = nullptr;  // the controller builds the compare-projects tree
  std::vector<boost::signals2::scoped_connection> m_connections;
  bool m_refreshPending = false;
  // What a posted refresh holds on to: gone with this object, the refresh does nothing.
  std::shared_ptr<ComparePages*> m_self = std::make_shared<ComparePages*>(this);
};

}  // namespace ParametricStudy
