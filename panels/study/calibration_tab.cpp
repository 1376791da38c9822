#include "panels/study/calibration_tab.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "common/services/product_settings.h"
#include "panels/host/tabrix_app.h"
#include "panels/study/panel_strings.h"
#include "platform/base/message_box.h"
#include "platform/gdi/gdi.h"

namespace ParametricStudy {

namespace {

// A whole number text: optional blanks in front, nothing after the number.
bool ParseExtent(const std::wstring& text, double& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  value = std::wcstod(text.c_str(), &end);
  return end && *end == 0 && end != text.c_str() && std::isfinite(value);
}

std::wstring FiveDecimals(double value) {
  wchar_t buffer[128];
  std::swprintf(buffer, 128, L"%.5f", value);
  return buffer;
}

// The captions of the chart's three series.
constexpr int kCalibrationSeriesCaptions[3] = {6502, 6503, 6501};
// The counter of the curve palette: one for the module, advanced once per curve set added,
// the measurement's included.
std::uint16_t& CurvePaletteCounter() {
  static std::uint16_t counter = 0;
  return counter;
}

COLORREF NextCurveColour() {
  std::uint16_t& counter = CurvePaletteCounter();
  const COLORREF colour = kCurvePalette[counter];
  counter = counter >= 11 ? 0 : static_cast<std::uint16_t>(counter + 1);
  return colour;
}
constexpr int kCalibrationButtonSize = 22;

// The page forwards the box's notifications: it is no window of the class library, which would
// hand them to the box itself.
LRESULT CALLBACK CalibrationPageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  if (msg == WM_COMMAND && LOWORD(wp) == CalibrationTab::kBoxId) {
    auto* box = reinterpret_cast<ExperimentBox*>(ref);
    if (box && reinterpret_cast<HWND>(lp) == box->m_hWnd && box->Notify(HIWORD(wp))) return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace

bool ExperimentBox::Notify(UINT code) {
  if (code == CBN_SELENDOK) {
    // A pick flips the picked entry; the list closes next and the owner redraws once. The
    // selection is let go, so that a list closed without a pick flips nothing.
    const int picked = GetCurSel();
    if (picked >= 0) {
      ToggleEntry(picked);
      SetCurSel(-1);
    }
    return true;
  }
  if (code == CBN_CLOSEUP) {
    OnCloseUp();
    return true;
  }
  return false;
}

BOOL ExperimentBox::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_COMMAND && Notify(HIWORD(wp))) return TRUE;
  return CCheckComboBox::OnChildNotify(msg, wp, lp, result);
}

CalibrationTab::CalibrationTab(CurveRequest request, ExportRequest exportModels)
    : m_request(std::move(request)), m_export(std::move(exportModels)) {}

CalibrationTab::~CalibrationTab() {
  if (m_boxPage && IsWindow(m_boxPage)) RemoveWindowSubclass(m_boxPage, &CalibrationPageProc, 0);
  m_box.SetIconHandle(nullptr, 0);
  if (m_boxIcon) DestroyIcon(m_boxIcon);
  m_menuToken.reset();
}

RECT CalibrationTab::ToolbarPlace() {
  // The toolbar sits 3 pixels in from the page's top left; the box follows its one button.
  const int left = 3 + kCalibrationButtonSize + 1;
  return RECT{left, 3, left + kCalibrationButtonSize + GetSystemMetrics(SM_CXVSCROLL), 3 + kCalibrationButtonSize};
}

bool CalibrationTab::CreateContent(HWND page, HWND chartPane, const boost::any& units) {
  if (!page || !chartPane) return false;
  if (!m_box.m_hWnd) {
    RECT r = ToolbarPlace();
    r.bottom += services::ScaleForDpi(200);  // the dropped list's room
    if (!m_box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, r,
                      mfc::CWnd::FromHandle(page), kBoxId))
      return false;
    // Entries made before the window are put into its list.
    if (m_box.GetCount() != m_box.EntryCount()) {
      m_box.ResetContent();
      for (int e = 0; e < m_box.EntryCount(); ++e) m_box.AddString(m_box.EntryText(e).c_str());
    }
    m_box.SetCheckChangedHandler([this] { RefreshChart(); });
    // A button-sized chooser: a flat drop-down button showing the chart's picture, not an
    // empty selection field.
    m_box.SetButtonStyle(true);
    RECT client;
    m_box.GetClientRect(&client);
    const int size = std::max<int>(8, client.bottom - client.top - 4 * GetSystemMetrics(SM_CXEDGE));
    if (HBITMAP picture = LoadLibraryBitmap(L"IDB_A_LINES_CHART", 0, 16)) {
      ICONINFO info;
      info.hbmColor = picture;
      if ((m_boxIcon = CreateIconIndirect(&info))) m_box.SetIconHandle(m_boxIcon, size);
      DeleteObject(picture);
    }
    SetWindowSubclass(page, &CalibrationPageProc, 0, reinterpret_cast<DWORD_PTR>(&m_box));
    m_boxPage = page;
  }
  if (!m_chart) {
    m_chart = znq_controls::CreateChartCtrl(boost::any(chartPane), units);
    if (!m_chart) return false;
    m_chart->SetAutoFit(true);
    m_chart->SetChartOption(true);
    m_menuToken = m_chart->AddMenuBuilder([this](std::vector<znq_controls::ChartMenuItem>& items) {
      items.push_back({PanelText(6524), L"IDB_A_OPEN_FOLDER", [this] { ExportDrawn(); }});
    });
    int first = 0, second = 0;
    if (TabrixApp().GetStyleColors(first, second)) {
      m_chart->SetColors(first, second);
      m_chart->SetTextColor(static_cast<int>(TabrixApp().GetDefaultFontSettings().color));
    }
    m_chart->Show(true);
  }
  UpdateChart();
  return true;
}

