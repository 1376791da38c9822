// The save-image and save-plot panels: the export formats the product offers in the buttons,
// the drop-down list, the filter and the settings dialog's index alike; file names; real files
// checked by independent readers; the view put back after a save however it ends; the folder
// commands and the delayed redraw that ends with the panel.
#include "platform/testgroup/product_functions_stub.h"
#include <cstdio>
#include <set>

#include "panels/host/save_settings.h"
#include "panels/results/chart_frame.h"
#include "panels/results/image_formats.h"
#include "panels/results/save_image_toolbar.h"
#include "panels/results/tests/results_fixture.h"
#include "panels/results/toolbar_text.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/runtime/executor.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "standin/scene_export.h"

namespace results_test {
namespace {

// The product: its name, and the image formats it refuses.
class Product : public tarnwell_test::ProductFunctionsStub {
 public:
  // Format numbers, not command ids: 1 is JPEG and 6 is GIF. While the set is empty no format is
  // refused.
  std::set<int> refused;
  // Empties the path and returns 1, as GetRegistryKey does with its key, so callers get no real
  // location from this product.
  long GetModulePath(const std::wstring&, std::wstring& path) override {
    path.clear();
    return 1;
  }
  std::wstring VersionText() override { return L"2026"; }
  std::wstring ProductName() override { return L"Tarnwell 2026"; }
  long GetRegistryKey(std::wstring& key) override {
    key.clear();
    return 1;
  }
  // The result is 0 whether or not the format is available; the answer is in the reference
  // argument. Numbers that name no format count as available too, since only the refused set is
  // looked at.
  long IsImageFormatAvailable(int format, bool& available) override {
    available = !refused.count(format);
    return 0;
  }
};

// Runs a shell command with its error output merged into the text, so a failing checker's message
// can be shown by the test. The result is the status from pclose, not a plain exit code: 0 means
// success, while an exit code of 1 arrives as 256 on Linux. If the pipe cannot be opened it
// returns -1 and leaves `out` alone.
int RunCommand(const std::string& command, std::string* out = nullptr) {
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buffer[512];
  // The output is read to its end before pclose waits for the command, which could otherwise block
  // on a full pipe.
  std::string text;
  while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
  if (out) *out = text;
  return ::pclose(p);
}

// Adds to the panel fixture the process-wide hooks a save panel relies on: the product functions
// and the folder opener. Tests change `product`, `view` or `bar` first and then open the panel,
// which picks them up while it is set up.
class SavePanelsTest : public ResultsPanelTest {
 protected:
  // The product goes in before any panel opens, because the toolbar asks it for the available
  // formats during set-up. The former interface is kept so that TearDown can put it back.
  void SetUp() override {
    ResultsPanelTest::SetUp();
    previous = platform::core::SetProductDependentFunctionsInterface(&product);
    opened_folders.clear();
    results_panel::SetFolderOpener([this](const std::wstring& f) { opened_folders.push_back(f); });
  }
  // The base closes the panels first, while the hooks they may still use are in place. The hooks
  // must then go before the fixture does: the product is a member of it and the folder opener
  // captures `this`.
  void TearDown() override {
    ResultsPanelTest::TearDown();
    results_panel::SetFolderOpener({});
    platform::core::SetProductDependentFunctionsInterface(previous);
    CSaveSettingsDlg::SetFormatSupport({});
  }
  // Opens the save-image panel on an exporter that writes to the test folder under the base name
  // "view". The view and the button bar are handed to the view service before Open, so a test that
  // wants its own bar must replace `bar` before calling this. The result is null when the panel
  // has no such toolbar.
  CSaveImageToolBar* OpenSaveImage() {
    exporter = standin::MakeSceneExporter(results, Folder(), L"view");
    services.view_service->view = view;
    services.view_service->button_bar = bar;
    CTabrixCtrl* control = Open(exporter);
    control_ = control;
    return Toolbar<CSaveImageToolBar>(control);
  }
  Product product;
  platform::core::IZNQProductDependentFunctions* previous = nullptr;
  boost::shared_ptr<standin::StandinSceneExporter> exporter;
  boost::shared_ptr<host::ScriptedHostView> view = boost::make_shared<host::ScriptedHostView>();
  boost::shared_ptr<host::ScriptedButtonBar> bar = boost::make_shared<host::ScriptedButtonBar>();
  std::vector<std::wstring> opened_folders;
  CTabrixCtrl* control_ = nullptr;
};

TEST(ExportFileNames, NormalisationExamples) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* out_name;
    const wchar_t* out_path;
  } cases[] = {
      {L"D:\\out\\old.jpg", L"view", L"jpg", L"view.jpg", L"D:\\out\\view.jpg"},
      {L"D:\\out\\old.jpg", L"view.bmp", L".jpg", L"view.jpg", L"D:\\out\\view.jpg"},
      {L"D:\\out\\old.jpg", L"view.old", L"jpg", L"view.old.jpg", L"D:\\out\\view.old.jpg"},
      {L"D:\\out\\old.jpg", L"a?b", L"jpg", L"ab.jpg", L"D:\\out\\ab.jpg"},
      {L"D:\\out\\old.jpg", L"???", L"jpg", L"old.jpg", L"D:\\out\\old.jpg"},
      {L"D:\\out\\old.png", L"my:view", L"png", L"myview.png", L"D:\\out\\myview.png"},
      {L"D:\\out\\old.gif", L"report.old", L"gif", L"report.old.gif", L"D:\\out\\report.old.gif"},
      {L"D:\\out\\old.gif", L"report.jpg", L"gif", L"report.gif", L"D:\\out\\report.gif"},
      {L"D:\\out\\old.gif", L"REPORT.GIF", L"gif", L"REPORT.gif", L"D:\\out\\REPORT.gif"},
      {L"D:old.png", L"v", L"png", L"v.png", L"D:v.png"},
      {L"old.png", L"v", L"png", L"v.png", L"v.png"},
      {L"/home/u/pictures/old.png", L"<v>|", L"png", L"v.png", L"/home/u/pictures/v.png"},
  };
  for (const auto& c : cases) {
    // Fresh copies for each case, because the call rewrites both. The extension may come with or
    // without its dot: "jpg" and ".jpg" give the same result. The folder is whatever precedes the
    // old file name, so "D:old.png" keeps its bare "D:" and "old.png" has none.
    CZNQString path(c.path), name(c.name);
    NormalizeExportFileName(path, name, c.ext);
    EXPECT_EQ(name.str(), c.out_name) << c.name;
    EXPECT_EQ(path.str(), c.out_path) << c.name;
  }
}

