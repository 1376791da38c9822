/*
 * Runs the pages of the animation set-up wizard and chooses the order they appear in. Page order
 * is not stored: each query has PathOf read the live controls of pages 238 and 241 into a
 * WizardPath, whose Next and Prev name the neighbour by dialog ID, 0 meaning none. OnSetActive
 * turns that answer into Next or Finish, and the OnWizard handlers commit the page before the
 * wizard moves on or ends. The pages share one set-up data object and ask the sheet for the
 * document's facts. The sheet must run ApplyLook on its pages before the path is asked for,
 * because that call settles whether page 241 applies.
 */
#include "animation/wizard.h"

#include <algorithm>
#include <cmath>

#include "animation/motiqa_app.h"
#include "identity/pathora.h"
#include "platform/base/bstr.h"

namespace motiqa {

// The ID of the page that follows, or 0 when the wizard ends here. With the camera box clear,
// results applicable and no range chosen, the walk is 239, 238, 241, then 0; ticking the box puts
// 240 between 238 and 241, and choosing a range adds 243 at the end.
UINT WizardPath::Next(UINT page) const {
  switch (page) {
    case 239: return 238;
    case 238: return cameraChecked ? 240 : resultsApplicable ? 241 : 0;
    case 240: return resultsApplicable ? 241 : 0;
    case 241: return resultsApplicable && rangeChosen ? 243 : 0;
    default: return 0;
  }
}

// Mirrors Next, so Back passes over page 240 when the camera box is clear. Page 239 falls to the
// default and gets 0, as nothing precedes it.
UINT WizardPath::Prev(UINT page) const {
  switch (page) {
    case 238: return 239;
    case 240: return 238;
    case 241: return cameraChecked ? 240 : 238;
    case 243: return 241;
    default: return 0;
  }
}

namespace {

// Pages 1 and 3: text in the time edit that is no number is answered with string 201.
bool ReportNotANumber(mfc::CWnd* page, WPARAM wp) {
  // True tells the calling page that the notification has been dealt with and must not go on to
  // the base class.
  if (LOWORD(wp) != 244 || HIWORD(wp) != 1235) return false;
  ::MessageBoxW(page->m_hWnd, LoadModuleString(201).GetString(), LoadModuleString(202).GetString(),
                MB_OK | MB_ICONWARNING);
  return true;
}

// The first page, with fixed neighbours since no choice made here changes the path. The edit works
// in seconds while the data holds milliseconds: 2500 is shown as 2.5 and written back as 2500.
class DurationPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (ReportNotANumber(this, wp)) return TRUE;
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  UINT GetNextPageId() override { return 238; }
  UINT GetPrevPageId() override { return 0; }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    bool flag = false;
    data_->GetFirstFlag(flag);
    CheckDlgButton(242, flag ? BST_CHECKED : BST_UNCHECKED);
    duration_.SubclassDlgItem(244, this);
    duration_.SetLimits(1e-8, 600);
    int ms = 0;
    data_->GetDurationMs(ms);
    duration_.SetValue(ms * 0.001);
    ShowPicture(270, 239);
    return TRUE;
  }
  BOOL CommitPage() override {
    // Validation comes before the first write, so a rejected duration leaves the flag unchanged
    // too, and FALSE keeps the wizard on this page.
    if (!duration_.Validate()) return FALSE;
    data_->SetFirstFlag(IsDlgButtonChecked(242) == BST_CHECKED);
    data_->SetDurationMs(static_cast<int>(duration_.Value() * 1000));
    return TRUE;
  }
  CSISpinEdit duration_;
};

class CameraPage;
class CameraPathPage;
class ResultsPage;

}  // namespace

// The path needs the pages' states: the sheet answers through its pages.
static WizardPath PathOf(CAnimationWizardSheet* sheet);

