#include "panels/compare/compare_host.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/keyboard_walk.h"
#include "panels/host/tabrix_frame.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/study/study_splitter.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/core/comparer.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/host/host_services.h"
#include "platform/host/menu_handler.h"
#include "platform/winapi/winapi.h"
#include "study/controller/compare_session.h"

namespace compare_panel {

/// The table cell under a screen point; (-1, -1) outside the cells.
std::pair<int, int> CompareTableCellAt(FlexGrid::IFlexGrid& grid, POINT screen);

namespace {
// The picture on the header of a column whose parameter the filter narrows.
constexpr const wchar_t* kCompareFilterPicture = L"IDB_PM_GOAL_FILTER";
// The notes beside the definition page's check boxes.
constexpr int kCompareNoteColour = 0x969696;

// Lays the grids side by side over the page: one grid fills it, two split it a third to the left.
// The views start at top (below the page's toolbar).
void LayoutCompareGrids(mfc::CWnd& page, std::vector<CMVFlexGrid>& grids, int top) {
  if (!page.m_hWnd) return;
  RECT r;
  page.GetClientRect(&r);
  const int w = r.right - r.left, h = std::max<int>(r.bottom - r.top - top, 0);
  if (grids.size() == 1) {
    if (grids[0].grid) grids[0].grid->Move(0, top, w, h);
  } else if (grids.size() == 2) {
    const int split = w / 3;
    if (grids[0].grid) grids[0].grid->Move(0, top, split, h);
    if (grids[1].grid) grids[1].grid->Move(split + 2, top, std::max(w - split - 2, 0), h);
  }
}

// What a row of a checked outline's text column draws before its text: the padding, the outline
// indent of its level and its picture; and the text's font (bold rows in bold).
constexpr int kTextPad = 2, kOutlineIndent = 12;
int TextLeadPixels(FlexGrid::IFlexGrid& g, int row) {
  gridkit::IGridControl* kit = g.GetGrid();
  int lead = 2 * kTextPad + 1 + (std::max(0, g.GetRowOutlineLevel(row)) + 1) * kOutlineIndent;
  VARIANT picture{};
  if (kit && SUCCEEDED(kit->get_Cell(gridkit::kCellPicture, row, 0, row, 0, &picture))) {
    const auto bitmap = picture.vt == VT_I4 ? reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(picture.lVal)) : nullptr;
    BITMAP info{};
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) lead += info.bmWidth + kTextPad;
    VariantClear(&picture);
  }
  return lead;
}
bool RowBold(FlexGrid::IFlexGrid& g, int row) {
  VARIANT bold{};
  gridkit::IGridControl* kit = g.GetGrid();
  if (!kit || FAILED(kit->get_Cell(gridkit::kCellFontBold, row, 0, row, 0, &bold))) return false;
  const bool on = (bold.vt == VT_BOOL && bold.boolVal) || (bold.vt == VT_I4 && bold.lVal);
  VariantClear(&bold);
  return on;
}
// Measures with the grid's font, normal and bold, in `measure(dc, row)` for each data row.
template <class Measure>
void ForEachTextRow(FlexGrid::IFlexGrid& g, Measure measure) {
  HWND window = g.GetHwnd();
  if (!window) return;
  HFONT normal = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  HFONT bold = normal && GetObjectW(normal, sizeof lf, &lf) ? (lf.lfWeight = 700, CreateFontIndirectW(&lf)) : nullptr;
  HDC dc = GetDC(window);
  const HGDIOBJ old = normal ? SelectObject(dc, normal) : nullptr;
  for (int r = std::max(0, g.GetFixedRows()); r < g.GetRows(); ++r) {
    const bool b = bold && RowBold(g, r);
    if (normal) SelectObject(dc, b ? bold : normal);
    measure(dc, r);
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  if (bold) DeleteObject(bold);
}
// A text column narrower than a row's text on one line breaks the texts between their words,
// each row as tall as its lines, where every word fits its room; wide enough, or too narrow
// for a word, every text stands on one line.
void BreakTextColumn(FlexGrid::IFlexGrid& g) {
  gridkit::IGridControl* kit = g.GetGrid();
  long width = 0;
  if (!kit || FAILED(kit->get_ColWidth(0, &width))) return;
  const int dpi = platform::winapi::LogPixels();
  const int column = static_cast<int>(gridkit::TwipsToPixels(width, dpi));
  std::vector<std::pair<int, int>> heights;  // row, pixels
  bool broken = false, wordsFit = true;
  ForEachTextRow(g, [&](HDC dc, int r) {
    const std::wstring text = g.GetText(r, 0).str();
    const int room = std::max(1, column - TextLeadPixels(g, r));
    RECT one{0, 0, 0, 0}, lines{0, 0, room, 0};
    DrawTextW(dc, text.c_str(), -1, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(dc, text.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    broken = broken || one.right > room;
    // A word wider than its room would be cut mid-word: then every text keeps its one line
    // and its ellipsis.
    std::size_t from = 0;
    while (from < text.size()) {
      const std::size_t end = std::min(text.find(L' ', from), text.size());
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str() + from, static_cast<int>(end - from), &extent);
      wordsFit = wordsFit && extent.cx <= room;
      from = end + 1;
    }
    heights.emplace_back(r, static_cast<int>(lines.bottom) + 2 * kTextPad + 2);
  });
  broken = broken && wordsFit;
  // The header breaks too once the texts do: its row as tall as its lines.
  if (g.GetFixedRows() > 0) {
    HWND window = g.GetHwnd();
    HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    const std::wstring header = g.GetText(0, 0).str();
    RECT lines{0, 0, std::max(1, column - 2 * kTextPad - 1), 0};
    DrawTextW(dc, header.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    heights.emplace_back(0, static_cast<int>(lines.bottom) + 2 * kTextPad + 2);
  }
  VARIANT wrap = platform::com::VariantOfBool(broken);
  platform::com::InvokeByDispid(kit, gridkit::member::kWordWrap, DISPATCH_PROPERTYPUT, &wrap, 1, nullptr);
  for (const auto& [r, px] : heights) {
    long standard = -1;
    kit->put_RowHeight(r, -1);
    if (!broken || FAILED(kit->get_RowHeight(r, &standard))) continue;
    const long tall = gridkit::PixelsToTwips(px, dpi);
    if (tall > standard) kit->put_RowHeight(r, tall);
  }
}

// The check boxes of a checked outline stay in view in a narrow grid: the text column gives up
// what the grid lacks (its texts end in an ellipsis), down to a few characters. With `fill` it
// also takes the room the boxes leave, so that texts indented by their outline level show whole
// wherever the grid is wide enough.
void FitCheckColumn(FlexGrid::IFlexGrid& g, bool fill) {
  gridkit::IGridControl* kit = g.GetGrid();
  const int client = g.GetClientWidth();
  if (!kit || client <= 0 || g.GetCols() < 2) return;
  long text = 0, check = 0, note = 0;
  kit->get_ColWidth(0, &text);
  kit->get_ColWidth(1, &check);
  // A note column after the boxes keeps the width its notes need.
  if (g.GetCols() > 2) {
    // Without a note the column keeps no width of its own (the last column stretches to the
    // edge): its room goes to the names.
    bool notes = false;
    for (int r = std::max(0, g.GetFixedRows()); r < g.GetRows() && !notes; ++r) notes = !g.GetText(r, 2).str().empty();
    if (!notes) g.SetColWidth(2, FlexGrid::XPixelsToTwips(1));
    kit->get_ColWidth(2, &note);
    // The boxes no longer stretch as the last column: they keep a box's room.
    if (check < FlexGrid::XPixelsToTwips(20)) g.SetColWidth(1, FlexGrid::XPixelsToTwips(20));
  }
  const long room = client - std::max<long>(check, FlexGrid::XPixelsToTwips(20)) - note;
  if (text > room || (fill && text < room))
    g.SetColWidth(0, static_cast<int>(std::max<long>(room, FlexGrid::XPixelsToTwips(40))));
  // Names the column cannot hold on a line break between their words.
  BreakTextColumn(g);
}

// The columns of a checked outline for the grid's width as it is now. Run again whenever the
// grid's width changes, so that a narrowed pane keeps the boxes in view and a widened one shows
// the whole texts again; below the least text width the grid's horizontal scroll bar reaches
// the boxes.
void FitCheckedOutlineColumns(FlexGrid::IFlexGrid& g, bool fill) {
  g.AutoSize(true, false);
  FitCheckColumn(g, fill);
}

// The side of the pictures a definition row shows.
constexpr int kRowPictureSize = 16;

// A checked outline: a header, then each row's text at its outline level with its picture and
// its check box, and its note in grey; rows that say so show their text in grey.
// Without a header the rows start at the grid's first row.
template <class Row, class Grey, class Bold>
void FillCheckedOutlineGrid(FlexGrid::IFlexGrid& g, const wchar_t* header, const std::vector<Row>& rows,
                            Grey grey, Bold bold, bool fill) {
  const int first = header ? 1 : 0;
  g.Setup(static_cast<int>(rows.size()) + first, header ? 3 : 2, first, 0, true, true);
  g.SetFixedRows(first);
  g.SetFixedCols(0);
  if (header) g.SetTextMatrix(0, 0, header);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + first;
    if (rows[i].textId)
      g.SetTextMatrix(r, 0, LoadModuleString(static_cast<UINT>(rows[i].textId)).GetString());
    else
      g.SetTextMatrix(r, 0, rows[i].text.c_str());
    g.SetRowOutlineLevel(r, rows[i].level);
    g.SetCellCheckState(r, 1, rows[i].state);
    if (grey(rows[i])) g.SetCellTextState(r, 0, 2);
    if (bold(rows[i])) g.SetCellProperty(gridkit::kCellFontBold, r, 0, r, 0, 1);
    if constexpr (requires { rows[i].picture; rows[i].note; }) {
      if (!rows[i].picture.empty())
        if (HBITMAP picture = ParametricStudy::Flyout::LoadFlyoutPicture(rows[i].picture.c_str())) {
          // The list's rows keep room for a small picture: a larger one is drawn at that size,
          // not cut by its row.
          BITMAP info{};
          if (GetObjectW(picture, sizeof info, &info) && (info.bmWidth > kRowPictureSize || std::abs(info.bmHeight) > kRowPictureSize))
            if (HANDLE small = CopyImage(picture, IMAGE_BITMAP, kRowPictureSize, kRowPictureSize, 0)) {
              DeleteObject(picture);
              picture = static_cast<HBITMAP>(small);
            }
          g.SetCellPicture(r, 0, picture);
          g.SetCellProperty(gridkit::kCellPictureAlignment, r, 0, r, 0, 0);
        }
      if (rows[i].note && g.GetCols() > 2) {
        g.SetTextMatrix(r, 2, LoadModuleString(static_cast<UINT>(rows[i].note)).GetString());
        g.SetCellProperty(gridkit::kCellForeColor, r, 2, r, 2, kCompareNoteColour);
      }
    }
  }
  g.SetEditable(2);
  g.SetExtendLastCol(true);
  FitCheckedOutlineColumns(g, fill);
}

// The feature list: the row text with its outline level, the check box, bold group rows; a
// group row is titled by its kind.
void FillCompareListGrid(FlexGrid::IFlexGrid& g, const std::vector<CompareListRow>& rows, bool embedded) {
  std::vector<CompareListRow> titled = rows;
  for (auto& row : titled)
    if (row.kind == CompareListRow::Kind::kGroup && row.text.empty())
      row.text = LoadModuleString(static_cast<UINT>(GroupTitleOfKind(row.featureKind))).GetString();
  const mfc::CString header =
      LoadModuleString(static_cast<UINT>(embedded ? kFeaturesHeaderEmbeddedString : kFeaturesHeaderString));
  FillCheckedOutlineGrid(
      g, header.GetString(), titled, [](const CompareListRow&) { return false; },
      [](const CompareListRow& row) { return row.kind == CompareListRow::Kind::kGroup; }, true);
}

// The configuration tree: the row text, the check box, the note in grey.
void FillCompareTreeGrid(FlexGrid::IFlexGrid& g, const std::vector<CompareTreeRow>& rows) {
  const mfc::CString header = LoadModuleString(static_cast<UINT>(kConfigurationsHeaderString));
  FillCheckedOutlineGrid(
      g, header.GetString(), rows, [](const CompareTreeRow& row) { return row.grey; },
      [](const CompareTreeRow& row) { return row.bold; }, true);
}

// A filter's rows from the grid's first row: the text with its outline level, the check box.
void FillCompareFilterGrid(FlexGrid::IFlexGrid& g, const std::vector<FilterRow>& rows) {
  FillCheckedOutlineGrid(
      g, nullptr, rows, [](const FilterRow&) { return false; }, [](const FilterRow&) { return false; },
      false);
}

// What a table shows when none of the compared items has a value in it.
constexpr const wchar_t* kNoResultsText = L"No results to compare";

// The first header cell of each column a filtered parameter names carries the filter picture.
void MarkCompareTableColumns(FlexGrid::IFlexGrid& g, const znq_compare::CompareTableData& table,
                             const std::set<std::wstring>& marks) {
  for (const auto& name : marks) {
    const int c = table.FindColumn(name);
    if (c < 0) continue;
    if (HBITMAP picture = ParametricStudy::Flyout::LoadFlyoutPicture(kCompareFilterPicture)) g.SetCellPicture(0, c + 1, picture);
  }
}

// A tab's table: the row names, then one column per compared item.
void FillCompareTableGrid(FlexGrid::IFlexGrid& g, const znq_compare::CompareTableData* table) {
  if (!table) {
    g.Setup(1, 1, 1, 0, true, false);
    return;
  }
  // A comparison that found nothing to show says so, rather than leaving bare headers.
  const bool found = std::any_of(table->rows.begin(), table->rows.end(), [](const auto& row) {
    return std::any_of(row.cells.begin(), row.cells.end(), [](const std::wstring& cell) { return !cell.empty(); });
  });
  if (!found) {
    g.Setup(2, static_cast<int>(table->columns.size()) + 1, 1, 0, true, false);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    for (std::size_t c = 0; c < table->columns.size(); ++c)
      g.SetTextMatrix(0, static_cast<int>(c) + 1, table->columns[c].c_str());
    g.SetTextMatrix(1, 0, kNoResultsText);
    g.AutoSize(true, false);
    return;
  }
  g.Setup(static_cast<int>(table->rows.size()) + 1, static_cast<int>(table->columns.size()) + 1, 1, 0, true, false);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  for (std::size_t c = 0; c < table->columns.size(); ++c)
    g.SetTextMatrix(0, static_cast<int>(c) + 1, table->columns[c].c_str());
  for (std::size_t r = 0; r < table->rows.size(); ++r) {
    g.SetTextMatrix(static_cast<int>(r) + 1, 0, table->rows[r].name.c_str());
    for (std::size_t c = 0; c < table->rows[r].cells.size(); ++c)
      g.SetTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c) + 1, table->rows[r].cells[c].c_str());
  }
  g.AutoSize(true, false);
}