TEST(ExportFormats, TheTableAndItsFallbacks) {
  EXPECT_EQ(GetImageFormatCommand(5), 5148);
  EXPECT_EQ(GetImageFormatFromCommand(5152), 6);
  // An unknown command gives 0, which is also the number of BMP. The result alone cannot tell the
  // two apart, so IsImageFormatCommand has to be asked first.
  EXPECT_EQ(GetImageFormatFromCommand(4242), 0);
  // Format 8 has no entry: its command is 0 and its bitmap name empty, while the extension and the
  // display name fall back to those of BMP.
  EXPECT_EQ(GetImageFormatCommand(8), 0);
  EXPECT_STREQ(GetImageFormatExtension(8), L"bmp");
  EXPECT_EQ(GetImageFormatDisplayName(8).str(), L"BMP");
  EXPECT_TRUE(GetImageFormatBitmapName(8).str().empty());
  EXPECT_STREQ(GetImageFormatExtension(3), L"vstl");
  for (int c : {5138, 5139, 5140, 5141, 5148, 5149, 5151, 5152, 5153}) EXPECT_TRUE(IsImageFormatCommand(c)) << c;
  // 5150 lies between valid commands, so a simple range check from 5138 to 5153 would wrongly
  // accept it.
  EXPECT_FALSE(IsImageFormatCommand(5150));
  EXPECT_TRUE(GetImageSizeKindText(6).str().empty());
  // Without the product's functions no format is offered.
  auto* before = platform::core::SetProductDependentFunctionsInterface(nullptr);
  EXPECT_FALSE(IsImageFormatSupported(5));
  // The interface is process-wide; it is put back here so that later tests still find theirs.
  platform::core::SetProductDependentFunctionsInterface(before);
}

