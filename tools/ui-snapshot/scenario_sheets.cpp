// The "property-sheet" and "wizard" scenarios: a property sheet of the MFC-like layer with two
// tabbed pages (solver and output settings), and a three-step wizard on its first step.
#include <memory>

#include "platform/mfc/afx.h"
#include "platform/mfc/propsheet.h"
#include "tools/ui-snapshot/scenarios.h"

namespace present {
namespace {

// Dialog template ids, one for each page class, handed to the base constructor. When the sheet
// cannot be created, the scene comes back with a note and no window.
constexpr UINT kSolverPage = 4101, kOutputPage = 4102, kNamePage = 4103, kRangePage = 4104, kDonePage = 4105;

class SolverPage : public mfc::CPropertyPage {
 public:
  SolverPage() : mfc::CPropertyPage(kSolverPage) {}
  BOOL OnInitDialog() override {
    SetDlgItemText(4111, L"400");
    SetDlgItemText(4112, L"1e-5");
    CheckDlgButton(4113, BST_CHECKED);
    return mfc::CPropertyPage::OnInitDialog();
  }
};

class OutputPage : public mfc::CPropertyPage {
 public:
  OutputPage() : mfc::CPropertyPage(kOutputPage) {}
};

class NamePage : public mfc::CPropertyPage {
 public:
  NamePage() : mfc::CPropertyPage(kNamePage) {}
  BOOL OnInitDialog() override {
    SetDlgItemText(4131, L"Heat sink fins");
    return mfc::CPropertyPage::OnInitDialog();
  }
};

class RangePage : public mfc::CPropertyPage {
 public:
  RangePage() : mfc::CPropertyPage(kRangePage) {}
};

class DonePage : public mfc::CPropertyPage {
 public:
  DonePage() : mfc::CPropertyPage(kDonePage) {}
};

// Keeps a sheet and its pages together under one lifetime, since AddPage is given the addresses of
// these members. The struct must stay where it is once pages are added, so it is made on the heap
// and held by pointer.
struct Sheet {
  mfc::CPropertySheet sheet;
  SolverPage solver;
  OutputPage output;
  explicit Sheet(const wchar_t* caption) : sheet(caption) {}
};

struct Wizard {
  mfc::CPropertySheet sheet;
  NamePage name;
  RangePage range;
  DonePage done;
  explicit Wizard(const wchar_t* caption) : sheet(caption) {}
};

// The scenario's objects live as long as the tool: their windows are what the tool pictures.
Scene PropertySheetScene() {
  static std::unique_ptr<Sheet> kept;
  // A repeated run builds the new sheet before the assignment destroys the old one.
  kept = std::make_unique<Sheet>(L"Calculation settings");
  kept->sheet.AddPage(&kept->solver);
  kept->sheet.AddPage(&kept->output);
  Scene scene;
  if (!kept->sheet.Create()) {
    scene.notes.push_back("the property sheet's pages have no templates");
    return scene;
  }
  scene.windows.push_back(kept->sheet.m_hWnd);
  return scene;
}

Scene WizardScene() {
  static std::unique_ptr<Wizard> kept;
  kept = std::make_unique<Wizard>(L"New study");
  kept->sheet.AddPage(&kept->name);
  kept->sheet.AddPage(&kept->range);
  kept->sheet.AddPage(&kept->done);
  // Wizard mode has to be set before Create, which builds the window in the chosen form. The pages
  // become steps in the order they were added, so the name page comes first.
  kept->sheet.SetWizardMode();
  Scene scene;
  if (!kept->sheet.Create()) {
    scene.notes.push_back("the wizard's pages have no templates");
    return scene;
  }
  scene.windows.push_back(kept->sheet.m_hWnd);
  return scene;
}

}  // namespace

// Stands outside the unnamed namespace because AddToolScenarios calls it from another source file.
void AddSheetScenarios() {
  AddScenario("property-sheet", PropertySheetScene);
  AddScenario("wizard", WizardScene);
}

}  // namespace present
