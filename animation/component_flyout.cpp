// The component key frame's flyout: rotation on or off, angle and sense, and the axis of the
// global, the component's or a picked coordinate system, with the axis's arrow in the 3D view.
#include <algorithm>

#include "animation/anim_cp.h"
#include "animation/flyouts.h"
#include "animation/motiqa_app.h"
#include "platform/host/coord_sys_picker.h"

namespace motiqa {
namespace component_layout {

constexpr int kRowMove = 26;           // the hidden rotate box's place, given to the rows below it
constexpr COLORREF kArrowColour = 0x3EBB9C;

void ShowControl(HWND dlg, int id, bool shown) { ::ShowWindow(::GetDlgItem(dlg, id), shown ? SW_SHOW : SW_HIDE); }

// A control's rectangle in its dialog's client coordinates.
RECT ItemRect(HWND dlg, int id) {
  // A control that does not exist gives an empty rectangle at 0,0, so layout sums built on it
  // still have defined numbers.
  RECT r{};
  HWND item = ::GetDlgItem(dlg, id);
  if (!item) return r;
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void MoveItem(HWND dlg, int id, int left, int top, bool repaint) {
  const RECT r = ItemRect(dlg, id);
  ::MoveWindow(::GetDlgItem(dlg, id), left, top, r.right - r.left, r.bottom - r.top, repaint);
}

// Makes the dialog's client area end `bottom` pixels down, its position kept.
void FitBottom(HWND dlg, int bottom) {
  RECT w{}, c{};
  ::GetWindowRect(dlg, &w);
  ::GetClientRect(dlg, &c);
  // Caption and borders take this much height. With a window 300 high and a client area of 290,
  // frame is 10, so a bottom of 200 asks for a window 210 high.
  const int frame = (w.bottom - w.top) - (c.bottom - c.top);
  ::SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left, bottom + frame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace component_layout

CComponentCPDlg::CComponentCPDlg(const boost::shared_ptr<IZNQAnimComponentControlPoint>& key,
                                 const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp,
                                 mfc::CWnd* parent)
    : CRoundRectDlg(anchor, 245, cp, parent), key_(key), doc_(doc) {
  // The axis's arrow, hidden until there is an axis to show.
  if (auto scene = doc_ ? doc_->GetScene() : nullptr) {
    // Without a document or scene, arrow_ stays null, which is why the later uses test it first.
    arrow_ = scene->CreateNamedObject(CZNQString(L"CompRotArrow"));
    if (arrow_) {
      arrow_->SetShape(5);
      arrow_->SetDetail(3);
      arrow_->SetPickable(false);
    }
  }
}

void CComponentCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_anim_rotate"); }

CComponentCPDlg::~CComponentCPDlg() {
  // The arrow lives in the document's scene, so it is taken out there before the reference is
  // dropped. The selection handler holds a bare this, so its connection goes before the picker
  // does.
  if (arrow_) arrow_->Remove();
  arrow_.reset();
  pickerConnections_.clear();
  picker_.reset();
  if (invertBitmap_) ::DeleteObject(invertBitmap_);
}

// A free axis counts as rotating whatever box 240 says, because that box is hidden for it. With a
// fixed axis the box decides.
bool CComponentCPDlg::RotationActive() const { return !key_->IsAxisFixed() || IsDlgButtonChecked(240) == BST_CHECKED; }

// Returns the item data stored by OnInitDialog, 1 to 3, where 3 is the picked coordinate system.
// An empty selection reads as 1.
int CComponentCPDlg::SelectedReference() const {
  HWND combo = ::GetDlgItem(m_hWnd, 271);
  const int sel = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  return sel < 0 ? 1 : static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

int CComponentCPDlg::SelectedAxis() const {
  for (int r = 245; r <= 247; ++r)
    if (IsDlgButtonChecked(r) == BST_CHECKED) return r - 245;
  return 0;
}

// Builds one of two layouts. A fixed axis keeps the rotate box and hides the axis rows, then
// returns early. A free axis hides the box, closes the gap and fills in the reference list, the
// picker and the axis buttons.
BOOL CComponentCPDlg::OnInitDialog() {
  CRoundRectDlg::OnInitDialog();
  // Kept for OnCancel, since the invert button writes to the key frame while the dialog is still
  // open.
  key_->GetRotation(savedOn_, savedInverted_, savedAngle_);
  CheckDlgButton(240, savedOn_ ? BST_CHECKED : BST_UNCHECKED);
  angle_.SubclassDlgItem(211, this);
  angle_.SetLimits(0, 1000);
  angle_.SetValue(savedAngle_);
  // The enabled states follow the rotate box (only a fixed axis offers it).
  if (key_->IsAxisFixed()) {
    for (int id : {268, 267, 211}) ::EnableWindow(::GetDlgItem(m_hWnd, id), savedOn_);
    if (savedOn_) UpdateArrow();
  }
  // The invert button: a checkable bitmap button.
  invert_.SubclassDlgItem(268, this);
  // The low four style bits hold the button type, so the old type is cleared before owner draw is
  // set.
  invert_.ModifyStyle(0x0F, BS_OWNERDRAW);
  invert_.SetCheckable(true);
  invert_.SetChecked(savedInverted_);
  invertBitmap_ = LoadNamedBitmap(L"IDB_A_INVERT_ROTATION");
  if (invertBitmap_) invert_.SetBitmap(invertBitmap_, RGB(255, 255, 255));
  if (key_->IsAxisFixed()) {
    for (int id : {-1, 271, 245, 246, 247}) component_layout::ShowControl(m_hWnd, id, false);
    component_layout::FitBottom(m_hWnd, component_layout::ItemRect(m_hWnd, 211).bottom + 20);
    return TRUE;
  }
  // A free axis: no rotate box; the rows below take its place.
  component_layout::ShowControl(m_hWnd, 240, false);
  for (int id : {267, 211, 268, 271}) {
    const RECT r = component_layout::ItemRect(m_hWnd, id);
    component_layout::MoveItem(m_hWnd, id, r.left, r.top - component_layout::kRowMove, FALSE);
  }
  // Measured after the combo has moved up, while the radio buttons have not. With the combo now at
  // 100 and the radios still at 156, rowTop_ is 130 and rowShift_ is 30. The picker then sits at
  // 130, and the radios go to 130 without it or 160 below it. LayoutRadioRow does the actual move.
  const RECT combo = component_layout::ItemRect(m_hWnd, 271);
  rowTop_ = component_layout::ItemRect(m_hWnd, 245).top - component_layout::kRowMove;
  rowShift_ = rowTop_ - combo.top;
  if (auto project = doc_ ? doc_->GetProject() : nullptr) {
    picker_ = znq_controls::CreateCoordSysSelectionCtrl(boost::any(m_hWnd), project->GetModelDocument(),
                                                        project->GetCadApplication());
    if (picker_) {
      picker_->Init(false);
      pickerConnections_.push_back(picker_->AddSelectionHandler([this] { OnPickerSelection(); }));
      RECT at = combo;
      ::OffsetRect(&at, 0, rowShift_);
      picker_->SetRect(at);
      picker_->Show(false);
    }
  }
  HWND list = ::GetDlgItem(m_hWnd, 271);
  const UINT names[3] = {32790, 32791, 251};
  for (int i = 0; i < 3; ++i) {
    const int at = static_cast<int>(::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(names[i]).GetString())));
    ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), i + 1);
  }
  key_->GetAxis(savedReference_, savedAxis_);
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(savedReference_, 1, 3) - 1), 0);
  CheckRadioButton(245, 247, 245 + std::clamp(savedAxis_, 0, 2));
  // Setting the combo's selection from code sends no CBN_SELCHANGE, so the first layout, arrow and
  // lookup are started by hand.
  OnReferenceChanged();
  return TRUE;
}