TEST_F(SavePanelsTest, AProductRefusingJpegAndGifLeavesThemOutEverywhere) {
  // JPEG and GIF are refused before the panel opens, since the set-up decides which buttons exist.
  product.refused = {1, 6};
  exporter = standin::MakeSceneExporter(results, Folder(), L"view");
  // The exporter starts on a refused format, so the set-up has to move it to one that is offered.
  exporter->SetFormat(1);
  services.view_service->button_bar = bar;
  CTabrixCtrl* control = Open(exporter);
  auto* toolbar = Toolbar<CSaveImageToolBar>(control);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(exporter->GetFormat(), 0) << "JPEG became BMP at set-up";
  std::vector<int> formats;
  // With true the list includes the hidden buttons, with false only those showing. Commands that
  // are not formats are filtered out, as they would otherwise be read as format 0.
  for (int id : results_panel::ButtonCommands(*toolbar, true))
    if (IsImageFormatCommand(id)) formats.push_back(GetImageFormatFromCommand(id));
  // This is the order of presentation, not of the numbers: PNG, format 5, comes second. The
  // buttons, the supported list, the menu and the filter have to agree on it, because the filter
  // index is turned into a format by position.
  const std::vector<int> offered{0, 5, 2, 3, 4, 7, 9};
  EXPECT_EQ(formats, offered);
  EXPECT_EQ(SupportedExportFormats(), offered);
  // One format button shows: the current one.
  std::vector<int> shown;
  for (int id : results_panel::ButtonCommands(*toolbar, false))
    if (IsImageFormatCommand(id)) shown.push_back(id);
  EXPECT_EQ(shown, (std::vector<int>{5138}));
  // The drop-down list.
  ui::test::Modal().ExpectMenu().Choose(5148);
  // The drop-down is opened on the button that shows, BMP. The choice of 5148 was queued
  // beforehand because the menu is modal and OnDropDown returns only after it closes.
  NMTOOLBARW info{};
  info.iItem = 5138;
  toolbar->OnDropDown(info);
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  std::vector<UINT> items;
  for (const auto& item : ui::test::Modal().Records().back().items) items.push_back(item.id);
  // The same seven formats as commands, in the same order: format 0 is 5138, 5 is 5148, 2 is 5149,
  // and so on to 9, which is 5153.
  EXPECT_EQ(items, (std::vector<UINT>{5138, 5148, 5149, 5139, 5140, 5151, 5153}));
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(exporter->GetFormat(), 5) << "the chosen format";
  // Choosing a format also changes the extension in the name box, with the base name "view" kept.
  EXPECT_EQ(std::wstring(toolbar->FileNameBox().GetWindowText().GetString()), L"view.png");
  // The filter and the dialog's index.
  const std::wstring filter = BuildExportFilter();
  EXPECT_EQ(filter.find(L"JPEG"), std::wstring::npos);
  EXPECT_EQ(filter.find(L"GIF"), std::wstring::npos);
  // A search from the end limited to position 0 finds the text only at the very start, so this
  // checks which entries come first. Each entry is a label and a pattern separated by bars.
  EXPECT_EQ(filter.rfind(L"BMP (*.bmp)|*.bmp|PNG (*.png)|*.png|", 0), 0u);
  ImageExportSettings settings;
  settings.format = 5;
  CSaveSettingsDlg dialog(settings, mfc::CString(filter.c_str()), nullptr);
  // The index counts from 1, as in the Windows file dialogs: BMP is 1 and PNG is 2.
  EXPECT_EQ(dialog.InitialFilterIndex(), 2) << "PNG is second in the filter";
  EXPECT_EQ(bar->buttons.count(kHostSaveButton), 1u);
  Close(u"results");
  // Closing takes the save button off the host's bar and deactivates the exporter; a button left
  // behind would refer to a panel that is gone.
  EXPECT_EQ(bar->buttons.count(kHostSaveButton), 0u);
  EXPECT_FALSE(exporter->Active());
}

TEST_F(SavePanelsTest, ATypedNameIsNormalisedWhenTheBoxLosesTheFocus) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(services.view_service->panel_kinds[12], 1);
  HWND box = toolbar->FileNameBox().m_hWnd;
  ASSERT_NE(box, nullptr);
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  // The whole text was selected first, so the typing replaces "view" instead of adding to it.
  ui::test::Input::Type(L"my:view");
  ::SetFocus(toolbar->m_hWnd);  // leaving the box
  // The colon is dropped and the extension of the current format, PNG, is added. This happens on
  // losing the focus, not with each key, and the exporter's path follows.
  EXPECT_EQ(std::wstring(toolbar->FileNameBox().GetWindowText().GetString()), L"myview.png");
  EXPECT_EQ(exporter->GetFilePath({}).str(), (Folder() / "myview.png").wstring());
  // The settings tooltip has the quality line for JPEG only.
  mfc::CString tip;
  ASSERT_TRUE(toolbar->GetButtonText(kSaveSettingsCommand, tip));
  EXPECT_EQ(std::wstring(tip.GetString()).find(L"Quality"), std::wstring::npos);
  // Switching to JPEG adds the quality line to the tooltip and renames the file without the box
  // being entered again.
  Command(control_, 5141);
  ASSERT_TRUE(toolbar->GetButtonText(kSaveSettingsCommand, tip));
  EXPECT_NE(std::wstring(tip.GetString()).find(L"Quality: 90"), std::wstring::npos) << tip.GetString();
  EXPECT_EQ(std::wstring(toolbar->FileNameBox().GetWindowText().GetString()), L"myview.jpg") << "at once";
  Close(u"results");
  // The site is closed already; clearing the list keeps TearDown from closing it a second time.
  opened.clear();
  EXPECT_EQ(services.view_service->panel_kinds[12], 0);
  EXPECT_GE(view->refreshes, 1) << "the host view is refreshed once its button went";
}

