// The concrete key-frame flyouts: flow trajectories, isosurfaces, results, animation type and
// cut plot (the component's has a file of its own).
#include <algorithm>
#include <cmath>

#include "animation/anim_cp.h"
#include "animation/flyouts.h"
#include "animation/motiqa_app.h"

namespace motiqa {
namespace {

// Loads one key frame's settings into a small dialog, keeps the dialog's controls consistent with
// each other while it is open, and writes the settings back on OK. In the dialogs below,
// OnInitDialog runs the base version first, then reads the key frame through key_ and fills the
// controls. Notifications then reach WindowProc or OnCommand, which adjust paired sliders, fields
// and visibility. OnOK stores the values and calls the base OnOK last, because that destroys the
// window and with it the object. The cut plot dialog also moves planes in the 3D scene while it is
// open, and its destructor ends that.
void ShowItem(HWND dlg, int id, bool shown) { ::ShowWindow(::GetDlgItem(dlg, id), shown ? SW_SHOW : SW_HIDE); }

}  // namespace

// ---- Flow trajectories ----

CFlowCPDlg::CFlowCPDlg(const boost::shared_ptr<IZNQAnimFlowTrajControlPoint>& key, const boost::shared_ptr<IZNQPostDoc>& doc,
                       POINT anchor, CAnimationCP* cp, mfc::CWnd* parent)
    : CPlotCPDlg(QueryZNQInterface<IZNQAnimPlotControlPoint>(key), anchor, 216, cp, parent), key_(key), doc_(doc) {}

void CFlowCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_anim_result"); }

BOOL CFlowCPDlg::OnInitDialog() {
  CPlotCPDlg::OnInitDialog();
  // The option applies to trajectories drawn as kinds 3, 4 or 11 without either display flag.
  if (auto plot = QueryZNQInterface<IZNQAnimPlotControlPoint>(key_); plot && doc_) {
    const CZNQString name = plot->GetPlotName();
    int kind = 0;
    bool first = false, second = false;
    auto offered = [&] { return kind == 3 || kind == 4 || kind == 11; };
    // The name is looked up among items of kind 4 first and of kind 13 only if that finds nothing.
    // If neither lookup succeeds, available_ keeps its initial true and the option is offered.
    if (auto item = doc_->FindItem(4, name)) {
      if (auto flow = QueryZNQInterface<IZNQFlowTrajectoriesPlot>(item)) {
        flow->GetDisplaySettings(kind, first, second);
        available_ = !first && !second && offered();
      }
    } else if (auto injected = doc_->FindItem(13, name)) {
      if (auto injection = QueryZNQInterface<IZNQParticleInjection>(injected)) {
        injection->GetDisplaySettings(kind, second);
        available_ = !second && offered();
      }
    }
  }
  // Without the option the window is made 20 pixels shorter, so a height of 180 becomes 160.
  // SWP_NOMOVE makes the two zero coordinates meaningless, and the position chosen by the base
  // stays.
  if (!available_) {
    RECT w{};
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.right - w.left, w.bottom - w.top - 20, SWP_NOMOVE | SWP_NOZORDER);
  }
  value_.SubclassDlgItem(211, this);
  bool option = false;
  key_->GetTrajectoryOption(option);
  double v = 0;
  key_->GetTrajectoryValue(v);
  CheckDlgButton(282, option ? BST_CHECKED : BST_UNCHECKED);
  // The upper limit is the largest finite double, so in practice only negative values are ruled
  // out.
  value_.SetLimits(0, 1.7976931348623157e308);
  value_.SetValue(v);
  for (int id : {226, 211, 227}) ::EnableWindow(::GetDlgItem(m_hWnd, id), option);
  // The base OnInitDialog may already have called this, but at that time available_ still had its
  // initial value. Calling it again applies the result of the lookup above. For a locked plot the
  // base does not call it at all.
  OnTransitionChanged();
  return TRUE;
}

void CFlowCPDlg::OnTransitionChanged() {
  if (!m_hWnd) return;
  // Both conditions are needed. A locked plot has both radios unchecked, so TransitionChecked is
  // false there and the four controls stay hidden.
  const bool shown = available_ && TransitionChecked();
  for (int id : {282, 226, 211, 227}) ShowItem(m_hWnd, id, shown);
}