void CComponentCPDlg::UpdateArrow() {
  if (!arrow_) return;
  double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
  // A result of 0 means the key frame could supply an axis. In other cases the arrow is hidden, so
  // no stale direction stays in the view.
  if (RotationActive() && key_->GetAxisGeometry(origin, direction) == 0) {
    arrow_->Clear();
    arrow_->Set(origin, direction, component_layout::kArrowColour, 90.0f);
    arrow_->Show();
  } else {
    arrow_->Hide();
  }
}

void CComponentCPDlg::OnReferenceChanged() {
  // The key frame is written first because UpdateArrow and LookUpCoordSys read the axis back from
  // it, not from the controls.
  key_->SetAxis(SelectedReference(), SelectedAxis());
  LayoutRadioRow();
  UpdateArrow();
  LookUpCoordSys();
}

void CComponentCPDlg::LayoutRadioRow() {
  const bool picked = SelectedReference() == 3;
  if (picker_) picker_->Show(picked);
  // References 1 and 2 need no further choice, so OK is usable again. For 3 it is left to
  // LookUpCoordSys and OnPickerSelection.
  if (!picked) ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  const int top = picked ? rowTop_ + rowShift_ : rowTop_;
  for (int id : {-1, 245, 246, 247}) component_layout::MoveItem(m_hWnd, id, component_layout::ItemRect(m_hWnd, id).left, top, TRUE);
  component_layout::FitBottom(m_hWnd, component_layout::ItemRect(m_hWnd, 247).bottom + 10);
}

