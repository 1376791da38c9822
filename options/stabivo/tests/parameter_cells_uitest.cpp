// The parameter-list cell of the options grid: it shows the names of the chosen parameters,
// opens the project's parameter selection dialog through its button with the current choice
// ticked, and writes what the user chose into the record on OK.
#include <gtest/gtest.h>

#include <set>

#include "options/record/convergence_options.h"
#include "options/stabivo/core_data.h"
#include "options/stabivo/params_filter.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/ui/entry.h"
#include "options/stabivo/ui/options_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace parameter_cells_test {

using platform::core::ParameterRecord;
using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;

const ParameterRecord kPressure{L"{P-1}", L"Pressure", 1, false};
const ParameterRecord kTemperature{L"{T-2}", L"Temperature", 2, false};
const ParameterRecord kTemperatureAgain{L"{T-3}", L"Temperature", 3, false};  // same name, another GUID
const ParameterRecord kWithheld{L"{W-4}", L"Withheld", 345, false};            // an identifier the filter withholds
const ParameterRecord kAir{L"{S-5}", L"Mass Fraction of Air", 100, true};

struct List : platform::core::IZNQParameterList {
  std::vector<ParameterRecord> records;
  std::vector<ParameterRecord> Parameters() override { return records; }
  bool FindName(const std::wstring& guid, std::wstring& name) override {
    for (const auto& r : records)
      if (NormalisedGuid(r.guid) == NormalisedGuid(guid)) return name = r.name, true;
    return false;
  }
};

// The product core's selection dialog: answers as scripted and remembers what it was offered.
struct Picker : platform::core::IZNQParameterDialog {
  std::vector<ParameterRecord> catalogue;
  std::vector<ParameterRecord> pick, pickSubstances;
  long answer = 0;
  int shown = 0;
  std::set<std::wstring> offered, ticked;
  long Show(const Allowed& allowed, const Selected& selected, int style, int flags, const Chosen& chosen) override {
    ++shown;
    EXPECT_EQ(style, 10);
    EXPECT_EQ(flags, 0);
    for (const auto& r : catalogue) {
      if (!allowed(r)) continue;
      offered.insert(r.name);
      if (selected(r.guid)) ticked.insert(r.name);
    }
    if (answer == 0) chosen(pick, pickSubstances);
    return answer;
  }
};

struct Service : platform::core::IZNQParameterService {
  std::vector<ParameterRecord> catalogue{kPressure, kTemperature, kTemperatureAgain, kWithheld, kAir};
  std::shared_ptr<Picker> picker = std::make_shared<Picker>();
  bool offer_dialog = true;
  std::multiset<int> clients;
  std::vector<int> begun;
  void BeginUse(int c) override { clients.insert(c), begun.push_back(c); }
  void EndUse(int c) override {
    if (auto it = clients.find(c); it != clients.end()) clients.erase(it);
  }
  long GetParameterDialog(std::shared_ptr<platform::core::IZNQParameterDialog>& d) override {
    if (!offer_dialog) return 1;
    picker->catalogue = catalogue;
    d = picker;
    return 0;
  }
  std::shared_ptr<platform::core::IZNQParameterList> BuildParameterList() override {
    auto l = std::make_shared<List>();
    l->records = catalogue;
    return l;
  }
  void TakeParameterList(const std::shared_ptr<platform::core::IZNQParameterList>&, bool& kept, int& count) override {
    kept = true, count = static_cast<int>(catalogue.size());
  }
};

struct MemoryStore : platform::core::IZNQCalculationControlStore {
  struct Mail : platform::core::IZNQNotificationSettings {
    std::wstring address;
    void SetMailAddress(const wchar_t* a) override { address = a ? a : L""; }
    void GetMailAddress(std::wstring& a) override { a = address; }
  };
  std::vector<char> bytes;
  int saves = 0;
  std::shared_ptr<Mail> mail = std::make_shared<Mail>();
  bool LoadOptions(std::vector<char>& out) override { return !bytes.empty() && (out = bytes, true); }
  bool SaveOptions(const std::vector<char>& in) override { return bytes = in, ++saves, true; }
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override { return mail; }
};

struct Project : stabivo_test::FakeProject {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<Service> service = std::make_shared<Service>();
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override { return store; }
  std::shared_ptr<platform::core::IZNQParameterService> GetParameterService() override { return service; }
};