BOOL CFlowCPDlg::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == 282 && HIWORD(wp) == BN_CLICKED) {
    const bool on = IsDlgButtonChecked(282) == BST_CHECKED;
    for (int id : {226, 211, 227}) ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
  }
  if (LOWORD(wp) == 211 && HIWORD(wp) == 1235) {
    ::MessageBoxW(m_hWnd, LoadModuleString(201).GetString(), L"Motiqa", MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  return CPlotCPDlg::OnCommand(wp, lp);
}

void CFlowCPDlg::OnOK() {
  // A value that fails validation ends OnOK before anything is stored, and the flyout stays open
  // for correction.
  if (!value_.Validate()) return;
  // When the option is not offered, its hidden controls are not written back, so the key frame
  // keeps its stored option and value. The transition choice is still stored by the base.
  if (available_) {
    key_->SetTrajectoryOption(IsDlgButtonChecked(282) == BST_CHECKED);
    key_->SetTrajectoryValue(value_.Value());
  }
  CPlotCPDlg::OnOK();
}

// ---- Isosurfaces, automatic ----

CIsosurfaceAutoCPDlg::CIsosurfaceAutoCPDlg(const boost::shared_ptr<IZNQAnimIsosurfaceControlPoint>& key,
                                           const boost::shared_ptr<IZNQPostDoc>&, POINT anchor, CAnimationCP* cp,
                                           mfc::CWnd* parent)
    : CPlotCPDlg(QueryZNQInterface<IZNQAnimPlotControlPoint>(key), anchor, 300, cp, parent), key_(key) {}

int CIsosurfaceAutoCPDlg::SliderOfValue(double value, double low, double high) { return SlidePosition(value, low, high); }

BOOL CIsosurfaceAutoCPDlg::OnInitDialog() {
  CRoundRectDlg::OnInitDialog();  // this flyout has no transition choice
  key_->GetRange(low_, high_, unit_);
  // With a maximum of 100, a slider position is a percentage of the range. OnSlider divides by the
  // same 100, so the two must change together.
  for (int id : {257, 259}) ::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_SETRANGEMAX, TRUE, 100);
  lower_.SubclassDlgItem(293, this);
  upper_.SubclassDlgItem(294, this);
  count_.SubclassDlgItem(223, this);
  lower_.SetLimits(low_, high_);
  upper_.SetLimits(low_, high_);
  count_.SetLimits(2, 1000000);
  double v = 0;
  key_->GetAutoLow(v);
  lower_.SetValue(v, true);
  key_->GetAutoHigh(v);
  upper_.SetValue(v, true);
  int c = 0;
  key_->GetAutoCount(c);
  count_.SetValue(c, true);
  return TRUE;
}

// Keeps the lower slider at or below the upper one by pushing the slider that was not moved, then
// recomputes both fields. On a range of 20 to 80 with the upper slider at 50, dragging the lower
// one to 70 sets pb to 70 too, and both fields become 20 + 60 * 70 / 100 = 62.
void CIsosurfaceAutoCPDlg::OnSlider(bool lowerMoved) {
  HWND a = ::GetDlgItem(m_hWnd, 257), b = ::GetDlgItem(m_hWnd, 259);
  int pa = static_cast<int>(::SendMessageW(a, TBM_GETPOS, 0, 0)), pb = static_cast<int>(::SendMessageW(b, TBM_GETPOS, 0, 0));
  if (lowerMoved && pa > pb) ::SendMessageW(b, TBM_SETPOS, TRUE, pb = pa);
  if (!lowerMoved && pb < pa) ::SendMessageW(a, TBM_SETPOS, TRUE, pa = pb);
  const double span = std::fabs(high_ - low_);
  lower_.SetValue(low_ + span * pa / 100, true);
  upper_.SetValue(low_ + span * pb / 100, true);
}

// The counterpart of OnSlider for an edited field. The value just entered wins and the other field
// gives way: with 30 and 50 in the fields, entering 60 as the lower value raises the upper one to
// 60. The slider moved here belongs to the edited field.
void CIsosurfaceAutoCPDlg::OnValueChanged(bool lower) {
  if (lower && lower_.Value() > upper_.Value()) upper_.SetValue(lower_.Value(), true);
  if (!lower && upper_.Value() < lower_.Value()) lower_.SetValue(upper_.Value(), true);
  CSISpinEdit& e = lower ? lower_ : upper_;
  ::SendMessageW(::GetDlgItem(m_hWnd, lower ? 257 : 259), TBM_SETPOS, TRUE,
                 SliderOfValue(e.Value(), e.Minimum(), e.Maximum()));
}

LRESULT CIsosurfaceAutoCPDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // For WM_HSCROLL from a trackbar, lp is the trackbar's window handle. A handle other than that
  // of 257 counts as the upper slider. The message then still goes on to the base.
  if (msg == WM_HSCROLL) OnSlider(reinterpret_cast<HWND>(lp) == ::GetDlgItem(m_hWnd, 257));
  if (msg == WM_COMMAND && HIWORD(wp) == 1234 && (LOWORD(wp) == 293 || LOWORD(wp) == 294)) {
    OnValueChanged(LOWORD(wp) == 293);
    return 0;
  }
  return CPlotCPDlg::WindowProc(msg, wp, lp);
}

void CIsosurfaceAutoCPDlg::OnOK() {
  key_->SetAutoLow(lower_.Value());
  key_->SetAutoHigh(upper_.Value());
  // The cast drops a fraction, so 5.9 would be stored as 5. The limits of 2 and 1000000 set in
  // OnInitDialog lie well inside the range of int.
  key_->SetAutoCount(static_cast<int>(count_.Value()));
  CRoundRectDlg::OnOK();  // no transition choice is written
}

// ---- Isosurfaces, values ----

CIsosurfaceCPDlg::CIsosurfaceCPDlg(const boost::shared_ptr<IZNQAnimIsosurfaceControlPoint>& key,
                                   const boost::shared_ptr<IZNQPostDoc>&, POINT anchor, CAnimationCP* cp,
                                   mfc::CWnd* parent)
    : CPlotCPDlg(QueryZNQInterface<IZNQAnimPlotControlPoint>(key), anchor, 215, cp, parent),
      key_(key),
      first_(this),
      second_(this),
      slider_(this, 1, 16) {}

void CIsosurfaceCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_anim_result"); }

// Slider positions run from 0 to 1000 whatever the physical range is. On a range of 20 to 120,
// position 250 gives 20 + 100 * 250 / 1000 = 45. ValueToPosition is the inverse and takes 45 back
// to 250.
double CIsosurfaceCPDlg::PositionToValue(CMultiSlider*, double p) { return low_ + (high_ - low_) * p / 1000; }

double CIsosurfaceCPDlg::ValueToPosition(CMultiSlider*, double v) {
  // The test also prevents a division by zero below.
  if (!(high_ != low_)) return 0;  // an empty range maps every value onto the start
  return (v - low_) * 1000 / (high_ - low_);
}

// Accepts text that begins with a number and ignores what follows, so "12 K" yields 12. When
// wcstod converts nothing it leaves end at the start of the text; the result is then false and
// value is 0.
bool CIsosurfaceCPDlg::ParseValue(CMultiSlider*, const mfc::CString& text, double& value) {
  wchar_t* end = nullptr;
  value = std::wcstod(text.GetString(), &end);
  return end && end != text.GetString();
}

int CIsosurfaceCPDlg::FormatValue(CMultiSlider*, double value, mfc::CString& out) {
  // The %g format keeps six significant digits, so 1234567 is shown as 1.23457e+06.
  out.Format(L"%g", value);
  return out.GetLength();
}

void CIsosurfaceCPDlg::FormatPosition(mfc::CString& out, CMultiSlider* s, double position, bool withUnit, bool, int) {
  out.Format(withUnit ? L"%g K" : L"%g", PositionToValue(s, position));
}