TEST_F(SavePanelsTest, SavedPicturesAreRealFilesAndThumbnails) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  auto* frame = Panel<CThumbnailFrame>(control_, 0);
  ASSERT_NE(frame, nullptr);
  // The object the panel exposes when it opens is the gallery frame's own.
  EXPECT_EQ(exposedObject, frame->GetPanelObject()) << "the gallery goes to the host";
  // Each picture is checked by a program that knows its format, so a file with the right name but
  // the wrong contents fails. The command picks the format and the extension tells where the file
  // must appear.
  const struct {
    int command;
    const char* ext;
    std::string check;
  } cases[] = {{5148, "png", "pngcheck"}, {5141, "jpg", "identify"}, {5152, "gif", "gifsicle --info"},
               {5138, "bmp", "identify"}};
  int count = 0;
  for (const auto& c : cases) {
    // The format is chosen before the save. The base name stays "view", so each round writes a
    // different file only through its extension.
    Command(control_, c.command);
    Command(control_, kSaveCommand);
    const auto file = Folder() / (std::string("view.") + c.ext);
    ASSERT_TRUE(fs::exists(file)) << file;
    std::string out;
    EXPECT_EQ(RunCommand(c.check + " '" + file.string() + "'", &out), 0) << out;
    // The extension is a plain character pointer, so one side is made a string to compare the text
    // and not the addresses. For JPEG the pixel size is checked as well.
    if (c.ext == std::string("jpg")) {
      EXPECT_NE(out.find("JPEG 640x480"), std::string::npos) << out;
    }
    // One thumbnail is added for each save: after the first round the count is 1, after the fourth
    // 4.
    EXPECT_EQ(frame->GetControl()->GetCount(), ++count);
  }
  // The host-view button saves too; a scene keeps its own picture beside.
  Command(control_, 5149);
  // The host's button takes the same way as the toolbar's command, with the format chosen there:
  // 5149 writes "view.wrl" and the gallery gets its fifth thumbnail.
  bar->Click(kHostSaveButton);
  ASSERT_EQ(frame->GetControl()->GetCount(), count + 1);
  EXPECT_TRUE(fs::exists(Folder() / "view.wrl"));
  EXPECT_TRUE(fs::exists(standin::ScenePreviewPath(Folder() / "view.wrl")));
}

// A save that writes nothing (here a name longer than the file system takes) is told to the
// user with the reason, and leaves the gallery as it was.
TEST_F(SavePanelsTest, AFailedSaveIsToldAndAddsNoThumbnail) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  auto* frame = Panel<CThumbnailFrame>(control_, 0);
  ASSERT_NE(frame, nullptr);
  // One good save first, so that the gallery holds a picture; the count of 1 after the failure
  // then shows both that nothing was added and that nothing was lost.
  Command(control_, 5148);
  Command(control_, kSaveCommand);
  ASSERT_EQ(frame->GetControl()->GetCount(), 1);
  // The user types a name longer than a file name may be.
  HWND box = toolbar->FileNameBox().m_hWnd;
  ASSERT_NE(box, nullptr);
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  ui::test::Input::Type(std::wstring(300, L'n'));
  ::SetFocus(toolbar->m_hWnd);
  // Guards the set-up of the case: the long name has reached the exporter uncut, so the save below
  // really tries it.
  ASSERT_GT(exporter->GetFilePath({}).str().size(), 300u);
  Command(control_, kSaveCommand);
  // The toolbar shows no message: the failure is the panel's status.
  EXPECT_TRUE(ui::test::Modal().Records().empty());
  ui::test::Modal().VerifyAndReset();
  EXPECT_NE(toolbar->Status().find(L"longer than the file system allows"), std::wstring::npos)
      << platform::ToUtf8(toolbar->Status());
  EXPECT_EQ(frame->GetControl()->GetCount(), 1) << "no thumbnail for a picture not saved";
  // A failed save must leave the toolbar usable, so that the user can correct the name and try
  // again.
  EXPECT_TRUE(::IsWindowEnabled(toolbar->m_hWnd));
}