namespace {

// Holds the check box that decides whether page 240 is visited. Its state is read from the control
// through Checked, so the path follows a click at once, before anything is committed.
class CameraPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  UINT GetNextPageId() override { return PathOf(sheet_).Next(238); }
  UINT GetPrevPageId() override { return 239; }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    ShowPicture(239, 242);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    // The box can change what follows this page, so the buttons are worked out again on each
    // click. When the results page does not apply, ticking it turns Finish into Next, and clearing
    // it turns Next back into Finish.
    if (LOWORD(wp) == 240 && HIWORD(wp) == BN_CLICKED) OnSetActive();
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  BOOL CommitPage() override {
    data_->SetSecondFlag(Checked());
    return TRUE;
  }
  // The window test lets the path be asked for before this page has been created; the box then
  // counts as clear.
  bool Checked() const { return m_hWnd && IsDlgButtonChecked(240) == BST_CHECKED; }
};

class CameraPathPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  BOOL IsApplicable() override { return PathOf(sheet_).cameraChecked; }
  UINT GetNextPageId() override { return PathOf(sheet_).Next(240); }
  UINT GetPrevPageId() override { return 238; }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (ReportNotANumber(this, wp)) return TRUE;
    if (LOWORD(wp) >= 245 && LOWORD(wp) <= 249 && HIWORD(wp) == BN_CLICKED) ShowPathPicture();
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  // The picture of the chosen path: by radio 245..247 across and 248 or 249 down.
  void ShowPathPicture() {
    // Rows are radios 248 and 249, columns are 245 to 247. With 247 and 249 checked, column 2 of
    // row 1 gives string 247; with no column radio checked, column 0 is used.
    static constexpr UINT kStrings[2][3] = {{242, 246, 244}, {245, 243, 247}};
    int column = 0;
    for (int id = 245; id <= 247; ++id)
      if (IsDlgButtonChecked(id) == BST_CHECKED) column = id - 245;
    const int row = IsDlgButtonChecked(249) == BST_CHECKED ? 1 : 0;
    ShowPicture(239, kStrings[row][column]);
  }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    int choice = 0;
    data_->GetThreeWayChoice(choice);
    // The clamp keeps the checked button inside the group whatever number the data holds: a choice
    // of 5 checks 247, and -1 checks 245.
    CheckRadioButton(245, 247, 245 + std::clamp(choice, 0, 2));
    count_.SubclassDlgItem(251, this);
    count_.SetLimits(1, 1000);
    double c = 1;
    data_->GetCountValue(c);
    count_.SetValue(c);
    bool two = true;
    data_->GetTwoWayChoice(two);
    CheckRadioButton(248, 249, two ? 248 : 249);
    // Both radio groups must be set by now, because the picture is picked from the buttons and not
    // from the data.
    ShowPathPicture();
    start_.SubclassDlgItem(244, this);
    int duration = 0, start = 0;
    data_->GetDurationMs(duration);
    data_->GetStartMs(start);
    // The start may lie anywhere from zero to the duration held in the data, converted to seconds:
    // 8000 ms gives a limit of 8.
    start_.SetLimits(0, duration * 0.001);
    start_.SetValue(start * 0.001);
    return TRUE;
  }
  BOOL CommitPage() override {
    // Both edits are checked before any write, so one bad entry leaves all of this page's data as
    // it was.
    if (!count_.Validate() || !start_.Validate()) return FALSE;
    for (int id = 245; id <= 247; ++id)
      if (IsDlgButtonChecked(id) == BST_CHECKED) data_->SetThreeWayChoice(id - 245);
    // The trip through long long drops any fraction, so the data receives a whole count: 2.7 is
    // stored as 2.0.
    data_->SetCountValue(static_cast<double>(static_cast<long long>(count_.Value())));
    data_->SetTwoWayChoice(IsDlgButtonChecked(248) == BST_CHECKED);
    data_->SetStartMs(static_cast<int>(start_.Value() * 1000));
    return TRUE;
  }
  CSISpinEdit count_, start_;
};