BOOL CIsosurfaceCPDlg::OnInitDialog() {
  CPlotCPDlg::OnInitDialog();
  const bool locked = !plot_ || plot_->IsTransitionLocked();
  // A locked plot has its two radios hidden, so the value frames move up into the space at the
  // top.
  const int y = locked ? 0 : 25;
  key_->GetRange(low_, high_, unit_);
  double v = 0;
  key_->GetFirstValue(v);
  first_.CreateAt(POINT{0, y}, LoadModuleString(234), unit_, low_, high_, v);
  RECT fr{};
  // The second frame starts where the first one ends. If the first has no window, fr stays zero
  // and the second is placed at the left edge.
  if (first_.m_hWnd) first_.GetClientRect(&fr);
  key_->GetSecondValue(v);
  second_.CreateAt(POINT{fr.right, y}, LoadModuleString(235), unit_, low_, high_, v);
  slider_.SubclassDlgItem(208, this);
  // The scale must match the factor 1000 used in PositionToValue and ValueToPosition, or markers
  // would stand for wrong values.
  slider_.SetScaleRange(0, 1000);
  slider_.SendMessage(TBM_SETTICFREQ, 10);
  slider_.Layout();
  znq_shared_array<double> values;
  key_->GetValueList(values);
  int i = 0;
  // This needs low_ and high_, which GetRange filled above. On a range of 0 to 200, a stored value
  // of 50 becomes a marker at position 250.
  for (double value : values) slider_.AddMarker(ValueToPosition(&slider_, value), i++);
  OnTransitionChanged();
  return TRUE;
}

// The base OnInitDialog can call this before the frames and the slider have windows, which is why
// each one is tested. A transition shows the two end values; a constant setting shows the slider
// with its list of values.
void CIsosurfaceCPDlg::OnTransitionChanged() {
  if (!m_hWnd) return;
  const bool transition = TransitionChecked();
  if (first_.m_hWnd) first_.ShowWindow(transition ? SW_SHOW : SW_HIDE);
  if (second_.m_hWnd) second_.ShowWindow(transition ? SW_SHOW : SW_HIDE);
  if (slider_.m_hWnd) slider_.ShowWindow(transition ? SW_HIDE : SW_SHOW);
}

void CIsosurfaceCPDlg::OnOK() {
  double a = 0, b = 0;
  // Both fields are read before the first write, so an unreadable one leaves the key frame
  // unchanged and the flyout open. They are required even while the frames are hidden by the
  // constant setting.
  if (!first_.GetValue(a) || !second_.GetValue(b)) return;
  key_->SetFirstValue(a);
  key_->SetSecondValue(b);
  std::vector<double> positions;
  slider_.GetMarkerPositions(positions);
  znq_shared_array<double> values;
  values.reserve(positions.size());
  // Markers hold slider positions, not physical values, so each is converted back through the
  // range before it is stored.
  for (double p : positions) values.push_back(PositionToValue(&slider_, p));
  key_->SetValueList(values);
  CPlotCPDlg::OnOK();
}

// ---- Results ----

CResultsCPDlg::CResultsCPDlg(const boost::shared_ptr<IZNQAnimResultsControlPoint>& key,
                             const boost::shared_ptr<IZNQAnimationPlot>& plot, const boost::shared_ptr<IZNQPostDoc>& doc,
                             POINT anchor, CAnimationCP* cp, mfc::CWnd* parent)
    : CRoundRectDlg(anchor, 232, cp, parent), key_(key), plot_(plot), doc_(doc) {}

void CResultsCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_animation"); }

BOOL CResultsCPDlg::OnInitDialog() {
  CRoundRectDlg::OnInitDialog();
  auto core = ControlPoint() ? ControlPoint()->GetControlPoint() : nullptr;
  // The mode stays 0 when the plot or the control point is missing. Both groups of controls are
  // then hidden, and OnOK stores neither a file nor a range.
  mode_ = 0;
  if (plot_ && core) plot_->GetResultsMode(core->GetTime(), mode_);
  for (int id : {-1, 221, 222}) ShowItem(m_hWnd, id, mode_ == 1);
  for (int id : {295, 259, 257, 256, 258, 293, 294}) ShowItem(m_hWnd, id, mode_ == 2);
  start_.SubclassDlgItem(293, this);
  end_.SubclassDlgItem(294, this);
  const bool range = doc_ && doc_->GetTimeRange(low_, high_);
  if (mode_ == 1) {
    SetDlgItemText(221, key_->GetResultsFile().c_str());
  } else if (range) {
    // Limits, sliders and stored times are set only when the document supplies a time range, since
    // low_ and high_ come from that call.
    for (CSISpinEdit* e : {&start_, &end_}) e->SetLimits(low_, high_);
    for (int id : {257, 259}) ::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_SETRANGEMAX, TRUE, 100);
    ::SendMessageW(::GetDlgItem(m_hWnd, 259), TBM_SETPOS, TRUE, 100);
    double a = 0, b = 0;
    key_->GetResultsRange(a, b);
    start_.SetValue(a, true);
    end_.SetValue(b, true);
  }
  return TRUE;
}

