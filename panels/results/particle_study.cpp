/*
 * Shows the particle trajectories of each injection as collapsible groups of grid rows and marks
 * the ends of the selected ones in the 3D view. Creation fetches the study object and the view
 * service, prepares two marker sets and builds the grid. UpdateContent then rebuilds the grid and,
 * alongside it, a map from grid row to end points. The selection handler reads only that map, so
 * row numbers in the map and in the grid must stay in step. The panel state pushed at creation is
 * popped on destruction.
 */
#include "panels/results/particle_study.h"

#include <cstdio>

#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"
#include "platform/units/units_converter.h"

namespace {

// The grid's drawing stays off while it is rebuilt, and comes back on every way out.
class RedrawSuspended {
 public:
  // A null window handle turns both ends of the guard into no-ops.
  explicit RedrawSuspended(HWND grid) : grid_(grid) {
    if (grid_) ::SendMessageW(grid_, WM_SETREDRAW, FALSE, 0);
  }
  // Turning drawing back on does not repaint what changed meanwhile, so the whole grid is
  // invalidated as well.
  ~RedrawSuspended() {
    if (!grid_) return;
    ::SendMessageW(grid_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(grid_, nullptr, TRUE);
  }
  // A copy would switch drawing back on when the first of the two died, while the rebuild was
  // still running.
  RedrawSuspended(const RedrawSuspended&) = delete;
  RedrawSuspended& operator=(const RedrawSuspended&) = delete;

 private:
  HWND grid_;
};

}  // namespace

CParticleStudyFrame::CParticleStudyFrame() = default;

// viewService_ is set only on the path that also pushes the panel state, so this pop matches that
// push. It has to come before the service is released.
CParticleStudyFrame::~CParticleStudyFrame() {
  if (viewService_) viewService_->PopPanelState();
  for (auto& m : markers_) m.reset();
  rows_.clear();
  viewService_.reset();
  study_.reset();
}

// Null without an owner, without an auxiliary object, or when that object is of another type;
// callers test for it.
IZNQAuxiliaryView* CParticleStudyFrame::AuxiliaryView() const {
  IZNQUnknown* object = Owner() ? Owner()->GetAuxiliaryObject() : nullptr;
  return object ? dynamic_cast<IZNQAuxiliaryView*>(object) : nullptr;
}

BOOL CParticleStudyFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  if (!Owner()) return result;
  // Without a study the frame stays empty: no state is pushed, no markers or grid are made, and
  // UpdateContent returns at once.
  study_ = QueryZNQInterface<IZNQParticleStudy>(Owner()->GetInitializeData().hostObject);
  if (!study_) return result;
  viewService_ = Owner()->GetViewService();
  if (viewService_) viewService_->PushPanelState(0, 0);
  if (IZNQAuxiliaryView* view = AuxiliaryView()) {
    for (int i = 0; i < 2; ++i) {
      if (markers_[static_cast<std::size_t>(i)]) continue;
      wchar_t name[64];
      std::swprintf(name, 64, L"Trajectories_start_end_points_%i", i);
      view->CreateMarkerSet(markers_[static_cast<std::size_t>(i)], name);
      // The set may still be null here, which is why the selection handler tests each marker set
      // again.
      if (auto& m = markers_[static_cast<std::size_t>(i)]) {
        m->SetStyle(7);
        m->SetOptionB(3);
        m->SetOptionC(0);
        m->SetVisible(true);
      }
    }
  }
  grid_.Create(this);
  if (grid_.grid) {
    grid_.grid->Show(SW_SHOW);
    RECT r;
    GetClientRect(&r);
    grid_.grid->Move(0, 0, r.right - r.left, r.bottom - r.top);
    grid_.grid->SetSelChangeHandler([this] { OnGridSelectionChanged(); });
  }
  return result;
}

