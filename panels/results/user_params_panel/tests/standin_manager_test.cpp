// The user-parameters panel over the stand-in project's manager: values typed into the grid go
// to the project's document on OK and come back when the panel opens again; a set the project
// refuses keeps the panel open and the document as it was.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/user_params_panel/standin_manager.h"
#include "panels/results/user_params_panel/tests/user_params_fixture.h"
#include "platform/base/build_dirs.h"
#include "platform/base/json_text.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "standin/user_parameters.h"

namespace user_params_panel {
namespace {

namespace fs = std::filesystem;
using ui::test::Input;
using ui::test::Modal;

constexpr const wchar_t* kCpu = L"3F2E1D0C-9B8A-4766-8554-433221100FED";

class StandinManagerPanelTest : public UserParamsPanelFixture {
 public:
  void SetUp() override {
    UserParamsPanelFixture::SetUp();
    const fs::path example = fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json";
    if (!fs::exists(example)) GTEST_SKIP() << "the heatsink example is not in the source tree";
    std::string pattern = (fs::temp_directory_path() / "user-params-panel-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder = pattern;
    document = folder / "standin.json";
    fs::copy_file(example, document);
    manager = MakeStandinUserParamsManager(document);
  }
  void TearDown() override {
    UserParamsPanelFixture::TearDown();
    manager.reset();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
  CUserParamsFrame* Open() { return OpenOver(manager); }
  // Types over a cell of the grid as a user does: a click on it, the text, Enter.
  void TypeInto(int row, int col, const std::wstring& text) {
    FlexGrid::IFlexGrid* g = frame->Grid();
    ASSERT_TRUE(g);
    RECT cell{};
    ASSERT_TRUE(g->GetCellRect(row, col, cell)) << row << ',' << col;
    ui::test::Advance(1000);  // no double click with an earlier click
    Input::Click(Input::At(g->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    Input::Type(text);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }
  std::wstring Cell(int row, int col) { return frame->Grid()->GetText(row, col).str(); }
  std::string Bytes() const {
    std::ifstream in(document, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<standin::UserParameterRecord> Stored() {
    std::string error;
    auto read = standin::ReadUserParameters(document, error);
    EXPECT_TRUE(read) << error;
    return read ? *read : std::vector<standin::UserParameterRecord>{};
  }
  // The host had a heat-power parameter made that drives the CPU's heat source.
  void AddHeatPower(int quantity) {
    auto params = Stored();
    standin::UserParameterRecord p;
    p.uuid = L"7D1C0B2A-1111-4222-8333-944455566677";
    p.name = L"Heat power";
    p.quantity = quantity;
    p.value = 10;
    p.component = L"CPU";
    p.drivesFeature = kCpu;
    p.drivesParameter = L"HeatPower";
    params.push_back(p);
    std::string error;
    ASSERT_TRUE(standin::WriteUserParameters(document, params, error)) << error;
  }

  fs::path folder, document;
  boost::shared_ptr<StandinUserParamsManager> manager;
};

TEST_F(StandinManagerPanelTest, TypedValuesReachTheDocumentAndComeBack) {
  AddHeatPower(8);
  ASSERT_TRUE(Open());
  ASSERT_EQ(frame->Logic()->GetParameters().size(), 2u);
  EXPECT_EQ(Cell(1, 2), L"Ambient");
  EXPECT_EQ(Cell(1, 3), L"20") << "293.15 K in the display units";
  EXPECT_EQ(Cell(1, 4), L"Enclosure");
  EXPECT_EQ(Cell(2, 2), L"Heat power");
  EXPECT_EQ(Cell(2, 4), L"CPU");
  TypeInto(1, 3, L"25");
  TypeInto(2, 3, L"40");
  EXPECT_EQ(manager->Writes(), 0) << "nothing is written before OK";
  ClickCommand(kCmdOk);
  EXPECT_FALSE(SiteOpen()) << manager->LastError();
  EXPECT_EQ(manager->Writes(), 1);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NEAR(stored[0].value, 298.15, 1e-9) << "back in kelvin";
  EXPECT_DOUBLE_EQ(stored[1].value, 40);
  // The heat source the parameter drives has the new power for the next solve.
  EXPECT_NE(Bytes().find("\"HeatPower\""), std::string::npos);
  std::ifstream in(document);
  const auto doc = platform::ParseJson<nlohmann::json>(in);
  EXPECT_DOUBLE_EQ(doc["features"][1]["items"][0]["parameters"][0]["value"].get<double>(), 40);

  ASSERT_TRUE(Open());
  EXPECT_EQ(Cell(1, 3), L"25") << "the stored value shown again";
  EXPECT_EQ(Cell(2, 3), L"40");
}

// In a pane as narrow as the host's task pane, the names, origins and quantities show whole.
TEST_F(StandinManagerPanelTest, ColumnsTakeTheirSharesOfTheWidth) {
  AddHeatPower(8);
  ASSERT_TRUE(Open());  // in the task pane as the host opens it, a third of the window or so
  gridkit::IGridControl* kit = frame->Grid()->GetGrid();
  ASSERT_TRUE(kit);
  std::vector<long> laid(8, 0);
  for (int c = 0; c < 8; ++c) kit->get_ColWidth(c, &laid[static_cast<std::size_t>(c)]);
  const long client = frame->Grid()->GetClientWidth();
  EXPECT_EQ(laid[0], client / 50);
  for (int c : {2, 3, 4, 6}) EXPECT_EQ(laid[static_cast<std::size_t>(c)], client / 6) << c;
  EXPECT_EQ(laid[7], client / 8);
  EXPECT_EQ(Cell(2, 2), L"Heat power");
  // The user widens the task pane: the columns take their shares of the room.
  HWND pane = container->TaskPane();
  ASSERT_TRUE(pane);
  MoveWindow(pane, 0, 0, 1000, 600, TRUE);
  for (HWND h = GetWindow(pane, GW_CHILD); h; h = GetWindow(h, GW_CHILD)) MoveWindow(h, 0, 0, 1000, 600, TRUE);
  ui::test::Pump();
  RECT grid{}, name{};
  GetClientRect(frame->Grid()->GetHwnd(), &grid);
  ASSERT_GT(grid.right, 700) << "the grid follows the pane";
  ASSERT_TRUE(frame->Grid()->GetCellRect(0, 2, name));
  EXPECT_GE(name.right - name.left, grid.right / 6 - 24);
}

TEST_F(StandinManagerPanelTest, RefusedSetKeepsThePanelOpenAndTheDocument) {
  ASSERT_TRUE(Open());
  const std::string original = Bytes();
  // A goal of the project reads {Ambient}: under another name it would not load.
  TypeInto(1, 2, L"Outside");
  ASSERT_EQ(Cell(1, 2), L"Outside");
  Modal().ExpectMessageBox(L"would not load").Answer(IDOK);
  ClickCommand(kCmdOk);
  Modal().VerifyAndReset();
  EXPECT_TRUE(SiteOpen()) << "the edits stay for the user to mend";
  EXPECT_EQ(Bytes(), original);
  EXPECT_EQ(Cell(1, 2), L"Outside");
  // Mended, the same OK goes through.
  TypeInto(1, 2, L"Ambient");
  TypeInto(1, 3, L"30");
  ClickCommand(kCmdOk);
  EXPECT_FALSE(SiteOpen()) << manager->LastError();
  EXPECT_NEAR(Stored()[0].value, 303.15, 1e-9);
}

TEST_F(StandinManagerPanelTest, CloseLeavesTheStoredValues) {
  ASSERT_TRUE(Open());
  TypeInto(1, 3, L"35");
  ASSERT_EQ(Cell(1, 3), L"35");
  ClickCommand(kCmdClose);
  EXPECT_FALSE(SiteOpen());
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_DOUBLE_EQ(Stored()[0].value, 293.15) << "the set taken at opening";
}

TEST_F(StandinManagerPanelTest, AddedParameterIsWrittenUnderTheProject) {
  ASSERT_TRUE(Open());
  ClickCommand(kCmdAdd);
  ASSERT_EQ(frame->Logic()->GetParameters().size(), 2u);
  TypeInto(2, 2, L"Margin");
  TypeInto(2, 3, L"1.5");
  EXPECT_EQ(Cell(2, 4), L"Heatsink") << "a new parameter belongs to the project's root";
  ClickCommand(kCmdOk);
  EXPECT_FALSE(SiteOpen()) << manager->LastError();
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].name, L"Margin");
  EXPECT_DOUBLE_EQ(stored[1].value, 1.5);
  EXPECT_EQ(stored[1].component, L"Heatsink");
  EXPECT_EQ(stored[1].uuid.size(), 36u);
}

TEST_F(StandinManagerPanelTest, NamesTheProjectBindsAreRefused) {
  ASSERT_TRUE(Open());
  TypeInto(1, 2, L"FinHeight");
  Modal().ExpectMessageBox(L"FinHeight").Answer(IDOK);
  ClickCommand(kCmdOk);
  Modal().VerifyAndReset();
  EXPECT_TRUE(SiteOpen());
  EXPECT_EQ(manager->Writes(), 0);
}

TEST_F(StandinManagerPanelTest, DrivenParameterOfAnotherQuantityAsksFirst) {
  AddHeatPower(20);  // a temperature driving a heat power
  ASSERT_TRUE(Open());
  ClickCommand(kCmdOk);
  EXPECT_TRUE(SiteOpen());
  EXPECT_TRUE(dynamic_cast<CWrogUnitMessagePaneDialog*>(frame->Pane())) << "the units question";
  EXPECT_EQ(manager->Writes(), 0);
}

TEST_F(StandinManagerPanelTest, HostEditEndedByTheHostUpdatesTheTable) {
  ASSERT_TRUE(Open());
  auto parameter = frame->Logic()->GetParameters()[0];
  frame->Logic()->GetClientUI()->EditInHost(parameter);
  EXPECT_EQ(manager->Writes(), 1) << "the host edits against the table as it stands";
  parameter->SetValue(300);
  ASSERT_TRUE(manager->EndHostEdit(true));
  EXPECT_FALSE(manager->EndHostEdit(true)) << "one edit, ended once";
  EXPECT_EQ(Cell(1, 3), L"26.85");
}

}  // namespace
}  // namespace user_params_panel
