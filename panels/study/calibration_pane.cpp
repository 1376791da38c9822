#include "panels/study/calibration_pane.h"

#include "common/services/product_settings.h"
#include "panels/host/mv_frame.h"
#include "panels/study/panel_strings.h"
#include "platform/flexgrid/grid.h"

namespace ParametricStudy {

namespace {
constexpr COLORREF kCalibrationRowColor = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kCalibrationSectionColor = RGB(0xC0, 0xC0, 0xC0);
}  // namespace

CalibrationPane::CalibrationPane(CalibrationTab& tab) : m_tab(tab) {}

CalibrationPane::~CalibrationPane() { m_tab.SetChangedHandler({}); }

bool CalibrationPane::Create(HWND page, const boost::any& units) {
  if (!page || !m_splitter.CreatePanes(mfc::CWnd::FromHandle(page), true, false)) return false;
  CMVFrameEx* left = m_splitter.GetLeftPane();
  CMVFrameEx* right = m_splitter.GetRightPane();
  if (!left || !right) return false;
  // The chart fills the left pane; the box waits on the toolbar's row above it.
  if (!m_tab.CreateContent(page, left->m_hWnd, units)) return false;
  m_grid = FlexGrid::CreateNew();
  if (!m_grid->Create(right->m_hWnd, nullptr) || !m_grid->GetGrid()) {
    m_grid.reset();
    return false;
  }
  FillLayout();
  m_tab.SetChangedHandler([this] { Refresh(); });
  Refresh();
  m_splitter.SetRightPaneWidth(services::ScaleForDpi(360));
  m_splitter.ShowRightPane(true);
  // The pane fits its first child from now on; this once by hand.
  RECT r{};
  ::GetClientRect(right->m_hWnd, &r);
  m_grid->Move(0, 0, r.right, r.bottom);
  return true;
}

void CalibrationPane::FillLayout() {
  FlexGrid::IFlexGrid& g = *m_grid;
  g.Setup(kRows, 3, 1, 1, true, false);
  g.SetFixedRows(1);
  g.SetEditable(2);
  g.SetExtendLastCol(true);
  g.SetMergeCells(1);
  const int header[] = {12010, 6500, 6499};
  for (int c = 0; c < 3; ++c) g.SetTextMatrix(0, c, PanelText(header[c]).c_str());
  g.SetTextMatrix(1, 0, PanelText(5706).c_str());
  g.SetTextMatrix(2, 0, PanelText(5100).c_str());
  g.SetTextMatrix(3, 0, PanelText(5719).c_str());
  // Merged rows: the same text over the columns that make one cell.
  const struct {
    int row, text, last;
  } merged[] = {{4, 6515, 2}, {5, 6507, 1}, {6, 6508, 1}, {7, 6506, 2}, {8, 417, 1}};
  for (const auto& m : merged) {
    for (int c = 0; c <= m.last; ++c) g.SetTextMatrix(m.row, c, PanelText(m.text).c_str());
    g.SetMergeRow(m.row, true);
  }
  for (int row = 1; row <= 7; ++row)
    for (int c = 0; c < 3; ++c)
      g.SetCellBackColor(row, c, row == 4 || row == 7 ? kCalibrationSectionColor : kCalibrationRowColor);
  g.SetCellBackColor(kExtentRow, 0, kCalibrationRowColor);
  g.SetCellBackColor(kExtentRow, 1, kCalibrationRowColor);
  // Only the extent is edited, and only a number (a decimal comma is taken) is kept.
  g.SetBeforeEditHandler([](int row, int col, bool& cancel) { cancel = !CanEdit(row, col); });
  g.SetValidateEditHandler(
      [this](int row, int col, bool& cancel) { cancel = !CanEdit(row, col) || !m_tab.TypeExtent(m_grid->GetEditText().str()); });
  g.SetAfterEditHandler([this](int, int) { Refresh(); });
  g.Show(SW_SHOW);
  // The name and measurement columns as wide as their texts with the room the grid draws around
  // them (the project's column fills the rest).
  if (auto* control = g.GetGrid()) control->AutoSize(0, 1, VARIANT_FALSE, 90);
}

void CalibrationPane::Refresh() {
  if (!m_grid) return;
  FlexGrid::IFlexGrid& g = *m_grid;
  const auto text = [](const std::vector<CZNQString>& texts, std::size_t i) {
    return i < texts.size() ? texts[i].str() : std::wstring();
  };
  // Values come as power, temperature, time; the rows show power, time, temperature.
  const int rowOf[] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) {
    g.SetTextMatrix(rowOf[i], 1, text(m_tab.Results(), static_cast<std::size_t>(i)).c_str());
    g.SetTextMatrix(rowOf[i], 2, text(m_tab.Values(), static_cast<std::size_t>(i)).c_str());
  }
  // The correction's start and end span both value columns.
  for (int i = 0; i < 2; ++i)
    for (int c = 1; c < 3; ++c)
      g.SetTextMatrix(5 + i, c, text(m_tab.Results(), static_cast<std::size_t>(3 + i)).c_str());
  g.SetTextMatrix(kExtentRow, 2, m_tab.ExtentText().c_str());
}

bool CalibrationPane::EditCell(int row, int col, const std::wstring& text) {
  if (!m_grid || !CanEdit(row, col) || !m_tab.TypeExtent(text)) return false;
  Refresh();
  return true;
}

void CalibrationPane::Move(int x, int y, int width, int height) {
  if (m_splitter.m_hWnd) m_splitter.MoveKeepingRightPaneWidth(x, y, width, height);
}

}  // namespace ParametricStudy
