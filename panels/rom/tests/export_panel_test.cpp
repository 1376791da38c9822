// The ROM export panel in the panel host: status rows, a real export run through the wrapper
// library, the monitor's final status, the name rule of the toolbar and the run's enabling.
#include "platform/testgroup/product_functions_stub.h"
#include "panels/rom/export_frame.h"
#include "panels/rom/rom_strings.h"
#include "panels/rom/tests/network_fixture.h"
#include "panels/host/tests/open_panel.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/host/monitor_proxy.h"
#include "standin/rom_objects/rom_models.h"

#include <future>
#include <thread>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>

using namespace romtest;

namespace {

class ExportPanelCmdUI : public mfc::CCmdUI {
 public:
  explicit ExportPanelCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  bool enabled = false;
};

class ProductFunctions : public tarnwell_test::ProductFunctionsStub {
 public:
  std::wstring VersionText() override { return L"1"; }
  std::wstring ProductName() override { return L"Flow"; }
};

class ExportPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    network->AddNode(L"Die");
    network->AddNode(L"Sink");
    network->Node(0)->power->SetValue(5);
    network->Node(1)->AddLink(network->Node(0)->GetKey().c_str())->GetParam(rom_kinds::kLinkResistance)->SetValue(2);
    network->Node(1)->ambientResistance->SetValue(1);
    services = host::MakeScriptedServices();
    services.host_object->Answer<IZNQExportROMManager>(manager);
    services.view_service->project = project;
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    rom_panels::RegisterExportTabrixEntry();
  }
  void TearDownPanel() {
    tabrix_test::CloseSite(container, L"export");
    ui::test::Pump();
  }
  void TearDown() override {
    TearDownPanel();
    container.reset();
    rom_panels::UnregisterExportTabrixEntry();
    Modal().VerifyAndReset();
    Desktop::TearDown();
  }
  rom_panels::CExportROMFrame* Open() {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"export", data, exposed);
    if (!control || !control->Frame()) return nullptr;
    ui::test::Pump();
    frame = dynamic_cast<rom_panels::CExportROMFrame*>(control->Frame()->Stack()->GetPanel(0));
    toolbar = dynamic_cast<rom_panels::CExportROMToolBar*>(control->Frame()->GetPanels().toolbar.get());
    return frame;
  }
  std::wstring Status(int row) { return frame->StatusGrid()->GetText(row, 1).str(); }
  // A toolbar command as the panel host routes a button's click: through the control's frame.
  void ClickButton(int command) {
    ASSERT_GE(toolbar->CommandToIndex(static_cast<UINT>(command)), 0) << command;
    ASSERT_TRUE(Enabled(command)) << command;
    control->Frame()->OnCmdMsg(static_cast<UINT>(command), mfc::CN_COMMAND, nullptr, nullptr);
    ui::test::Pump();
  }
  bool SitePresent() {
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    return container->FindSite(site, L"export") == znq_result::ok && site;
  }
  bool Enabled(int id) {
    ExportPanelCmdUI ui(static_cast<UINT>(id));
    control->Frame()->OnCmdMsg(static_cast<UINT>(id), mfc::CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.enabled;
  }

  boost::shared_ptr<standin_rom::NetworkAssembly> network = boost::make_shared<standin_rom::NetworkAssembly>();
  boost::shared_ptr<standin_rom::ExportROMManager> manager = boost::make_shared<standin_rom::ExportROMManager>(network);
  boost::shared_ptr<standin_rom::Project> project = boost::make_shared<standin_rom::Project>();
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  rom_panels::CExportROMFrame* frame = nullptr;
  rom_panels::CExportROMToolBar* toolbar = nullptr;
  boost::shared_ptr<IZNQUnknown> exposed;
};

}  // namespace

