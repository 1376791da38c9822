// Help in the desktop's browser: the page address under the user guide's path, and the help
// button of a panel starting the browser with that address as its argument.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "common/services/help_strings.h"
#include "panels/host/help_viewer.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/tests/tabrix_fakes.h"
#include "panels/host/tests/open_panel.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace tabrix_test;

TEST(HelpViewer, PageAddresses) {
  struct Case {
    const wchar_t* book;
    const char* topic;
    const char* address;
  };
  for (const Case& c : {Case{L"https://help.example/2026/UserGuide_HTML", "hlp_rom_export",
                             "https://help.example/2026/UserGuide_HTML/hlp_rom_export.html"},
                        Case{L"https://help.example/guide/", "hlp_compare", "https://help.example/guide/hlp_compare.html"},
                        Case{L"/opt/product/manual/UserGuide_HTML", "hlp_parametric_study",
                             "file:///opt/product/manual/UserGuide_HTML/hlp_parametric_study.html"},
                        Case{L"C:\\manual\\UserGuide_HTML", "", "file:///C:/manual/UserGuide_HTML/index.html"}})
    EXPECT_EQ(tabrix::ManualPageAddress(c.book, c.topic), c.address);
}

// A panel whose help is a manual topic.
class ManualPanel : public CEmptyPanelFrame {
 public:
  ManualPanel() : CEmptyPanelFrame(L"manual") {}
  bool ShowHelp() override {
    services::HelpTopic{20000, "hlp_rom_export"}.Show();
    return true;
  }
};

class HelpInBrowser : public ui::test::Desktop {
 protected:
  void TearDown() override {
    tabrix::CurrentTable() = nullptr;
    tabrix_test::CloseSite(container, L"manual");
    container.reset();
    services::SetHelpSystem(previous_);
    tabrix::SetBrowserCommand({});
    ui::test::Desktop::TearDown();
  }
  /// Opens the manual panel in the stand-in host; its control, or null.
  CTabrixCtrl* OpenManualPanel() {
    previous_ = services::SetHelpSystem(tabrix::DesktopHelpSystem());
    container = MakeTallContainer();
    tabrix::RegisterPanelEntry(11, [](tabrix::PanelBuild& b) {
      b.record.toolbar.reset(new CMVToolBarEx(0x7));
      b.record.frames.push_back(new ManualPanel);
    });
    ITabrixCtrl::InitializeData data;
    data.hostObject = MakeHostObject<IZNQXYPlot>();
    auto* control = tabrix_test::OpenPanel(container, u"manual", data);
    tabrix::RegisterPanelEntry(11, {});
    if (!control) return nullptr;
    ShowWindow(container->HostWindow(), SW_SHOW);
    ui::test::Pump();
    tabrix::CurrentTable() = control->Frame();
    return control;
  }
  /// Clicks the panel's help button.
  static void ClickHelp(CTabrixCtrl* control) {
    const HWND help = control->Frame()->GetPanels().toolbar->SystemButton(5132);
    ASSERT_NE(help, nullptr);
    RECT r;
    GetClientRect(help, &r);
    ui::test::Input::Click(ui::test::Input::At(help, r.right / 2, r.bottom / 2));
  }
  services::HelpSystem previous_;
  boost::shared_ptr<TallViewContainer> container;
};

// A browser that cannot be started, or a desktop opener that finds none (it ends with a failure
// code), is told to the user in a box that names the page.
TEST_F(HelpInBrowser, TheUserHearsWhenNoBrowserCouldBeStarted) {
  std::vector<std::wstring> boxes;
  auto sink = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  auto* control = OpenManualPanel();
  ASSERT_NE(control, nullptr);
  const std::string page = tabrix::ManualPageAddress(services::GetUserGuidePath(), "hlp_rom_export");
  struct Case {
    const char* what;
    std::vector<std::string> command;
    const wchar_t* why;
  } cases[] = {{"no such program", {(Folder() / "no-browser").string()}, L"No such file"},
               {"the opener finds no browser", {"/bin/sh", "-c", "exit 3"}, L"code 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    tabrix::SetBrowserCommand(c.command);
    ClickHelp(control);
    // The opener's end is heard on the main thread.
    for (int i = 0; i < 2000 && boxes.empty(); ++i) {
      ui::test::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"No web browser could be started"), std::wstring::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(platform::FromUtf8(page)), std::wstring::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.why), std::wstring::npos) << boxes[0];
  }
  platform::SetMessageBoxSink(sink);
}

TEST_F(HelpInBrowser, TheHelpButtonOpensTheTopicsPageInTheBrowser) {
  // The browser: a shell that writes its one argument into a file of this test.
  const std::string out = (Folder() / "opened.txt").string();
  tabrix::SetBrowserCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", out});
  previous_ = services::SetHelpSystem(tabrix::DesktopHelpSystem());
  container = MakeTallContainer();
  tabrix::RegisterPanelEntry(11, [](tabrix::PanelBuild& b) {
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.record.frames.push_back(new ManualPanel);
  });
  ITabrixCtrl::InitializeData data;
  data.hostObject = MakeHostObject<IZNQXYPlot>();
  auto* control = tabrix_test::OpenPanel(container, u"manual", data);
  tabrix::RegisterPanelEntry(11, {});
  ASSERT_NE(control, nullptr);
  ShowWindow(container->HostWindow(), SW_SHOW);
  ui::test::Pump();
  tabrix::CurrentTable() = control->Frame();
  const int before = tabrix::LastBrowserPid();
  const HWND help = control->Frame()->GetPanels().toolbar->SystemButton(5132);
  ASSERT_NE(help, nullptr);
  RECT r;
  GetClientRect(help, &r);
  ui::test::Input::Click(ui::test::Input::At(help, r.right / 2, r.bottom / 2));
  const int pid = tabrix::LastBrowserPid();
  ASSERT_NE(pid, before) << "the help button started the browser";
  ASSERT_GT(pid, 0);
  // The browser has ended once it is collected, by this wait or by the reaper.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(out);
  const std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::wstring book = services::GetUserGuidePath();
  ASSERT_FALSE(book.empty());
  EXPECT_EQ(opened, tabrix::ManualPageAddress(book, "hlp_rom_export"));
}

}  // namespace