// The curves' colours, one per compared item in turn.
COLORREF CompareSeriesColour(std::size_t i) {
  static const COLORREF colours[] = {RGB(40, 120, 210), RGB(220, 90, 40), RGB(60, 170, 90),
                                     RGB(150, 80, 190), RGB(200, 160, 30), RGB(30, 160, 170)};
  return colours[i % (sizeof colours / sizeof colours[0])];
}

// The abscissa's title of a chart axis code (the XY plot's model X, Y, Z or curve length).
std::wstring CompareAxisTitle(const ChartAxis& axis) {
  switch (axis.code) {
    case 0:
    case 1: return L"Length";
    case 2: return L"X";
    case 3: return L"Y";
    case 4: return L"Z";
    default: return L"";
  }
}

// The chart windows' places: rows of equal height filling the page, two to a row when the page
// is wide enough for two charts with their legends.
void LayoutCompareCharts(mfc::CWnd& page, const std::vector<boost::shared_ptr<znq_controls::IZNQChartCtrl>>& charts,
                         int top) {
  if (!page.m_hWnd || charts.empty()) return;
  RECT r;
  page.GetClientRect(&r);
  const int w = r.right - r.left, h = std::max<int>(r.bottom - r.top - top, 0);
  constexpr int kTwoChartsWidth = 640;
  const int columns = charts.size() > 1 && w >= kTwoChartsWidth ? 2 : 1;
  const int rows = static_cast<int>((charts.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  for (std::size_t i = 0; i < charts.size(); ++i) {
    boost::any window;
    charts[i]->GetWindow(window);
    const HWND* hwnd = boost::any_cast<HWND>(&window);
    if (!hwnd || !*hwnd) continue;
    const int c = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    MoveWindow(*hwnd, c * w / columns, top + row * h / rows, w / columns, h / rows, TRUE);
  }
}

// The core's compare session that a host object answers, offered to the panel as a comparer:
// the session is the host's (never made afresh); project lists come from the host's comparer
// when the host object answers one too, else the configurations the host set stay as they are.
class ProbedCompareSessionComparer : public znq_compare::IZNQComparer {
 public:
  ProbedCompareSessionComparer(boost::shared_ptr<znq_compare::IZNQCompareSession> session,
                               boost::shared_ptr<znq_compare::IZNQComparer> comparer)
      : session_(std::move(session)), comparer_(std::move(comparer)) {}
  std::shared_ptr<znq_compare::IZNQProjectList> CreateProjectList() override {
    return comparer_ ? comparer_->CreateProjectList() : nullptr;
  }
  std::shared_ptr<znq_compare::IZNQCompareSession> CreateSession(bool& fresh) override {
    fresh = false;
    // The host object owns the session; the panel's hold keeps that owner alive.
    auto keep = session_;
    return std::shared_ptr<znq_compare::IZNQCompareSession>(keep.get(), [keep](auto*) {});
  }

 private:
  boost::shared_ptr<znq_compare::IZNQCompareSession> session_;
  boost::shared_ptr<znq_compare::IZNQComparer> comparer_;
};

}  // namespace

// ---- The pages ----

CCompareTabItem::CCompareTabItem(CCompareConfigurationsFrame& frame, std::wstring name)
    : CMVTabFrameItem(name.empty() ? LoadModuleString(static_cast<UINT>(kDefinitionTitleString))
                                   : mfc::CString(name.c_str()),
                      frame.TabImage(name).c_str()),
      frame_(frame),
      name_(std::move(name)),
      grids_(name_.empty() ? 2 : 1) {}

CCompareTabItem::~CCompareTabItem() = default;

mfc::CWnd* CCompareTabItem::ViewParent() {
  if (splitter_ && splitter_->GetLeftPane()) return splitter_->GetLeftPane();
  return this;
}

bool CCompareTabItem::CreateContent() {
  UIResourceScope scope;
  if (!IsDefinition() && frame_.GetMode() == 1) {
    // Inside the study panel the tab's filter opens beside its view, as the study's flyouts do.
    splitter_ = std::make_unique<ParametricStudy::Splitter>();
    if (!splitter_->CreatePanes(this, true, false) || !CreateFilterPane()) {
      filterDialog_.reset();
      splitter_.reset();
    } else {
      CMVFrameEx* left = splitter_->GetLeftPane();
      left->fitChild = false;
      left->SetResizeCallback([this](bool) {
        LayoutCompareGrids(*ViewParent(), grids_, 0);
        LayoutCompareCharts(*ViewParent(), charts_, 0);
      });
      splitter_->ShowRightPane(false);
    }
  }
  if (!CreateToolbar()) return false;
  for (auto& g : grids_) {
    if (!g.Create(ViewParent())) return false;
    g.grid->Show(SW_SHOW);
  }
  if (!IsDefinition()) {
    grids_[0].grid->SetContextMenuHandler([this](POINT screen) { OnTableContextMenu(screen); });
    // The rows picked in a point-parameter table are marked in the host's view.
    grids_[0].grid->SetAfterSelChangeHandler([this](int, int, int, int) {
      const auto tab = frame_.FindTab(name_);
      if (!tab || !tab->PointMarker()) return;
      znq_shared_array<int> picked;
      const int count = grids_[0].grid->GetSelectedRows(picked, true);
      std::vector<int> rows;
      for (int i = 0; i < count; ++i) rows.push_back(picked[i]);
      tab->OnGridSelectionChanged(rows);
    });
    // A double click activates the cell under the pointer.
    grids_[0].grid->SetDblClickHandler([this] {
      POINT screen{};
      ::GetCursorPos(&screen);
      const auto [row, col] = CompareTableCellAt(*grids_[0].grid, screen);
      if (const auto tab = Tab(); tab && row >= 0) tab->OnItemActivated(row, col);
    });
  }
  if (IsDefinition()) {
    // Only the check boxes change; a disabled configuration's box stays as it is.
    grids_[0].grid->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = col != 1; });
    grids_[1].grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
      const auto& rows = frame_.ConfigTree().rows();
      cancel = col != 1 || row < 1 || row > static_cast<int>(rows.size()) ||
               !rows[static_cast<std::size_t>(row - 1)].enabled;
    });
    // A check box click: the frame propagates it and the strip follows.
    grids_[0].grid->SetAfterEditHandler([this](int row, int col) {
      if (row < 1 || col != 1) return;
      frame_.OnFeatureListCheck(row - 1, grids_[0].grid->GetCellCheckState(row, col));
      if (changed) changed();
    });
    grids_[1].grid->SetAfterEditHandler([this](int row, int col) {
      if (row < 1 || col != 1) return;
      frame_.OnTreeCheck(row - 1, grids_[1].grid->GetCellCheckState(row, col));
      Fill();
    });
    // A feature row chosen marks its tab in the strip; the current tab stays.
    grids_[0].grid->SetAfterSelChangeHandler([this](int, int, int row, int) {
      frame_.OnFeatureListSelect(row - 1);
      if (marked) marked();
    });
    // Over the first row under the header, each grid's menu holds its option.
    for (int g = 0; g < 2; ++g)
      grids_[static_cast<std::size_t>(g)].grid->SetContextMenuHandler([this, g](POINT screen) {
        OnDefinitionContextMenu(g, screen);
      });
  }
  Fill();
  OnLayout(false);
  return true;
}