LRESULT CResultsCPDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL) {
    HWND a = ::GetDlgItem(m_hWnd, 257), b = ::GetDlgItem(m_hWnd, 259);
    int pa = static_cast<int>(::SendMessageW(a, TBM_GETPOS, 0, 0)), pb = static_cast<int>(::SendMessageW(b, TBM_GETPOS, 0, 0));
    // A slider dragged past its partner takes the partner along. On a range of 0 to 10 with the
    // end slider at 60, dragging the start slider to 80 moves both to 80, and both fields show 8.
    if (reinterpret_cast<HWND>(lp) == a && pa > pb) ::SendMessageW(b, TBM_SETPOS, TRUE, pb = pa);
    if (reinterpret_cast<HWND>(lp) == b && pb < pa) ::SendMessageW(a, TBM_SETPOS, TRUE, pa = pb);
    const double span = std::fabs(high_ - low_);
    start_.SetValue(low_ + span * pa / 100);
    end_.SetValue(low_ + span * pb / 100);
  }
  if (msg == WM_COMMAND && HIWORD(wp) == 1234 && (LOWORD(wp) == 293 || LOWORD(wp) == 294)) {
    const bool start = LOWORD(wp) == 293;
    // For a typed value the edited field wins and the other is set equal to it, so the start does
    // not end up after the end.
    if (start && start_.Value() > end_.Value()) end_.SetValue(start_.Value());
    if (!start && end_.Value() < start_.Value()) start_.SetValue(end_.Value());
    CSISpinEdit& e = start ? start_ : end_;
    ::SendMessageW(::GetDlgItem(m_hWnd, start ? 257 : 259), TBM_SETPOS, TRUE, SlidePosition(e.Value(), low_, high_));
    return 0;
  }
  return CRoundRectDlg::WindowProc(msg, wp, lp);
}

BOOL CResultsCPDlg::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == 222 && HIWORD(wp) == BN_CLICKED) {
    // The chooser starts from the project's current results; a confirmed choice fills the field.
    CZNQString current, chosen;
    // The calls are chained: no chooser opens without a document or a current results name, and a
    // cancelled choice leaves the field as it was. The chosen name reaches the key frame only in
    // OnOK.
    if (doc_ && doc_->GetCurrentResultsName(current) && doc_->ChooseResultsFile(current, chosen))
      SetDlgItemText(221, chosen.c_str());
    return TRUE;
  }
  return CRoundRectDlg::OnCommand(wp, lp);
}

void CResultsCPDlg::OnOK() {
  if (mode_ == 1) {
    mfc::CString file;
    GetDlgItemText(221, file);
    key_->SetResultsFile(file.GetString());
  } else if (mode_ == 2) {
    key_->SetResultsRange(start_.Value(), end_.Value());
  }
  CRoundRectDlg::OnOK();
}

// ---- Animation type ----

CRootCPDlg::CRootCPDlg(const boost::shared_ptr<IZNQAnimRootControlPoint>& key, const boost::shared_ptr<IZNQPostDoc>& doc,
                       POINT anchor, CAnimationCP* cp, mfc::CWnd* parent)
    : CRoundRectDlg(anchor, 227, cp, parent), key_(key), doc_(doc), scale_(key, doc) {}

void CRootCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_anim_type"); }

