#include "panels/study/calibration_tab.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "panels/study/panel_strings.h"
#include "platform/base/message_box.h"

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

}  // namespace

CalibrationTab::CalibrationTab(CurveRequest request) : m_request(std::move(request)) {}

void CalibrationTab::SetParameterValues(const CZNQString& a, const CZNQString& b, const CZNQString& c) {
  m_values = {a, b, c};
  Changed();
  if (!m_hasMeasurement) {
    m_box.SetItem(0, PanelText(6500).c_str(), true);
    m_hasMeasurement = true;
    RefreshChart();
  }
}

void CalibrationTab::SetResultTexts(const CZNQString (&texts)[6]) {
  m_results.assign(std::begin(texts), std::end(texts));
  Changed();
}

void CalibrationTab::SetExperiments(const znq_shared_array<int>& positions, const znq_shared_array<CZNQString>& names,
                                    const znq_shared_array<znq_shared_array<double>>&) {
  bool redraw = false;
  for (std::size_t j = 0; j < positions.size() && j < names.size(); ++j) {
    const int item = positions[j] + (m_hasMeasurement ? 1 : 0);
    if (item < m_box.EntryCount() - 1 && m_box.EntryText(item + 1) == names[j].str()) {
      redraw = redraw || m_box.IsChecked(item);
    } else {
      m_box.SetItem(item, names[j].c_str(), false);
    }
  }
  if (redraw) RefreshChart();
}

void CalibrationTab::RemoveExperiment(int position) {
  if (m_box.DeleteItem(position + (m_hasMeasurement ? 1 : 0))) RefreshChart();
}

void CalibrationTab::SetExperimentTexts(int position, const znq_shared_array<CZNQString>& texts) {
  for (std::size_t k = 0; k < texts.size(); ++k)
    m_box.SetItemText(position + static_cast<int>(k) + (m_hasMeasurement ? 1 : 0), texts[k].c_str());
}

double CalibrationTab::GetValue(const CZNQString&) {
  double value = 0;
  return ParseExtent(m_extentText, value) ? value : m_storedExtent;
}

void CalibrationTab::SetValue(double value) {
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
    SetValue(x);
  m_storedExtent = x;
}

void CalibrationTab::SetCurves(const znq_shared_array<VaristadCalibrationCurve>& curves) {
  m_curves.assign(curves.begin(), curves.end());
  for (const auto& c : m_curves)
    if (!c.times.empty()) RaiseExtent(c.times.back());
  ++m_chartUpdates;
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
  if (m_extentText.empty() && m_storedExtent < std::numeric_limits<double>::max()) SetValue(m_storedExtent);
  Changed();
  RefreshChart();
  return true;
}

}  // namespace ParametricStudy