int CCompareTabItem::ContentTop() const {
  // The toolbar stands 3 pixels below the page's top; the content 6 pixels below the buttons.
  return toolbar_ && toolbar_->m_hWnd ? toolbar_->ButtonHeight() + 6 : 0;
}

void CCompareTabItem::OnLayout(bool) {
  if (!m_hWnd) return;
  RECT r;
  GetClientRect(&r);
  const int top = ContentTop();
  if (toolbar_ && toolbar_->m_hWnd) {
    toolbar_->MoveWindow(0, 3, r.right - r.left, toolbar_->ButtonHeight(), TRUE);
    toolbar_->RepositionControls();
  }
  if (splitter_ && splitter_->m_hWnd)
    splitter_->MoveKeepingRightPaneWidth(0, top, r.right - r.left, std::max<int>(r.bottom - r.top - top, 0));
  const int viewTop = splitter_ ? 0 : top;
  LayoutCompareGrids(*ViewParent(), grids_, viewTop);
  if (IsDefinition())
    for (auto& g : grids_)
      if (g.grid && g.grid->GetRows() > 1) FitCheckedOutlineColumns(*g.grid, true);
  LayoutCompareCharts(*ViewParent(), charts_, viewTop);
}

std::shared_ptr<CFeatureTab> CCompareTabItem::Tab() const { return IsDefinition() ? nullptr : frame_.FindTab(name_); }

bool CCompareTabItem::CreateToolbar() {
  const auto tab = Tab();
  if (!tab || tab->ToolbarCommands().empty()) return true;
  toolbar_ = std::make_unique<CTabToolBar>(*this);
  if (!toolbar_->CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST, 0x52002000, RECT{0, 0, 0, 0}, 0xE800)) {
    toolbar_.reset();
    return false;
  }
  toolbar_->SendMessage(TB_SETINDENT, 3);
  // The pages whose drop-downs choose what the chart is drawn over show their arrows.
  const TabClass c = tab->GetTabClass();
  if (c == TabClass::kGoals || c == TabClass::kSurfaceParameters || c == TabClass::kXYPlot) {
    const LRESULT style = toolbar_->SendMessage(TB_GETEXTENDEDSTYLE);
    toolbar_->SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style | TBSTYLE_EX_DRAWDDARROWS));
  }
  toolbar_->UpdateSeparators();
  toolbar_->UpdateButtons();
  toolbar_->ShowWindow(SW_SHOW);
  return true;
}

bool CCompareTabItem::RunCommand(int id) {
  const auto tab = Tab();
  if (!tab) return false;
  if (id == kCmdExport) {
    const auto own = tab->ToolbarCommands();
    if (std::find(own.begin(), own.end(), id) != own.end()) tab->HandChartSettings(ChartSettings());
  }
  if (!tab->OnCommand(id)) return false;
  Fill();
  return true;
}

