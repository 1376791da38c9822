#include "animation/wizard.h"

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

class DurationPage : public CAnimationWizardPage {
 public:
  using CAnimationWizardPage::CAnimationWizardPage;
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
    const bool byValues = sheet_->HasTimeRange() || !sheet_->HasSeveralSavedItems();
    ::SendMessageW(::GetDlgItem(m_hWnd, 298), BM_SETCHECK, byValues, 0);
    ::SendMessageW(::GetDlgItem(m_hWnd, 297), BM_SETCHECK, !byValues, 0);
    bool option = false;
    data_->GetRangeOption(option);
    CheckRadioButton(253, 254, option ? 254 : 253);
    return TRUE;
  }
  BOOL CommitPage() override {
    const bool byValues = ::SendMessageW(::GetDlgItem(m_hWnd, 298), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (byValues && sheet_->Document() && sheet_->Document()->IsTimeDependent()) {
      double low = 0, high = 0;
      sheet_->Document()->GetTimeRange(low, high);
      data_->SetRangeMode(2);
      data_->SetValueRange(low, high);
    } else {
      data_->SetRangeMode(1);
      data_->SetFirstIndex(0);
      data_->SetLastIndex(std::max(0, sheet_->Document() ? sheet_->Document()->GetSavedItemCount() - 1 : 0));
    }
    data_->SetRangeOption(IsDlgButtonChecked(254) == BST_CHECKED);
    data_->SetRangeByNumbers(!byValues);
    return TRUE;
  }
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