TEST_F(ExportPanelTest, TheStatusGridHasItsFiveRowsAndTheKindRowsFollowTheKind) {
  manager->SetFolder(platform::WidePath(Folder()).c_str());
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(frame->m_rowStatus, 1);
  EXPECT_EQ(frame->m_rowValue61, 5);
  EXPECT_EQ(Status(frame->m_rowFolder), platform::WidePath(Folder()));
  EXPECT_TRUE(frame->StatusGrid()->GetRowHidden(frame->m_rowValue60));
  manager->SetKind(3);
  frame->UpdateKindRows();
  EXPECT_FALSE(frame->StatusGrid()->GetRowHidden(frame->m_rowValue60));
}

TEST_F(ExportPanelTest, ARunWritesTheModelAndTheFinalStatusHoldsUntilAReset) {
  manager->SetFolder(platform::WidePath(Folder()).c_str());
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Enabled(5501));
  EXPECT_FALSE(Enabled(5093));
  ClickButton(5501);
  EXPECT_EQ(manager->runs, 1);
  // The export runs on its own thread; its events reach the panel through the UI thread.
  manager->WaitForRun();
  ui::test::Pump();
  EXPECT_TRUE(std::filesystem::exists(Folder() / "Network model" / "model"));
  // Status 78: the status row shows its text, the progress that of 77.
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18237));
  EXPECT_EQ(frame->progressText, rom_panels::RomText(18153));
  frame->OnMonitorEvent(11, 5);
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18237)) << "78 is final";
  frame->OnMonitorEvent(21, 0);
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18140));
  EXPECT_GE(frame->LogGrid()->GetRows(), 3) << "log rows with their time";
  EXPECT_EQ(manager->lastSolverSignal, 0) << "the solver process ended by itself";
  EXPECT_NE(manager->lastSolverPid, 0u);
  // Nothing runs: stop asks nothing and changes nothing.
  const int logRows = frame->LogGrid()->GetRows();
  frame->OnCommand(5093);
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows);
  // Netlist kind without a format selected: run is disabled.
  manager->formats[0] = false;
  EXPECT_FALSE(Enabled(5501));
}

// Stop ends the solver process itself: the solver is held at a gate (a named pipe nobody opens
// for writing), so it is surely running when the user stops; No leaves it running, Yes ends it.
TEST_F(ExportPanelTest, StopEndsTheSolverProcess) {
  ProductFunctions functions;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&functions);
  manager->SetFolder(platform::WidePath(Folder()).c_str());
  const auto gate = Folder() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  manager->solverGate = platform::WidePath(gate);
  ASSERT_NE(Open(), nullptr);
  ClickButton(5501);
  const unsigned pid = manager->WaitForSolver();
  ASSERT_NE(pid, 0u);
  ui::test::Pump();  // the solver's id reaches the panel
  ASSERT_TRUE(Enabled(5093));
  EXPECT_FALSE(Enabled(5501));
  Modal().ExpectMessageBox().Answer(IDNO);
  ClickButton(5093);
  Modal().VerifyAndReset();
  EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "No leaves the solver running";
  const int logRows = frame->LogGrid()->GetRows();
  Modal().ExpectMessageBox().Answer(IDYES);
  ClickButton(5093);
  Modal().VerifyAndReset();
  manager->WaitForRun();
  ui::test::Pump();
  EXPECT_EQ(manager->lastSolverPid, pid);
  EXPECT_EQ(manager->lastSolverSignal, SIGKILL) << "the solver process was ended";
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18230));
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows + 1) << "one stop line";
  EXPECT_EQ(frame->LogGrid()->GetText(logRows, 0).str(), rom_panels::RomText(18230));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "Network model" / "out" / "Temperatures.json"));
  EXPECT_TRUE(Enabled(5501)) << "the run has ended";
  EXPECT_FALSE(Enabled(5093));
  platform::core::SetProductDependentFunctionsInterface(previous);
}