void CCompareTabItem::OnThumbnailContextMenu(POINT screen) {
  const auto tab = Tab();
  if (!tab || !thumbnails_) return;
  boost::any window;
  thumbnails_->GetWindow(window);
  const HWND list = window.empty() ? nullptr : boost::any_cast<HWND>(window);
  int selected = 0;
  thumbnails_->GetSelectedCount(selected);
  const auto items = tab->ThumbnailContextMenu(selected);
  if (items.empty()) return;
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard: at the list's top left corner.
    screen = POINT{8, 8};
    ::ClientToScreen(list, &screen);
  }
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  for (const auto& item : items) {
    // An item's own string when the product has it.
    const mfc::CString loaded = item.textId ? LoadModuleString(static_cast<UINT>(item.textId)) : mfc::CString();
    menu->AddItem(loaded.IsEmpty() ? item.text.c_str() : loaded.GetString(),
                  item.bitmap.empty() ? nullptr : item.bitmap.c_str(), static_cast<UINT>(item.command), item.checked,
                  !item.grayed, false);
  }
  if (const UINT chosen = menu->Track(list, true, screen.x, screen.y))
    tab->OnThumbnailCommand(static_cast<int>(chosen), thumbnails_->GetSelectedNames());
}

LRESULT CCompareTabItem::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {

  // A button of the page toolbar: the tab's command.
  if (msg == WM_COMMAND && toolbar_ && toolbar_->m_hWnd && reinterpret_cast<HWND>(lp) == toolbar_->m_hWnd &&
      RunCommand(LOWORD(wp)))
    return 0;
  return CMVTabFrameItem::WindowProc(msg, wp, lp);
}

void CCompareTabItem::OnTabSelected() {
  if (!IsDefinition()) frame_.SelectTab(name_);
  Fill();
}

void CCompareTabItem::Fill() {
  if (!m_hWnd) return;
  if (IsDefinition()) {
    if (grids_[0].grid) FillCompareListGrid(*grids_[0].grid, frame_.FeatureList().rows(), frame_.GetMode() != 0);
    if (grids_[1].grid) FillCompareTreeGrid(*grids_[1].grid, frame_.ConfigTree().rows());
    return;
  }
  const auto tab = frame_.FindTab(name_);
  const ViewKind view = tab && tab->VisibleView() ? *tab->VisibleView() : kGridView;
  if (view == kChartView) {
    FillCharts(*tab);
  } else if (view == kThumbnailView) {
    FillThumbnails(*tab);
  } else if (grids_[0].grid) {
    FillCompareTableGrid(*grids_[0].grid, tab && tab->Table() ? tab->Table().get() : nullptr);
    if (tab && tab->Table()) MarkCompareTableColumns(*grids_[0].grid, *tab->Table(), tab->FilterMarks());
  }
  ShowOnly(view);
  FillFilter(tab.get());
  // What the tab offers follows what it shows (its feature, its filter).
  if (toolbar_) toolbar_->UpdateButtons();
}

void CCompareTabItem::FillFilter(CFeatureTab* tab) {
  if (!splitter_) return;
  CFlyoutContent* filter = tab ? tab->OpenFilter() : nullptr;
  const bool open = filter != nullptr;
  const bool goals = open && filter != tab->GetParamsFilter();
  if (open != splitter_->IsRightPaneShown()) {
    if (open && filterDialog_) {
      // Each opening starts with the option off: copying to the other features is a choice
      // made for this change (the goal filter has no such option).
      filterDialog_->SetTitle(LoadModuleString(goals ? 10008u : 16355u).GetString());
      filterDialog_->ShowCheckBox(!goals, goals ? L"" : LoadModuleString(16362).GetString(), false);
    }
    splitter_->ShowRightPane(open);
    OnLayout(false);
    FitFilterPane();
  }
  if (open && filter_.grid) {
    FillCompareFilterGrid(*filter_.grid, filter->rows());
  }
}

// The filter pane's dialog: OK and Cancel stay connected as long as it lives.
class CCompareTabFlyoutDlg : public ParametricStudy::Flyout::Dialog {
 public:
  using Dialog::Dialog;
  std::vector<FlyoutConnection> connections;
};

namespace {
// The page's side of its filter pane: the pane shows what the tab's filter says.
class CompareFilterPaneSide : public ParametricStudy::FlyoutPaneManipulator {
 public:
  CompareFilterPaneSide(CCompareTabItem& page, ParametricStudy::Splitter& splitter) : page_(page), splitter_(splitter) {}
  void ShowFlyoutPane(bool) override { page_.Fill(); }
  int GetFlyoutPaneWidth() override { return splitter_.GetRightPaneWidth(); }
  void SetFlyoutPaneWidth(int width) override { splitter_.SetRightPaneWidth(width); }

 private:
  CCompareTabItem& page_;
  ParametricStudy::Splitter& splitter_;
};
}  // namespace

ParametricStudy::Flyout::Dialog* CCompareTabItem::FilterDialog() const { return filterDialog_.get(); }

bool CCompareTabItem::CreateFilterPane() {
  CMVFrameEx* right = splitter_->GetRightPane();
  if (!right) return false;
  filterSide_ = std::make_unique<CompareFilterPaneSide>(*this, *splitter_);
  auto dialog = std::make_unique<CCompareTabFlyoutDlg>(nullptr, filterSide_.get());
  if (!dialog->Create(right)) return false;
  dialog->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
  dialog->AddButton(1, L"IDB_DB_OK", nullptr, 1);
  dialog->connections.push_back(dialog->ConnectButtonClicked(1, [this] { CloseFilter(true); }));
  dialog->connections.push_back(dialog->ConnectButtonClicked(2, [this] { CloseFilter(false); }));
  filterDialog_ = std::move(dialog);
  if (!filter_.Create(&filterDialog_->GetContent())) return false;
  right->SetResizeCallback([this](bool) { FitFilterPane(); });
  filter_.grid->Show(SW_SHOW);
  filter_.grid->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = CFlyoutContent::OnBeforeEdit(col); });
  filter_.grid->SetAfterEditHandler([this](int row, int col) {
    const auto tab = frame_.FindTab(name_);
    CFlyoutContent* filter = tab ? tab->OpenFilter() : nullptr;
    if (!filter || row < 0 || col != 1 || row >= static_cast<int>(filter->rows().size())) return;
    filter->SetState(row, filter_.grid->GetCellCheckState(row, col));
    filter->OnCellChanged(row, col);
    Fill();
  });
  FitFilterPane();
  return true;
}

void CCompareTabItem::FitFilterPane() {
  CMVFrameEx* right = splitter_ ? splitter_->GetRightPane() : nullptr;
  if (!right || !filterDialog_ || !filterDialog_->m_hWnd) return;
  RECT pane{};
  ::GetClientRect(right->m_hWnd, &pane);
  filterDialog_->MoveWindow(0, 0, pane.right, pane.bottom, TRUE);
  filterDialog_->LayoutFlyout();
  if (filter_.grid) {
    RECT content{};
    ::GetClientRect(filterDialog_->GetContent().m_hWnd, &content);
    ::MoveWindow(filter_.grid->GetHwnd(), 0, 0, content.right, content.bottom, TRUE);
  }
}

std::pair<int, int> CompareTableCellAt(FlexGrid::IFlexGrid& grid, POINT screen) {
  POINT at = screen;
  ::ScreenToClient(grid.GetHwnd(), &at);
  for (int r = 0; r < grid.GetRows(); ++r)
    for (int c = 0; c < grid.GetCols(); ++c) {
      RECT cell{};
      if (grid.GetCellRect(r, c, cell) && ::PtInRect(&cell, at)) return {r, c};
    }
  return {-1, -1};
}

void CCompareTabItem::OnTableContextMenu(POINT screen) {
  auto& grid = *grids_[0].grid;
  const HWND window = grid.GetHwnd();
  // The cell under the click; none outside the cells.
  const auto [row, col] = CompareTableCellAt(grid, screen);
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  menu->AddItem(L"Copy", nullptr, kCmdCopy, false, true, false);
  menu->AddItem(L"Copy All", nullptr, kCmdCopyAll, false, true, false);
  const auto tab = Tab();
  const std::vector<CompareMenuItem> own = tab && row >= 0 ? tab->GridContextMenu(row, col) : std::vector<CompareMenuItem>{};
  for (const auto& item : own) {
    // An item without command or text is a separator; the others read their string.
    const std::wstring text =
        item.text.empty() && item.textId ? std::wstring(LoadModuleString(static_cast<UINT>(item.textId)).GetString())
                                         : item.text;
    menu->AddItem(text.c_str(), item.bitmap.empty() ? nullptr : item.bitmap.c_str(), static_cast<UINT>(item.command),
                  item.checked, true, false);
  }
  const UINT chosen = menu->Track(window, true, screen.x, screen.y);
  if (chosen == kCmdCopy) {
    grid.CopySelection();
  } else if (chosen == kCmdCopyAll) {
    grid.CopyAll();
  } else if (chosen && tab) {
    tab->OnGridContextCommand(static_cast<int>(chosen));
    Fill();
  }
}

