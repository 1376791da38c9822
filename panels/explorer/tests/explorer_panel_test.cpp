// The component explorer panel over the stand-in core's object: loading, a malformed
// description, the busy state, exports that keep the user's file, the journal's switch and
// folder, commands that fail without escaping, the file dialog's types, grid auto-size, and the
// shared arrays' copy-on-write.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/explorer/growing_array.h"
#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/panel/standin_explorer_host.h"
#include "panels/host/tabrix.h"
#include "platform/host/progress_strip.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace component_explorer_panel;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Panel : public ui::test::Desktop {
 protected:
  HWND parent = nullptr;
  CComponentsExplorerFrame* frame = nullptr;
  CComponentsExplorerToolBar toolbar;
  boost::shared_ptr<StandinExplorerHost> core;
  std::vector<std::wstring> messages;
  platform::MessageBoxSink previous;

  void SetUp() override {
    ui::test::Desktop::SetUp();
    previous = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r.text);
      return IDOK;
    });
    unsetenv("QVD_CREATE_CE_XML");
  }
  void Open(standin_components::Model model = standin_components::Model::Heatsink) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
    core = boost::make_shared<StandinExplorerHost>(model);
    frame = new CComponentsExplorerFrame;  // deleted with its window
    frame->SetHost(core);
    frame->SetToolbar(&toolbar);
    toolbar.SetFrame(frame);
    ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 700},
                              mfc::CWnd::FromHandle(parent), nullptr, 0, nullptr));
    ASSERT_TRUE(frame->Logic());
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    if (toolbarHost) {
      toolbar.DestroyWindow();
      DestroyWindow(toolbarHost);
      routed = nullptr;
    }
    if (frame) frame->DestroyWindow();
    if (parent) DestroyWindow(parent);
    platform::SetMessageBoxSink(previous);
    unsetenv("QVD_CREATE_CE_XML");
    unsetenv("XDG_STATE_HOME");
    services::WriteProductString(kJournalFolderSetting, kExplorerSettingsKey, L"");
    unsetenv("TARNWELL_FAIL_POINT");
    ui::test::Desktop::TearDown();
  }
  FlexGrid::IFlexGrid& L() { return *frame->leftGrid.grid; }
  // The toolbar in a window of the given width that routes its commands to the panel, as the
  // outer frame does.
  static inline CComponentsExplorerFrame* routed = nullptr;
  HWND toolbarHost = nullptr;
  void ShowToolbar(int width) {
    routed = frame;
    RegisterClass(L"ExplorerToolbarHost", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_COMMAND && routed && HIWORD(w) == BN_CLICKED) {
        routed->OnCommand(LOWORD(w));
        return 0;
      }
      return DefWindowProcW(h, m, w, l);
    });
    toolbarHost = CreateWindowExW(0, L"ExplorerToolbarHost", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, 40, nullptr,
                                  nullptr, nullptr, nullptr);
    {
      AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
      ASSERT_TRUE(toolbar.CreateEx(mfc::CWnd::FromHandle(toolbarHost), 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800));
      toolbar.MoveWindow(0, 0, width, 26);
    }
    ui::test::Pump();
  }
  // A click on the toolbar button of a command.
  void ClickTool(int id) {
    const int index = static_cast<int>(toolbar.SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0));
    ASSERT_GE(index, 0) << id;
    RECT r{};
    toolbar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    ui::test::Input::Click(ui::test::Input::At(toolbar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ui::test::Pump();
  }
};

// The materials-priorities button opens that panel through the host's panel opener; without an
// opener the user is told. Help is topic 14001.
TEST_F(Panel, ThePrioritiesButtonOpensThatPanelAndHelpIsItsTopic) {
  Open();
  frame->LoadContent();
  ShowToolbar(1400);
  ASSERT_TRUE(core->opener);
  ClickTool(cmd::kPriorities);
  ASSERT_EQ(core->opener->opened.size(), 1u);
  EXPECT_EQ(core->opener->opened[0], (std::pair<std::string, int>{"MaterialsPriorities", 0}));
  core->opener.reset();
  messages.clear();
  ClickTool(cmd::kPriorities);
  EXPECT_FALSE(messages.empty()) << "no opener: the user is told";
  std::vector<std::string> topics;
  const auto previous = services::SetHelpSystem({{}, [&](const std::string& topic) { topics.push_back(topic); }});
  EXPECT_TRUE(frame->ShowHelp());
  services::SetHelpSystem(previous);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_NE(topics[0].find("hlp_component_explorer"), std::string::npos) << topics[0];
}

