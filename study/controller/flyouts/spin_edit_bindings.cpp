/*
 * Moves numbers between the spin edits of a flyout and the caller's variables: the control's text
 * is read, parsed, changed if need be and written back in display form. Create attaches the
 * control and routes its three signals to two virtual handlers, so each kind of binding reacts in
 * its own way to a finished edit and to the arrows. The handlers work through GetValue and
 * SetValue of their own class, and a text that does not parse marks the control invalid instead of
 * being rewritten. Until Create has succeeded there is no control, and reads and writes return
 * false.
 */
#include "study/controller/flyouts/spin_edit_bindings.h"

#include <sstream>
#include <string>

#include "study/model/number.h"

bool CSpinEditBindingBase::Create(IZNQParametricStudyFlyout* pane, int iconKind, const wchar_t* tooltip) {
  if (!pane) return false;
  boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit> control;
  // Zero means success here; the pointer is tested as well, so a pane that reports success but
  // hands over no control still fails Create.
  if (pane->AddSpinEdit(control) != 0 || !control) return false;
  m_control = control;
  m_control->SetIcon(iconKind);
  m_control->SetTooltip(tooltip ? tooltip : L"");
  m_connections.push_back(m_control->ConnectEditFinished([this] { OnValueEntered(); }));
  m_connections.push_back(m_control->ConnectStepUp([this] { OnStep(true); }));
  m_connections.push_back(m_control->ConnectStepDown([this] { OnStep(false); }));
  return true;
}

bool CSpinEditBindingBase::ReadText(CZNQString& text) const { return m_control && m_control->GetText(text) == 0; }

bool CSpinEditBindingBase::WriteText(const CZNQString& text) const {
  return m_control && m_control->SetText(text.c_str()) == 0;
}

// ---- absolute ----

bool CSpinEdit_AbsoluteParam::GetValue(double& value) const {
  CZNQString text;
  return m_number && ReadText(text) && m_number->ParseValue(text.c_str(), value);
}

bool CSpinEdit_AbsoluteParam::SetValue(double value) const {
  CZNQString text;
  return m_number && m_number->FormatValue(value, true, text) && WriteText(text);
}

void CSpinEdit_AbsoluteParam::OnValueEntered() {
  if (!m_control) return;
  double value = 0;
  if (GetValue(value))
    SetValue(value);
  else
    m_control->MarkInvalid();
}

void CSpinEdit_AbsoluteParam::OnStep(bool up) {
  if (!m_control) return;
  double value = 0;
  if (!GetValue(value)) {
    m_control->MarkInvalid();
    return;
  }
  double step = 0;
  // The step counts in display units, so the value is taken there, moved and brought back: a shown
  // 20 with a step of 0.1 becomes 20.1. A failed conversion leaves the field as it was.
  if (!m_number->ToDisplayUnits(value) || !m_number->GetStep(step)) return;
  value += up ? step : -step;
  if (!m_number->ToBaseUnits(value)) return;
  SetValue(value);
}

// ---- relative ----

bool CSpinEdit_RelativeParam::GetValue(double& value) const {
  CZNQString text;
  if (!m_number || !ReadText(text)) return false;
  const std::wstring whole = text.str();
  const auto blank = whole.find(L' ');
  // The units keep their leading blank so that "0" + units reads as zero in the same unit. If °C
  // parses to kelvin, "5 °C" gives 278.15 - 273.15 = 5.
  const std::wstring units = blank == std::wstring::npos ? std::wstring() : whole.substr(blank);
  double v = 0, zero = 0;
  if (!m_number->ParseValue(whole.c_str(), v) || !m_number->ParseValue((L"0" + units).c_str(), zero)) return false;
  value = v - zero;
  return true;
}

bool CSpinEdit_RelativeParam::SetValue(double value) const {
  // Adds back the zero that GetValue takes off, so the absolute formatter shows the bare
  // difference: 5 goes out as 278.15 and appears as 5 °C.
  double zero = 0;
  if (!m_number || !m_number->ToBaseUnits(zero)) return false;
  return CSpinEdit_AbsoluteParam::SetValue(value + zero);
}

// GetValue and SetValue are not virtual, so the base handler would call the absolute pair; this
// body is repeated to reach the relative one.
void CSpinEdit_RelativeParam::OnValueEntered() {
  if (!m_control) return;
  double value = 0;
  if (GetValue(value))
    SetValue(value);
  else
    m_control->MarkInvalid();
}

void CSpinEdit_RelativeParam::OnStep(bool up) {
  if (!m_control) return;
  double value = 0;
  if (!GetValue(value)) {
    m_control->MarkInvalid();
    return;
  }
  // A difference scales without the zero's offset: through display units relative to 0.
  double zero = 0, shown = value;
  if (!m_number->ToDisplayUnits(zero)) return;
  if (!m_number->ToDisplayUnits(shown)) return;
  double step = 0;
  if (!m_number->GetStep(step)) return;
  double display = shown - zero + (up ? step : -step);
  double base = display, baseZero = 0;
  if (!m_number->ToBaseUnits(base) || !m_number->ToBaseUnits(baseZero)) return;
  SetValue(base - baseZero);
}

// ---- integer ----

bool CSpinEdit_IntegerParam::GetValue(int& value) const {
  CZNQString text;
  if (!ReadText(text)) return false;
  std::wistringstream in(text.str());
  int read = 0;
  if (!(in >> read)) return false;
  // The number must end the text: "12" is read, while "12.5" and "12 " are refused.
  if (in.peek() != std::char_traits<wchar_t>::eof()) return false;
  value = read;
  return true;
}

bool CSpinEdit_IntegerParam::SetValue(int value) const {
  return WriteText(CZNQString(std::to_wstring(value).c_str()));
}

void CSpinEdit_IntegerParam::OnValueEntered() {
  if (!m_control) return;
  int value = 0;
  if (GetValue(value))
    SetValue(value);
  else
    m_control->MarkInvalid();
}

void CSpinEdit_IntegerParam::OnStep(bool up) {
  if (!m_control) return;
  int value = 0;
  if (GetValue(value))
    SetValue(up ? value + 1 : value - 1);
  else
    m_control->MarkInvalid();
}
