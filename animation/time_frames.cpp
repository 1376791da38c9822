/*
 * Keeps numeric edit fields, a slider and a time-scale form in step with the values behind them.
 * An edit field holds a clamped number and reports to its parent through WM_COMMAND, with code
 * 1234 for a value set with notification and 1235 for text that is not a number. The slider frame
 * turns 1234 into a slider position and a WM_USER + 300 message to its owner. The time-scale
 * dialog loads its controls from holder_ and doc_ when it opens and writes back only in Apply.
 * Limits go in before values, since setting a value clamps it.
 */
#include "animation/time_frames.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "animation/motiqa_app.h"

namespace motiqa {

void CSISpinEdit::SetValue(double value, bool notify) {
  value_ = std::clamp(value, min_, max_);
  mfc::CString text;
  text.Format(L"%g", value_);
  if (m_hWnd) SetWindowText(text.GetString());
  if (notify && m_hWnd)
    if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1234), reinterpret_cast<LPARAM>(m_hWnd));
}

bool CSISpinEdit::Validate() {
  if (!m_hWnd) return true;
  const mfc::CString text = GetWindowText();
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.GetString(), &end);
  // Rejects empty text (end stays at the start), trailing characters as in "12x", and inf or nan,
  // which wcstod accepts.
  const bool number = end && end != text.GetString() && *end == 0 && std::isfinite(v);
  if (!number) {
    if (mfc::CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1235), reinterpret_cast<LPARAM>(m_hWnd));
    return false;
  }
  const double clamped = std::clamp(v, min_, max_);
  // With limits 0 to 100, typing 150 stores 100 and rewrites the text, but notifies only if the
  // old value was not already 100.
  const bool changed = clamped != value_;
  SetValue(clamped, changed);
  return true;
}

LRESULT CSISpinEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT r = mfc::CEdit::WindowProc(msg, wp, lp);
  if (msg == WM_KILLFOCUS) Validate();
  return r;
}

// Maps the range to 0..100 and drops the fraction: 1 in a range of 0 to 3 gives 33.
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
  // Notifying here runs this frame's own WindowProc, which places the slider and sends WM_USER +
  // 300 to the owner before CreateAt returns. That handler reads minimum_ and maximum_, so they
  // are set first.
  edit_.SetValue(value, true);
  return true;
}

bool CSlideSpinFrame::GetValue(double& value) {
  if (!edit_.Validate()) return false;
  value = edit_.Value();
  return true;
}

// Passes IDOK up without calling the base handler, so this embedded frame does not close itself.
void CSlideSpinFrame::OnOK() {
  if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_COMMAND, IDOK, 0);
}

void CSlideSpinFrame::OnCancel() {
  if (owner_ && owner_->m_hWnd) owner_->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

LRESULT CSlideSpinFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL && slider_.m_hWnd) {
    // Position 25 in a range of 0 to 10 gives 2.5. The value is set without notification, so no
    // 1234 comes back to move the slider, and the owner is told directly.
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

CTimeScaleFrame::CTimeScaleFrame(const boost::shared_ptr<IZNQUnknown>& object,
                                 const boost::shared_ptr<IZNQPostDoc>& doc)
    : mfc::CDialog(244), holder_(object ? QueryZNQInterface<IZNQTimeScaleHolder>(object) : nullptr), doc_(doc) {}

BOOL CTimeScaleFrame::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  HWND modes = ::GetDlgItem(m_hWnd, 258), items = ::GetDlgItem(m_hWnd, 259);
  for (UINT id : {208u, 209u, 210u}) ::SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(id).GetString()));
  int mode = 0;
  CZNQString current;
  double itemValue = 1, fixedValue = 1;
  if (holder_) {
    holder_->GetScaleMode(mode);
    holder_->GetScaleItemName(current);
    holder_->GetScaleItemValue(itemValue);
    holder_->GetScaleFixedValue(fixedValue);
  }
  ::SendMessageW(modes, CB_SETCURSEL, mode == 0 ? 0 : mode == 1 ? 1 : 2, 0);
  // The items the scale may follow: those of kinds 4 and 13 that the document finds.
  names_.clear();
  for (int kind : {4, 13}) {
    if (!doc_) break;
    for (const CZNQString& name : doc_->GetItemNames(kind)) {
      CZNQString display;
      if (!doc_->FindItemDisplayName(kind, name, display)) continue;
      const auto index = ::SendMessageW(items, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(display.c_str()));
      if (index < 0) continue;
      if (names_.size() <= static_cast<std::size_t>(index)) names_.resize(static_cast<std::size_t>(index) + 1);
      // The list shows display names, while Apply must hand the holder the document's own name, so
      // that name is stored under the list index.
      names_[static_cast<std::size_t>(index)] = name;
      if (!current.str().empty() && current.str() == name.str()) ::SendMessageW(items, CB_SETCURSEL, index, 0);
    }
  }
  item_.SubclassDlgItem(261, this);
  fixed_.SubclassDlgItem(215, this);
  // The lower limit keeps the scale value above zero: 0 or a negative number becomes 1e-8.
  item_.SetLimits(1e-8, 10000);
  item_.SetValue(itemValue);
  fixed_.SetLimits(1e-8, 10000);
  fixed_.SetValue(fixedValue);
  if (::SendMessageW(items, CB_GETCOUNT, 0, 0) <= 0) {
    // Nothing to follow: only "none" is offered.
    ::SendMessageW(modes, CB_SETCURSEL, 0, 0);
    ::EnableWindow(modes, FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, 265), FALSE);
  } else if (::SendMessageW(items, CB_GETCURSEL, 0, 0) < 0) {
    ::SendMessageW(items, CB_SETCURSEL, 0, 0);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the controls for the chosen mode need this explicit
  // call to be shown or hidden.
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
  if ((LOWORD(wp) == 261 || LOWORD(wp) == 215) && HIWORD(wp) == 1235) {
    ::MessageBoxW(m_hWnd, LoadModuleString(201).GetString(), L"Motiqa", MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

bool CTimeScaleFrame::Apply() {
  // Both fields must pass before anything is written, including the one the current mode hides, so
  // a failure leaves the holder unchanged.
  if (!item_.Validate() || !fixed_.Validate()) return false;
  if (!holder_) return true;
  const auto mode = ::SendMessageW(::GetDlgItem(m_hWnd, 258), CB_GETCURSEL, 0, 0);
  holder_->SetScaleMode(mode <= 0 ? 0 : mode == 1 ? 1 : 2);
  const auto item = ::SendMessageW(::GetDlgItem(m_hWnd, 259), CB_GETCURSEL, 0, 0);
  // With no selection CB_GETCURSEL gives -1, and the holder keeps its item name.
  if (item >= 0 && static_cast<std::size_t>(item) < names_.size()) holder_->SetScaleItemName(names_[static_cast<std::size_t>(item)]);
  holder_->SetScaleItemValue(item_.Value());
  holder_->SetScaleFixedValue(fixed_.Value());
  return true;
}

}  // namespace motiqa
