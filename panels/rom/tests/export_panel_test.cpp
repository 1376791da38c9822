// The ROM export panel in the panel host: status rows, a real export run through the wrapper
// library, the monitor's final status, the name rule of the toolbar and the run's enabling.
#include "panels/rom/export_frame.h"
#include "panels/rom/rom_strings.h"
#include "panels/rom/tests/network_fixture.h"
#include "platform/base/text.h"
#include "standin/rom_objects/rom_models.h"

using namespace romtest;

namespace {

class RecordingCmdUI : public mfc::CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  bool enabled = false;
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
  void TearDown() override {
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    if (container && container->FindSite(site, L"export") == znq_result::ok && site)
      container->CloseSite(site->GetSiteWindow());
    ui::test::Pump();
    container.reset();
    rom_panels::UnregisterExportTabrixEntry();
    Modal().VerifyAndReset();
    Desktop::TearDown();
  }
  rom_panels::CExportROMFrame* Open() {
    ITabrixCtrl::InitializeData data;
    data.hostObject = services.host_object;
    data.viewService = services.view_service;
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"export", u"bmp", container, data, exposed);
    control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"export", container).get());
    if (!control || !control->Frame()) return nullptr;
    ui::test::Pump();
    frame = dynamic_cast<rom_panels::CExportROMFrame*>(control->Frame()->Stack()->GetPanel(0));
    toolbar = dynamic_cast<rom_panels::CExportROMToolBar*>(control->Frame()->GetPanels().toolbar.get());
    return frame;
  }
  std::wstring Status(int row) { return frame->StatusGrid()->GetText(row, 1).str(); }
  bool Enabled(int id) {
    RecordingCmdUI ui(static_cast<UINT>(id));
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
  frame->OnCommand(5501);
  EXPECT_EQ(manager->runs, 1);
  EXPECT_TRUE(std::filesystem::exists(Folder() / "Network model" / "model"));
  // Status 78: the status row shows its text, the progress that of 77.
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18237));
  EXPECT_EQ(frame->progressText, rom_panels::RomText(18153));
  frame->OnMonitorEvent(11, 5);
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18237)) << "78 is final";
  frame->OnMonitorEvent(21, 0);
  EXPECT_EQ(Status(frame->m_rowStatus), rom_panels::RomText(18140));
  EXPECT_GE(frame->LogGrid()->GetRows(), 3) << "log rows with their time";
  // The result exists and has no extension: it is opened as a folder.
  frame->OnCommand(5143);
  EXPECT_EQ(frame->lastOpened.rfind(L"explore ", 0), 0u);
  // Stop asks first; No changes nothing, Yes shows the stop and logs it.
  const int logRows = frame->LogGrid()->GetRows();
  Modal().ExpectMessageBox(rom_panels::RomText(5128)).Answer(IDNO);
  frame->OnCommand(5093);
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows);
  Modal().ExpectMessageBox(rom_panels::RomText(5128)).Answer(IDYES);
  frame->OnCommand(5093);
  EXPECT_EQ(frame->LogGrid()->GetRows(), logRows + 1);
  Modal().VerifyAndReset();
  // Netlist kind without a format selected: run is disabled.
  manager->formats[0] = false;
  EXPECT_FALSE(Enabled(5501));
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