// The settings button: the file chooser, then the options of the chosen type (template 5147),
// whose answers reach the exporter; the chosen name goes into the name box.
TEST_F(SavePanelsTest, TheSettingsButtonOpensTheChooserThenTheOptionsOfTheChosenType) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  // Set from inside the options dialog's script, so it proves that the dialog opened and not
  // merely that the command returned.
  bool options = false;
  // The chooser's type entries follow the supported formats: the PNG one is picked.
  const auto formats = SupportedExportFormats();
  // The entry is looked up by extension, so the test does not depend on where PNG stands in the
  // list.
  const auto png = std::find_if(formats.begin(), formats.end(),
                                [](int f) { return std::wstring(GetImageFormatExtension(f)) == L"png"; });
  ASSERT_NE(png, formats.end());
  // Positions count from 0 but the chooser's types from 1: a format at position 1 has index 2.
  const int pngIndex = static_cast<int>(png - formats.begin()) + 1;
  ui::test::Modal().ExpectSaveFile().Answer(platform::WidePath(Folder() / "chosen.png"), pngIndex);
  // Both dialogs are scripted before the command is sent, because they run modally inside it;
  // afterwards there would be no chance to answer them.
  ui::test::Modal().ExpectDialog(5147).Do([&](ui::test::DialogDriver& d) {
    options = true;
    d.Click(IDOK);
  });
  Command(control_, kSaveSettingsCommand);
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(options) << "the options of the chosen type opened";
  EXPECT_EQ(std::wstring(toolbar->FileNameBox().GetWindowText().GetString()), L"chosen.png");
  // The chosen path reaches the exporter as well as the box, so the next save goes there.
  EXPECT_EQ(exporter->GetFilePath({}).str(), (Folder() / "chosen.png").wstring());
}

// In a narrow task pane the name box goes behind the overflow button with the buttons after it
// instead of lying over the pane's own buttons; the overflow menu still offers the settings,
// which open from it. Widened again, the box is back in its place.
TEST_F(SavePanelsTest, InANarrowPaneTheNameBoxGoesBehindTheOverflowAndTheSettingsStayReachable) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  bool settingsRan = false;
  // Replaces the settings dialog by one that only notes that it was asked for and cancels. This
  // case is about reaching the command from the overflow menu, not about the dialog itself.
  const auto previous = results_panel::SetSettingsDialogRunner(
      [&](ImageExportSettings&, const std::wstring&, mfc::CWnd*) {
        settingsRan = true;
        return results_panel::SettingsDialogResult{IDCANCEL, {}, {}};
      });
  HWND box = toolbar->FileNameBox().m_hWnd;
  ASSERT_NE(box, nullptr);
  // Wide, narrow, then wide again: the last step shows that the box comes back and does not stay
  // hidden after the first overflow.
  for (const int width : {1100, 320, 1100}) {
    SCOPED_TRACE(width);
    container->SetTaskPaneWidth(width);
    // The pane's layout messages must have been handled before the toolbar is asked for its state
    // and the windows are measured.
    ui::test::Pump();
    // The box is a window of its own lying over a toolbar item, so the toolbar knows only whether
    // that item overflowed. The box's visibility has to be made to follow it, which the next check
    // compares.
    const bool overflowed = toolbar->SendMessage(TB_ISOVERFLOWED, kFileNameBox) != 0;
    EXPECT_EQ(overflowed, width == 320);
    EXPECT_EQ(::IsWindowVisible(box) != FALSE, !overflowed) << "the box shows exactly while its place is on the bar";
    RECT name{};
    ::GetWindowRect(box, &name);
    for (int id : {5091, 5090, 5132}) {
      HWND button = toolbar->SystemButton(id);
      ASSERT_NE(button, nullptr) << id;
      RECT r{}, overlap{};
      ::GetWindowRect(button, &r);
      // A hidden box covers nothing, wherever its rectangle lies. IntersectRect returns zero when
      // the two rectangles share no area.
      if (::IsWindowVisible(box)) {
        EXPECT_FALSE(::IntersectRect(&overlap, &name, &r)) << "covers system button " << id;
      }
    }
  }
  // The loop ended at the wide setting, where there is no overflow button to click.
  container->SetTaskPaneWidth(320);
  ui::test::Pump();
  RECT chevron{};
  ASSERT_TRUE(toolbar->SendMessage(TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&chevron)));
  // The label is taken from the toolbar, so the menu entry is compared with the button's own text
  // whatever the wording is.
  const std::wstring settingsText = results_panel::ButtonLabel(*toolbar, kSaveSettingsCommand);
  ui::test::Modal().ExpectMenu().Choose(kSaveSettingsCommand);
  // A click in the middle of the overflow button, as the user gives it, so that the toolbar's
  // handling of the button is covered too. The menu's answer is already waiting.
  ui::test::Input::Click(ui::test::Input::At(toolbar->m_hWnd, (chevron.left + chevron.right) / 2,
                                             (chevron.top + chevron.bottom) / 2));
  // A copy of the records, kept for the checks that follow the reset.
  const auto records = ui::test::Modal().Records();
  ui::test::Modal().VerifyAndReset();
  // The replacement writes to a local variable of this test, so it must not stay installed once
  // the test has ended.
  results_panel::SetSettingsDialogRunner(previous);
  ASSERT_EQ(records.size(), 1u);
  bool listed = false;
  // Both the command and its text must match in the same entry.
  for (const auto& item : records[0].items) listed = listed || (item.id == kSaveSettingsCommand && item.text == settingsText);
  EXPECT_TRUE(listed) << "the overflow menu names the settings";
  EXPECT_TRUE(settingsRan) << "the settings opened from the overflow menu";
}