class ParameterCells : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    SCoreData::Destroy();
    SConvergenceOptions o;
    o.ResetNumerics(false, 3, false, false);
    o.selectedParams.Clear();
    for (const auto* id : {L"{P-1}", L"{T-2}", L"{T-3}", L"{unknown}"}) {
      o.selectedParams.ids.push_back(CZNQString(id));
      o.selectedParams.names.push_back(CZNQString());
    }
    project_->store->bytes = OptionsToBytes(o);
    project_->analysis->td = true;  // the parameter rows belong to time-dependent analyses
  }
  void TearDown() override {
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  // The grid and row of the parameter-list cell, wherever its page put it.
  static bool FindParameterCell(const DialogDriver& d, IVSFlexGrid& grid, long& row) {
    for (int id = 1004; id <= 1007; ++id) {
      IVSFlexGrid g(mfc::AfxEnableControlContainer()->ControlOf(d.Item(id)));
      if (!g) continue;
      for (long r = 0; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0).find(L"Parameters") != std::wstring::npos && !g.GetIndexedBool(L"RowHidden", r)) {
          grid = g, row = r;
          return true;
        }
    }
    return false;
  }
  // Shows the grid's page: a click on the tab that holds it.
  static void ShowPageOf(const DialogDriver& d, const IVSFlexGrid& g) {
    for (int tab = 0; tab < 4 && !IsWindowVisible(g.hWnd()); ++tab) {
      RECT rc{};
      if (!SendMessageW(d.Item(1000), TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&rc))) break;
      Input::Click(Input::At(d.Item(1000), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    }
  }
  // Chooses the cell as a user does, then asks for its button with F4.
  static void OpenCellButton(const IVSFlexGrid& g, long row) {
    const int dpi = platform::winapi::LogPixels();
    const long x = g.CellLong(gridkit::kCellLeft, row, 1), y = g.CellLong(gridkit::kCellTop, row, 1);
    const long h = g.CellLong(gridkit::kCellHeight, row, 1);
    ui::test::Advance(1000);
    Input::Click(Input::At(g.hWnd(), gridkit::TwipsToPixels(x, dpi) + 8, gridkit::TwipsToPixels(y + h / 2, dpi)));
    if (!g.EditWindow()) Input::Key(VK_F2);
    Input::Key(VK_F4);
  }
  DWORD cookie_ = 0;
  std::shared_ptr<Project> project_ = std::make_shared<Project>();
};

TEST_F(ParameterCells, TheCellNamesEachParameterOnceAndTheChoiceReachesTheRecord) {
  auto& picker = *project_->service->picker;
  picker.pick = {kTemperature};  // physical parameters only: a choice all the same
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    IVSFlexGrid g;
    long row = -1;
    ASSERT_TRUE(FindParameterCell(d, g, row));
    // Two GUIDs share "Temperature"; the unknown GUID has no name to show.
    EXPECT_EQ(g.TextMatrix(row, 1), L"(Pressure, Temperature)");
    EXPECT_EQ(project_->service->clients, (std::multiset<int>{44})) << "the dialog holds the service";
    ShowPageOf(d, g);
    OpenCellButton(g, row);
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(picker.offered.count(L"Withheld"), 0u) << "the filter withholds identifier 345";
    EXPECT_EQ(picker.offered.count(L"Mass Fraction of Air"), 1u);
    EXPECT_EQ(picker.ticked, (std::set<std::wstring>{L"Pressure", L"Temperature"})) << "the current choice";
    EXPECT_EQ(g.TextMatrix(row, 1), L"(Temperature)");
    Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_TRUE(project_->service->clients.empty()) << "the dialog let the service go";
  SConvergenceOptions saved;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  ASSERT_EQ(saved.selectedParams.ids.size(), 1u);
  EXPECT_EQ(saved.selectedParams.ids[0].str(), L"{T-2}");
  Modal().VerifyAndReset();
}

TEST_F(ParameterCells, ACancelledChoiceChangesNothing) {
  auto& picker = *project_->service->picker;
  picker.answer = 1;
  picker.pick = {kPressure};
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    IVSFlexGrid g;
    long row = -1;
    ASSERT_TRUE(FindParameterCell(d, g, row));
    ShowPageOf(d, g);
    OpenCellButton(g, row);
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(g.TextMatrix(row, 1), L"(Pressure, Temperature)");
    Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, false, {}));
  SConvergenceOptions saved;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  EXPECT_EQ(saved.selectedParams.ids.size(), 4u);
  Modal().VerifyAndReset();
}

TEST_F(ParameterCells, WithoutASelectionDialogTheServiceIsNotHeldAndNamesStillShow) {
  project_->service->offer_dialog = false;
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    IVSFlexGrid g;
    long row = -1;
    ASSERT_TRUE(FindParameterCell(d, g, row));
    EXPECT_EQ(g.TextMatrix(row, 1), L"(Pressure, Temperature)");
    EXPECT_TRUE(project_->service->begun.empty());
    ShowPageOf(d, g);
    OpenCellButton(g, row);
    EXPECT_EQ(project_->service->picker->shown, 0);
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  Modal().VerifyAndReset();
}

// The button strip is one cell high at the grid's right edge: a press in the cell's left part
// is no press on its button, a press at the right edge is.
TEST_F(ParameterCells, OnlyAPressAtTheRightEdgeIsOnTheCellButton) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto* dlg = dynamic_cast<Dlg*>(mfc::CWnd::FromHandlePermanent(d.hwnd()));
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->m_controller, nullptr);
    auto& editor = dlg->m_controller->cellEditor();
    IVSFlexGrid g;
    long row = -1;
    ASSERT_TRUE(FindParameterCell(d, g, row));
    ShowPageOf(d, g);
    const int dpi = platform::winapi::LogPixels();
    const long y = g.CellLong(gridkit::kCellTop, row, 1), h = g.CellLong(gridkit::kCellHeight, row, 1);
    const int py = gridkit::TwipsToPixels(y + h / 2, dpi);
    const long x = g.CellLong(gridkit::kCellLeft, row, 1);
    ui::test::Advance(1000);
    Input::Click(Input::At(g.hWnd(), gridkit::TwipsToPixels(x, dpi) + 8, py));
    EXPECT_FALSE(editor.IsPointOnCellButton(g)) << "the cell's left part";
    RECT client{};
    GetClientRect(g.hWnd(), &client);
    ui::test::Advance(1000);
    Input::Click(Input::At(g.hWnd(), client.right - 3, py));
    EXPECT_TRUE(editor.IsPointOnCellButton(g)) << "the right edge";
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  Modal().VerifyAndReset();
}

}  // namespace parameter_cells_test
}  // namespace stabivo