// Chooses between the whole results (212) and a part of them (213); the latter leads on to page
// 243. Whether the page applies is fixed once by ApplyLook, while the choice is read from the
// radio each time the path is asked for.
class ResultsPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  BOOL ApplyLook() override {
    CAnimationWizardPage::ApplyLook();
    // Worked out here rather than in OnInitDialog because earlier pages need the answer for their
    // own Next or Finish button, when this page may not have a window yet.
    applicable_ = sheet_->HasSeveralSavedItems() || sheet_->HasTimeRange();
    return TRUE;
  }
  BOOL IsApplicable() override { return applicable_; }
  UINT GetNextPageId() override { return PathOf(sheet_).Next(241); }
  UINT GetPrevPageId() override { return PathOf(sheet_).Prev(241); }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    // The explanation reads as part of the page: the face colour, wrapped at the window.
    HWND text = ::GetDlgItem(m_hWnd, 294);
    ::SendMessageW(text, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_BTNFACE)));
    ::SendMessageW(text, EM_SETTARGETDEVICE, 0, 0);
    ::SendMessageW(text, EM_SETWORDWRAPMODE, 0x0010 /* word wrap */, 0);
    SetDlgItemText(294, LoadModuleString(295).GetString());
    int mode = 0;
    data_->GetRangeMode(mode);
    // Without results to choose from, the stored mode is ignored and the range radio disabled, so
    // 212 is the one checked.
    if (!IsApplicable()) {
      mode = 0;
      ::EnableWindow(::GetDlgItem(m_hWnd, 213), FALSE);
    }
    // Modes 1 and 2 both check 213; which of the two it is concerns the range page alone.
    CheckRadioButton(212, 213, mode == 0 ? 212 : 213);
    ShowPicture(239, mode == 0 ? 248 : 249);
    // Comes after the radio is set, since the button choice asks RangeChosen, which reads that
    // radio.
    OnSetActive();
    return TRUE;
  }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if ((LOWORD(wp) == 212 || LOWORD(wp) == 213) && HIWORD(wp) == BN_CLICKED) {
      ShowPicture(239, IsDlgButtonChecked(213) == BST_CHECKED ? 249 : 248);
      OnSetActive();
    }
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  BOOL CommitPage() override {
    // Records just whole or part. When the range page is left, it writes the mode again, as 1 for
    // item indices or 2 for a span of values.
    data_->SetRangeMode(IsDlgButtonChecked(213) == BST_CHECKED ? 1 : 0);
    return TRUE;
  }
  bool RangeChosen() const { return m_hWnd && IsDlgButtonChecked(213) == BST_CHECKED; }

 private:
  bool applicable_ = false;
};