TEST_F(Panel, LoadsTheCoreDescriptionAndLeavesTheBusyState) {
  Open();
  frame->LoadContent();
  EXPECT_GT(L().GetRows(), 5);
  EXPECT_EQ(std::wstring(L().GetText(1, 0)), L"Heatsink");
  EXPECT_FALSE(toolbar.IsBusy());
  EXPECT_EQ(frame->ProgressText(), L"Ready");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Panel, AMalformedDescriptionIsReportedAndTheBusyStateEnds) {
  Open();
  core->SetXml(L"<component><name>Heatsink</name><volume>1");
  frame->LoadContent();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages.front().find(L"cannot be read"), std::wstring::npos);
  EXPECT_FALSE(toolbar.IsBusy());
  EXPECT_EQ(frame->ProgressText(), L"Stopped");
  // A description without the keys the explorer needs: told as well.
  core->SetXml(L"<component><name>Heatsink</name></component>");
  frame->LoadContent();
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(Panel, BusyToolbarEnablesOnlyStop) {
  Open();
  struct Probe : mfc::CCmdUI {
    bool enabled = false;
    void Enable(BOOL on) override { enabled = on; }
  };
  auto enabledOf = [&](int id) {
    Probe p;
    p.m_nID = static_cast<UINT>(id);
    toolbar.UpdateCommandUI(&p);
    return p.enabled;
  };
  toolbar.SetBusy(true);
  for (int id : CComponentsExplorerToolBar::Buttons()) {
    if (!id) continue;
    EXPECT_EQ(enabledOf(id), id == cmd::kStop) << id;
  }
  toolbar.SetBusy(false);
  EXPECT_FALSE(enabledOf(cmd::kStop));
  EXPECT_TRUE(enabledOf(cmd::kReload));
  EXPECT_TRUE(enabledOf(cmd::kCopy)) << "an id the map does not hold counts as enabled";
}

TEST_F(Panel, ExportsKeepTheOldFileWhenTheyFail) {
  Open();
  frame->LoadContent();
  const fs::path book = Folder() / "table.xlsx", text = Folder() / "table.txt";
  std::ofstream(book) << "the user's old workbook";
  std::ofstream(text) << "the user's old text";
  setenv("TARNWELL_FAIL_POINT", "explorer-text-export", 1);
  EXPECT_FALSE(frame->ExportComponents(platform::WidePath(text), true, false));
  unsetenv("TARNWELL_FAIL_POINT");
  EXPECT_EQ(ReadAll(text), "the user's old text");
  EXPECT_EQ(frame->ProgressText(), L"Export failed");
  EXPECT_FALSE(toolbar.IsBusy());
  ASSERT_TRUE(frame->ExportComponents(platform::WidePath(book), false, false));
  EXPECT_EQ(ReadAll(book).substr(0, 2), "PK") << "a workbook package replaced the old file";
  ASSERT_TRUE(frame->ImportComponents(platform::WidePath(book), false));
  EXPECT_EQ(frame->ProgressText(), L"Imported");
}

// The save chooser shows the export option as a check box preset from the core; the user's state
// goes back to the core and decides whether hidden columns are written; a cancelled chooser
// stores nothing.
TEST_F(Panel, SaveChooserCheckBoxDecidesHiddenColumns) {
  Open();
  frame->LoadContent();
  frame->Logic()->ToggleFeatureColumns(0);  // some columns hidden
  const fs::path all = Folder() / "all.csv", visible = Folder() / "visible.csv";
  ASSERT_TRUE(frame->ExportComponents(platform::WidePath(all), true, false));
  ASSERT_TRUE(frame->ExportComponents(platform::WidePath(visible), true, true));
  ASSERT_NE(ReadAll(all), ReadAll(visible)) << "the hidden columns make a difference";
  struct Case {
    bool before, checked;
    const char* same;
  };
  for (const Case c : {Case{true, false, "visible.csv"}, Case{false, true, "all.csv"}, Case{true, true, "all.csv"}}) {
    SCOPED_TRACE(c.same);
    core->exportOption = c.before;
    const fs::path out = Folder() / "chosen.csv";
    ui::test::Modal().ExpectSaveFile().Answer(platform::WidePath(out), 2).Check(CExcelFileDialog::kOptionCheck, c.checked);
    frame->OnCommand(cmd::kExport);
    ui::test::Pump();
    const auto records = ui::test::Modal().Records();
    ui::test::Modal().VerifyAndReset();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].checks.size(), 1u);
    EXPECT_EQ(records[0].checks[0].checked, c.before) << "the box starts as the core keeps it";
    EXPECT_EQ(records[0].checks[0].text, PanelText(61533));
    EXPECT_EQ(core->exportOption, c.checked);
    EXPECT_EQ(ReadAll(out), ReadAll(Folder() / c.same));
  }
  core->exportOption = true;
  ui::test::Modal().ExpectSaveFile().Cancel();
  frame->OnCommand(cmd::kExport);
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(core->exportOption) << "a cancelled chooser keeps the option";
}