bool CalibrationTab::MoveBoxTo(HWND toolbar, const RECT& place) {
  if (!m_box.m_hWnd || !toolbar || !IsWindow(toolbar)) return false;
  if (m_boxPage && IsWindow(m_boxPage)) RemoveWindowSubclass(m_boxPage, &CalibrationPageProc, 0);
  m_boxPage = nullptr;
  SetParent(m_box.m_hWnd, toolbar);
  MoveWindow(m_box.m_hWnd, place.left, place.top, place.right - place.left,
             place.bottom - place.top + services::ScaleForDpi(200), TRUE);
  // Like the buttons beside it, the box tells what it is in the toolbar's tip.
  if (HWND tip = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0))) {
    TTTOOLINFOW tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = toolbar;
    tool.uId = reinterpret_cast<UINT_PTR>(m_box.m_hWnd);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return true;
}

void CalibrationTab::UpdateChart() {
  ++m_chartUpdates;
  const double extent = GetExtent();
  const bool limited = extent < std::numeric_limits<double>::max();
  m_chartCurves.clear();
  for (int series = 0; series < 3; ++series) {
    for (std::size_t index = 0; index < m_curves.size(); ++index) {
      const auto& c = m_curves[index];
      znq_controls::ChartSeries s;
      s.name = PanelText(kCalibrationSeriesCaptions[series]) + L": " + c.name.str();
      s.colour = m_colours[index];
      const auto& x = series == 2 ? c.zthTimes : c.times;
      const auto& y = series == 0 ? c.values : series == 1 ? c.sValues : c.zthValues;
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        // The two structure-function series end at the extent the fit is judged over.
        // The extent is read from its cell's five decimals: a point within their rounding is in.
        if (series < 2 && limited && x[i] > extent + 5e-6) continue;
        s.x.push_back(x[i]);
        s.y.push_back(y[i]);
      }
      m_chartCurves.push_back(std::move(s));
    }
  }
  if (m_chart) m_chart->SetCharts(m_chartCurves);
}

void CalibrationTab::ExportDrawn() {
  if (m_curves.empty() || !m_export) return;
  znq_shared_array<int> rows;
  bool measurement = false;
  for (const auto& c : m_curves) {
    if (c.measured)
      measurement = true;
    else if (c.row >= 0)
      rows.push_back(c.row);
  }
  m_export(rows, measurement);
}

void CalibrationTab::SetValues(const CZNQString& first, const CZNQString& second, const CZNQString& third) {
  m_values = {first, second, third};
  Changed();
  if (!m_hasMeasurement) {
    m_box.SetItem(0, PanelText(6500).c_str(), true);
    m_hasMeasurement = true;
    RefreshChart();
  }
}

void CalibrationTab::SetMeasurement(const CalibrationMeasurement& measurement, const CZNQString& first,
                                    const CZNQString& second, const CZNQString& third, const CZNQString& text4,
                                    const CZNQString& text5) {
  m_results = {first, second, third, text4, text5};
  if (!measurement.Rth.empty()) RaiseExtent(measurement.Rth.back());
  Changed();
  // The texts come with a newly read measurement: a drawn measurement is drawn anew.
  if (m_hasMeasurement && m_box.IsChecked(0)) RefreshChart();
}