// Picks the part of the results to use, either as a span of time values or as a first and last
// saved item. Sliders 257 and 259 carry the two ends in both modes; edits 293 and 294 show what
// the slider positions mean and accept typing in value mode. Refresh turns positions into shown
// values, and WindowProc keeps the ends in order.
class RangePage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  BOOL IsApplicable() override { return PathOf(sheet_).Next(241) == 243; }
  UINT GetNextPageId() override { return 0; }
  UINT GetPrevPageId() override { return 241; }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    auto doc = sheet_->Document();
    hasItems_ = sheet_->HasSeveralSavedItems();
    hasRange_ = sheet_->HasTimeRange();
    timeDependent_ = doc && doc->IsTimeDependent();
    if (hasItems_) items_ = sheet_->SavedItems();
    if (!timeDependent_)
      for (auto& item : items_) item.first = 0;
    // No null test is needed for the document here: hasRange_ is true only if the sheet found one
    // that is time-dependent and gave a range.
    if (hasRange_) doc->GetTimeRange(min_, max_);
    from_.SubclassDlgItem(293, this);
    to_.SubclassDlgItem(294, this);
    int mode = 0;
    data_->GetRangeMode(mode);
    // Without several saved items there is nothing to index, so the page goes by values whatever
    // the stored mode says.
    byValues_ = (hasRange_ && mode == 2) || !hasItems_;
    ::EnableWindow(::GetDlgItem(m_hWnd, 298), hasRange_);
    ::EnableWindow(::GetDlgItem(m_hWnd, 297), hasItems_);
    bool option = false;
    data_->GetRangeOption(option);
    CheckRadioButton(253, 254, option ? 254 : 253);
    ShowPicture(270, 241);
    // Must come last, as it reads the mode, the items, the limits and the subclassed edits
    // prepared above.
    Refresh(true);
    return TRUE;
  }
  BOOL CommitPage() override {
    if (timeDependent_ && byValues_) {
      data_->SetRangeMode(2);
      data_->SetValueRange(from_.Value(), to_.Value());
    } else {
      // Slider positions serve directly as zero-based indices into the saved items, because
      // Refresh gave the sliders the range 0 to size - 1 in this mode.
      data_->SetRangeMode(1);
      data_->SetFirstIndex(Pos(257));
      data_->SetLastIndex(Pos(259));
    }
    data_->SetRangeOption(IsDlgButtonChecked(254) == BST_CHECKED);
    const int sel = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 255), CB_GETCURSEL, 0, 0));
    // The meaning of the combo's first entry depends on the document. When it is time-dependent,
    // entry 0 stands for times and entry 1 for item numbers; otherwise numbers are the sole entry,
    // at index 0, so the selection alone would not tell.
    data_->SetRangeByNumbers(!timeDependent_ || sel != 0);
    return TRUE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_HSCROLL && lp) {
      const bool fromMoved = reinterpret_cast<HWND>(lp) == ::GetDlgItem(m_hWnd, 257);
      // The end being dragged pushes the other along. With the upper slider at 4, moving the lower
      // one to 7 sets the upper to 7 as well, so the range cannot turn inside out.
      if (Pos(257) > Pos(259)) SetPos(fromMoved ? 259 : 257, Pos(fromMoved ? 257 : 259));
      Refresh(false);
    }
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if ((id == 298 || id == 297) && code == BN_CLICKED) {
        byValues_ = id == 298;
        Refresh(true);
      } else if ((id == 253 || id == 254) && code == BN_CLICKED) {
        CheckRadioButton(253, 254, id);
      } else if (id == 255 && code == CBN_SELCHANGE) {
        Refresh(false);
      } else if ((id == 293 || id == 294) && code == 1234 && byValues_) {
        // The same pushing rule for typed values: the edit that was changed wins and the other
        // takes its value.
        if (from_.Value() > to_.Value()) (id == 293 ? to_ : from_).SetValue((id == 293 ? from_ : to_).Value());
        CSISpinEdit& e = id == 293 ? from_ : to_;
        // Moves the slider to match the typed value. TBM_SETPOS sends no WM_HSCROLL, so this does
        // not run the scroll branch, which would replace the typed value with one rounded to a
        // whole percentage.
        SetPos(id == 293 ? 257 : 259, SlidePosition(e.Value(), e.Minimum(), e.Maximum()));
        return 0;
      }
    }
    return CAnimationWizardPage::WindowProc(msg, wp, lp);
  }
  int Pos(int id) const { return static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_GETPOS, 0, 0)); }
  void SetPos(int id, int p) { ::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_SETPOS, TRUE, p); }
  bool ByValues() const { return byValues_; }

 private:
  // Brings the controls in line with the mode and the slider positions. Pass true after a mode
  // change: slider ranges, ticks, combo entries and edit states are rebuilt and the range goes
  // back to its full extent. Pass false when a slider or the combo has moved and just the shown
  // values need working out again.
  void Refresh(bool refill) {
    ::SendMessageW(::GetDlgItem(m_hWnd, 298), BM_SETCHECK, byValues_ ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(::GetDlgItem(m_hWnd, 297), BM_SETCHECK, byValues_ ? BST_UNCHECKED : BST_CHECKED, 0);
    if (refill) {
      ::EnableWindow(::GetDlgItem(m_hWnd, 253), !byValues_);
      ::EnableWindow(::GetDlgItem(m_hWnd, 254), !byValues_);
      // In item mode the edits merely display the chosen items, so typing is blocked.
      from_.SendMessage(EM_SETREADONLY, !byValues_);
      to_.SendMessage(EM_SETREADONLY, !byValues_);
      // Value mode uses a percentage scale, item mode the last index: five items give 0 to 4. The
      // max keeps an empty list from producing -1.
      const int last = byValues_ ? 100 : std::max(0, static_cast<int>(items_.size()) - 1);
      if (byValues_) {
        from_.SetLimits(min_, max_);
        to_.SetLimits(min_, max_);
      }
      for (int id : {257, 259}) {
        HWND slider = ::GetDlgItem(m_hWnd, id);
        ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, 0);
        ::SendMessageW(slider, TBM_SETRANGEMAX, TRUE, last);
        // A tick per saved item; none over the percentages of a value range.
        LONG style = ::GetWindowLongW(slider, GWL_STYLE);
        style = byValues_ ? (style & ~static_cast<LONG>(TBS_AUTOTICKS)) | static_cast<LONG>(TBS_NOTICKS)
                          : (style | static_cast<LONG>(TBS_AUTOTICKS)) & ~static_cast<LONG>(TBS_NOTICKS);
        ::SetWindowLongW(slider, GWL_STYLE, style);
        ::SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
        ::InvalidateRect(slider, nullptr, TRUE);
      }
      SetPos(257, 0);
      SetPos(259, last);
      HWND combo = ::GetDlgItem(m_hWnd, 255);
      ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
      if (byValues_ || timeDependent_)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(203).GetString()));
      if (!byValues_)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(204).GetString()));
      ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    const int from = Pos(257), to = Pos(259);
    const int sel = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 255), CB_GETCURSEL, 0, 0));
    // Looks up an item with the index forced into the list. The empty case is handled first
    // because the clamp would otherwise get an upper bound of -1, below its lower one.
    auto at = [&](int i) { return items_.empty() ? std::pair<double, int>{0, 0} : items_[static_cast<std::size_t>(std::clamp<int>(i, 0, static_cast<int>(items_.size()) - 1))]; };
    if (timeDependent_ && sel == 0) {
      if (byValues_) {
        // Maps the percentage onto the document's range: position 25 over 2 to 10 gives 0.25 * 8 +
        // 2 = 4.
        from_.SetValue(from / 100.0 * std::fabs(max_ - min_) + min_);
        to_.SetValue(to / 100.0 * std::fabs(max_ - min_) + min_);
      } else {
        // Replaces the narrow limits value mode may have set, so that an item's time is not
        // measured against them.
        from_.SetLimits(-1e308, 1e308);
        to_.SetLimits(-1e308, 1e308);
        from_.SetValue(at(from).first);
        to_.SetValue(at(to).first);
      }
    } else if (!byValues_) {
      // Reached in item mode when numbers are wanted, by the user's selection or because the
      // document has no times; the second half of each pair is shown.
      from_.SetLimits(-1e308, 1e308);
      to_.SetLimits(-1e308, 1e308);
      from_.SetValue(at(from).second);
      to_.SetValue(at(to).second);
    }
  }
  CSISpinEdit from_, to_;
  std::vector<std::pair<double, int>> items_;
  double min_ = 0, max_ = 0;
  bool hasItems_ = false, hasRange_ = false, timeDependent_ = false, byValues_ = false;
};

}  // namespace