void CComponentCPDlg::LookUpCoordSys() {
  int reference = 0, axis = 0;
  key_->GetAxis(reference, axis);
  if (reference != 3) return;
  CZNQString name;
  key_->GetCoordSysName(name);
  if (name.str().empty()) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);  // nothing to turn about yet
    return;
  }
  auto project = doc_ ? doc_->GetProject() : nullptr;
  if (auto system = project ? project->FindCoordSys(name) : nullptr)
    if (picker_) picker_->Select(system);
}

void CComponentCPDlg::OnPickerSelection() {
  if (!picker_) return;
  auto picked = picker_->GetSelection();
  auto project = doc_ ? doc_->GetProject() : nullptr;
  // Picking nothing stores an empty name. The name is set before UpdateArrow so that the arrow is
  // asked for with the new system.
  key_->SetCoordSysName(picked && project ? project->GetCoordSysName(picked) : CZNQString());
  UpdateArrow();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), picked != nullptr);
}

BOOL CComponentCPDlg::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (code == BN_CLICKED) {
    if (id == 240 && key_->IsAxisFixed()) {
      // The box changes just the controls and the arrow here. The key frame's on state waits for
      // OnOK.
      const bool on = IsDlgButtonChecked(240) == BST_CHECKED;
      for (int c : {268, 267, 211}) ::EnableWindow(::GetDlgItem(m_hWnd, c), on);
      if (on)
        UpdateArrow();
      else if (arrow_)
        arrow_->Hide();
    } else if (id == 268) {
      bool on = false, inverted = false;
      double angle = 0;
      // Reads the current values back so that only the sense flips. An angle typed but not yet
      // accepted is not written here.
      key_->GetRotation(on, inverted, angle);
      key_->SetRotation(on, !inverted, angle);
      UpdateArrow();
      if (doc_) doc_->Redraw();
    } else if (id >= 245 && id <= 247 && !key_->IsAxisFixed()) {
      key_->SetAxis(SelectedReference(), id - 245);
      UpdateArrow();
    }
  }
  if (id == 271 && code == CBN_SELCHANGE && !key_->IsAxisFixed()) OnReferenceChanged();
  if (id == 211 && code == 1235) {
    ::MessageBoxW(m_hWnd, LoadModuleString(201).GetString(), L"Motiqa", MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  return CRoundRectDlg::OnCommand(wp, lp);
}

void CComponentCPDlg::OnOK() {
  // An invalid angle leaves the dialog open and the key frame untouched.
  if (!angle_.Validate()) return;
  key_->SetRotation(RotationActive(), invert_.IsChecked(), angle_.Value());
  CRoundRectDlg::OnOK();
}

void CComponentCPDlg::OnCancel() {
  key_->SetRotation(savedOn_, savedInverted_, savedAngle_);
  key_->SetAxis(savedReference_, savedAxis_);
  CRoundRectDlg::OnCancel();
}

}  // namespace motiqa