// The record a save starts from: every member of the core's layout with its default.
TEST(ImageExportSettingsRecord, StartsFromTheCoresDefaults) {
  // The checks run through the record member by member, so a change to any default shows up here
  // by name.
  const ImageExportSettings s = DefaultExportSettings();
  // PNG, in the numbering of the format table.
  EXPECT_EQ(s.format, 5);
  EXPECT_EQ(s.value2, 2);
  EXPECT_EQ(s.width, 1024);
  EXPECT_EQ(s.height, 768);
  EXPECT_EQ(s.quality, 100);
  EXPECT_EQ(s.imageOption, 2);
  EXPECT_FALSE(s.useBackgroundColour);
  EXPECT_EQ(s.backgroundColour, 0xFE01FEu);
  EXPECT_TRUE(s.fileName.empty() && s.text10.empty() && s.text18.empty());
  EXPECT_EQ(s.renderOption, 0);
  EXPECT_EQ(s.value12, 7);
  EXPECT_EQ(s.firstTransform, ImageExportSettings::kIdentity);
  EXPECT_EQ(s.secondTransform, ImageExportSettings::kIdentity);
  // An empty initialiser makes all six numbers zero, so both boxes start without extent.
  EXPECT_EQ(s.firstBox, (std::array<double, 6>{}));
  EXPECT_EQ(s.secondBox, (std::array<double, 6>{}));
  // The scales start at 1 and the offsets at 0, the neutral values for multiplying and adding.
  EXPECT_EQ(s.firstScale, (std::array<double, 2>{1.0, 1.0}));
  EXPECT_EQ(s.secondScale, (std::array<double, 2>{1.0, 1.0}));
  EXPECT_EQ(s.firstOffset, (std::array<double, 2>{}));
  EXPECT_EQ(s.firstFactor, 1.0);
  EXPECT_FALSE(s.flag22);
  EXPECT_EQ(s.sizeMode, 2);
  EXPECT_EQ(s.captureCode, 4);
  EXPECT_EQ(s.colour25, 0xFFFFFFu);
  EXPECT_EQ(s.colour26, 0xFFFFFFu);
  EXPECT_FALSE(s.sceneOption);
  EXPECT_EQ(s.value28, -1);
}

// An options dialog that cannot be made is told in the panel's status, not a box, and the
// settings stay.
TEST_F(SavePanelsTest, AnOptionsDialogThatCannotBeMadeIsTold) {
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  const auto previous = results_panel::SetSettingsDialogRunner(
      [](ImageExportSettings&, const std::wstring&, mfc::CWnd*) {
        results_panel::SettingsDialogResult failed;
        // -1 is what the Windows dialog functions return when a dialog cannot be created, as
        // opposed to IDCANCEL, which is the user's own answer. The two must not be treated alike:
        // a cancel needs no message.
        failed.answer = -1;
        return failed;
      });
  // Kept to show that the failure changes nothing in the exporter: the path afterwards must equal
  // this one.
  const std::wstring before = exporter->GetFilePath({}).str();
  Command(control_, kSaveSettingsCommand);
  EXPECT_TRUE(ui::test::Modal().Records().empty());
  ui::test::Modal().VerifyAndReset();
  results_panel::SetSettingsDialogRunner(previous);
  EXPECT_NE(toolbar->Status().find(L"could not be shown"), std::wstring::npos);
  EXPECT_EQ(exporter->GetFilePath({}).str(), before);
}