// Takes a fresh snapshot of the choices on every call. It stands below the page classes because
// the casts need their full definitions. A page that is not found leaves its fields false, which
// shortens the path.
static WizardPath PathOf(CAnimationWizardSheet* sheet) {
  WizardPath path;
  if (auto* camera = dynamic_cast<CameraPage*>(sheet->PageById(238))) path.cameraChecked = camera->Checked();
  if (auto* results = dynamic_cast<ResultsPage*>(sheet->PageById(241))) {
    path.resultsApplicable = results->IsApplicable();
    path.rangeChosen = results->RangeChosen();
  }
  return path;
}

CAnimationWizardPage::CAnimationWizardPage(UINT templateId, CAnimationWizardSheet* sheet,
                                           const boost::shared_ptr<IAnimationSetupData>& data)
    : mfc::CPropertyPage(templateId), sheet_(sheet), data_(data) {}

BEGIN_MESSAGE_MAP(CWizardPicture, ui::PictureStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CWizardPicture::SetBackground(bool gradient, COLORREF top, COLORREF bottom) {
  gradient_ = gradient;
  top_ = top;
  bottom_ = bottom;
  // The sheet sets backgrounds while it is being constructed, before the control has a window to
  // repaint.
  if (m_hWnd) Invalidate();
}

// The file name is replaced only after a successful load, so File keeps naming the last picture
// that loaded.
bool CWizardPicture::LoadPicture(const std::wstring& path) {
  if (!LoadFile(path, kKey)) return false;
  file_ = path;
  return true;
}

// Paints the background first, then the current frame over it; with no frames loaded, the
// background is all that shows.
void CWizardPicture::OnPaint() {
  mfc::CPaintDC dc(this);
  RECT r{};
  GetClientRect(&r);
  if (gradient_) {
    FillGradient(dc, r, top_, bottom_, 3);
  } else {
    HBRUSH b = ::CreateSolidBrush(top_);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  if (frames_.empty()) return;
  // Centred, its key colour letting the background through; the frame is copied onto a
  // surface of the screen's depth first, as keyed copies read 32-bit pixels.
  HDC frame = ::CreateCompatibleDC(dc);
  // The frame's bitmap belongs to the picture, so it is deselected at the end but not deleted. The
  // temporary copy is deselected before its deletion, since GDI cannot delete a bitmap still
  // selected into a device context.
  HGDIOBJ oldFrame = ::SelectObject(frame, frames_[static_cast<std::size_t>(current_)].bitmap);
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP copy = ::CreateCompatibleBitmap(dc, width_, height_);
  HGDIOBJ old = ::SelectObject(mem, copy);
  ::BitBlt(mem, 0, 0, width_, height_, frame, 0, 0, SRCCOPY);
  // A picture larger than the control gets a negative offset and is cropped evenly: 240 wide in
  // 200 starts at -20.
  const int x = (r.right - width_) / 2, y = (r.bottom - height_) / 2;
  ::TransparentBlt(dc, x, y, width_, height_, mem, 0, 0, width_, height_, kKey);
  ::SelectObject(mem, old);
  ::DeleteObject(copy);
  ::DeleteDC(mem);
  ::SelectObject(frame, oldFrame);
  ::DeleteDC(frame);
}

// With no product look, both colours stay the system button face. A plain look sets bottom equal
// to top, and the picture then fills with top alone.
BOOL CAnimationWizardPage::ApplyLook() {
  auto look = GetProductUIStyle();
  bool gradient = false;
  COLORREF top = ::GetSysColor(COLOR_BTNFACE), bottom = top;
  if (look) {
    look->GetFlag(68, gradient);
    if (gradient) {
      look->GetColor(100, top);
      look->GetColor(101, bottom);
    } else {
      look->GetColor(99, top);
      bottom = top;
    }
  }
  first_.SetBackground(gradient, top, bottom);
  second_.SetBackground(gradient, top, bottom);
  return TRUE;
}

// Derived pages call this before anything else, because ShowPicture refuses to work until the
// picture controls are attached.
BOOL CAnimationWizardPage::OnInitDialog() {
  mfc::CPropertyPage::OnInitDialog();
  first_.SubclassDlgItem(270, this);
  second_.SubclassDlgItem(239, this);
  return TRUE;
}

// Relies on window visibility, which also requires the parents to be visible, so a page hidden
// behind another yields null.
CWizardPicture* CAnimationWizardPage::ShownPicture() {
  for (CWizardPicture* p : {&first_, &second_})
    if (p->m_hWnd && p->IsWindowVisible()) return p;
  return nullptr;
}

bool CAnimationWizardPage::ShowPicture(UINT pictureId, UINT stringId) {
  CWizardPicture& mine = pictureId == 270 ? first_ : second_;
  CWizardPicture& other = pictureId == 270 ? second_ : first_;
  if (!mine.m_hWnd) return false;
  BSTR path = GetPath2Image_s(LoadModuleString(stringId).GetString());
  if (!path) return false;
  // Copied so that the BSTR, which is this function's to free, can be released before the load,
  // whatever its outcome.
  const std::wstring file(path);
  SysFreeString(path);
  // Loading comes before the visibility changes, so a failure returns with the earlier picture
  // still in place.
  if (!mine.LoadPicture(file)) return false;
  if (other.m_hWnd) other.ShowWindow(SW_HIDE);
  mine.ShowWindow(SW_SHOW);
  mine.Draw();
  return true;
}

// Also called by pages when a click changes the path, so it must stay free of effects beyond the
// buttons. Page 239 gets no Back button.
BOOL CAnimationWizardPage::OnSetActive() {
  const UINT next = GetNextPageId();
  DWORD buttons = next ? mfc::PSWIZB_NEXT : mfc::PSWIZB_FINISH;
  if (m_nIDTemplate != 239) buttons |= mfc::PSWIZB_BACK;
  if (GetSheet()) GetSheet()->SetWizardButtons(buttons);
  return TRUE;
}

// Returning -1 holds the wizard on the page; a page ID makes it jump straight there, which is how
// pages that do not apply are skipped.
LRESULT CAnimationWizardPage::OnWizardNext() {
  if (!CommitPage()) return -1;
  const UINT next = GetNextPageId();
  return next ? static_cast<LRESULT>(next) : 0;
}

LRESULT CAnimationWizardPage::OnWizardBack() {
  // Going back commits as well, so edits are not lost, and an entry that fails validation blocks
  // Back just as it blocks Next.
  if (!CommitPage()) return -1;
  const UINT prev = GetPrevPageId();
  return prev ? static_cast<LRESULT>(prev) : 0;
}

// Commits the last page alone, since the earlier ones wrote their data when they were left. FALSE
// keeps the wizard open.
BOOL CAnimationWizardPage::OnWizardFinish() { return CommitPage(); }

CAnimationWizardSheet::CAnimationWizardSheet(const boost::shared_ptr<IAnimationSetupData>& data,
                                             const boost::shared_ptr<IZNQPostDoc>& doc, UINT captionId)
    : mfc::CPropertySheet(LoadModuleString(captionId).GetString()), doc_(doc) {
  // AddPage receives plain pointers, so owned_ keeps the pages alive for as long as the sheet
  // exists. The order here is the order of the tabs, which makes 239 the opening page.
  owned_.push_back(std::make_unique<DurationPage>(239, this, data));
  owned_.push_back(std::make_unique<CameraPage>(238, this, data));
  owned_.push_back(std::make_unique<CameraPathPage>(240, this, data));
  owned_.push_back(std::make_unique<ResultsPage>(241, this, data));
  owned_.push_back(std::make_unique<RangePage>(243, this, data));
  for (auto& page : owned_) AddPage(page.get());
  SetWizardMode();
  SetHelpButton(true);
  // Runs after construction because ApplyLook is virtual: a call from the base page's constructor
  // would not reach the results page's override, which also needs the sheet's document.
  for (auto& page : owned_) page->ApplyLook();
}

BOOL CAnimationWizardSheet::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == IDHELP) {
    ShowHelpTopic(0, L"hlp_anim_wizard");
    return TRUE;
  }
  return mfc::CPropertySheet::OnCommand(wp, lp);
}