void CCompareTabItem::OnDefinitionContextMenu(int which, POINT screen) {
  auto& grid = *grids_[static_cast<std::size_t>(which)].grid;
  if (CompareTableCellAt(grid, screen).first != 1) return;
  const int command = which == 0 ? kCmdExpandAll : kCmdSort;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  const mfc::CString text = LoadModuleString(static_cast<UINT>(command));
  menu->AddItem(text.GetString(), which == 0 ? L"IDB_A_EXPAND_ALL" : L"IDB_A_SORT", static_cast<UINT>(command),
                frame_.OnUpdateCommandUI(command).checked, true, false);
  const HWND owner = ::GetAncestor(grid.GetHwnd(), GA_ROOT);
  if (menu->Track(owner ? owner : grid.GetHwnd(), true, screen.x, screen.y) != static_cast<UINT>(command)) return;
  frame_.OnCommand(command);
  Fill();
  OnLayout(false);
}

void CCompareTabItem::CloseFilter(bool keep) {
  const auto tab = Tab();
  CFlyoutContent* filter = tab ? tab->OpenFilter() : nullptr;
  if (!filter || !filterDialog_) return;
  if (keep) {
    if (filter == tab->GetParamsFilter()) tab->GetParamsFilter()->copyToAll = filterDialog_->IsCheckBoxChecked();
    filter->OnOK();
  } else {
    filter->OnCancel();
  }
  filterDialog_->ShowPane(false);
}

namespace {
std::wstring CompareTabMenuText(int textId);
}  // namespace

void CCompareTabItem::FillCharts(const CFeatureTab& tab) {
  const auto& charts = tab.Charts();
  // One window per chart, kept from one fill to the next.
  charts_.resize(std::min(charts_.size(), charts.size()));
  while (charts_.size() < charts.size()) {
    // The chart is made with the tab's units converter, as the host's charts are; the values it
    // is given are in the user's units already.
    boost::any units;
    if (const auto& held = tab.UnitsConverter())
      units = boost::shared_ptr<IZNQUIUnitsConverter>(held.get(), [held](IZNQUIUnitsConverter*) {});
    auto chart = znq_controls::CreateChartCtrl(boost::any(ViewParent()->m_hWnd), units);
    if (!chart) return;
    chart->SetAutoFit(false);
    chart->SetChartOption(true);
    chart->SetColors(static_cast<int>(RGB(255, 255, 255)), static_cast<int>(RGB(232, 236, 242)));
    chart->SetTextColor(static_cast<int>(RGB(30, 30, 30)));
    charts_.push_back(std::move(chart));
  }
  const ChartLook& look = tab.Look();
  std::wstring abscissa = look.abscissa;
  if (abscissa.empty() && look.abscissaId) abscissa = CompareTabMenuText(look.abscissaId);
  if (abscissa.empty()) abscissa = CompareAxisTitle(tab.Axis());
  const std::wstring viewTitle = look.titleId ? CompareTabMenuText(look.titleId) : std::wstring();
  for (std::size_t i = 0; i < charts.size(); ++i) {
    // A value per compared item (the goal plot's) is a bar per item, side by side at one
    // place; curves are drawn as lines over their abscissa.
    const bool single = std::all_of(charts[i].series.begin(), charts[i].series.end(),
                                    [](const auto& s) { return s.points.size() <= 1; });
    const bool perItem = single && look.abscissa.empty();
    // Drawn as lines, the items' values make one line through the items in their order.
    const bool throughItems = perItem && look.lines.value_or(false);
    std::vector<znq_controls::ChartSeries> series;
    for (const auto& s : charts[i].series) {
      if (!throughItems || series.empty())
        series.push_back({throughItems ? charts[i].title : s.name, CompareSeriesColour(series.size()), {}, {}});
      for (const auto& [x, y] : s.points) {
        series.back().x.push_back(perItem && !throughItems ? 0.0 : x);
        series.back().y.push_back(y);
      }
    }
    const bool atOnePlace = perItem;
    charts_[i]->SetLineDrawing(look.lines.value_or(!single));
    charts_[i]->SetChartFlag(look.joined);
    charts_[i]->SetDescription(charts[i].description);
    const std::wstring title = viewTitle.empty() ? charts[i].title : charts[i].title + L" (" + viewTitle + L")";
    charts_[i]->SetTitles(atOnePlace ? std::wstring() : abscissa, title);
    charts_[i]->SetCharts(series);
  }
  LayoutCompareCharts(*ViewParent(), charts_, splitter_ ? 0 : ContentTop());
}

std::vector<znq_rpr::ChartInfo> CCompareTabItem::ChartSettings() const {
  std::vector<znq_rpr::ChartInfo> settings(charts_.size());
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    znq_rpr::ChartInfo info;
    if (charts_[i]->ReadSettings(info)) settings[i] = std::move(info);
  }
  return settings;
}

// The pictures' list: a right click first chooses the picture under it (as a left click
// does, unless it is chosen already), then its release opens the pictures' menu there.
LRESULT CALLBACK CCompareTabItem::ThumbnailListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                    DWORD_PTR ref) {
  auto* self = reinterpret_cast<CCompareTabItem*>(ref);
  if (msg == WM_RBUTTONDOWN) {
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    bool chosen = false;
    if (self->thumbnails_) {
      for (int i = 0; i < self->thumbnails_->GetCount(); ++i) {
        const RECT tile = host::ThumbnailTile(*self->thumbnails_, i);
        if (!PtInRect(&tile, p)) continue;
        const auto names = self->thumbnails_->GetSelectedNames();
        chosen = std::find(names.begin(), names.end(), self->ThumbnailFile(i)) != names.end();
      }
    }
    if (!chosen) ::DefSubclassProc(list, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    return 0;
  }
  if (msg == WM_RBUTTONUP) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ClientToScreen(list, &p);
    self->OnThumbnailContextMenu(p);
    return 0;
  }
  if (msg == WM_CONTEXTMENU) {
    self->OnThumbnailContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    return 0;
  }
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(list, &ThumbnailListProc, 0);
  return ::DefSubclassProc(list, msg, wp, lp);
}

std::wstring CCompareTabItem::ThumbnailFile(int i) const {
  const auto tab = Tab();
  if (!tab || i < 0 || i >= static_cast<int>(tab->Thumbnails().size())) return {};
  return tab->Thumbnails()[static_cast<std::size_t>(i)].file;
}