void CalibrationTab::AddExperiments(const znq_shared_array<int>& indices, const znq_shared_array<CZNQString>& names,
                                    const znq_shared_array<CalibrationMeasurement>& records) {
  bool redraw = false;
  for (std::size_t j = 0; j < indices.size() && j < names.size(); ++j) {
    if (j < records.size() && !records[j].Rth.empty()) RaiseExtent(records[j].Rth.back());
    const int item = indices[j] + (m_hasMeasurement ? 1 : 0);
    if (item < m_box.EntryCount() - 1 && m_box.EntryText(item + 1) == names[j].str()) {
      redraw = redraw || m_box.IsChecked(item);
    } else {
      m_box.SetItem(item, names[j].c_str(), false);
    }
  }
  if (redraw) RefreshChart();
}

void CalibrationTab::RemoveExperiment(int index) {
  if (m_box.DeleteItem(index + (m_hasMeasurement ? 1 : 0))) RefreshChart();
}

void CalibrationTab::SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& texts) {
  bool drawn = false;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const int item = firstIndex + static_cast<int>(k) + (m_hasMeasurement ? 1 : 0);
    m_box.SetItemText(item, texts[k].c_str());
    drawn = drawn || m_box.IsChecked(item);
  }
  // Drawn curves carry their set's name: they are fetched again under the new one.
  if (drawn) RefreshChart();
}

double CalibrationTab::GetExtent() {
  double value = 0;
  return ParseExtent(m_extentText, value) ? value : m_storedExtent;
}

void CalibrationTab::SetExtent(double value) {
  m_extentText = FiveDecimals(value);
  Changed();
}

void CalibrationTab::RaiseExtent(double x) {
  const double largest = std::numeric_limits<double>::max();
  if (m_storedExtent != largest && !(x > m_storedExtent)) return;
  double shown = 0;
  const bool hasNumber = ParseExtent(m_extentText, shown);
  // The cell follows the curves until the user has typed a value of their own.
  if (!hasNumber || m_storedExtent == largest || m_storedExtent * 1e-5 > std::fabs(shown - m_storedExtent))
    SetExtent(x);
  m_storedExtent = x;
}

void CalibrationTab::SetCurves(const znq_shared_array<VaristadCalibrationCurve>& curves) {
  m_curves.assign(curves.begin(), curves.end());
  // Each curve set takes the palette's next colour for its three curves.
  m_colours.clear();
  for (const auto& c : m_curves) {
    m_colours.push_back(NextCurveColour());
    if (!c.times.empty()) RaiseExtent(c.times.back());
  }
  UpdateChart();
}

void CalibrationTab::RefreshChart() {
  // Every ticked item counts, the first one included; the measurement is asked for by flag.
  znq_shared_array<int> experiments;
  const int items = m_box.EntryCount() - 1;
  const int skip = m_hasMeasurement ? 1 : 0;
  for (int i = skip; i < items; ++i)
    if (m_box.IsChecked(i)) experiments.push_back(i - skip);
  const bool measurement = m_hasMeasurement && m_box.IsChecked(0);
  if (m_request) m_request(experiments, measurement);
}

void CalibrationTab::ClickEntry(int entry) {
  m_box.ToggleEntry(entry);
  RefreshChart();
}

bool CalibrationTab::TypeExtent(const std::wstring& typed) {
  std::wstring text = typed;
  double value = 0;
  if (!text.empty() && !ParseExtent(text, value)) {
    std::wstring swapped = text;
    const bool dots = swapped.find(L'.') != std::wstring::npos;
    for (auto& ch : swapped)
      if (dots && ch == L'.') ch = L',';
      else if (!dots && ch == L',') ch = L'.';
    if (!ParseExtent(swapped, value)) {
      MessageBoxW(nullptr, PanelText(14080).c_str(), PanelText(6496).c_str(), MB_ICONERROR);
      return false;
    }
    text = swapped;
  }
  m_extentText = text;
  if (m_extentText.empty() && m_storedExtent < std::numeric_limits<double>::max()) SetExtent(m_storedExtent);
  Changed();
  RefreshChart();
  return true;
}

}  // namespace ParametricStudy
