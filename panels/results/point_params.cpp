/*
 * Keeps the point grid, the point list with its table, and the host's points manipulator on the
 * same selection. A selection made in either frame goes to the manipulator and, through the
 * manager, to the other frame; a selection made in the manipulator reaches both frames. The first
 * frame creates and owns the manager, and the manager and the time frame hold plain pointers to
 * each other that each clears when it goes. Points are converted to rows and back at the frames,
 * so the manager and the manipulator see points only.
 */
#include "panels/results/point_params.h"

#include "panels/host/tabrix_frame.h"
#include "panels/results/grid_ctrl.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"

// Rows {1, 3} shifted by -1 give points {0, 2}. The argument is left alone because the manager
// passes one array to both frames.
znq_shared_array<int> ShiftedCopy(const znq_shared_array<int>& values, int by) {
  std::vector<int> out(values.begin(), values.end());
  for (int& v : out) v += by;
  return znq_shared_array<int>(std::move(out));
}

namespace {

// Asks the context object, which supplies the exporters; AskHost below asks the host object, which
// supplies the plot. Both give null for a frame without an owner.
template <class I>
boost::shared_ptr<I> AskContext(CMVFrame& frame) {
  return frame.Owner() ? QueryZNQInterface<I>(frame.Owner()->GetInitializeData().contextObject) : nullptr;
}
template <class I>
boost::shared_ptr<I> AskHost(CMVFrame& frame) {
  return frame.Owner() ? QueryZNQInterface<I>(frame.Owner()->GetInitializeData().hostObject) : nullptr;
}

boost::shared_ptr<ITEQPointsManipulator> FetchManipulator(CMVFrame& frame) {
  boost::shared_ptr<ITEQPointsManipulator> out;
  if (frame.Owner())
    if (auto service = frame.Owner()->GetViewService()) service->GetPointsManipulator(out);
  return out;
}

}  // namespace

// ---- Panel 0 ----

CPointParamsFrame2::CPointParamsFrame2() = default;

// The kind is registered only once plot_ is found, hence the double test. The grid connections go
// first, as their handler uses this frame and the manager; deleting the manager then detaches it
// from the manipulator and the time frame.
CPointParamsFrame2::~CPointParamsFrame2() {
  if (viewService_ && plot_) viewService_->UnregisterPanelKind(kPointParamsPanelKind);
  connections_.clear();
  delete manager_;
  manager_ = nullptr;
  manipulator_.reset();
  plot_.reset();
  viewService_.reset();
}

BOOL CPointParamsFrame2::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CGridFrame::OnCreateClient(cs, context);
  plot_ = AskHost<IZNQPointParametersPlot>(*this);
  if (!plot_) return result;
  viewService_ = Owner()->GetViewService();
  if (viewService_) viewService_->RegisterPanelKind(kPointParamsPanelKind);
  manipulator_ = FetchManipulator(*this);
  CPointParamsTimeFrame2* time = nullptr;
  const auto& frames = Owner()->GetPanels().frames;
  // With fewer than two frames, or a second one of another type, time stays null and the manager
  // serves the grid alone.
  if (frames.size() >= 2) time = dynamic_cast<CPointParamsTimeFrame2*>(frames[1]);
  // The old manager must go before the new one is built: its destructor clears the event handler
  // for this panel kind and would otherwise remove the new manager's registration.
  delete manager_;
  manager_ = new CPointParamsManager(this, time);
  if (grid_) connections_.push_back(grid_->ConnectSelectionChanged([this] { OnGridSelectionChanged(); }));
  return result;
}

void CPointParamsFrame2::UpdateContent() {
  if (!plot_ || !manipulator_) return;
  // The manipulator is brought up to date before the table is fetched.
  manipulator_->Update();
  auto exporter = AskContext<znq_rpr::IZNQ_PointParametersPlotExporter>(*this);
  if (!exporter || !grid_) return;
  znq_rpr::ResultsTablePtr table;
  exporter->GetTable(table);
  if (table) grid_->SetTable(table);
}

void CPointParamsFrame2::OnGridSelectionChanged() {
  znq_shared_array<int> rows;
  if (!grid_ || !grid_->GetSelectedRows(rows)) return;
  const auto points = ShiftedCopy(rows, -1);
  if (manipulator_) manipulator_->SelectPoints(points, kPointParamsPanelKind);
  if (manager_) manager_->SelectPoints(this, points);
}

void CPointParamsFrame2::OnPointsChanged(const znq_shared_array<int>& points) {
  if (grid_) grid_->SelectRows(ShiftedCopy(points, 1), false);
}

bool CPointParamsFrame2::ShowHelp() { return results_panel::ShowHelpTopic(6033, "hlp_point_parameters"); }

// ---- Panel 1 ----

CPointParamsTimeFrame2::CPointParamsTimeFrame2() { SetControlKinds({0, 0}); }

CPointParamsTimeFrame2::~CPointParamsTimeFrame2() {
  // Covers the case where this frame goes before the manager; the manager's destructor covers the
  // opposite order by clearing this pointer.
  if (manager) manager->ForgetTimeFrame();
  connections_.clear();
  gridControls_.clear();
  manipulator_.reset();
  plot_.reset();
}

