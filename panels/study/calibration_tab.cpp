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

CalibrationTab::CalibrationTab(ExportRequest exportModels) : m_export(std::move(exportModels)) {}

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
    m_box.SetCheckChangedHandler([this] { UpdateChart(GetExtent()); });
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
    m_units = units;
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
  // Sets handed over before the page had its windows are drawn now.
  DrawSeries();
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

namespace {

// Unit kinds of the chart's axes: time, thermal resistance (and impedance), thermal
// capacitance, and a plain number.
constexpr int kUnitTime = 22, kUnitResistance = 51, kUnitCapacitance = 95, kUnitNone = 0;

// A curve of the pairs (x[i], y[i]); with flag 1 only pairs with x > 0 are kept and the x axis
// is logarithmic, with flag 2 the same for y.
znq_controls::ChartCurvePtr BuildCurve(const znq_shared_array<double>& x, const znq_shared_array<double>& y,
                                       znq_controls::IZNQChartData& data, const std::wstring& name,
                                       const wchar_t* xLabel, const wchar_t* yLabel, int xUnit, int yUnit,
                                       COLORREF colour, int flags) {
  znq_controls::ChartCurvePtr curve = data.CreateCurve(name);
  curve->SetColour(colour);
  const znq_controls::ChartAxisPtr xAxis = curve->CreateAxis(0, xLabel, xUnit);
  const znq_controls::ChartAxisPtr yAxis = curve->CreateAxis(1, yLabel, yUnit);
  znq_shared_array<znq_controls::AXIS_VALUE> xs, ys;
  xs.reserve(x.size());
  ys.reserve(y.size());
  // A transient's arrays have one length; a shorter y array ends the pairs.
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (((flags & 1) == 0 || x[i] > 0) && ((flags & 2) == 0 || y[i] > 0)) {
      znq_controls::AXIS_VALUE vx, vy;
      vx.value = x[i];
      vy.value = y[i];
      xs.push_back(vx);
      ys.push_back(vy);
    }
  }
  xAxis->SetValues(std::move(xs));
  yAxis->SetValues(std::move(ys));
  xAxis->SetLogarithmic((flags & 1) != 0);
  yAxis->SetLogarithmic((flags & 2) != 0);
  curve->SetXAxis(xAxis);
  curve->SetYAxis(yAxis);
  return curve;
}

}  // namespace

bool CalibrationTab::AddCurves(int index, const CalibrationMeasurement& m, const CZNQString& name, bool measured) {
  const COLORREF colour = NextCurveColour();
  const znq_controls::ChartDataPtr data = znq_controls::CreateChartData(L"");
  const std::wstring& n = name.str();
  const CurveTriple curves = {
      BuildCurve(m.t, m.Zth, *data, n, L"t", L"Zth", kUnitTime, kUnitResistance, colour, 1),
      BuildCurve(m.Rth, m.Cth, *data, n, L"Rth", L"Cth", kUnitResistance, kUnitCapacitance, colour, 2),
      BuildCurve(m.Rth, m.S, *data, n, L"Rth", L"S", kUnitResistance, kUnitNone, colour, 2)};
  return AddCurveSet(index, curves, n.c_str(), measured);
}

bool CalibrationTab::AddCurveSet(int position, const CurveTriple& curves, const wchar_t* name, bool measurement) {
  const std::wstring text = name ? name : L"";
  if (measurement) {
    if (m_hasMeasurement) {
      // A new measurement replaces the curves; its entry keeps its name and tick.
      for (int j = 0; j < 3; ++j) m_curveLists[j].front() = curves[static_cast<std::size_t>(j)];
      return true;
    }
    for (int j = 0; j < 3; ++j) m_curveLists[j].insert(m_curveLists[j].begin(), curves[static_cast<std::size_t>(j)]);
    m_box.SetItem(0, text.c_str(), true);
    m_hasMeasurement = true;
    return true;
  }
  if (position < 0) {
    for (int j = 0; j < 3; ++j) m_curveLists[j].push_back(curves[static_cast<std::size_t>(j)]);
    m_box.SetItem(-1, text.c_str(), false);
    return false;
  }
  const int p = position + (m_hasMeasurement ? 1 : 0);
  bool replaced = false;
  for (int j = 0; j < 3; ++j) {
    auto& list = m_curveLists[j];
    // A place past the end appends rather than writing outside the list.
    const auto at = list.begin() + std::min<std::ptrdiff_t>(p, static_cast<std::ptrdiff_t>(list.size()));
    if (at != list.end() && *at && (*at)->Name() == text) {
      *at = curves[static_cast<std::size_t>(j)];
      replaced = true;
    } else {
      list.insert(at, curves[static_cast<std::size_t>(j)]);
    }
  }
  if (replaced) return m_box.IsChecked(p);
  m_box.SetItem(p, text.c_str(), false);
  return false;
}

void CalibrationTab::RemoveCurveSet(int position) {
  const int p = position + (m_hasMeasurement ? 1 : 0);
  for (auto& list : m_curveLists)
    if (p >= 0 && p < static_cast<int>(list.size())) list.erase(list.begin() + p);
  if (m_box.DeleteItem(p)) UpdateChart(GetExtent());
}