// The logic keeps its journal always; the variable switches the journal files on whatever its
// value; they go to the journal folder setting, else to the user's state folder.
TEST_F(Panel, JournalFilesOnlyWithTheirSwitchAndInTheJournalFolder) {
  Open();
  frame->LoadContent();
  EXPECT_FALSE(frame->WriteJournal()) << "switched off";
  EXPECT_FALSE(frame->Logic()->GetJournal().empty()) << "the journal is kept without the switch";
  // No folder stored: the state folder's.
  const fs::path state = Folder() / "state";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  ASSERT_TRUE(services::WriteProductString(kJournalFolderSetting, kExplorerSettingsKey, L""));
  for (const char* value : {"1", ""}) {
    setenv("QVD_CREATE_CE_XML", value, 1);
    EXPECT_EQ(JournalFolder(), platform::WidePath(state / "Tarnwell" / "component-explorer")) << value;
  }
  // A stored folder that does not exist: nothing written, and the user is told.
  ASSERT_TRUE(services::WriteProductString(kJournalFolderSetting, kExplorerSettingsKey,
                                           platform::WidePath(Folder() / "no such folder")));
  messages.clear();
  EXPECT_FALSE(frame->WriteJournal());
  EXPECT_FALSE(messages.empty());
  ASSERT_TRUE(services::WriteProductString(kJournalFolderSetting, kExplorerSettingsKey, platform::WidePath(Folder())));
  setenv("QVD_CREATE_CE_XML", "yes", 1);
  frame->UpdateContent();  // a new logic, journaling now
  ASSERT_TRUE(fs::exists(Folder() / "out.xml")) << "the description the core gave";
  frame->OnCommand(cmd::kClose);
  const std::string journal = ReadAll(Folder() / "journal.xml");
  EXPECT_NE(journal.find("<action_name>SetProperties</action_name>"), std::string::npos) << journal.substr(0, 200);
  EXPECT_NE(journal.find("<action_name>CreateContent</action_name>"), std::string::npos);
}

// Close names itself with the panel's string 31200; every other tip is the toolbar base's.
TEST_F(Panel, CloseHasItsOwnTipAndTheOthersTheBases) {
  Open();
  mfc::CString tip, base;
  ASSERT_TRUE(toolbar.GetButtonText(cmd::kClose, tip));
  EXPECT_EQ(std::wstring(tip.GetString()), PanelText(31200));
  for (int id : {cmd::kApply, cmd::kRebuild, cmd::kReload, cmd::kExpandAll, cmd::kPaste, cmd::kChooser}) {
    toolbar.GetButtonText(static_cast<UINT>(id), tip);
    toolbar.CMVToolBarEx::GetButtonText(static_cast<UINT>(id), base);
    EXPECT_EQ(std::wstring(tip.GetString()), std::wstring(base.GetString())) << id;
  }
}

TEST_F(Panel, ApplyHandsTheContentToTheCoreAndCommandsNeverThrow) {
  Open();
  frame->LoadContent();
  frame->OnCommand(cmd::kApply);
  ASSERT_EQ(core->applied.size(), 1u);
  EXPECT_NE(core->applied.front().find(L"Heatsink/CPU"), std::wstring::npos);
  // Commands on a frame whose logic has gone do nothing, and say nothing.
  for (int id : CComponentsExplorerToolBar::Buttons()) {
    if (!id || id == cmd::kExport || id == cmd::kImport) continue;
    EXPECT_NO_THROW(frame->OnCommand(id)) << id;
  }
  EXPECT_TRUE(messages.empty());
}

