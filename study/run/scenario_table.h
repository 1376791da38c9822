// The scenario table of a study: parameter, goal and summary columns and the scenario rows.
// Every change is offered to the panel's table view first and made only when the view
// accepts; signals follow, then "ps.info" files are rewritten where row numbers changed.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/parameter.h"
#include "study/model/refresh.h"
#include "study/rsm/fmu_records.h"
#include "study/run/project_files.h"
#include "study/run/rsm_lists.h"
#include "study/run/scenario.h"

/// The panel's scenario-table view: 0 accepts, 11 is a bad index or record, other values refuse.
class IZNQParametricStudyScenarioTable {
 public:
  virtual ~IZNQParametricStudyScenarioTable() = default;
  virtual int AddParameterColumn(const CZNQString& header) = 0;
  virtual int UpdateParameterColumn(int index, const CZNQString& header) = 0;
  virtual int RemoveParameterColumn(int index) = 0;
  virtual int AddGoalColumn(const VaristadGoalRow& row) = 0;
  virtual int UpdateGoalColumn(int index, const VaristadGoalRow& row) = 0;
  virtual int RemoveGoalColumn(int index) = 0;
  virtual int AddRow(const ScenarioRow& row) = 0;
  virtual int InsertRow(int index, const ScenarioRow& row) = 0;
  virtual int UpdateRow(int index, const ScenarioRow& row) = 0;
  virtual int RemoveRow(int index) = 0;
  virtual int SetParetoPoint(int index, int value) = 0;
  virtual int SetTargetColumn(const VaristadGoalRow& row) = 0;
  virtual int RemoveAllRows() = 0;
  virtual int SetCellText(int row, int column, const CZNQString& text) = 0;
  virtual int AddSummaryColumn(const CZNQString& name, const CZNQString& tag) = 0;
  virtual int UpdateSummaryColumn(int index, const CZNQString& name, const CZNQString& tag) = 0;
  virtual int RemoveSummaryColumn(int index) = 0;
  /// Adds a column per description of the shown response-surface parameters. A view without
  /// response-surface columns accepts and shows nothing.
  virtual int SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>&) { return 0; }
  /// Removes the response-surface columns.
  virtual int ClearRsmParameters() { return 0; }
  /// Shows only the rows of the Pareto set (flag) or every row; the answer goes to the caller.
  virtual int ShowParetoOnly(bool) { return 0; }
  /// The response surface's values, one per response-surface column of the view (none where
  /// no fit was made); an empty array hides them.
  virtual int SetResponseValues(const znq_shared_array<boost::optional<double>>&) { return 0; }
  /// Suspends the grid's redrawing until RefreshRows.
  virtual int SuspendRedraw() { return 0; }
  virtual int RefreshRows() { return 0; }
};

/// Gives the attached table view, or null when no panel is attached.
class IUIProvider {
 public:
  virtual ~IUIProvider() = default;
  virtual IZNQParametricStudyScenarioTable* GetScenarioTableView() = 0;
};

/// Columns and rows of one study.
class CScenarioTable {
 public:
  explicit CScenarioTable(IUIProvider* uiProvider);
  ~CScenarioTable();
  CScenarioTable(const CScenarioTable&) = delete;
  CScenarioTable& operator=(const CScenarioTable&) = delete;