boost::shared_ptr<znq_controls::IZNQGridCtrl> CPointParamsTimeFrame2::List() const {
  return gridControls_.empty() ? nullptr : gridControls_[0];
}
boost::shared_ptr<znq_controls::IZNQGridCtrl> CPointParamsTimeFrame2::Table() const {
  return gridControls_.size() < 2 ? nullptr : gridControls_[1];
}

BOOL CPointParamsTimeFrame2::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CControlsFrame::OnCreateClient(cs, context);
  // Wrapped before the plot is checked, so List and Table work even for a frame that finds no
  // plot.
  for (const auto& c : controls) gridControls_.push_back(znq_controls::WrapGridCtrl(c));
  plot_ = AskHost<IZNQPointParametersPlot>(*this);
  if (!plot_) return result;
  // The list gets a quarter of the width: 800 gives 200, and a null cs gives 0.
  SetColumnWidth(0, (cs ? cs->cx : 0) / 4);
  manipulator_ = FetchManipulator(*this);
  if (auto list = List()) {
    connections_.push_back(list->ConnectSelectionChanged([this] { OnListSelectionChanged(); }));
    list->SetListOptionA(false);
    list->SetListOptionB(true);
  }
  return result;
}

void CPointParamsTimeFrame2::UpdateContent() {
  if (!plot_ || !manipulator_) return;
  auto exporter = AskContext<znq_rpr::IZNQ_PointParametersPlotExporter>(*this);
  if (!exporter) return;
  if (auto list = List()) {
    znq_rpr::ResultsTablePtr points;
    exporter->GetPointList(points);
    if (points) list->SetTable(points);
  }
  RefreshPointTable();
}

// The first selected row decides the point, so row 4 loads point 3. With nothing selected, row 1
// is selected and point 0 is loaded.
void CPointParamsTimeFrame2::RefreshPointTable() {
  auto list = List();
  if (!list) return;
  int point = 0;
  znq_shared_array<int> rows;
  if (list->GetSelectedRows(rows))
    point = rows[0] - 1;
  else
    list->SelectRows(znq_shared_array<int>{1}, false);
  auto exporter = AskContext<znq_rpr::IZNQ_PointParametersPlotExporter>(*this);
  auto table = Table();
  if (!exporter || !table) return;
  znq_rpr::ResultsTablePtr values;
  exporter->GetPointTable(values, point);
  if (values) table->SetTable(values);
}

void CPointParamsTimeFrame2::OnListSelectionChanged() {
  // Runs before the rows are read, because it selects row 1 when nothing is selected; the read
  // below then sees the list as it stands afterwards.
  RefreshPointTable();
  znq_shared_array<int> rows;
  auto list = List();
  if (!list || !list->GetSelectedRows(rows)) return;
  const auto points = ShiftedCopy(rows, -1);
  if (manipulator_) manipulator_->SelectPoints(points, kPointParamsPanelKind);
  if (manager) manager->SelectPoints(this, points);
}

void CPointParamsTimeFrame2::OnPointsChanged(const znq_shared_array<int>& points) {
  if (points.empty()) return;
  // For points {2, 5} the list selects row 6, and the table is then reloaded from that row.
  if (auto list = List()) list->SelectRows(znq_shared_array<int>{points.back() + 1}, false);
  RefreshPointTable();
}

// ---- Manager ----

CPointParamsManager::CPointParamsManager(CPointParamsFrame2* pointFrame, CPointParamsTimeFrame2* timeFrame)
    : pointFrame_(pointFrame), timeFrame_(timeFrame) {
  if (timeFrame_) timeFrame_->manager = this;
  if (pointFrame_) manipulator_ = FetchManipulator(*pointFrame_);
  if (manipulator_) manipulator_->SetEventsHandler(this, kPointParamsPanelKind);
}

CPointParamsManager::~CPointParamsManager() {
  // The back pointer is cleared only if it still names this manager.
  if (timeFrame_ && timeFrame_->manager == this) timeFrame_->manager = nullptr;
  pointFrame_ = nullptr;
  timeFrame_ = nullptr;
  if (manipulator_) {
    // The manipulator was given a plain pointer to this object, so it must be detached before the
    // object goes.
    manipulator_->SetEventsHandler(nullptr, kPointParamsPanelKind);
    manipulator_->Close();
  }
  manipulator_.reset();
}

void CPointParamsManager::OnSelectionChanged(const znq_shared_array<int>& points) {
  if (pointFrame_) pointFrame_->OnPointsChanged(points);
  if (timeFrame_) timeFrame_->OnPointsChanged(points);
}

// Any source that is not the point frame counts as the time frame. Without a time frame there is
// nothing to keep in step.
void CPointParamsManager::SelectPoints(CMVFrame* source, const znq_shared_array<int>& points) {
  if (!timeFrame_) return;
  if (dynamic_cast<CPointParamsFrame2*>(source))
    timeFrame_->OnPointsChanged(points);
  else if (pointFrame_)
    pointFrame_->OnPointsChanged(points);
}

void CPointParamsToolBar::InitButtons(const bool& withSystemButtons) {
  // The base class runs first; this class adds no buttons of its own and only sets the texts for
  // the listed ids.
  CMVParamsToolBar::InitButtons(withSystemButtons);
  if (withSystemButtons)
    for (int id : {5059, 5060, 16045, 5044, 5045}) results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
}