TEST(FileDialog, TypesFiltersAndChoices) {
  auto onlyXlsx = [](int f) { return f == 2; };
  auto open = CExcelFileDialog::Entries(true, false, onlyXlsx);
  ASSERT_EQ(open.size(), 1u) << "without a workbook reader only CSV opens";
  EXPECT_TRUE(open.front().isCsv);
  auto save = CExcelFileDialog::Entries(false, false, onlyXlsx);
  ASSERT_EQ(save.size(), 2u) << "saving needs no reader";
  EXPECT_EQ(CExcelFileDialog::Filter(save),
            L"Excel workbook (*.xlsx)|*.xlsx|Comma-separated values (*.csv)|*.csv||");
  CExcelFileDialog dialog;
  EXPECT_TRUE(dialog.Choose(save, 2, L"/x/t.csv"));
  bool csv = false;
  int format = -1;
  dialog.GetSelectedFormat(csv, format);
  EXPECT_TRUE(csv);
  EXPECT_EQ(format, 0);
  EXPECT_FALSE(dialog.Choose(save, 3, L"/x/t"));
  EXPECT_EQ(dialog.GetPath(), L"/x/t.csv");
}

TEST_F(Panel, AutoSizeFitsColumnsAndLeavesAnEmptyGridAlone) {
  Open();
  frame->LoadContent();
  AutoSizeGrid(nullptr, true, true);
  FlexGrid::IFlexGrid& g = L();
  RECT before{}, after{};
  g.SetColWidth(0, 30);
  ASSERT_TRUE(g.GetCellRect(1, 0, before));
  AutoSizeGrid(&g, true, false);
  ASSERT_TRUE(g.GetCellRect(1, 0, after));
  EXPECT_GT(after.right - after.left, before.right - before.left) << "the name column fits its names";
  auto empty = FlexGrid::CreateNew();
  empty->Create(parent, nullptr);
  empty->SetCols(3);
  empty->SetRows(0);
  AutoSizeGrid(empty.get(), true, true);  // columns but no rows: nothing, and no failure
  EXPECT_EQ(empty->GetRows(), 0);
}

TEST(SharedArrays, CopiesShareUntilOneChanges) {
  znq_shared_array<int> a{1, 2, 3};
  znq_shared_array<int> b = a;
  b.push_back(4);
  EXPECT_EQ(a.size(), 3u) << "appending to a copy leaves the original";
  znq_shared_array<CZNQString> names{L"a", L"c"};
  znq_shared_array<CZNQString> other = names;
  other.clear();
  EXPECT_EQ(names.size(), 2u) << "clearing a copy leaves the original";
  std::vector<CZNQString> mid{L"b"};
  names.insert(1, mid.begin(), mid.end());
  EXPECT_EQ(std::wstring(names[1]), L"b");
  EXPECT_EQ(std::wstring(names[2]), L"c");
}

// In a narrow pane the toolbar keeps the column chooser and puts the buttons that do not fit
// behind an overflow button whose menu runs them.
TEST_F(Panel, NarrowToolbarMovesButtonsIntoTheOverflowMenu) {
  Open();
  frame->LoadContent();
  ShowToolbar(320);
  const std::vector<int> hidden = toolbar.OverflowCommands();
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(std::find(hidden.begin(), hidden.end(), cmd::kChooser), hidden.end()) << "the chooser stays";
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), cmd::kCopyAll), hidden.end());
  const RECT more = toolbar.OverflowButtonRect();
  ASSERT_GT(more.right, more.left) << "the shared toolbar shows its overflow button";
  RECT chooser{};
  ::GetWindowRect(::GetDlgItem(toolbar.m_hWnd, cmd::kChooser), &chooser);
  ::MapWindowPoints(nullptr, toolbar.m_hWnd, reinterpret_cast<POINT*>(&chooser), 2);
  EXPECT_LE(chooser.right, more.left) << "nothing under the overflow button";
  ui::test::Modal().ExpectMenu().Choose(cmd::kCopyAll);
  ui::test::Input::Click(ui::test::Input::At(toolbar.m_hWnd, (more.left + more.right) / 2, (more.top + more.bottom) / 2));
  ui::test::Pump();
  const auto& records = ui::test::Modal().Records();
  ASSERT_FALSE(records.empty());
  std::size_t commands = 0;
  for (const auto& item : records.back().items)
    if (item.id) ++commands;
  EXPECT_EQ(commands, hidden.size());
  ui::test::Modal().VerifyAndReset();
  std::wstring copied;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        copied = chars;
        GlobalUnlock(data);
      }
    CloseClipboard();
  }
  EXPECT_NE(copied.find(L"Heatsink"), std::wstring::npos) << "the menu ran copy-all";
}