  // Columns (view first; nothing changes on refusal).
  void AddParameter(const boost::shared_ptr<CParameter>& parameter);
  /// AddParameter, then every row's cell of the new column gets the new value's text.
  void AddParameterWithValues(const boost::shared_ptr<CParameter>& parameter);
  /// A goal with the same identity has its column sent again and takes over the given goal's
  /// multi-objective settings (its single-objective constraints switched off); else AddGoal.
  void AddOrUpdateGoal(const boost::shared_ptr<CGoal>& goal);
  /// Sends the criterion column again when there is a target goal.
  void UpdateTargetColumn();
  /// An item with the same tag has its column sent again; else AddSummaryItem.
  void AddOrUpdateSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item);
  /// Bit 1: some column has no equal parameter in others; bit 0: an equal one varies otherwise.
  int CompareParameters(const std::vector<boost::shared_ptr<CParameter>>& others) const;
  void RemoveParameter(int index);
  void UpdateParameterColumn(int index);
  void AddGoal(const boost::shared_ptr<CGoal>& goal);
  void RemoveGoal(int index);
  /// Sends the goal column's header again (answer not looked at).
  void UpdateGoalColumn(int index);
  void SetTargetGoal(const boost::shared_ptr<CGoal>& goal);
  /// Adds the item as a column unless its tag is already one; without a view the column is
  /// added silently, and a view that refuses leaves the table as it was.
  void AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item);
  void RemoveSummaryItem(int index);

  boost::shared_ptr<CParameter> GetParameter(int i) const;
  boost::shared_ptr<CGoal> GetGoal(int i) const;
  boost::shared_ptr<CResultSummaryItem> GetSummaryItem(int i) const;
  ScenarioPtr GetScenario(int i) const;
  boost::shared_ptr<CGoal> GetTargetGoal() const { return m_targetGoal; }
  int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
  int GetGoalCount() const { return static_cast<int>(m_goals.size()); }
  int GetSummaryCount() const { return static_cast<int>(m_summaryItems.size()); }
  int GetScenarioCount() const { return static_cast<int>(m_scenarios.size()); }

  // Bringing the columns up to date with the project; headers of the columns dealt with are
  // sent again.
  void RefreshScenarioParameterColumns(boost::shared_ptr<CMaterialGroup>& database,
                                       const refresh::ImportMaterials& import);
  void UpdateHostParameterColumns(const refresh::ParameterList& host, refresh::Missing& missing);
  void UpdateGoalColumns(const std::vector<refresh::HostGoal>& host, refresh::Missing& missing);
  void UpdateModelParameterColumns(const refresh::ModelValueQuery& query, refresh::Missing& missing);
  void UpdateDesignTableParameterColumns(const refresh::DesignTableQuery& query, refresh::Missing& missing);

  // Rows.
  ScenarioPtr NewScenario();
  ScenarioPtr CreateScenario(const CScenario::ParameterValues& values);
  /// A new scenario with the source's values (results only where solved), status, run options,
  /// project and identity; empty when its value counts do not match the columns. Not added.
  ScenarioPtr CloneScenario(const ScenarioPtr& source);
  /// The flag is kept; the view's answer, or 0 without a view.
  int ShowParetoOnly(bool flag);
  /// Every row back to not calculated (its results dropped) and redrawn, when the view takes
  /// the redraw (no view: the rows alone).
  void ResetScenarios();
  int SuspendRedraw();
  int RefreshRows();
  bool IsParetoOnly() const { return m_paretoOnly; }
  void AddScenario(const ScenarioPtr& scenario, bool silent = false);
  void InsertScenario(int index, const ScenarioPtr& scenario, bool silent = false);
  /// Offers the removal to the view; only on acceptance the row goes and (when asked) its project
  /// folder is moved aside. A refusal moves nothing; a folder that cannot be moved stays in place.
  void RemoveScenario(int index, bool deleteFolder, bool silent = false);
  void ClearScenarios(bool deleteFolders);
  /// Empties rows and columns; the folders of rows not in keptFolders are moved aside.
  void Clear(const std::set<int>& keptFolders);
  void Clear() { Clear({}); }
  void ReorderScenarios(const std::vector<std::pair<int, int>>& moves);
  void UpdateScenarioRow(int index);
  void NotifyScenarioEdited(int index);
  void SetParetoPoint(int index, int value);
  /// The row of this very scenario object; -1 when it is not in the table.
  int IndexOf(const ScenarioPtr& scenario) const;
  /// The first row whose id is id; -1 when none.
  int FindScenarioById(const CZNQString& id) const;

  /// Where removed rows' folders go; without one, folders are left in place.
  void SetBackups(CFolderBackups* backups) { m_backups = backups; }
  /// The study's response surface (never null), emptied when rows or output columns change.
  fmu::proj::ResponseSurface& GetResponseSurface() { return *m_surface; }
  const fmu::proj::ResponseSurface& GetResponseSurface() const { return *m_surface; }
  /// Keeps surface (ignored when null) in place of the current one, whose change callback is
  /// detached; the surface's values then reach the view whenever it changes, and once now.
  void SetResponseSurface(const boost::shared_ptr<fmu::proj::ResponseSurface>& surface);
  /// How often the surface was emptied or replaced; who holds models made from it compares.
  int GetResponseSurfaceChanges() const { return m_surfaceChanges; }
  rsm::CRsmParameterList& GetRsmParameters() { return *m_rsmParameters; }
  const rsm::CRsmParameterList& GetRsmParameters() const { return *m_rsmParameters; }
  /// Without a view the list is dropped. Otherwise the view gets the shown parameters' columns
  /// and, when it accepts, the list becomes the table's and every row gets new values of it; a
  /// refusal keeps the previous list.
  void SetRsmParameters(const boost::shared_ptr<rsm::CRsmParameterList>& list);
  /// On the view's acceptance empties the list and every row's values.
  void ClearRsmParameters();
  /// A loaded characterization's response-surface data (its parameter list) kept and handed to
  /// the view: SetRsmParameters with a list of these, or ClearRsmParameters when there are none.
  /// Called before the loaded rows are added, whose values were read against it.
  void SetCharacterizationData(const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& parameters);
  /// The list's heat-balance check over the solved values of every row.
  bool HasHeatFlowImbalance() const;
  /// Each parameter's observed range over the solved values of every row.
  void UpdateRsmRanges();

  using RowSlot = std::function<void(int)>;
  boost::signals2::connection ConnectScenarioAdded(const RowSlot& slot);
  boost::signals2::connection ConnectScenarioEdited(const RowSlot& slot);
  boost::signals2::connection ConnectScenarioInserted(const RowSlot& slot);
  boost::signals2::connection ConnectScenarioRemoved(const RowSlot& slot);
  boost::signals2::connection ConnectScenarioChanged(const RowSlot& slot);
  boost::signals2::connection ConnectOutputColumnsAdded(const std::function<void()>& slot);
  boost::signals2::connection ConnectOutputColumnsRemoved(const std::function<void()>& slot);

 private:
  IZNQParametricStudyScenarioTable* View() const { return m_ui ? m_ui->GetScenarioTableView() : nullptr; }
  void BackUpFolder(const ScenarioPtr& scenario);
  void RewriteAllPsInfo() const;
  /// Any change of rows or output columns makes the fitted response surface stale.
  void ConnectOwnSignals();
  void InvalidateResponseSurface();

  IUIProvider* m_ui;
  std::vector<boost::shared_ptr<CParameter>> m_parameters;
  std::vector<boost::shared_ptr<CGoal>> m_goals;
  std::vector<boost::shared_ptr<CResultSummaryItem>> m_summaryItems;
  boost::shared_ptr<CGoal> m_targetGoal;
  std::vector<ScenarioPtr> m_scenarios;
  // The notifications, kept out of this widely included header.
  struct Signals;
  std::unique_ptr<Signals> m_signals;
  void BindResponseSurface();
  boost::shared_ptr<fmu::proj::ResponseSurface> m_surface;
  int m_surfaceChanges = 0;
  std::vector<double> SolvedRsmValues(std::size_t k) const;
  boost::shared_ptr<rsm::CRsmParameterList> m_rsmParameters;
  std::vector<boost::signals2::scoped_connection> m_own;  // used only in the .cpp
  CFolderBackups* m_backups = nullptr;
  bool m_paretoOnly = false;
};