void CParticleStudyFrame::UpdateContent() {
  if (!study_) return;
  // Cleared before the checks below, so that an early return leaves no old row numbers for the
  // selection handler to find.
  rows_.clear();
  boost::shared_ptr<IZNQUIUnitsConverter> units;
  if (viewService_) viewService_->GetValueFormatter(units);
  if (!units || !grid_.grid) return;
  auto& grid = *grid_.grid;
  // Declared after the checks that need no cleanup; its destructor also covers the return taken
  // when there is no exporter.
  const RedrawSuspended quiet(grid.GetHwnd());
  grid.Setup(1, 4, 1, 1, true, true);
  grid.EnableMergeCells();
  // Kind 0 means a heading without a unit; another kind appends the converter's unit text in
  // square brackets.
  const auto header = [&](int col, unsigned id, int kind) {
    std::wstring text = results_panel::ModuleText(id);
    if (kind) text += L" [" + units->GetUnitText(kind).str() + L"]";
    grid.SetTextMatrix(0, col, text.c_str());
  };
  header(0, 48013, 0);
  header(1, 5082, 10);
  header(2, 5083, 22);
  header(3, 5084, 0);
  auto exporter = Owner() ? QueryZNQInterface<znq_rpr::IZNQ_ParticleStudyExporter>(
                                Owner()->GetInitializeData().contextObject)
                          : nullptr;
  if (!exporter) return;
  // Number of the last row added, with the headings in row 0. Each AddItem needs its own
  // increment, because the outline calls and rows_ use this number. An injection with two listed
  // trajectories takes rows 1 to 3, and the next injection starts at row 4.
  int r = 0;
  znq_shared_array<boost::shared_ptr<ParticleInjection>> injections;
  study_->GetInjections(injections, true);
  for (const auto& injection : injections) {
    if (!injection) continue;
    boost::shared_ptr<ParticleInjectionDescription> description;
    injection->GetDescription(description);
    const CZNQString name = description ? description->GetName() : CZNQString();
    const CZNQString display = description ? description->GetDisplayText() : CZNQString();
    grid.AddItem(display.c_str());
    const int injectionRow = ++r;
    grid.SetSubtotalRow(injectionRow, true, 0);
    boost::shared_ptr<znq_rpr::ParticleTrajectorySet> set;
    exporter->GetTrajectories(set, name);
    // The injection keeps its heading row but gets no child rows, and the collapse at the end of
    // the loop is skipped.
    if (!set) continue;
    // A non-zero status puts one message row in place of the trajectories. The same text goes into
    // every column so that the row can merge into one cell; statuses other than 2 give a blank
    // row. It is not entered in rows_, so selecting it marks nothing.
    if (const int status = set->GetStatus(); status != 0) {
      const std::wstring message = status == 2 ? results_panel::ModuleText(16399) : std::wstring();
      grid.AddItem(L"");
      ++r;
      for (int c = 0; c < grid.GetCols(); ++c) grid.SetTextMatrix(r, c, message.c_str());
      grid.SetMergeRow(r, true);
      grid.SetSubtotalRow(r, true, 1);
    } else {
      znq_shared_array<boost::shared_ptr<znq_rpr::ParticleTrajectory>> trajectories;
      set->GetTrajectories(trajectories);
      for (std::size_t i = 0; i < trajectories.size(); ++i) {
        const auto& t = trajectories[i];
        if (!t) continue;
        const int n = t->GetPointCount();
        // A trajectory needs two points to have distinct ends. Skipped ones keep their number: if
        // the second of three has one point, the grid lists #1 and #3.
        if (n <= 1) continue;
        TrajectoryRowRecord record{name, static_cast<int>(i), false, false, {0, 0, 0}, {0, 0, 0}};
        boost::shared_ptr<const std::vector<double>> axes[3];
        // All three coordinate arrays must exist and hold at least n values, since the end point
        // is read at index n - 1. With n = 5 the start is element 0 and the end element 4.
        bool all = true;
        for (int a = 0; a < 3; ++a) {
          axes[a] = t->GetCoordinateArray(kTrajectoryCoordinates[a]);
          all = all && axes[a] && axes[a]->size() >= static_cast<std::size_t>(n);
        }
        if (all) {
          for (int a = 0; a < 3; ++a) {
            record.start[a] = (*axes[a])[0];
            record.end[a] = (*axes[a])[static_cast<std::size_t>(n - 1)];
          }
          record.startValid = record.endValid = true;
        } else {
          // Without complete arrays only the start point is known; endValid stays false and no end
          // marker is drawn for this row.
          t->GetStartPoint(record.start[0], record.start[1], record.start[2]);
          record.startValid = true;
        }
        const auto fmt = [&](double v, int kind, bool a, bool b) { return units->FormatValue(v, kind, a, b).str(); };
        const std::wstring position =
            fmt(record.start[0], 10, true, false) + L"; " + fmt(record.start[1], 10, true, false) + L"; " +
            fmt(record.start[2], 10, true, false);
        CZNQString end;
        exporter->GetEndText(end, t->GetEndCode(1));
        const std::wstring values = fmt(t->GetFirstQuantity(), 10, false, true) + L"\t" +
                                    fmt(t->GetSecondQuantity(), 22, false, false) + L"\t" + end.str();
        // Three tabs part the text into four pieces, matching the four headed columns. The number
        // shown is one-based, while the record keeps the zero-based index.
        const std::wstring row = L"#" + std::to_wstring(i + 1) + L" (" + position + L")\t" + values;
        grid.AddItem(row.c_str());
        ++r;
        // The key is the grid row, which is what the selection handler gets back from the grid.
        rows_.emplace(r, record);
        grid.SetSubtotalRow(r, true, 1);
      }
    }
    // The injection's trajectory set handled: its row is collapsed.
    grid.SetIsCollapsed(injectionRow, 2 /* collapsed */);
  }
  grid.AutoSize(true, false);
}