void CCompareTabItem::FillThumbnails(const CFeatureTab& tab) {
  if (!thumbnails_) {
    thumbnails_ = znq_controls::CreateThumbnailCtrl(boost::any(ViewParent()->m_hWnd));
    if (!thumbnails_) return;
    thumbnails_->SetAutoFit(true);
    boost::any window;
    thumbnails_->GetWindow(window);
    if (!window.empty())
      ::SetWindowSubclass(boost::any_cast<HWND>(window), &ThumbnailListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }
  thumbnails_->Clear();
  for (const auto& image : tab.Thumbnails()) {
    auto thumbnail = znq_controls::CreateThumbnail(image.name.c_str());
    thumbnail->SetFilePath(image.file.c_str());
    thumbnail->SetPictureFile(image.file.c_str());
    thumbnails_->Add(thumbnail);
  }
  thumbnails_->Refresh();
}

void CCompareTabItem::ShowOnly(ViewKind view) {
  shown_ = view;
  for (auto& g : grids_)
    if (g.grid) g.grid->Show(view == kGridView ? SW_SHOW : SW_HIDE);
  for (auto& chart : charts_) chart->Show(view == kChartView);
  if (thumbnails_) thumbnails_->Show(view == kThumbnailView);
}

// ---- The page toolbar ----

namespace {
// A button's tip where the module's strings have none: its label, a line feed, what it does.
const wchar_t* CompareTabButtonTip(int id) {
  switch (id) {
    case kCmdFilterPane: return L"Filter\nShow only the scenarios with the chosen parameter values";
    case kCmdExport: return L"Export\nWrite the comparison to a spreadsheet";
    case kCmdOpenFolder: return L"Open folder\nShow the folder of the feature's files";
    case kCmdTableView: return L"Table\nShow the comparison as a table or as a column chart";
    case kCmdColumnChartView: return L"Column chart\nShow the comparison as a table or as a column chart";
    case kCmdSaveAllResults: return L"Save all results\nSave the results of every configuration to a folder";
    case kCmdHighlightMinMax: return L"Min/max\nHighlight each row's minimum and maximum";
    case kCmdDelta: return L"Delta\nShow the differences to a reference configuration";
    case kCmdDeltaReference: return L"Reference\nChoose the reference configuration of the differences";
    case kCmdDiffOnly: return L"Differences only\nShow only the rows that differ";
    case kCmdHighlightDiff: return L"Highlight differences\nHighlight the values that differ";
    case kCmdBarChart: return L"Bars\nDraw the column chart as bars";
    case kCmdLineChart: return L"Lines\nDraw the column chart as lines";
    case kCmdSceneImages: return L"Images\nShow the pictures or the table of each plot's minimum and maximum";
    case kCmdSceneMinMaxTable: return L"Min/max table\nShow the pictures or the table of each plot's minimum and maximum";
    case kCmdScenePlotMinMax: return L"Min/max of each plot\nCompare each plot's own minimum and maximum or the global ones";
    case kCmdSceneGlobalMinMax: return L"Global min/max\nCompare each plot's own minimum and maximum or the global ones";
    case kCmdGoalFilterPane: return L"Goal filter\nShow only the chosen goals";
    case kCmdSceneInputData: return L"Input data\nShow the input data over the pictures";
    case kCmdSceneColorBar: return L"Colour bar\nEdit the pictures' colour bar";
    case kCmdSceneImageMode: return L"Image mode\nChoose how the pictures are drawn";
    case kCmdSceneViews: return L"View\nChoose the view the pictures are shown from";
    case kCmdSceneImageSettings: return L"Image settings\nEdit the pictures' size and look";
    case kCmdSceneSaveImages: return L"Save images\nSave the pictures to the comparison's folder";
    case kCmdGoalSummary: return L"Summary table\nShow the goals' final values or their history";
    case kCmdGoalLines: return L"Lines chart\nShow the goals' final values or their history";
    case kCmdDesignPoint: return L"Design point\nDraw the chart over a parameter's values";
    default:
      if (id >= kCmdGoalAbscissaFirst && id <= kCmdGoalAbscissaLast) return L"Abscissa\nChoose the chart's abscissa";
      if (id >= kCmdGoalValueFirst && id <= kCmdGoalValueLast) return L"Values\nChoose the goal values shown";
      return L"";
  }
}

// The text of a string where the module's strings have none: the view choices' names.
std::wstring CompareTabMenuText(int textId) {
  UIResourceScope scope;
  const mfc::CString text = LoadModuleString(static_cast<UINT>(textId));
  if (!text.IsEmpty()) return std::wstring(text.GetString());
  if (textId == 16012) return L"Table";
  if (textId == 16011) return L"Column chart";
  // The goal plot's modes, abscissas and value kinds.
  static const std::pair<int, const wchar_t*> goalNames[] = {
      {16093, L"Summary table"}, {16094, L"Lines chart"}, {10018, L"CPU time"}, {10019, L"Iterations"},
      {10020, L"Physical time"}, {10021, L"Travels"}, {127, L"Values"}, {16031, L"Average values"},
      {16032, L"Minimum values"}, {16033, L"Maximum values"}, {16034, L"Progress"}, {16036, L"Delta"},
      {16037, L"Criterion"}, {6459, L"Scenario"}, {6460, L"All scenarios"},
      // The scene's image modes.
      {51398, L"Image mode 1"}, {51394, L"Image mode 2"}, {129, L"Image mode 3"}, {51562, L"Image mode 4"},
      {51563, L"Image mode 5"}};
  for (const auto& [id, name] : goalNames)
    if (id == textId) return name;
  // The scene views and min/max kinds are named as their buttons.
  const std::wstring tip = CompareTabButtonTip(textId);
  return tip.substr(0, tip.find(L'\n'));
}

// The picture of a page toolbar's button and the picture drawn over it.
std::pair<const wchar_t*, const wchar_t*> CompareTabButtonBitmap(int id) {
  switch (id) {
    case kCmdFilterPane: return {L"IDB_DB_PRE", L"IDB_A_ICON_FILTER"};
    case kCmdExport: return {L"IDB_DB_EXCEL", nullptr};
    case kCmdTableView: return {L"IDB_A_TABLE", nullptr};
    case kCmdColumnChartView: return {L"IDB_A_COL_CHART", nullptr};
    case kCmdSaveAllResults: return {L"IDB_A_SAVE_ALL_RESULTS_TO_FOLDER", nullptr};
    case kCmdHighlightMinMax: return {L"IDB_A_HIGHLIGHT_MINMAX", nullptr};
    case kCmdDelta: return {L"IDB_A_DELTA", nullptr};
    case kCmdDeltaReference: return {nullptr, nullptr};
    case kCmdDiffOnly: return {L"IDB_A_DIFF_ONLY", nullptr};
    case kCmdHighlightDiff: return {L"IDB_A_HIGHLIGHT_DIFF", nullptr};
    case kCmdBarChart: return {L"IDB_A_BAR_CHART", nullptr};
    case kCmdLineChart: return {L"IDB_A_LINE_CHART", nullptr};
    case kCmdGoalFilterPane: return {L"IDB_DB_GOAL", L"IDB_A_ICON_FILTER"};
    case kCmdSceneInputData: return {L"IDB_DB_PRE", nullptr};
    case kCmdSceneColorBar: return {L"IDB_DB_COLORBAR", nullptr};
    case kCmdSceneImageMode: return {L"IDB_DB_CUTPLOT", nullptr};
    case kCmdSceneViews: return {nullptr, nullptr};
    case kCmdSceneImageSettings: return {L"IDB_A_SAVE_IMAGE_SETTINGS", nullptr};
    case kCmdSceneSaveImages: return {L"IDB_DB_SAVE_IMAGES", nullptr};
    case kCmdGoalSummary: return {L"IDB_A_SUMMARY_TABLE", nullptr};
    case kCmdGoalLines: return {L"IDB_A_LINES_CHART", nullptr};
    case kCmdDesignPoint: return {L"IDB_A_DESIGN_POINTS", nullptr};
    case 16016: return {L"IDB_A_ABSCISSA_CPU_TIME", nullptr};
    case 16017: return {L"IDB_A_ABSCISSA_ITERATIONS", nullptr};
    case 16018: return {L"IDB_A_ABSCISSA_PHYSICAL_TIME", nullptr};
    case 16019: return {L"IDB_A_ABSCISSA_TRAVELS", nullptr};
    case 16069: return {L"IDB_A_GOAL_VALUES", nullptr};
    case 16068: return {L"IDB_A_GOAL_AVERAGE_VALUES", nullptr};
    case 16067: return {L"IDB_A_GOAL_MIN_VALUES", nullptr};
    case 16066: return {L"IDB_A_GOAL_MAX_VALUES", nullptr};
    case 16065: return {L"IDB_A_GOAL_PROGRESS", nullptr};
    case 16064: return {L"IDB_A_GOAL_DELTA", nullptr};
    case 16063: return {L"IDB_A_GOAL_CRITERION", nullptr};
    default: return {L"IDB_A_OPEN_FOLDER", nullptr};
  }
}

// A button's label: the first line of its tip.
std::wstring CompareTabButtonLabel(int id) {
  const std::wstring tip = CompareTabButtonTip(id);
  return tip.substr(0, tip.find(L'\n'));
}

std::wstring CompareTabLabelText(const CompareButtonLabel& label) {
  return label.textId ? CompareTabMenuText(label.textId) : label.text;
}

// A button's state set through the command-update interface.
class CompareTabButtonUI : public mfc::CCmdUI {
 public:
  explicit CompareTabButtonUI(mfc::CToolBar& bar) : bar_(bar) {}
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    bar_.SendMessage(TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
  }
  void SetCheck(int check) override { bar_.SendMessage(TB_CHECKBUTTON, m_nID, MAKELONG(check == 1, 0)); }
  void SetText(const wchar_t*) override {}

 private:
  mfc::CToolBar& bar_;
};
}  // namespace

BOOL CTabToolBar::GetButtonText(UINT id, mfc::CString& text) {
  UIResourceScope scope;
  text = LoadModuleString(static_cast<UINT>(CFeatureTab::ButtonTextId(static_cast<int>(id))));
  if (text.IsEmpty()) text = CompareTabButtonTip(static_cast<int>(id));
  return TRUE;
}

void CTabToolBar::InitButtons(const bool&) {
  const auto tab = page_.Tab();
  if (!tab) return;
  for (const int id : tab->ToolbarCommands()) {
    if (id == 0) {
      AddButton(0, 1, nullptr, nullptr);
      continue;
    }
    const auto [bitmap, overlay] = CompareTabButtonBitmap(id);
    const int style = id == kCmdFilterPane || id == kCmdGoalFilterPane || id == kCmdSceneInputData ? BTNS_CHECK : CFeatureTab::IsDropDown(id) ? BTNS_WHOLEDROPDOWN : 0;
    AddButton(id, style, bitmap, overlay);
    const int index = CommandToIndex(static_cast<UINT>(id));
    const int label = CFeatureTab::ButtonLabelId(id);
    // The reference's and the design point's labels follow the tab's state.
    const auto state = tab->StateLabel(id);
    const std::wstring text = state ? CompareTabLabelText(*state)
                              : label ? CompareTabMenuText(label)
                                      : CompareTabButtonLabel(id);
    if (index >= 0) SetButtonText(index, text.c_str());
    if (state) labels_[id] = text;
  }
}

void CTabToolBar::OnDropDown(NMTOOLBARW& info) {
  const auto tab = page_.Tab();
  if (!tab || !m_hWnd) return;
  const std::vector<CompareMenuItem> items = tab->DropDownMenu(info.iItem);
  if (items.empty()) return;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  for (const auto& item : items)
    menu->AddItem(item.text.empty() ? CompareTabMenuText(item.textId).c_str() : item.text.c_str(),
                  item.bitmap.empty() ? nullptr : item.bitmap.c_str(), static_cast<UINT>(item.command), item.checked,
                  true, false);
  // Below the button's left edge; the choice comes back and runs as the button's command.
  POINT at{info.rcButton.left, info.rcButton.bottom};
  ClientToScreen(&at);
  const UINT chosen = menu->Track(page_.m_hWnd, true, at.x, at.y);
  if (!chosen) return;
  tab->OnMenuChoice(info.iItem, static_cast<int>(chosen));
  page_.Fill();
}

void CTabToolBar::UpdateButtons() {
  const auto tab = page_.Tab();
  if (!m_hWnd || !tab) return;
  CompareTabButtonUI ui(*this);
  // Of the view choices only the current one shows, and only what the view offers; the
  // separators follow.
  const std::set<int> hidden = tab->HiddenCommands();
  bool relayout = false;
  for (const int id : tab->ToolbarCommands()) {
    if (id == 0) continue;
    const bool hide = hidden.count(id) > 0;
    if (hide != (SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(id)) != 0)) {
      SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(id), MAKELONG(hide ? TRUE : FALSE, 0));
      relayout = true;
    }
  }
  for (auto& [id, shownLabel] : labels_) {
    const int index = CommandToIndex(static_cast<UINT>(id));
    const auto state = tab->StateLabel(id);
    const std::wstring label = state ? CompareTabLabelText(*state) : std::wstring();
    if (index >= 0 && label != shownLabel) {
      shownLabel = label;
      SetButtonText(index, label.c_str());
      relayout = true;
    }
  }
  if (relayout) {
    UpdateSeparators();
    RepositionControls();
  }
  for (const int id : tab->ToolbarCommands()) {
    if (id == 0) continue;
    const CompareCommandState state = tab->OnUpdateCommandUI(id);
    ui.m_nID = static_cast<UINT>(id);
    ui.Enable(state.enabled);
    ui.SetCheck(state.checked ? 1 : 0);
  }
}