void CalibrationTab::RenameCurveSets(int position, const znq_shared_array<CZNQString>& names) {
  const int first = position + (m_hasMeasurement ? 1 : 0);
  for (auto& list : m_curveLists)
    for (std::size_t k = 0; k < names.size(); ++k) {
      const int p = first + static_cast<int>(k);
      if (p >= 0 && p < static_cast<int>(list.size()) && list[static_cast<std::size_t>(p)])
        list[static_cast<std::size_t>(p)]->SetName(names[k].str());
    }
  bool drawn = false;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int p = first + static_cast<int>(k);
    m_box.SetItemText(p, names[k].c_str());
    drawn = drawn || m_box.IsChecked(p);
  }
  // The drawn curves are the renamed ones: the chart shows their new names.
  if (drawn) DrawSeries();
}

void CalibrationTab::UpdateChart(double extent) {
  ++m_chartUpdates;
  if (m_chart) {
    m_chart->BeginUpdate();
    m_chart->SetUnitsConverter(m_units);
  }
  m_series.clear();
  for (int caption : kCalibrationSeriesCaptions)
    m_series.push_back(znq_controls::CreateChartData(PanelText(caption).c_str()));
  const std::vector<int> ticked = m_box.GetCheckedItems();
  auto next = ticked.begin();
  for (std::size_t i = 0; i < m_curveLists[0].size() && next != ticked.end(); ++i) {
    if (static_cast<int>(i) != *next) continue;
    for (std::size_t j = 0; j < 3; ++j)
      if (i < m_curveLists[j].size()) m_series[j]->AddCurve(m_curveLists[j][i]);
    ++next;
  }
  if (extent < std::numeric_limits<double>::max() && !m_series.empty()) {
    znq_controls::AXIS_VALUE limit;
    limit.value = extent;
    limit.flag0 = limit.flag1 = true;
    for (std::size_t j = 0; j < 2; ++j) m_series[j]->SetLimit(limit);
  }
  DrawSeries();
  if (m_chart) m_chart->EndUpdate();
}

void CalibrationTab::DrawSeries() {
  m_chartCurves.clear();
  for (const auto& data : m_series) {
    if (!data) continue;
    for (const auto& curve : data->Curves()) {
      if (!curve || !curve->XAxis() || !curve->YAxis()) continue;
      znq_controls::ChartSeries s;
      s.name = data->Title() + L": " + curve->Name();
      s.colour = curve->Colour();
      // The limit is a cumulative resistance: it ends the curve on its resistance axis. The
      // extent is read from its cell's five decimals: a point within their rounding is in.
      const auto& xs = curve->XAxis()->Values();
      const auto& ys = curve->YAxis()->Values();
      const bool cutX = curve->XAxis()->UnitKind() == kUnitResistance;
      const bool cutY = !cutX && curve->YAxis()->UnitKind() == kUnitResistance;
      for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        const double limited = cutX ? xs[i].value : ys[i].value;
        if (data->HasLimit() && (cutX || cutY) && limited > data->Limit().value + 5e-6) continue;
        s.x.push_back(xs[i].value);
        s.y.push_back(ys[i].value);
      }
      m_chartCurves.push_back(std::move(s));
    }
  }
  if (m_chart) m_chart->SetCharts(m_chartCurves);
}

void CalibrationTab::ExportDrawn() {
  if (!m_export) return;
  const std::vector<int> ticked = m_box.GetCheckedItems();
  if (ticked.empty()) return;
  const int skip = m_hasMeasurement ? 1 : 0;
  znq_shared_array<int> experiments;
  for (int p : ticked)
    if (p >= skip) experiments.push_back(p - skip);
  m_export(experiments, m_hasMeasurement && m_box.IsChecked(0));
}

void CalibrationTab::SetValues(const CZNQString& first, const CZNQString& second, const CZNQString& third) {
  m_values = {first, second, third};
  Changed();
}

void CalibrationTab::SetMeasurement(const CalibrationMeasurement& measurement, const CZNQString& first,
                                    const CZNQString& second, const CZNQString& third, const CZNQString& text4,
                                    const CZNQString& text5) {
  m_results = {first, second, third, text4, text5};
  Changed();
  if (!measurement.Rth.empty()) RaiseExtent(measurement.Rth.back());
  if (AddCurves(0, measurement, CZNQString(PanelText(6500)), true)) UpdateChart(GetExtent());
}

void CalibrationTab::AddExperiments(const znq_shared_array<int>& indices, const znq_shared_array<CZNQString>& names,
                                    const znq_shared_array<CalibrationMeasurement>& records) {
  bool redraw = false;
  for (std::size_t j = 0; j < records.size() && j < indices.size() && j < names.size(); ++j) {
    if (!records[j].Rth.empty()) RaiseExtent(records[j].Rth.back());
    // Every set is made, whether or not an earlier one already asks for a redraw.
    if (AddCurves(indices[j], records[j], names[j], false)) redraw = true;
  }
  if (redraw) UpdateChart(GetExtent());
}

void CalibrationTab::RemoveExperiment(int index) { RemoveCurveSet(index); }

void CalibrationTab::SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& names) {
  RenameCurveSets(firstIndex, names);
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

void CalibrationTab::ClickEntry(int entry) {
  m_box.ToggleEntry(entry);
  UpdateChart(GetExtent());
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
  UpdateChart(GetExtent());
  return true;
}

}  // namespace ParametricStudy