// Whatever width the pane goes through, the information grid keeps a readable width beside the
// table (its usual quarter where the pane is wide), and the table the rest, never less than its
// tree column and the next column's header need.
TEST_F(Panel, TheInformationGridStaysReadableAsThePaneNarrowsAndWidens) {
  Open();
  frame->LoadContent();
  for (const int width : {1000, 320, 1000, 320, 260}) {
    SCOPED_TRACE(width);
    frame->MoveWindow(0, 0, width, 700);
    ui::test::Pump();
    RECT left{}, right{};
    ::GetWindowRect(frame->leftGrid.grid->GetHwnd(), &left);
    ::GetWindowRect(frame->right.grid->GetHwnd(), &right);
    const int rightWidth = right.right - right.left, leftWidth = left.right - left.left;
    EXPECT_GE(rightWidth, width >= 320 ? 150 : width / 2) << "the information grid";
    EXPECT_GE(leftWidth, width / 3) << "the table";
    EXPECT_GE(leftWidth, 115) << "the table's tree column and its next column's header";
    EXPECT_GE(rightWidth, width / 5);
    EXPECT_LE(left.right, right.left) << "side by side";
    RECT client{};
    frame->GetClientRect(&client);
    EXPECT_LE(right.right - left.left, client.right) << "both within the pane";
  }
}

// Selecting in the host: the named entity alone, in selection mode 2; an unknown name leaves the
// host's selection empty.
TEST_F(Panel, SelectInHostSelectsTheNamedEntityAlone) {
  Open();
  auto client = frame->Logic()->GetClientUI();
  client->ShowHostDialog(L"Fins");
  EXPECT_EQ(core->selection, (std::vector<std::wstring>{L"clear", L"mode 2", L"select Fins", L"end"}));
  core->selection.clear();
  client->ShowHostDialog(L"Nowhere");
  EXPECT_EQ(core->selection, (std::vector<std::wstring>{L"clear", L"mode 2", L"end"}));
}

// An edit in the host keeps the editing commands off until the core's page closes; a page
// closed with result 14 reloads the components.
TEST_F(Panel, HostEditLockHoldsUntilTheEditPageCloses) {
  Open();
  frame->LoadContent();
  auto client = frame->Logic()->GetClientUI();
  client->EditHostFeature(L"Fins material", 7);
  ASSERT_EQ(core->edits.size(), 1u);
  EXPECT_TRUE(frame->HostEditLock());
  EXPECT_FALSE(toolbar.IsCommandEnabled(cmd::kUndo));
  EXPECT_TRUE(toolbar.IsCommandEnabled(cmd::kStop));
  core->SetXml(L"<broken");  // a reload would now fail and say so
  core->ClosePage(7, 2);
  EXPECT_FALSE(frame->HostEditLock());
  EXPECT_TRUE(toolbar.IsCommandEnabled(cmd::kAdd));
  EXPECT_TRUE(messages.empty()) << "a page closed without change reads nothing";
  client->EditHostFeature(L"Fins material", 7);
  EXPECT_TRUE(frame->HostEditLock());
  core->ClosePage(7, 14);
  EXPECT_FALSE(frame->HostEditLock());
  EXPECT_FALSE(messages.empty()) << "result 14 reloads the components";
}

// Opened by the panel host, the explorer announces its code 60 to the view service and
// withdraws it when it ends.
TEST_F(Panel, AnnouncesItsViewCodeWhileItLives) {
  host::ScriptedServices services = host::MakeScriptedServices();
  auto explorer = boost::make_shared<StandinExplorerHost>(standin_components::Model::Heatsink);
  services.host_object->Answer<IComponentsExplorerHost>(explorer);
  services.host_object->Answer<IZNQUIComponentsExplorer>(explorer);
  RegisterExplorerTabrixEntry();
  {
    auto container = host::MakeRecordingContainer();
    container->LiveWithHostWindow();
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"Components", u"IDB_CE_ASSEMBLY", container, data, exposed);
    ASSERT_TRUE(Tabrix::FindTabrix(u"Components", container));
    EXPECT_EQ(services.view_service->panel_codes, std::vector<int>{60});
    DestroyWindow(container->HostWindow());
    ui::test::Pump();
  }
  EXPECT_TRUE(services.view_service->panel_codes.empty());
}