int CTabToolBar::ButtonHeight() const {
  if (!m_hWnd) return 0;
  return HIWORD(static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)));
}

LRESULT CTabToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_IDLEUPDATECMDUI) {
    if (IsWindowVisible()) UpdateButtons();
    return 0;
  }
  return CMVToolBarEx::WindowProc(msg, wp, lp);
}

// ---- The items over a strip ----

CCompareTabItems::CCompareTabItems(CCompareConfigurationsFrame& frame) : frame_(frame) {
  if (!frame_.openFolder) frame_.openFolder = ShowCompareFolderOnDesktop;
  // What the session changed (the values in another unit system) shows on the pages at once;
  // the page the user is on stays the current one.
  frame_.contentChanged = [this] {
    if (strip_) Sync(*strip_);
  };
}

CCompareTabItems::~CCompareTabItems() {
  frame_.contentChanged = nullptr;
  Detach();
}

bool IsCompareFolderToShow(const std::wstring& folder) {
  std::error_code ec;
  const std::filesystem::path path = platform::PathFromWide(folder);
  return !folder.empty() && path.is_absolute() && std::filesystem::is_directory(path, ec);
}

void ShowCompareFolderOnDesktop(const std::wstring& folder) {
  // Handed over as a file address, never through a shell.
  if (IsCompareFolderToShow(folder))
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder)));
}

void CCompareTabItems::Detach() {
  if (strip_ && strip_->m_hWnd)
    for (auto& item : items_) strip_->RemoveTab(item.get());
  items_.clear();
  strip_ = nullptr;
}

void CCompareTabItems::ShowMarks(CMVTabFrame& strip) {
  const auto& marks = frame_.MarkedTabs();
  for (const auto& item : items_) {
    const int index = strip.TabIndex(item.get());
    if (index < 0 || item->IsDefinition()) continue;
    strip.Tabs().MarkTab(index, std::find(marks.begin(), marks.end(), item->Name()) != marks.end());
  }
}

namespace {

// Scrolls a tab control's row so that the item is wholly in view, as far as the row has room,
// without selecting it: the row's arrows are told the first item to show, as a click on them
// tells it. A row without visible arrows shows every item already.
void ScrollTabIntoView(HWND tabs, int index) {
  HWND arrows = ::FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
  if (!arrows || !::IsWindowVisible(arrows)) return;
  const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  if (index < 0 || index >= count) return;
  const int first = static_cast<int>(::SendMessageW(arrows, UDM_GETPOS32, 0, 0));
  RECT limit{};
  ::GetWindowRect(arrows, &limit);
  ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&limit), 2);
  const auto itemRect = [tabs](int i) {
    RECT r{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  int wanted = first;
  if (index < first) {
    wanted = index;
  } else {
    // Each item scrolled out to the left moves the wanted one left by that item's width.
    int right = itemRect(index).right;
    while (wanted < index && right > limit.left) {
      const RECT r = itemRect(wanted);
      right -= r.right - r.left;
      ++wanted;
    }
  }
  if (wanted != first)
    ::SendMessageW(tabs, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, wanted), reinterpret_cast<LPARAM>(arrows));
}

}  // namespace

void CCompareTabItems::ShowChosen(CMVTabFrame& strip) {
  ShowMarks(strip);
  const auto& marks = frame_.MarkedTabs();
  if (marks.empty()) return;
  if (CCompareTabItem* item = Find(marks.front()); item && strip.Tabs().m_hWnd)
    ScrollTabIntoView(strip.Tabs().m_hWnd, strip.TabIndex(item));
}

CCompareTabItem* CCompareTabItems::Find(const std::wstring& name) const {
  for (const auto& item : items_)
    if (item->Name() == name) return item.get();
  return nullptr;
}

std::vector<CCompareTabItem*> CCompareTabItems::Items() const {
  std::vector<CCompareTabItem*> out;
  if (!strip_) return out;
  for (auto* item : strip_->Items())
    if (auto* page = dynamic_cast<CCompareTabItem*>(item); page && Find(page->Name()) == page) out.push_back(page);
  return out;
}