TEST_F(SavePanelsTest, TheViewIsPutBackAfterASaveAlsoWhenTheExportFailsOrThrows) {
  auto options = boost::make_shared<host::ScriptedOptionStore>();
  auto settings = boost::make_shared<host::ScriptedViewSettings>();
  // The option, the mode and both flags get values that differ from the save's own, so a view left
  // as the save set it would be noticed. The mode is 0 during the save and has to be 3 again
  // afterwards.
  options->options[99] = 0x123456;
  settings->mode = 3;
  settings->flagA = settings->flagB = true;
  services.project->option_store = options;
  services.project->view_settings = settings;
  // The host-view buttons are refreshed while the view still shows the save's state: the view's
  // own state comes back after them.
  struct OrderedBar : host::ScriptedButtonBar {
    // The view's mode at the time of each refresh, in the order in which they came.
    std::vector<int> modesAtRefresh;
    boost::shared_ptr<host::ScriptedViewSettings> view;
    // The scripted bar still does its own work; the mode is noted on top of it. The null check
    // covers a bar that has not been given the view settings.
    void RefreshButtons() override {
      ScriptedButtonBar::RefreshButtons();
      if (view) modesAtRefresh.push_back(view->mode);
    }
  };
  auto ordered = boost::make_shared<OrderedBar>();
  ordered->view = settings;
  // Must come before OpenSaveImage, which hands `bar` to the view service.
  bar = ordered;
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  ImageExportSettings s;
  // The current settings are read, changed and written back, so that only the background is
  // different. With a background colour in use, the save has a reason to touch the view's colour.
  exporter->GetExportSettings({}, s);
  s.useBackgroundColour = true;
  s.backgroundColour = 0xFE01FE;
  exporter->SetExportSettings({}, s);
  // Round 0 succeeds, round 1 reports a failure and round 2 throws. The panel stays open
  // throughout, so anything one round fails to put back also spoils the next.
  for (int round = 0; round < 3; ++round) {
    exporter->fail = round == 1;
    exporter->throws = round == 2;
    // Cleared for each round, as the check below expects the refreshes of this save alone.
    ordered->modesAtRefresh.clear();
    try {
      Command(control_, kSaveCommand);
    } catch (const std::exception&) {
      // The export's failure reaches the caller; the view is what matters here.
    }
    ui::test::Modal().VerifyAndReset();
    EXPECT_EQ(options->options[99], 0x123456) << round;
    EXPECT_EQ(settings->mode, 3) << round;
    EXPECT_TRUE(settings->flagA && settings->flagB) << round;
    // Exactly one refresh, made while the mode was still 0. An empty list would mean no refresh,
    // and a 3 that the view had been put back too early.
    EXPECT_EQ(ordered->modesAtRefresh, std::vector<int>{0}) << round;
    EXPECT_TRUE(::IsWindowEnabled(toolbar->m_hWnd)) << round;
  }
  // At least as many view updates as there were rounds.
  EXPECT_GE(view->updates, 3);
}

TEST_F(SavePanelsTest, OpenFolderUsesTheSelectionOrTheTargetAndItsRedrawEndsWithThePanel) {
  auto& executor = platform::runtime::Executor::Main();
  // Counted before the panel exists. The toolbar may bring delayed tasks of its own, so the count
  // is taken again once it is open: the second serves to see the redraw added, this one to see
  // everything gone.
  const auto baseline = executor.pending_delayed();
  CSaveImageToolBar* toolbar = OpenSaveImage();
  ASSERT_NE(toolbar, nullptr);
  const auto before = executor.pending_delayed();
  Command(control_, kOpenFolderCommand);
  ASSERT_EQ(opened_folders.size(), 1u);
  // No thumbnail is selected, so the exporter's target folder is opened.
  EXPECT_EQ(opened_folders[0], Folder().wstring());
  EXPECT_TRUE(toolbar->RedrawPending());
  // The redraw is queued for later and not run at once. It must be cancelled with the toolbar, as
  // it would otherwise run against a destroyed window.
  EXPECT_EQ(executor.pending_delayed(), before + 1);
  Close(u"results");
  opened.clear();
  EXPECT_EQ(executor.pending_delayed(), baseline) << "the redraw went with the toolbar";
}

