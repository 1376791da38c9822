#include "animation/time_frames.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "animation/motiqa_app.h"

namespace motiqa {

void NumericEdit::SetValue(double value, bool notify) {
  value_ = std::clamp(value, min_, max_);
  mfc::CString text;
  text.Format(L"%g", value_);
  if (m_hWnd) SetWindowText(text.GetString());
  if (notify && m_hWnd)
    if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1234), reinterpret_cast<LPARAM>(m_hWnd));
}

bool NumericEdit::Validate() {
  if (!m_hWnd) return true;
  const mfc::CString text = GetWindowText();
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.GetString(), &end);
  const bool number = end && end != text.GetString() && *end == 0 && std::isfinite(v);
  if (!number) {
    if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1235), reinterpret_cast<LPARAM>(m_hWnd));
    return false;
  }
  const double clamped = std::clamp(v, min_, max_);
  const bool changed = clamped != value_;
  SetValue(clamped, changed);
  return true;
}

LRESULT NumericEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT r = mfc::CEdit::WindowProc(msg, wp, lp);
  if (msg == WM_KILLFOCUS) Validate();
  return r;
}

int SlidePosition(double value, double minimum, double maximum) {
  const double span = std::fabs(maximum - minimum);
  if (!(span > 0)) return 0;  // an empty range has no slider position
  return static_cast<int>((value - minimum) / span * 100);
}

// ---- The slide-spin frame ----

bool CSlideSpinFrame::CreateAt(POINT at, const mfc::CString& label, int, double minimum, double maximum, double value) {
  ResourceScope scope;
  if (!Create(229, owner_)) return false;
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  label_.SubclassDlgItem(218, this);
  edit_.SubclassDlgItem(220, this);
  slider_.SubclassDlgItem(202, this);
  label_.SetWindowText(label.GetString());
  minimum_ = minimum;
  maximum_ = maximum;
  slider_.SetRange(0, 100, TRUE);
  edit_.SetLimits(minimum, maximum);
  edit_.SetValue(minimum);
  edit_.SetValue(value, true);
  return true;
}

bool CSlideSpinFrame::GetValue(double& value) {
  if (!edit_.Validate()) return false;
  value = edit_.Value();
  return true;
}

void CSlideSpinFrame::OnOK() {
  if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_COMMAND, IDOK, 0);
}

void CSlideSpinFrame::OnCancel() {
  if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

LRESULT CSlideSpinFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL && slider_.m_hWnd) {
    edit_.SetValue(minimum_ + (maximum_ - minimum_) * slider_.GetPos() / 100.0);
    if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_USER + 300, 0, 0);
  }
  if (msg == WM_COMMAND && LOWORD(wp) == 220) {
    if (HIWORD(wp) == 1234) {
      slider_.SetPos(SlidePosition(edit_.Value(), minimum_, maximum_));
      if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_USER + 300, 0, 0);
      return 0;
    }
    if (HIWORD(wp) == 1235) {
      ::MessageBoxW(m_hWnd, LoadModuleString(201).GetString(), L"Motiqa", MB_OK | MB_ICONWARNING);
      return 0;
    }
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

// ---- The time-scale frame ----

bool CTimeScaleFrame::CreateAt(mfc::CWnd* parent, int x, int y) {
  ResourceScope scope;
  if (!Create(244, parent)) return false;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return true;
}

BOOL CTimeScaleFrame::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  HWND modes = ::GetDlgItem(m_hWnd, 258);
  for (UINT id : {208u, 209u, 210u}) ::SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(id).GetString()));
  item_.SubclassDlgItem(261, this);
  fixed_.SubclassDlgItem(215, this);
  for (NumericEdit* e : {&item_, &fixed_}) {
    e->SetLimits(1e-8, 10000);
    e->SetValue(1.0);
  }
  // The stand-in document has no items to scale by: only mode 0 is offered.
  ::SendMessageW(modes, CB_SETCURSEL, 0, 0);
  ::EnableWindow(modes, FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, 265), FALSE);
  OnModeChanged();
  return TRUE;
}

void CTimeScaleFrame::OnModeChanged() {
  mode_ = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 258), CB_GETCURSEL, 0, 0));
  const bool byItem = mode_ == 1, fixed = mode_ >= 2;
  for (int id : {262, 263, 259, 261}) ::ShowWindow(::GetDlgItem(m_hWnd, id), byItem ? SW_SHOW : SW_HIDE);
  for (int id : {214, 215}) ::ShowWindow(::GetDlgItem(m_hWnd, id), fixed ? SW_SHOW : SW_HIDE);
  if (mfc::CWnd* p = GetParent()) p->Invalidate();
}

BOOL CTimeScaleFrame::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == 258 && HIWORD(wp) == CBN_SELCHANGE) OnModeChanged();
  return mfc::CDialog::OnCommand(wp, lp);
}

bool CTimeScaleFrame::Apply() { return item_.Validate() && fixed_.Validate(); }

}  // namespace motiqa