// The factory hands the proxy of the frame's monitor sink to the creator: what reaches it shows
// in the panel.
TEST_F(ExportPanelTest, TheCreatorGetsThePanelsMonitorProxy) {
  ASSERT_NE(Open(), nullptr);
  auto sink = QueryZNQInterface<IZNQMonitorSink>(exposed);
  ASSERT_TRUE(sink);
  IQjMonitor* monitor = sink->GetMonitor();
  ASSERT_NE(monitor, nullptr);
  void* answer = nullptr;
  ASSERT_EQ(monitor->QueryInterface(IQjMonitor::kIid, &answer), S_OK);
  static_cast<IQjMonitor*>(answer)->Release();
  BSTR text = SysAllocString(L"Board model");
  EXPECT_EQ(monitor->OnInfoText(34, text), S_OK);
  SysFreeString(text);
  ui::test::Pump();
  EXPECT_EQ(Status(frame->m_rowInfo34), L"Board model");
}

// The platform client library's proxy of another type: the panel opens and exposes nothing.
TEST_F(ExportPanelTest, AMonitorProxyOfAnotherTypeIsRefused) {
  TEQPlatformClientInterfacesImpl::SetProxyObjectMaker([](IUnknown*, const IID&) { return boost::any(42); });
  rom_panels::CExportROMFrame* opened = Open();
  TEQPlatformClientInterfacesImpl::SetProxyObjectMaker({});
  EXPECT_NE(opened, nullptr);
  EXPECT_FALSE(exposed);
}

TEST_F(ExportPanelTest, TheNameRuleRefusesDotsAndControlCharactersOnce) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(toolbar->NameBox(), nullptr);
  struct Case {
    const wchar_t* name;
    bool ok;
  } cases[] = {{L"Board ROM", true}, {L"W\u00e4rme", true}, {L".", false}, {L"..", false},
               {L"a\tb", false},     {L"a/b", false},       {L"", false}};
  for (const auto& c : cases) {
    ::SetWindowTextW(toolbar->NameBox(), c.name);
    if (!c.ok) Modal().ExpectMessageBox(rom_panels::RomText(18229).substr(0, 20)).Answer(IDOK);
    EXPECT_EQ(toolbar->ValidateName(), c.ok) << c.ok;
    Modal().VerifyAndReset();
    if (c.ok) {
      CZNQString name;
      manager->GetName(name);
      EXPECT_EQ(name.str(), c.name);
    }
  }
  // Leaving the box while the refusal is shown gives no second message.
  ::SetWindowTextW(toolbar->NameBox(), L"..");
  Modal().ExpectMessageBox().Answer(IDOK).During([this] { toolbar->OnNameBoxKillFocus(); });
  toolbar->OnNameBoxKillFocus();
  Modal().VerifyAndReset();
  ::SetWindowTextW(toolbar->NameBox(), L"Board ROM");  // the panel closes with a valid name
}

TEST_F(ExportPanelTest, TheNameBoxTooltipFollowsTheSelection) {
  manager->SetFolder(L"/out");
  ASSERT_NE(Open(), nullptr);
  manager->formats[0] = manager->formats[1] = true;
  EXPECT_EQ(rom_panels::ExportNameTooltip(*manager), rom_panels::RomText(12124) + L"\n/out/Network model.*");
  manager->formats[0] = false;
  EXPECT_EQ(rom_panels::ExportNameTooltip(*manager), rom_panels::RomText(12124) + L"\n/out/Network model");
  manager->SetKind(3);
  EXPECT_EQ(rom_panels::ExportNameTooltip(*manager), rom_panels::RomText(12124) + L"\n/out/Network model");
}

namespace {

// The line the fake file manager wrote into the gate: it blocks until the program has run,
// and gives up (writing the gate itself) only when nothing came for a minute.
std::string ReadGate(const std::filesystem::path& fifo) {
  auto line = std::async(std::launch::async, [fifo] {
    std::ifstream in(fifo);
    std::string text;
    std::getline(in, text);
    return text;
  });
  if (line.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    std::ofstream unblock(fifo);
    unblock << "<the file manager never ran>\n";
  }
  return line.get();
}

}  // namespace