TEST_F(SavePanelsTest, SavePlotOpensTheFolderOfItsPicturesOrLeavesItToTheGallery) {
  // The path names a picture file, so the command has to open the folder above it:
  // ".../plots/chart1.png" gives ".../plots".
  auto plots = standin::MakePlotExport((Folder() / "plots" / "chart1.png").wstring());
  CTabrixCtrl* control = Open(plots);
  auto* toolbar = Toolbar<CSavePlotAsToolBar>(control);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(services.view_service->panel_kinds[33], 1);
  Command(control, kOpenFolderCommand);
  ASSERT_EQ(opened_folders.size(), 1u);
  EXPECT_EQ(opened_folders[0], (Folder() / "plots").wstring());
  EXPECT_TRUE(toolbar->RedrawPending());
  // A path without extension opens as it is.
  auto folderOnly = standin::MakePlotExport((Folder() / "plots").wstring());
  // A second site, because the first stays open and is used again for the gallery below.
  CTabrixCtrl* second = Open(folderOnly, u"second");
  Command(second, kOpenFolderCommand);
  ASSERT_EQ(opened_folders.size(), 2u);
  EXPECT_EQ(opened_folders[1], (Folder() / "plots").wstring());
  // With a thumbnail selected, the gallery explores and the path is not asked.
  auto* frame = Panel<CThumbnailFrame>(control, 0);
  std::vector<std::wstring> explored;
  // Takes the place of opening a real file browser and notes which file the gallery was asked to
  // show.
  frame->GetControl()->SetExploreHandler([&](const std::wstring& f) { explored.push_back(f); });
  frame->AddThumbnail(L"a.png", L"a.png", L"a.png", 5);
  const RECT tile = host::ThumbnailTile(*frame->GetControl(), 0);
  boost::any window;
  // The window comes back in a boost::any; the casts below throw unless it holds exactly an HWND.
  frame->GetControl()->GetWindow(window);
  // The middle of the tile, in the gallery's client coordinates, packed as the mouse messages
  // expect it.
  const LPARAM at = MAKELPARAM((tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2);
  SendMessageW(boost::any_cast<HWND>(window), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(boost::any_cast<HWND>(window), WM_LBUTTONUP, 0, at);
  int selected = 0;
  frame->GetControl()->GetSelectedCount(selected);
  // Without a selection the command would open the folder instead and the checks below would test
  // the wrong branch. The tile's rectangle is printed to show where the click went.
  ASSERT_EQ(selected, 1) << tile.left << "," << tile.top << "," << tile.right << "," << tile.bottom;
  // Taken just before the command, since the earlier one has already asked for the path. An
  // unchanged count proves that the selection is looked at first.
  const int asked = plots->pathQueries;
  Command(control, kOpenFolderCommand);
  EXPECT_EQ(explored, (std::vector<std::wstring>{L"a.png"}));
  EXPECT_EQ(plots->pathQueries, asked);
  EXPECT_EQ(opened_folders.size(), 2u);
  Close(u"results");
  Close(u"second");
  EXPECT_EQ(services.view_service->panel_kinds[33], 0);
}

}  // namespace
}  // namespace results_test

namespace results_test {
namespace {

// The frame base's tile-size slot reaches the gallery of a save panel unchanged; other frames
// ignore it.
TEST_F(SavePanelsTest, TheTileSizeSlotReachesTheGalleryOnlyThroughTheThumbnailFrame) {
  CTabrixCtrl* control = Open(standin::MakePlotExport((Folder() / "plots" / "chart1.png").wstring()));
  auto* frame = Panel<CThumbnailFrame>(control, 0);
  ASSERT_NE(frame, nullptr);
  frame->AddThumbnail(L"a.png", L"a.png", L"a.png", 5);
  frame->AddThumbnail(L"b.png", L"b.png", L"b.png", 5);
  // The calls go through the base class, as a host that knows no particular frame type would make
  // them.
  CMVFrame& base = *frame;
  struct Case {
    int width, height;
    LONG expectW, expectH;
  };
  // The cases build on one another, so their order matters. A width or height of zero or less
  // keeps the previous one: after 200x150, {0, 90} gives 200x90, and {-5, 0} leaves that as it is.
  // Sizes too small are raised, so {10, 20} gives 48x48.
  const Case cases[] = {{200, 150, 200, 150}, {0, 90, 200, 90}, {-5, 0, 200, 90}, {10, 20, 48, 48}, {120, 110, 120, 110}};
  for (const auto& c : cases) {
    base.SetTileSize(c.width, c.height);
    const RECT first = host::ThumbnailTile(*frame->GetControl(), 0);
    const RECT second = host::ThumbnailTile(*frame->GetControl(), 1);
    EXPECT_EQ(first.right - first.left, c.expectW) << c.width << "x" << c.height;
    EXPECT_EQ(first.bottom - first.top, c.expectH) << c.width << "x" << c.height;
    EXPECT_EQ(second.right - second.left, c.expectW);
    // The second tile must differ from the first in at least one coordinate, whether it stands
    // beside it or in the next row.
    EXPECT_NE(second.left == first.left && second.top == first.top, true) << "tiles overlap";
  }
  // A grid frame has no pictures: the slot does nothing there.
  CTabrixCtrl* goals = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kGoals), u"goals");
  // Asked for by its base type, as only the base's slot is used here.
  auto* table = Panel<CMVFrame>(goals, 0);
  ASSERT_NE(table, nullptr);
  table->SetTileSize(300, 300);
  // The gallery keeps the 120 from the last case above, so the 300 given to the other frame did
  // not reach it.
  EXPECT_EQ(host::ThumbnailTile(*frame->GetControl(), 0).right - host::ThumbnailTile(*frame->GetControl(), 0).left, 120);
}

}  // namespace
}  // namespace results_test