// Sets both radios explicitly, because CheckDlgButton changes only the button it is given. The
// time scale frame and the pair 297 and 298 take turns being visible.
void CRootCPDlg::Select(bool timeScale) {
  CheckDlgButton(212, timeScale ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(213, timeScale ? BST_UNCHECKED : BST_CHECKED);
  ShowItem(m_hWnd, 297, !timeScale);
  ShowItem(m_hWnd, 298, !timeScale);
  if (scale_.m_hWnd) scale_.ShowWindow(timeScale ? SW_SHOW : SW_HIDE);
  if (!timeScale) {
    ::EnableWindow(::GetDlgItem(m_hWnd, 298), timeDependent_);
    ::EnableWindow(::GetDlgItem(m_hWnd, 297), several_);
  }
}

BOOL CRootCPDlg::OnInitDialog() {
  CRoundRectDlg::OnInitDialog();
  scale_.CreateAt(this, ScaleForDpi(15), ScaleForDpi(30));
  const int type = key_->GetAnimationType();
  // One saved item leaves nothing to step through, so at least two are needed for 297 to be
  // enabled.
  several_ = doc_ && doc_->GetSavedItemCount() > 1;
  timeDependent_ = doc_ && doc_->IsTimeDependent();
  const bool resultsPossible = several_ || timeDependent_;
  ::EnableWindow(::GetDlgItem(m_hWnd, 213), resultsPossible);
  // A stored type other than 0 falls back to the time scale when the document has neither several
  // saved items nor time dependence. Confirming the flyout then stores type 0.
  if (type != 0 && resultsPossible) {
    Select(false);
    // Type 2 is kept only for a time-dependent document. With type 2, three saved items and no
    // time dependence, 297 is checked instead and OK stores type 1.
    const bool byValues = type != 1 && timeDependent_;
    CheckDlgButton(298, byValues ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(297, byValues ? BST_UNCHECKED : BST_CHECKED);
  } else {
    Select(true);
    // Preselects one of the pair, so that a later click on 213 finds a choice already made.
    if (resultsPossible) CheckDlgButton(297, BST_CHECKED);
  }
  return TRUE;
}

BOOL CRootCPDlg::OnCommand(WPARAM wp, LPARAM lp) {
  if (HIWORD(wp) == BN_CLICKED) {
    switch (LOWORD(wp)) {
      case 212: Select(true); break;
      case 213: Select(false); break;
      case 297:
      case 298:
        CheckDlgButton(297, LOWORD(wp) == 297 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(298, LOWORD(wp) == 298 ? BST_CHECKED : BST_UNCHECKED);
        break;
      default: break;
    }
  }
  return CRoundRectDlg::OnCommand(wp, lp);
}

void CRootCPDlg::OnOK() {
  if (scale_.m_hWnd && !scale_.Apply()) return;  // a refused value keeps the flyout open
  // The time scale stores 0. Otherwise 297 decides between 1 and 2, and if neither main radio is
  // checked the stored type is left alone.
  if (IsDlgButtonChecked(212) == BST_CHECKED)
    key_->SetAnimationType(0);
  else if (IsDlgButtonChecked(213) == BST_CHECKED)
    key_->SetAnimationType(IsDlgButtonChecked(297) == BST_CHECKED ? 1 : 2);
  CRoundRectDlg::OnOK();
}

// ---- Cut plot ----

CSectionCPDlg::CSectionCPDlg(const boost::shared_ptr<IZNQAnimSectionPlotControlPoint>& key,
                             const boost::shared_ptr<IZNQPostDoc>& doc, POINT anchor, CAnimationCP* cp, mfc::CWnd* parent)
    : CPlotCPDlg(QueryZNQInterface<IZNQAnimPlotControlPoint>(key), anchor, 213, cp, parent),
      key_(key),
      doc_(doc),
      single_(this),
      first_(this),
      second_(this) {}

void CSectionCPDlg::ShowHelp() { ShowHelpTopic(0, L"hlp_anim_result"); }

BOOL CSectionCPDlg::OnInitDialog() {
  CPlotCPDlg::OnInitDialog();
  const bool locked = !plot_ || plot_->IsTransitionLocked();
  const int y = locked ? 0 : ScaleForDpi(25);
  double low = 0, high = 0, v = 0;
  key_->GetRange(low, high);
  key_->GetSingleValue(v);
  // The single frame and the first frame share one position. OnTransitionChanged shows one and
  // hides the other.
  single_.CreateAt(POINT{0, y}, LoadModuleString(236), 10, low, high, v);
  key_->GetFirstValue(v);
  first_.CreateAt(POINT{0, y}, LoadModuleString(237), 10, low, high, v);
  RECT fr{};
  if (first_.m_hWnd) first_.GetClientRect(&fr);
  key_->GetSecondValue(v);
  second_.CreateAt(POINT{fr.right, y}, LoadModuleString(238), 10, low, high, v);
  // While the flyout is open the cut plot's plane follows the constant value, and three
  // previews show the constant, first and second positions.
  if (plot_ && doc_)
    if (auto item = doc_->FindItem(4, plot_->GetPlotName())) cut_ = QueryZNQInterface<IZNQCutPlot>(item);
  // Paired with EditorClosed in the destructor, which runs on OK, Cancel and close alike.
  if (cut_) cut_->EditorOpened();
  scene_ = doc_ ? doc_->GetScene() : nullptr;
  if (scene_ && cut_) {
    const double size = doc_->GetModelSize();
    struct Plane {
      int key;
      COLORREF colour;
      double position;
      bool shown;
    };
    double a = 0, b = 0, c = 0;
    key_->GetSingleValue(a);
    key_->GetFirstValue(b);
    key_->GetSecondValue(c);
    // A COLORREF holds its bytes as 0x00BBGGRR, so 0xFF0000 is blue and 0x0000FF is red. The keys
    // 0, 1 and 2 stand for the constant, first and second positions, and other methods look the
    // previews up by them.
    for (const Plane& p : {Plane{0, 0x339980, a, true}, Plane{1, 0xFF0000, b, false}, Plane{2, 0x0000FF, c, false}})
      if (auto preview = scene_->CreatePlanePreview()) {
        preview->SetColour(p.colour);
        preview->SetPlane(p.position, size);
        preview->Show(p.shown);
        previews_[p.key] = preview;
      }
  }
  // Runs again now that frames and previews exist, so that the first and second planes match the
  // transition choice.
  OnTransitionChanged();
  // Until this is set FollowValues does nothing, so a change message arriving during the setup
  // above cannot move planes from half-built frames.
  initialised_ = true;
  FollowValues();
  return TRUE;
}

CSectionCPDlg::~CSectionCPDlg() {
  // The members are null if the window was never made, hence the tests. The previews are released
  // before the view is updated, so the redraw comes after this flyout has let go of them.
  if (cut_) cut_->EditorClosed();
  previews_.clear();
  if (scene_) scene_->UpdateView();
}

void CSectionCPDlg::FollowValues() {
  double s = 0, a = 0, b = 0;
  // All three values must be readable. While one is not, no plane moves and the scene keeps its
  // last state.
  if (!initialised_ || !cut_ || !single_.GetValue(s) || !first_.GetValue(a) || !second_.GetValue(b)) return;
  const double size = doc_ ? doc_->GetModelSize() : 0;
  // The count test comes first because operator[] on a map would insert a null pointer for a
  // missing key, and the call would then go through it.
  if (previews_.count(1)) previews_[1]->SetPlane(a, size);
  if (previews_.count(2)) previews_[2]->SetPlane(b, size);
  cut_->SetPlanePosition(s);
  if (previews_.count(0)) previews_[0]->SetPlane(s, size);
  if (scene_) scene_->UpdateView();
}

LRESULT CSectionCPDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Handled here and not passed on to the base.
  if (msg == WM_USER + 300) {
    FollowValues();
    return 1;
  }
  return CPlotCPDlg::WindowProc(msg, wp, lp);
}

void CSectionCPDlg::OnTransitionChanged() {
  if (!m_hWnd) return;
  const bool transition = TransitionChecked();
  if (first_.m_hWnd) first_.ShowWindow(transition ? SW_SHOW : SW_HIDE);
  if (second_.m_hWnd) second_.ShowWindow(transition ? SW_SHOW : SW_HIDE);
  if (single_.m_hWnd) single_.ShowWindow(transition ? SW_HIDE : SW_SHOW);
  // Only the previews of the first and second positions follow the choice. The one for the
  // constant position stays shown.
  for (int key : {1, 2})
    if (previews_.count(key)) previews_[key]->Show(transition);
  if (scene_) scene_->UpdateView();
}

void CSectionCPDlg::OnOK() {
  double s = 0, a = 0, b = 0;
  // Nothing is stored unless all three values can be read, including those in hidden frames.
  // Otherwise the flyout stays open.
  if (!single_.GetValue(s) || !first_.GetValue(a) || !second_.GetValue(b)) return;
  key_->SetSingleValue(s);
  key_->SetFirstValue(a);
  key_->SetSecondValue(b);
  CPlotCPDlg::OnOK();
}

}  // namespace motiqa