// The open-result button starts the file manager the setting names, by its argument list: the
// output folder while there is no result, the result folder itself, and for a result file the
// folder that holds it.
TEST_F(ExportPanelTest, OpenResultShowsTheRightFolderInTheFileManager) {
  const auto gate = Folder() / "opened";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const auto opener = Folder() / "file manager";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << gate.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  ::setenv("TARNWELL_FILE_MANAGER", opener.c_str(), 1);
  const auto out = Folder() / "out put";
  std::filesystem::create_directories(out);
  manager->SetFolder(platform::WidePath(out).c_str());
  ASSERT_NE(Open(), nullptr);
  // No result yet: the output folder.
  ClickButton(5143);
  EXPECT_EQ(ReadGate(gate), "1|" + out.string());
  // A result folder (the netlist model): shown itself.
  ClickButton(5501);
  ASSERT_EQ(manager->runs, 1);
  manager->WaitForRun();
  ui::test::Pump();
  ClickButton(5143);
  EXPECT_EQ(ReadGate(gate), "1|" + (out / "Network model" / "model").string());
  // A result file with an extension: the folder that holds it.
  std::ofstream(out / "board.cir") << "* netlist\n";
  manager->SetResultPath(platform::WidePath(out / "board.cir"));
  ClickButton(5143);
  EXPECT_EQ(ReadGate(gate), "1|" + out.string());
  ::unsetenv("TARNWELL_FILE_MANAGER");
}

// A program that cannot be started is reported, not passed over in silence.
TEST_F(ExportPanelTest, AFileManagerThatCannotStartIsReported) {
  ::setenv("TARNWELL_FILE_MANAGER", (Folder() / "no such program").c_str(), 1);
  manager->SetFolder(platform::WidePath(Folder()).c_str());
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectMessageBox(rom_panels::RomText(18232) + L"\n" + platform::WidePath(Folder())).Answer(IDOK);
  ClickButton(5143);
  Modal().VerifyAndReset();
  ::unsetenv("TARNWELL_FILE_MANAGER");
}


// The project changing under the panel asks whether to finish: Yes checks the settings and
// closes, No closes; a project without a document, or a product without its functions, gives
// no question.
TEST_F(ExportPanelTest, AProjectChangeAsksToFinishOrClose) {
  ProductFunctions functions;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&functions);
  for (const int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer);
    manager->SetFolder(platform::WidePath(Folder()).c_str());
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(SitePresent());
    Modal().ExpectMessageBox(rom_panels::RomText(18231)).Answer(answer);
    project->documentNotification(CZNQString(L"old"), CZNQString(L"new"));
    ui::test::Pump();
    Modal().VerifyAndReset();
    EXPECT_FALSE(SitePresent()) << "the panel is closed either way";
  }
  platform::core::SetProductDependentFunctionsInterface(nullptr);
  ASSERT_NE(Open(), nullptr);
  project->documentNotification(CZNQString(L"old"), CZNQString(L"new"));
  ui::test::Pump();
  EXPECT_TRUE(SitePresent()) << "no product functions: nothing happens";
  platform::core::SetProductDependentFunctionsInterface(&functions);
  TearDownPanel();
  project->hasDocument = false;
  ASSERT_NE(Open(), nullptr);
  project->documentNotification(CZNQString(L"old"), CZNQString(L"new"));
  ui::test::Pump();
  EXPECT_TRUE(SitePresent());
  Modal().VerifyAndReset();
  TearDownPanel();
  platform::core::SetProductDependentFunctionsInterface(previous);
}