LRESULT CAnimationWizardSheet::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HELP) {
    ShowHelpTopic(0, L"hlp_anim_wizard");
    return TRUE;
  }
  return mfc::CPropertySheet::WindowProc(msg, wp, lp);
}

CAnimationWizardSheet::~CAnimationWizardSheet() = default;

CAnimationWizardPage* CAnimationWizardSheet::PageById(UINT id) const {
  for (const auto& page : owned_)
    if (page->m_nIDTemplate == id) return page.get();
  return nullptr;
}

const std::vector<std::pair<double, int>>& CAnimationWizardSheet::SavedItems() const {
  // The optional separates not yet asked from an empty answer, so a document without saved items
  // is not queried again.
  if (!savedItems_) savedItems_ = doc_ ? doc_->GetSavedItems() : std::vector<std::pair<double, int>>{};
  return *savedItems_;
}

bool CAnimationWizardSheet::HasSeveralSavedItems() const {
  // Two items count only when both carry a number: a lone item beside an empty one is none.
  const auto& items = SavedItems();
  if (items.size() == 2) return items[0].second != 0 && items[1].second != 0;
  // Outside the case of two, the size decides: none or one is false, three or more is true,
  // whatever their numbers.
  return items.size() > 2;
}

// The limits are thrown away here; the range page fetches them again when it needs the values.
bool CAnimationWizardSheet::HasTimeRange() const {
  double low = 0, high = 0;
  return doc_ && doc_->IsTimeDependent() && doc_->GetTimeRange(low, high);
}

}  // namespace motiqa