// Loading reports through the progress strip; the stop command requests the stop there.
TEST_F(Panel, ProgressStripShowsTheLoadAndTakesTheStop) {
  Open();
  frame->LoadContent();
  ASSERT_NE(frame->ProgressStrip(), nullptr);
  auto state = host::ReadProgress(*frame->ProgressStrip());
  EXPECT_EQ(state.text, L"Ready");
  EXPECT_EQ(state.fraction, 0.0);
  EXPECT_FALSE(state.stop);
  frame->OnCommand(cmd::kStop);
  EXPECT_TRUE(host::ReadProgress(*frame->ProgressStrip()).stop);
  EXPECT_TRUE(frame->StopRequested());
  frame->LoadContent();  // a new load starts without the old request
  EXPECT_FALSE(host::ReadProgress(*frame->ProgressStrip()).stop);
}

// The panel's growth rule, case by case.
TEST(SharedArrays, GrowthFollowsTheOneAndAHalfPlusOneRule) {
  growing_shared_array<int> empty;
  empty.push_back(1);
  EXPECT_EQ(empty.capacity(), 1u) << "an empty array gets one place";
  growing_shared_array<int> full;
  full.reserve(4);
  for (int i = 0; i < 4; ++i) full.push_back(i);
  ASSERT_EQ(full.capacity(), 4u);
  full.push_back(4);
  EXPECT_EQ(full.capacity(), 7u);
  growing_shared_array<int> copy = full;
  copy.push_back(5);
  EXPECT_EQ(full.size(), 5u) << "appending to a copy leaves the original";
  EXPECT_FALSE(copy.shares_with(full));
  growing_shared_array<int> five;
  five.reserve(5);
  five.reserve(3);
  EXPECT_EQ(five.capacity(), 5u);
}

TEST(SharedArrays, AssignAndInsertKeepOrWidenStorageByTheRule) {
  const std::vector<int> abc{7, 8, 9};
  growing_shared_array<int> shared{1, 2, 3};
  growing_shared_array<int> other = shared;
  shared.assign(abc.begin(), abc.end());
  EXPECT_EQ(other.to_vector(), (std::vector<int>{1, 2, 3})) << "the other value keeps its elements";
  EXPECT_EQ(shared.capacity(), 3u);
  growing_shared_array<int> alone{1, 2, 3};
  const int* before = alone.data();
  alone.assign(abc.begin(), abc.end());
  EXPECT_EQ(alone.data(), before) << "same count, own storage: written in place";
  EXPECT_EQ(alone.to_vector(), abc);
  growing_shared_array<int> toTwo{1, 2, 3};
  growing_shared_array<int> holder = toTwo;
  toTwo.assign(abc.begin(), abc.begin() + 2);
  EXPECT_EQ(toTwo.capacity(), 2u);
  EXPECT_EQ(holder.size(), 3u);
  growing_shared_array<int> sharedClear = holder;
  sharedClear.clear();
  EXPECT_EQ(holder.to_vector(), (std::vector<int>{1, 2, 3}));

  std::vector<int> ten(10, 0);
  growing_shared_array<int> one;
  one.assign(ten.begin(), ten.end());
  ASSERT_EQ(one.capacity(), 10u);
  growing_shared_array<int> eight = one;
  const std::vector<int> x{1};
  one.insert(3, x.begin(), x.end());
  EXPECT_EQ(one.capacity(), 15u);
  const std::vector<int> eightItems(8, 2);
  eight.insert(0, eightItems.begin(), eightItems.end());
  EXPECT_EQ(eight.capacity(), 18u);
  EXPECT_EQ(one.size(), 11u);
  growing_shared_array<CZNQString> names{L"a", L"c"};
  std::vector<CZNQString> mid{L"b"};
  names.insert(1, mid.begin(), mid.end());
  EXPECT_EQ(std::wstring(names[0]) + std::wstring(names[1]) + std::wstring(names[2]), L"abc");
}

}  // namespace

namespace {

// A component description nested 20,000 levels deep is one the panel cannot read (it says so),
// not a crash; a shallow one reads.
TEST(ExplorerXml, ADeeplyNestedDescriptionIsRefused) {
  std::wstring deep = L"<Components>";
  for (int i = 0; i < 20000; ++i) deep += L"<a>";
  for (int i = 0; i < 20000; ++i) deep += L"</a>";
  deep += L"</Components>";
  component_explorer_panel::wptree tree;
  std::wstring error;
  EXPECT_FALSE(component_explorer_panel::ReadXmlText(deep, tree, error));
  EXPECT_NE(error.find(L"nested"), std::wstring::npos) << platform::ToUtf8(error);
  EXPECT_TRUE(component_explorer_panel::ReadXmlText(L"<Components><a/></Components>", tree, error));
}

}  // namespace