namespace {
// A manager that keeps the monitor a run is given, so that the test reports as the export's
// own thread would.
class CapturingManager : public standin_rom::ExportROMManager {
 public:
  using ExportROMManager::ExportROMManager;
  void Run(const boost::shared_ptr<IZNQMonitor>& m) override { monitor = m; }
  boost::shared_ptr<IZNQMonitor> monitor;
};
}  // namespace

// Events from the export's thread wait for the UI thread before they touch the grids; after
// the panel has gone they are dropped.
TEST_F(ExportPanelTest, MonitorEventsFromAnotherThreadReachThePanelOnTheUiThread) {
  auto capturing = boost::make_shared<CapturingManager>(network);
  capturing->SetFolder(platform::WidePath(Folder()).c_str());
  services.host_object->Answer<IZNQExportROMManager>(capturing);
  ASSERT_NE(Open(), nullptr);
  ClickButton(5501);
  ASSERT_NE(capturing->monitor, nullptr);
  const int logRows = frame->LogGrid()->GetRows();
  std::thread([m = capturing->monitor] {
    m->OnInfo(11, 5);
    m->OnText(34, CZNQString(L"Board"));
    m->OnLog(2, false);
  }).join();
  EXPECT_TRUE(Status(frame->m_rowStatus).empty()) << "nothing is written off the UI thread";
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows);
  ui::test::Pump();
  EXPECT_EQ(Status(frame->m_rowStatus), GetExportROMStatusText(5).str());
  EXPECT_EQ(Status(frame->m_rowInfo34), L"Board");
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows + 1);
  TearDownPanel();
  std::thread([m = capturing->monitor] { m->OnInfo(11, 6); }).join();
  ui::test::Pump();  // the frame is gone: the event is dropped
}

