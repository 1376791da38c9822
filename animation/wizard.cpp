#include "animation/wizard.h"

#include <algorithm>
#include <cmath>

#include "animation/motiqa_app.h"

namespace motiqa {

UINT WizardPath::Next(UINT page) const {
  switch (page) {
    case 239: return 238;
    case 238: return cameraChecked ? 240 : resultsApplicable ? 241 : 0;
    case 240: return resultsApplicable ? 241 : 0;
    case 241: return resultsApplicable && rangeChosen ? 243 : 0;
    default: return 0;
  }
}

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
  if (LOWORD(wp) != 244 || HIWORD(wp) != 1235) return false;
  ::MessageBoxW(page->m_hWnd, LoadModuleString(201).GetString(), LoadModuleString(202).GetString(),
                MB_OK | MB_ICONWARNING);
  return true;
}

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
    return TRUE;
  }
  BOOL CommitPage() override {
    if (!duration_.Validate()) return FALSE;
    data_->SetFirstFlag(IsDlgButtonChecked(242) == BST_CHECKED);
    data_->SetDurationMs(static_cast<int>(duration_.Value() * 1000));
    return TRUE;
  }
  NumericEdit duration_;
};

class CameraPage;
class CameraPathPage;
class ResultsPage;

}  // namespace

// The path needs the pages' states: the sheet answers through its pages.
static WizardPath PathOf(CAnimationWizardSheet* sheet);

namespace {

class CameraPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  UINT GetNextPageId() override { return PathOf(sheet_).Next(238); }
  UINT GetPrevPageId() override { return 239; }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (LOWORD(wp) == 240 && HIWORD(wp) == BN_CLICKED) OnSetActive();
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  BOOL CommitPage() override {
    data_->SetSecondFlag(Checked());
    return TRUE;
  }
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
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    int choice = 0;
    data_->GetThreeWayChoice(choice);
    CheckRadioButton(245, 247, 245 + std::clamp(choice, 0, 2));
    count_.SubclassDlgItem(251, this);
    count_.SetLimits(1, 1000);
    double c = 1;
    data_->GetCountValue(c);
    count_.SetValue(c);
    bool two = true;
    data_->GetTwoWayChoice(two);
    CheckRadioButton(248, 249, two ? 248 : 249);
    start_.SubclassDlgItem(244, this);
    int duration = 0, start = 0;
    data_->GetDurationMs(duration);
    data_->GetStartMs(start);
    start_.SetLimits(0, duration * 0.001);
    start_.SetValue(start * 0.001);
    return TRUE;
  }
  BOOL CommitPage() override {
    if (!count_.Validate() || !start_.Validate()) return FALSE;
    for (int id = 245; id <= 247; ++id)
      if (IsDlgButtonChecked(id) == BST_CHECKED) data_->SetThreeWayChoice(id - 245);
    data_->SetCountValue(static_cast<double>(static_cast<long long>(count_.Value())));
    data_->SetTwoWayChoice(IsDlgButtonChecked(248) == BST_CHECKED);
    data_->SetStartMs(static_cast<int>(start_.Value() * 1000));
    return TRUE;
  }
  NumericEdit count_, start_;
};

class ResultsPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
  BOOL IsApplicable() override { return sheet_->HasSeveralSavedItems() || sheet_->HasTimeRange(); }
  UINT GetNextPageId() override { return PathOf(sheet_).Next(241); }
  UINT GetPrevPageId() override { return PathOf(sheet_).Prev(241); }
  BOOL OnInitDialog() override {
    CAnimationWizardPage::OnInitDialog();
    SetDlgItemText(294, LoadModuleString(295).GetString());
    int mode = 0;
    data_->GetRangeMode(mode);
    if (!IsApplicable()) {
      mode = 0;
      ::EnableWindow(::GetDlgItem(m_hWnd, 213), FALSE);
    }
    CheckRadioButton(212, 213, mode == 0 ? 212 : 213);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if ((LOWORD(wp) == 212 || LOWORD(wp) == 213) && HIWORD(wp) == BN_CLICKED) OnSetActive();
    return CAnimationWizardPage::OnCommand(wp, lp);
  }
  BOOL CommitPage() override {
    data_->SetRangeMode(IsDlgButtonChecked(213) == BST_CHECKED ? 1 : 0);
    return TRUE;
  }
  bool RangeChosen() const { return m_hWnd && IsDlgButtonChecked(213) == BST_CHECKED; }
};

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
    if (hasItems_) items_ = doc->GetSavedItems();
    if (!timeDependent_)
      for (auto& item : items_) item.first = 0;
    if (hasRange_) doc->GetTimeRange(min_, max_);
    from_.SubclassDlgItem(293, this);
    to_.SubclassDlgItem(294, this);
    int mode = 0;
    data_->GetRangeMode(mode);
    byValues_ = (hasRange_ && mode == 2) || !hasItems_;
    ::EnableWindow(::GetDlgItem(m_hWnd, 298), hasRange_);
    ::EnableWindow(::GetDlgItem(m_hWnd, 297), hasItems_);
    bool option = false;
    data_->GetRangeOption(option);
    CheckRadioButton(253, 254, option ? 254 : 253);
    Refresh(true);
    return TRUE;
  }
  BOOL CommitPage() override {
    if (timeDependent_ && byValues_) {
      data_->SetRangeMode(2);
      data_->SetValueRange(from_.Value(), to_.Value());
    } else {
      data_->SetRangeMode(1);
      data_->SetFirstIndex(Pos(257));
      data_->SetLastIndex(Pos(259));
    }
    data_->SetRangeOption(IsDlgButtonChecked(254) == BST_CHECKED);
    const int sel = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 255), CB_GETCURSEL, 0, 0));
    data_->SetRangeByNumbers(!timeDependent_ || sel != 0);
    return TRUE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_HSCROLL && lp) {
      const bool fromMoved = reinterpret_cast<HWND>(lp) == ::GetDlgItem(m_hWnd, 257);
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
        if (from_.Value() > to_.Value()) (id == 293 ? to_ : from_).SetValue((id == 293 ? from_ : to_).Value());
        NumericEdit& e = id == 293 ? from_ : to_;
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
  void Refresh(bool refill) {
    ::SendMessageW(::GetDlgItem(m_hWnd, 298), BM_SETCHECK, byValues_ ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(::GetDlgItem(m_hWnd, 297), BM_SETCHECK, byValues_ ? BST_UNCHECKED : BST_CHECKED, 0);
    if (refill) {
      ::EnableWindow(::GetDlgItem(m_hWnd, 253), !byValues_);
      ::EnableWindow(::GetDlgItem(m_hWnd, 254), !byValues_);
      from_.SendMessage(EM_SETREADONLY, !byValues_);
      to_.SendMessage(EM_SETREADONLY, !byValues_);
      const int last = byValues_ ? 100 : std::max(0, static_cast<int>(items_.size()) - 1);
      if (byValues_) {
        from_.SetLimits(min_, max_);
        to_.SetLimits(min_, max_);
      }
      for (int id : {257, 259}) {
        ::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_SETRANGEMIN, FALSE, 0);
        ::SendMessageW(::GetDlgItem(m_hWnd, id), TBM_SETRANGEMAX, TRUE, last);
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
    auto at = [&](int i) { return items_.empty() ? std::pair<double, int>{0, 0} : items_[static_cast<std::size_t>(std::clamp<int>(i, 0, static_cast<int>(items_.size()) - 1))]; };
    if (timeDependent_ && sel == 0) {
      if (byValues_) {
        from_.SetValue(from / 100.0 * std::fabs(max_ - min_) + min_);
        to_.SetValue(to / 100.0 * std::fabs(max_ - min_) + min_);
      } else {
        from_.SetLimits(-1e308, 1e308);
        to_.SetLimits(-1e308, 1e308);
        from_.SetValue(at(from).first);
        to_.SetValue(at(to).first);
      }
    } else if (!byValues_) {
      from_.SetLimits(-1e308, 1e308);
      to_.SetLimits(-1e308, 1e308);
      from_.SetValue(at(from).second);
      to_.SetValue(at(to).second);
    }
  }
  NumericEdit from_, to_;
  std::vector<std::pair<double, int>> items_;
  double min_ = 0, max_ = 0;
  bool hasItems_ = false, hasRange_ = false, timeDependent_ = false, byValues_ = false;
};

}  // namespace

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

BOOL CAnimationWizardPage::OnSetActive() {
  const UINT next = GetNextPageId();
  DWORD buttons = next ? mfc::PSWIZB_NEXT : mfc::PSWIZB_FINISH;
  if (m_nIDTemplate != 239) buttons |= mfc::PSWIZB_BACK;
  if (GetSheet()) GetSheet()->SetWizardButtons(buttons);
  return TRUE;
}

LRESULT CAnimationWizardPage::OnWizardNext() {
  if (!CommitPage()) return -1;
  const UINT next = GetNextPageId();
  return next ? static_cast<LRESULT>(next) : 0;
}

LRESULT CAnimationWizardPage::OnWizardBack() {
  if (!CommitPage()) return -1;
  const UINT prev = GetPrevPageId();
  return prev ? static_cast<LRESULT>(prev) : 0;
}

BOOL CAnimationWizardPage::OnWizardFinish() { return CommitPage(); }

CAnimationWizardSheet::CAnimationWizardSheet(const boost::shared_ptr<IAnimationSetupData>& data,
                                             const boost::shared_ptr<IZNQPostDoc>& doc, UINT captionId)
    : mfc::CPropertySheet(LoadModuleString(captionId).GetString()), doc_(doc) {
  owned_.push_back(std::make_unique<DurationPage>(239, this, data));
  owned_.push_back(std::make_unique<CameraPage>(238, this, data));
  owned_.push_back(std::make_unique<CameraPathPage>(240, this, data));
  owned_.push_back(std::make_unique<ResultsPage>(241, this, data));
  owned_.push_back(std::make_unique<RangePage>(243, this, data));
  for (auto& page : owned_) AddPage(page.get());
  SetWizardMode();
  SetHelpButton(true);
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

bool CAnimationWizardSheet::HasSeveralSavedItems() const { return doc_ && doc_->GetSavedItemCount() > 1; }

bool CAnimationWizardSheet::HasTimeRange() const {
  double low = 0, high = 0;
  return doc_ && doc_->IsTimeDependent() && doc_->GetTimeRange(low, high);
}

}  // namespace motiqa