void CCompareTabItems::Sync(CMVTabFrame& strip) {
  if (strip_ && strip_ != &strip) Detach();
  strip_ = &strip;
  std::vector<std::wstring> wanted;
  if (frame_.GetMode() == 0) wanted.emplace_back();
  for (const auto& name : frame_.TabStrip()) wanted.push_back(name);
  // Items whose tab went, and items out of strip order, leave the strip; kept items stay made.
  std::vector<std::unique_ptr<CCompareTabItem>> kept;
  std::size_t next = 0;
  for (auto& item : items_) {
    const bool inOrder = next < wanted.size() && wanted[next] == item->Name();
    if (inOrder) {
      ++next;
      kept.push_back(std::move(item));
    } else {
      strip.RemoveTab(item.get());
      if (item->m_hWnd) item->DestroyWindow();
    }
  }
  items_ = std::move(kept);
  CMVTabFrameItem* last = items_.empty() ? nullptr : items_.back().get();
  std::vector<CCompareTabItem*> fresh;
  for (; next < wanted.size(); ++next) {
    auto item = std::make_unique<CCompareTabItem>(frame_, wanted[next]);
    item->changed = [this] {
      if (strip_) Sync(*strip_);
    };
    item->marked = [this] {
      if (strip_) ShowChosen(*strip_);
    };
    if (last)
      strip.InsertTabAfter(item.get(), last);
    else
      strip.AddTab(item.get());
    last = item.get();
    fresh.push_back(item.get());
    items_.push_back(std::move(item));
  }
  for (auto& item : items_) item->Fill();
  if (frame_.GetMode() != 0) {
    // Inside another panel's strip the selection is that panel's: new pages wait hidden
    // until their tab is chosen.
    for (auto* item : fresh)
      if (item->m_hWnd) item->ShowWindow(SW_HIDE);
    return;
  }
  // The current page: the current tab's, else the definition page (or the first tab).
  CCompareTabItem* current = nullptr;
  if (const auto tab = frame_.GetCurrentTab()) current = Find(tab->GetName());
  if (!current && !items_.empty()) current = items_.front().get();
  for (auto& item : items_)
    if (item->m_hWnd) item->ShowWindow(item.get() == current ? SW_SHOW : SW_HIDE);
  if (current) strip.ActivateTab(current);
}

// ---- The standalone frame ----

CCompareTabrixFrame::CCompareTabrixFrame(const boost::shared_ptr<IZNQCompareSession>& session,
                                         std::shared_ptr<znq_compare::IZNQCompareSession> comparer)
    : comparer_(std::move(comparer)) {
  compare_.SetCompareSession(session);
}

// The configurations ticked in the tree are the ones the features show.
void CCompareTabrixFrame::ShowChosenConfigurations(const std::vector<std::wstring>& keys) {
  if (!comparer_) return;
  for (const auto& feature : comparer_->GetAllFeatures())
    if (auto scenarios = std::dynamic_pointer_cast<znq_compare::IZNQCompareScenarios>(feature))
      for (const auto& entry : scenarios->GetScenarioEntries())
        if (entry.visibility)
          entry.visibility->SetVisible(std::find(keys.begin(), keys.end(), entry.name) != keys.end());
  compare_.ScheduleUpdate();
  if (Tabs().m_hWnd) pages_.Sync(*this);
}

CCompareTabrixFrame::~CCompareTabrixFrame() = default;

BOOL CCompareTabrixFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMVTabFrame::OnCreateClient(cs, context);
  CreateTabCtrl();
  return ok;
}

void CCompareTabrixFrame::UpdateContent() {
  if (!initialised_ && compare_.GetCompareSession()) {
    initialised_ = true;
    if (Owner()) compare_.SetViewService(Owner()->GetViewService());
    compare_.InitialUpdate();
    if (comparer_) {
      compare_.SetActiveConfiguration(comparer_->GetActiveConfiguration());
      compare_.SetRoot(comparer_->GetRoot());
      // A configuration starts ticked when a feature shows it (all do when none can hide it).
      std::set<std::wstring> hidden;
      for (const auto& feature : comparer_->GetAllFeatures())
        if (auto scenarios = std::dynamic_pointer_cast<znq_compare::IZNQCompareScenarios>(feature))
          for (const auto& entry : scenarios->GetScenarioEntries())
            if (entry.visibility && !entry.visibility->IsVisible()) hidden.insert(entry.name);
      const auto& rows = compare_.ConfigTree().rows();
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].kind == CompareTreeRow::Kind::kConfiguration && rows[r].enabled && !hidden.count(rows[r].key))
          compare_.ConfigTree().OnCheck(static_cast<int>(r), kChecked);
      compare_.chosen = [this](const std::vector<std::wstring>& keys) { ShowChosenConfigurations(keys); };
    }
    // The first compared feature's tab is current once the strip is made.
    if (!compare_.GetCurrentTab() && !compare_.TabStrip().empty()) compare_.SelectTab(compare_.TabStrip().front());
  }
  if (!Tabs().m_hWnd) return;
  pages_.Sync(*this);
  OnLayout(false);
  // The pages just made join the keyboard's walk.
  host::OpenKeyboardWalk(*this);
}

bool CCompareTabrixFrame::ShowHelp() {
  services::HelpTopic{12024, "hlp_compare"}.Show();
  return true;
}

void CCompareTabrixFrame::OnCommand(int id) {
  if (compare_.OnCommand(id)) {
    UpdateContent();
    return;
  }
  // The frame leaves closing to its base; accepting closes as the close command does.
  CMVTabFrame::OnCommand(id == kCmdOK ? kCmdClose : id);
}

void CCompareTabrixFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const auto& own = CCompareToolBar::Commands();
  const int id = static_cast<int>(ui->m_nID);
  // The toolbar's commands, OK, and the definition page's grouping and sort options.
  if (std::find(own.begin(), own.end(), id) == own.end() && id != kCmdOK && id != kCmdExpandAll && id != kCmdSort)
    return;
  const CompareCommandState state = compare_.OnUpdateCommandUI(id);
  ui->Enable(state.enabled);
  ui->SetCheck(state.checked ? 1 : 0);
}

// ---- The toolbar ----

const std::vector<int>& CCompareToolBar::Commands() {
  static const std::vector<int> commands{kCmdCompare, kCmdStop, kCmdSaveAll, kCmdInteractiveUpdate};
  return commands;
}

int CCompareToolBar::TipString(UINT id) {
  static const std::pair<int, int> tips[] = {{kCmdCompare, 16057}, {kCmdStop, 16058},       {kCmdSaveAll, 16364},
                                             {kCmdInteractiveUpdate, 16468}, {kCmdClose, 16054}, {kCmdOK, 16053}};
  for (const auto& [command, tip] : tips)
    if (static_cast<UINT>(command) == id) return tip;
  return 0;
}

BOOL CCompareToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (const int tip = TipString(id)) {
    text = LoadModuleString(static_cast<UINT>(tip));
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CCompareToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    SendMessage(TB_SETINDENT, 3, 0);
    AddButton(kCmdCompare, 0, L"IDB_DB_COMPARE", nullptr);
    AddButton(kCmdStop, 0, L"IDB_DB_STOP", nullptr);
    AddButton(0, 1, nullptr, nullptr);
    AddButton(kCmdSaveAll, 0, L"IDB_A_SAVE_ALL_RESULTS_TO_FOLDER", nullptr);
    AddButton(0, 1, nullptr, nullptr);
    AddButton(kCmdInteractiveUpdate, BTNS_CHECK, L"IDB_A_INTERCATIVE_UPDATE", nullptr);
    // The main command names itself beside its picture.
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE;
    if (SendMessage(TB_GETBUTTONINFOW, kCmdCompare, reinterpret_cast<LPARAM>(&info)) >= 0) {
      mfc::CString caption = LoadModuleString(static_cast<UINT>(kCompareCaptionString));
      info.dwMask = TBIF_STYLE | TBIF_TEXT;
      info.fsStyle = static_cast<BYTE>(info.fsStyle | BTNS_SHOWTEXT);
      info.pszText = const_cast<wchar_t*>(caption.GetString());
      SendMessage(TB_SETBUTTONINFOW, kCmdCompare, reinterpret_cast<LPARAM>(&info));
    }
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

// ---- The factory entry ----

void RegisterCompareTabrixEntry() {
  tabrix::RegisterPanelEntry(kCompareTabrixEntry, [](tabrix::PanelBuild& b) {
    auto core = QueryZNQInterface<znq_compare::IZNQCompareSession>(b.data.hostObject);
    if (!core) return;
    auto comparer = QueryZNQInterface<znq_compare::IZNQComparer>(b.data.hostObject);
    auto session = MakeHostCompareSession(std::make_shared<ProbedCompareSessionComparer>(core, comparer));
    if (!session) return;
    b.record.toolbar.reset(new CCompareToolBar);
    auto* frame = new CCompareTabrixFrame(session, std::shared_ptr<znq_compare::IZNQCompareSession>(
                                                       core.get(), [core](auto*) {}));
    // The property pages come from the host's view service, asked each time; the frame takes
    // the service itself from the panel host for its other questions.
    const boost::weak_ptr<IZNQViewService> view = b.data.viewService;
    frame->Compare().propertyPages = CCompareConfigurationsFrame::PagesOf(view);
    b.record.frames.push_back(frame);
    b.fraction = 0.33;
  });
}

void UnregisterCompareTabrixEntry() { tabrix::RegisterPanelEntry(kCompareTabrixEntry, {}); }

}  // namespace compare_panel