namespace {

// The toolbar button of a command: its image and its text.
struct ButtonLook {
  int image = -1;
  std::wstring text;
};
ButtonLook LookOf(rom_panels::CExportROMToolBar& bar, int command) {
  ButtonLook look;
  TBBUTTON b{};
  const auto index = bar.SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(command));
  if (!bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return look;
  look.image = b.iBitmap;
  wchar_t text[128] = {};
  bar.SendMessage(TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(text));
  look.text = text;
  return look;
}

// Presses a toolbar button with the mouse.
void PressButton(rom_panels::CExportROMToolBar& bar, int command) {
  RECT r{};
  bar.SendMessage(TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
  Input::Click(Input::At(bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ui::test::Pump();
}

}  // namespace

TEST_F(ExportPanelTest, TheKindAndModeButtonsShowThePictureAndNameOfTheChoiceInForce) {
  ASSERT_NE(Open(), nullptr);
  // A pane wide enough for the buttons to stand on the bar (in the 320-pixel task pane they go
  // behind the overflow button, leaving the name box and the progress strip their room).
  ::MoveWindow(::GetParent(control->m_hWnd), 0, 0, 1100, 300, TRUE);
  ::MoveWindow(control->m_hWnd, 0, 0, 1100, 300, TRUE);
  ui::test::Pump();
  const ButtonLook kind = LookOf(*toolbar, toolbar->kKindCommand), mode = LookOf(*toolbar, toolbar->kModeCommand);
  EXPECT_GE(kind.image, 0);
  EXPECT_EQ(kind.text, L"Thermal Netlist");
  EXPECT_GE(mode.image, 0);
  EXPECT_EQ(mode.text, L"Stationary");
  // Choosing the other mode in the mode menu changes the button's picture and name.
  Modal().ExpectMenu().Choose(static_cast<UINT>(toolbar->kModeCommand + 2));
  PressButton(*toolbar, toolbar->kModeCommand);
  ASSERT_FALSE(Modal().Records().empty());
  EXPECT_EQ(Modal().Records().back().items.size(), 2u);
  const ButtonLook timed = LookOf(*toolbar, toolbar->kModeCommand);
  EXPECT_EQ(timed.text, L"Time-dependent");
  EXPECT_GE(timed.image, 0);
  EXPECT_NE(timed.image, mode.image);
  // The kind menu likewise (the stand-in offers no BCI-ROM: the third kind is M-ROM).
  Modal().ExpectMenu().Choose(static_cast<UINT>(toolbar->kKindCommand + 3));
  PressButton(*toolbar, toolbar->kKindCommand);
  const ButtonLook mrom = LookOf(*toolbar, toolbar->kKindCommand);
  EXPECT_EQ(mrom.text, L"M-ROM");
  EXPECT_GE(mrom.image, 0);
  EXPECT_NE(mrom.image, kind.image);
  Modal().VerifyAndReset();
}

TEST_F(ExportPanelTest, InANarrowPaneTheNameBoxStaysClearOfTheSystemButtonsAndTheLogKeepsItsHeader) {
  ASSERT_NE(Open(), nullptr);
  HWND box = ::GetDlgItem(toolbar->m_hWnd, toolbar->kNameBox);
  ASSERT_NE(box, nullptr);
  HWND strip = toolbar->ProgressWindow();
  ASSERT_NE(strip, nullptr);
  for (const int width : {1100, 600, 450, 320}) {
    SCOPED_TRACE(width);
    ::MoveWindow(::GetParent(control->m_hWnd), 0, 0, width, 300, TRUE);
    ::MoveWindow(control->m_hWnd, 0, 0, width, 300, TRUE);
    ui::test::Pump();
    RECT bar{};
    ::GetClientRect(toolbar->m_hWnd, &bar);
    RECT name{}, shown{}, overlap{};
    ::GetWindowRect(box, &name);
    ::GetWindowRect(strip, &shown);
    // The name box stays on the bar (behind the overflow button no one could reach it), clear
    // of the system buttons and of the progress strip, which keeps room for its text.
    EXPECT_TRUE(::IsWindowVisible(box));
    EXPECT_FALSE(toolbar->SendMessage(TB_ISOVERFLOWED, static_cast<WPARAM>(toolbar->kNameBox)));
    for (int id : {5091, 5090, 5132, 5502}) {
      HWND button = toolbar->SystemButton(id);
      if (!button || !::IsWindowVisible(button)) continue;
      RECT r{};
      ::GetWindowRect(button, &r);
      EXPECT_FALSE(::IntersectRect(&overlap, &name, &r)) << "the name box covers system button " << id;
      EXPECT_FALSE(::IntersectRect(&overlap, &shown, &r)) << "the strip runs under system button " << id;
    }
    EXPECT_FALSE(::IntersectRect(&overlap, &name, &shown)) << "the name box covers the strip";
    EXPECT_GE(shown.right - shown.left, toolbar->ProgressMinWidth() - 4);
    RECT client = name;
    ::MapWindowPoints(nullptr, toolbar->m_hWnd, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GE(client.right - client.left, rom_panels::CExportROMToolBar::kNameBoxLeastWidth - 2);
    if (width >= 600) {
      EXPECT_GE(client.right - client.left, rom_panels::CExportROMToolBar::kNameBoxMinWidth - 2);
    }
    EXPECT_LE(client.right, bar.right);
    // The log grid's first column holds its header's word ("Message") with the cell's margins.
    gridkit::GridColumnsView view;
    ASSERT_TRUE(gridkit::ViewGridColumns(frame->LogGrid()->GetHwnd(), view));
    ASSERT_FALSE(view.widths.empty());
    HDC dc = ::GetDC(frame->LogGrid()->GetHwnd());
    HGDIOBJ old = ::SelectObject(dc, view.font);
    SIZE word{};
    ::GetTextExtentPoint32W(dc, view.headers[0].c_str(), static_cast<int>(view.headers[0].size()), &word);
    ::SelectObject(dc, old);
    ::ReleaseDC(frame->LogGrid()->GetHwnd(), dc);
    if (view.font) ::DeleteObject(view.font);
    EXPECT_GE(view.widths[0], word.cx + 5) << "the log's first header is cut";
  }
}

TEST_F(ExportPanelTest, TheBciRomTooltipNamesTheVhdlOutputOnlyWhenItIsTheLowestSelected) {
  // The stand-in offers no BCI-ROM: a manager that answers kind 1.
  struct BciManager : standin_rom::ExportROMManager {
    using ExportROMManager::ExportROMManager;
    void GetKind(int& kind) override { kind = 1; }
  };
  auto bci = boost::make_shared<BciManager>(network);
  bci->SetFolder(L"/out");
  const struct {
    bool outputs[3];
    int label;
    const wchar_t* path;
  } cases[] = {
      {{false, false, true}, 12328, L"/out/Network model VHDL-AMS"},  // output 2 alone
      {{true, false, true}, 12328, L"/out/Network model"},            // outputs 0 and 2: several files
      {{true, false, false}, 12124, L"/out/Network model"},           // the FMU alone has an extension
      {{false, true, true}, 12328, L"/out/Network model"},            // the lowest is output 1
      {{false, true, false}, 12328, L"/out/Network model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputs[0]) + std::to_string(c.outputs[1]) + std::to_string(c.outputs[2]));
    for (int i = 0; i < 3; ++i) bci->outputs[i] = c.outputs[i];
    EXPECT_EQ(rom_panels::ExportNameTooltip(*bci), rom_panels::RomText(c.label) + L"\n" + c.path);
  }
}

TEST_F(ExportPanelTest, TheFolderChooserOpensAtTheOutputFolder) {
  manager->SetFolder(L"/projects/first");
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectFolder().Answer(L"/projects/second");
  ClickButton(5150);
  ASSERT_EQ(Modal().Records().size(), 1u);
  EXPECT_EQ(Modal().Records()[0].text, rom_panels::RomText(18228));
  EXPECT_EQ(Modal().Records()[0].caption, L"/projects/first");  // the folder it opens at
  Modal().VerifyAndReset();
  CZNQString folder;
  manager->GetFolder(folder);
  EXPECT_EQ(folder.str(), L"/projects/second");
  // Cancelled: the folder stays.
  Modal().ExpectFolder().Cancel();
  ClickButton(5150);
  Modal().VerifyAndReset();
  manager->GetFolder(folder);
  EXPECT_EQ(folder.str(), L"/projects/second");
}

TEST_F(ExportPanelTest, InfosThirteenAndFourteenMoveTheToolbarsProgressControl) {
  ASSERT_NE(Open(), nullptr);
  znq_controls::IZNQProgressCtrl* bar = toolbar->GetProgressCtrl();
  ASSERT_NE(bar, nullptr);
  // The values are in hundredths of a percent: 13 the first position, 14 the second.
  frame->OnMonitorEvent(13, 4000);
  frame->OnMonitorEvent(14, 2500);
  EXPECT_DOUBLE_EQ(frame->progress, 0.4);
  EXPECT_DOUBLE_EQ(host::ReadProgress(*bar).fraction, 0.4);
  EXPECT_DOUBLE_EQ(host::ReadProgress(*bar).secondary, 0.25);
  frame->OnMonitorEvent(13, 10000);
  EXPECT_DOUBLE_EQ(host::ReadProgress(*bar).fraction, 1.0);
  // A status other than 78 is the control's text too.
  frame->OnMonitorEvent(11, 37);
  EXPECT_EQ(host::ReadProgress(*bar).text, GetExportROMStatusText(37).str());
  frame->OnMonitorEvent(21, 0);  // a reset empties both positions
  EXPECT_DOUBLE_EQ(host::ReadProgress(*bar).fraction, 0);
  EXPECT_DOUBLE_EQ(host::ReadProgress(*bar).secondary, 0);
  EXPECT_DOUBLE_EQ(frame->progress, 0);
}