// Both marker sets are emptied first, so the markers follow the current selection and vanish when
// nothing is selected.
void CParticleStudyFrame::OnGridSelectionChanged() {
  for (auto& m : markers_)
    if (m) m->Clear();
  znq_shared_array<int> selected;
  if (grid_.grid && grid_.grid->HasSelection()) grid_.grid->GetSelectedRows(selected, false);
  for (int row : selected) {
    auto it = rows_.find(row);
    // Injection and message rows have no record and are passed over.
    if (it == rows_.end()) continue;
    const auto& rec = it->second;
    if (rec.startValid && markers_[0])
      markers_[0]->AddPoint(static_cast<float>(rec.start[0]), static_cast<float>(rec.start[1]),
                            static_cast<float>(rec.start[2]), 0, RGB(0, 255, 0), 5.0f);
    if (rec.endValid && markers_[1])
      markers_[1]->AddPoint(static_cast<float>(rec.end[0]), static_cast<float>(rec.end[1]),
                            static_cast<float>(rec.end[2]), 0, RGB(255, 255, 0), 5.0f);
  }
  // Runs for an empty selection too, so that cleared markers also leave the view.
  if (IZNQAuxiliaryView* view = AuxiliaryView()) view->RedrawMarkers();
}

void CParticleStudyFrame::OnLayout(bool flag) {
  if (!grid_.grid || !m_hWnd) return;
  RECT r;
  GetClientRect(&r);
  grid_.grid->Move(0, 0, r.right - r.left, r.bottom - r.top);
  (void)flag;
  grid_.grid->UpdateWallPaper();
}

bool CParticleStudyFrame::CanCopy() {
  return grid_.grid && grid_.grid->GetHwnd() == ::GetFocus() && grid_.grid->HasSelection();
}

void CParticleStudyFrame::OnCommand(int id) {
  if (grid_.grid && id == 5044) grid_.grid->CopySelection();
  if (grid_.grid && id == 5045) grid_.grid->CopyAll();
  // The base class receives the copy commands as well, after they have been carried out here.
  CMVFrame::OnCommand(id);
}

bool CParticleStudyFrame::ShowHelp() { return results_panel::ShowHelpTopic(9332, "hlp_particle_study_statistics"); }

void CParticleStudyToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(5044, 0, L"IDB_A_COPY", nullptr);
    AddButton(5045, 0, L"IDB_A_COPY_ALL", nullptr);
    for (int id : {5044, 5045}) results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}
