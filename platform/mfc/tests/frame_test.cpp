// The splitter, command updates of toolbars and menus, the SDI frame with its document, and
// the wizard.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/mfc/afx.h"
#include "platform/registry/registry.h"
#include "platform/uitest/uitest.h"
#include "platform_mfc_tests_res.h"

namespace {

using namespace mfc;
namespace fs = std::filesystem;

// Gives each test a desktop from the UI test library and an empty folder of its own, so the file
// tests can count directory entries and find only what they wrote.
class MfcFrames : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    // The process id and the running test's name both go into the folder name, so test processes
    // running side by side do not share files.
    dir_ = fs::temp_directory_path() / ("mfc_frames_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that ended before TearDown, under a process id now reused,
    // is emptied first; the entry counts in the tests depend on that.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Desktop::TearDown();
  }
  fs::path dir_;
};

// ---- Splitter ----
class PaneView : public CView {
  DECLARE_DYNCREATE(PaneView)
};
IMPLEMENT_DYNCREATE(PaneView, CView)

TEST_F(MfcFrames, AOneByThreeSplitterKeepsItsColumnWidthsOnResizeAndFollowsADraggedBar) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr));
  CSplitterWnd split;
  ASSERT_TRUE(split.CreateStatic(&host, 1, 3));
  ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(PaneView), CSize(120, 100), nullptr));
  ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(PaneView), CSize(150, 100), nullptr));
  ASSERT_TRUE(split.CreateView(0, 2, RUNTIME_CLASS(PaneView), CSize(50, 100), nullptr));
  // A pane is found through its control id, so CreateView must have given the view the id that
  // IdFromRowCol computes for the same cell.
  EXPECT_EQ(split.GetPane(0, 1)->GetDlgCtrlID(), split.IdFromRowCol(0, 1));
  EXPECT_NE(dynamic_cast<PaneView*>(CWnd::FromHandlePermanent(split.GetPane(0, 2)->m_hWnd)), nullptr);
  const int bar = CSplitterWnd::kBarSize;
  struct Case {
    int width;
    int last;
  };
  // The first two columns keep the widths given to CreateView and the last one takes what remains:
  // at 600 wide that is 330 less two bars. The 50 asked for column 2 therefore never shows up
  // here.
  for (const Case& c : {Case{600, 600 - 120 - 150 - 2 * bar}, Case{800, 800 - 120 - 150 - 2 * bar},
                        Case{450, 450 - 120 - 150 - 2 * bar}}) {
    split.MoveWindow(0, 0, c.width, 300);
    int cur = 0, min = 0;
    split.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 120) << c.width;
    split.GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, 150) << c.width;
    split.GetColumnInfo(2, cur, min);
    EXPECT_EQ(cur, c.last) << c.width;
    CRect pane;
    split.GetPane(0, 2)->GetWindowRect(pane);
    EXPECT_EQ(pane.Width(), c.last);
  }
  // Drag the first bar 30 px to the right.
  const POINT down = ui::test::Input::At(split.m_hWnd, 120 + 3, 50);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, down);
  // Injected input is only queued; pumping after each step lets the splitter handle the press
  // before the move arrives, and the move before the release.
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_MOUSEMOVE, {down.x + 30, down.y}, MK_LBUTTON);
  ui::test::Pump();
  platform::winapi::InjectMouse(WM_LBUTTONUP, {down.x + 30, down.y});
  ui::test::Pump();
  int cur = 0, min = 0;
  split.GetColumnInfo(0, cur, min);
  // The new width is the pointer's x at release, 120 + 3 + 30 = 153, so the 3 px grip inside the
  // bar counts too. Column 1 keeps its 150, and the last column pays for the change.
  EXPECT_EQ(cur, 153);
  split.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, 150);
  host.DestroyWindow();
}

// ---- Command updates ----
constexpr UINT kStart = 401, kExpert = 404, kFollow = 405, kOrphan = 406, kPause = 402, kStop = 403;

// A frame with a toolbar and a status bar whose update handlers leave visible traces. kStop and
// kOrphan have neither a command nor an update handler, which makes them the cases for automatic
// disabling.
class RunFrame : public CFrameWnd {
 public:
  CToolBar toolbar;
  CStatusBar status;
  // Counts calls of OnUpdateStart and OnUpdatePause only, so a test can tell whether an update
  // pass ran at all.
  int updates = 0;
  bool expert = false;
  bool follow = true;
  int OnCreate(CREATESTRUCTW* cs) {
    // The base class goes first, since the bars are created as children of this window. Returning
    // -1 from any step makes the creation of the window fail, and LoadFrame with it.
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT buttons[] = {kStart, ID_SEPARATOR, kPause, kStop};
    if (!toolbar.CreateEx(this) || !toolbar.SetButtons(buttons, 4)) return -1;
    // The entries become panes 0, 1 and 2; the tests read 301 as pane 1 and 302 as pane 2.
    static const UINT indicators[] = {ID_SEPARATOR, 301, 302};
    if (!status.Create(this) || !status.SetIndicators(indicators, 3)) return -1;
    return 0;
  }
  // The command handlers do nothing: being in the message map is enough for a command to count as
  // handled, and so to stay enabled when its update handler does not say otherwise.
  void OnStart() {}
  void OnPause() {}
  void OnUpdateStart(CCmdUI* ui) {
    ++updates;
    ui->Enable(FALSE);
  }
  void OnUpdatePause(CCmdUI* ui) {
    ++updates;
    // Sets the check and leaves the enabled state alone, so kPause stays enabled only because it
    // has a command handler.
    ui->SetCheck(1);
  }
  void OnUpdateExpert(CCmdUI* ui) {
    // m_pMenu is null when the update is for something other than a menu, such as a toolbar
    // button, and then there is nothing to remove. The item goes before its separator: with the
    // item at 2, the separator is at 1 and removing the item does not move it.
    if (!expert && ui->m_pMenu) {
      // The item goes, and the separator before it by position.
      ::RemoveMenu(ui->m_pMenu, ui->m_nID, MF_BYCOMMAND);
      ::RemoveMenu(ui->m_pMenu, ui->m_nIndex - 1, MF_BYPOSITION);
    }
  }
  void OnUpdateFollow(CCmdUI* ui) { ui->SetCheck(follow ? 1 : 0); }
  // On a status bar pane, disabling means that the text is not drawn, which the test sees as an
  // empty string for pane 2.
  void OnUpdateNum(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RunFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(kStart, &RunFrame::OnStart)
  ON_COMMAND(kPause, &RunFrame::OnPause)
  ON_COMMAND(kExpert, &RunFrame::OnStart)
  ON_COMMAND(kFollow, &RunFrame::OnStart)
  ON_UPDATE_COMMAND_UI(kStart, &RunFrame::OnUpdateStart)
  ON_UPDATE_COMMAND_UI(kPause, &RunFrame::OnUpdatePause)
  ON_UPDATE_COMMAND_UI(kExpert, &RunFrame::OnUpdateExpert)
  ON_UPDATE_COMMAND_UI(kFollow, &RunFrame::OnUpdateFollow)
  ON_UPDATE_COMMAND_UI(302, &RunFrame::OnUpdateNum)
END_MESSAGE_MAP()

bool ButtonState(CToolBar& tb, UINT msg, UINT id) { return tb.SendMessage(msg, id) != 0; }

// No message loop runs here, so the test calls OnIdle itself, and nothing is updated between those
// calls.
TEST_F(MfcFrames, IdleUpdatesDisableAndCheckToolbarButtonsExceptWhileTheFrameIsDisabled) {
  CWinApp app(L"Run log");
  // Allocated with new and not deleted here, because an MFC frame deletes itself once its window
  // is destroyed. It must not be touched after DestroyWindow.
  auto* frame = new RunFrame;
  ASSERT_TRUE(frame->LoadFrame(300, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  app.m_pMainWnd = frame;
  EXPECT_EQ(frame->GetWindowText(), L"Run log");
  app.OnIdle(0);
  struct Case {
    UINT id;
    bool enabled;
    bool checked;
  };
  // kStart is disabled by its update handler, kPause is checked by its own, and kStop is disabled
  // because no handler exists for it.
  for (const Case& c : {Case{kStart, false, false}, Case{kPause, true, true}, Case{kStop, false, false}}) {
    EXPECT_EQ(ButtonState(frame->toolbar, TB_ISBUTTONENABLED, c.id), c.enabled) << c.id;
    EXPECT_EQ(ButtonState(frame->toolbar, TB_ISBUTTONCHECKED, c.id), c.checked) << c.id;
  }
  // Indicators: a disabled one shows no text, the others their strings.
  EXPECT_EQ(frame->status.GetPaneText(1), L"CAP");
  EXPECT_EQ(frame->status.GetPaneText(2), L"");
  // While a modal loop has the frame disabled, the bar is left alone.
  frame->toolbar.SendMessage(TB_ENABLEBUTTON, kStart, TRUE);
  // The button was just enabled by hand, against what OnUpdateStart would do. A pass that ran
  // despite the disabled frame would therefore show twice: in the counter and in the button going
  // back to disabled.
  const int before = frame->updates;
  frame->EnableWindow(FALSE);
  app.OnIdle(0);
  EXPECT_EQ(frame->updates, before);
  EXPECT_TRUE(ButtonState(frame->toolbar, TB_ISBUTTONENABLED, kStart));
  frame->EnableWindow(TRUE);
  app.OnIdle(0);
  EXPECT_GT(frame->updates, before);
  EXPECT_FALSE(ButtonState(frame->toolbar, TB_ISBUTTONENABLED, kStart));
  frame->DestroyWindow();
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Covers the walk over a menu that shrinks while it is being updated: the handler for kExpert
// takes out two entries, its own and the one before.
TEST_F(MfcFrames, MenuUpdatesRemoveItemsByIdAndSeparatorsByPositionWithoutSkippingTheNextItem) {
  CWinApp app(L"Run log");
  auto* frame = new RunFrame;
  ASSERT_TRUE(frame->LoadFrame(300, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  HMENU popup = GetSubMenu(frame->m_hMenuDefault, 0);
  ASSERT_TRUE(popup);
  // The answer is queued before the call, because TrackPopupMenu is modal and does not return
  // until the menu is dismissed.
  ui::test::Modal().ExpectMenu().Dismiss();
  TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, frame->m_hWnd, nullptr);
  // The record holds the items as they stood when the menu was shown, after the updates had run.
  const auto& items = ui::test::Modal().Records().back().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, kStart);
  EXPECT_TRUE(items[0].grayed);
  EXPECT_EQ(items[1].id, kFollow);
  // kExpert stood at 2 and kFollow at 3; after the two removals kFollow is at 1. A walk that
  // simply went on to index 3 would miss it and leave it unchecked.
  EXPECT_TRUE(items[1].checked) << "the item after the removed ones is still updated";
  EXPECT_FALSE(items[1].grayed);
  EXPECT_EQ(items[2].id, kOrphan);
  EXPECT_TRUE(items[2].grayed) << "a command nobody handles is disabled";
  frame->DestroyWindow();
}

// ---- SDI: frame, form view, document ----
class RunDoc : public CDocument {
  DECLARE_DYNCREATE(RunDoc)

 public:
  std::int32_t steps = 0;
  CString note;
  bool fail_store = false;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // Loading reads the same three values in the same order and widths, so a change on one side
      // needs the same change on the other.
      ar << std::uint32_t{0x52554E31} << steps << note;
      // Thrown after the values have gone into the archive, so the save fails with output already
      // produced and not before it starts.
      if (fail_store) throw CFileException("disk full");
    } else {
      std::uint32_t magic = 0;
      ar >> magic;
      // The check comes before steps and note are read, so a file of another kind changes neither
      // of them.
      if (magic != 0x52554E31) throw CArchiveException(CArchiveException::badClass);
      ar >> steps >> note;
    }
  }
  // Brings the document back to its empty state, for a new document and after a failed open.
  // fail_store is a test switch and keeps its value.
  void DeleteContents() override {
    steps = 0;
    note.Empty();
  }
};
IMPLEMENT_DYNCREATE(RunDoc, CDocument)

class NoteView : public CFormView {
  DECLARE_DYNCREATE(NoteView)

 public:
  NoteView() : CFormView(IDD_FORM) {}
  // The control is bound straight to the document's field, so the view holds no copy:
  // UpdateData(TRUE) writes doc->note and UpdateData(FALSE) shows it. The document must be a
  // RunDoc and must be attached before this runs, as neither is checked.
  void DoDataExchange(CDataExchange* dx) override {
    auto* doc = static_cast<RunDoc*>(GetDocument());
    DDX_Text(dx, IDC_NOTE, doc->note);
  }
};
IMPLEMENT_DYNCREATE(NoteView, CFormView)

class SdiFrame : public RunFrame {
  DECLARE_DYNCREATE(SdiFrame)
};
// RunFrame declares no runtime class, so the base named here is CFrameWnd, the nearest ancestor
// that has one.
IMPLEMENT_DYNCREATE(SdiFrame, CFrameWnd)

std::wstring W(const fs::path& p) { return platform::WidePath(p); }

// Two application objects run one after the other in separate blocks, so what the second one sees
// of the document can only have come from the file.
TEST_F(MfcFrames, AnSdiFrameOpensSavesThroughATemporaryFileAndReopens) {
  const fs::path file = dir_ / "run.rlog";
  {
    CWinApp app(L"Run log");
    app.AddDocTemplate(new CSingleDocTemplate(300, RUNTIME_CLASS(RunDoc), RUNTIME_CLASS(SdiFrame),
                                              RUNTIME_CLASS(NoteView)));
    auto* doc = static_cast<RunDoc*>(app.OpenDocumentFile(nullptr));
    ASSERT_TRUE(doc);
    auto* frame = static_cast<SdiFrame*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    // Layout: toolbar on top, status bar at the bottom, the form in between.
    CRect client, tb, sb, view;
    frame->GetClientRect(client);
    frame->toolbar.GetWindowRect(tb);
    frame->status.GetWindowRect(sb);
    CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_TRUE(pane);
    pane->GetWindowRect(view);
    // GetWindowRect gives screen coordinates; the three rectangles are converted so that they can
    // be compared with each other and with the client area, whose top is 0.
    frame->ScreenToClient(tb);
    frame->ScreenToClient(sb);
    frame->ScreenToClient(view);
    EXPECT_EQ(tb.top, 0);
    EXPECT_EQ(view.top, tb.bottom);
    EXPECT_EQ(view.bottom, sb.top);
    EXPECT_EQ(sb.bottom, client.bottom);
    EXPECT_EQ(frame->GetActiveView()->GetDocument(), doc);
    EXPECT_EQ(frame->status.GetPaneText(1), L"CAP");
    // The form's edit goes into the document through data exchange.
    doc->steps = 250;
    frame->GetActiveView()->SetDlgItemText(IDC_NOTE, L"mesh converged");
    ASSERT_TRUE(frame->GetActiveView()->UpdateData(TRUE));
    EXPECT_EQ(doc->note, L"mesh converged");
    ASSERT_TRUE(doc->OnSaveDocument(W(file).c_str()));
    // OnSaveDocument was called directly, so the path is set by hand here; setting it is also what
    // puts the file at the head of the recent list.
    doc->SetPathName(W(file).c_str());
    EXPECT_EQ(app.RecentFiles().front(), W(file).c_str());
    // Only the document is in the folder: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // A save that fails half-way leaves the saved file as it was, and no temporary file.
    const auto size = fs::file_size(file);
    doc->fail_store = true;
    // A changed value of the same width would not alter the file size, so the size check alone
    // could miss an overwrite. The second block covers that by reading 250 back, not 1.
    doc->steps = 1;
    ui::test::Modal().ExpectMessageBox(L"Cannot save the document").Answer(IDOK);
    EXPECT_FALSE(doc->OnSaveDocument(W(file).c_str()));
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
  {
    CWinApp app(L"Run log");
    app.AddDocTemplate(new CSingleDocTemplate(300, RUNTIME_CLASS(RunDoc), RUNTIME_CLASS(SdiFrame),
                                              RUNTIME_CLASS(NoteView)));
    auto* doc = static_cast<RunDoc*>(app.OpenDocumentFile(W(file).c_str()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->steps, 250);
    EXPECT_EQ(doc->note, L"mesh converged");
    EXPECT_EQ(doc->GetTitle(), L"run.rlog");
    auto* frame = static_cast<SdiFrame*>(app.m_pMainWnd);
    // Opening the document also ran the exchange towards the control, so the form shows the loaded
    // note without a call from the test.
    EXPECT_EQ(frame->GetActiveView()->GetDlgItem(IDC_NOTE)->GetWindowText(), L"mesh converged");
    // A damaged file: refused with a message, the document left empty.
    const fs::path bad = dir_ / "bad.rlog";
    {
      // The inner block closes the stream, so the bytes are on disk before the document opens the
      // file.
      std::ofstream out(bad, std::ios::binary);
      // The first four bytes are 0x52554E31 in little-endian order, so the magic check passes.
      // Only two of the four bytes of steps follow, and the read fails at the end of the file.
      out.write("\x31\x4E\x55\x52\x05\x00", 6);
    }
    ui::test::Modal().ExpectMessageBox(L"damaged").Answer(IDOK);
    EXPECT_FALSE(doc->OnOpenDocument(W(bad).c_str()));
    // The document held 250 from the good file, so 0 shows that its contents were cleared and not
    // left over.
    EXPECT_EQ(doc->steps, 0);
  }
}

TEST_F(MfcFrames, SaveAsAndOpenGoThroughTheFileChoosersAndTheCommandRouting) {
  const fs::path file = dir_ / "copy.rlog";
  CWinApp app(L"Run log");
  app.m_strOpenFilter = L"Run logs (*.rlog)|*.rlog||";
  app.AddDocTemplate(new CSingleDocTemplate(300, RUNTIME_CLASS(RunDoc), RUNTIME_CLASS(SdiFrame),
                                            RUNTIME_CLASS(NoteView)));
  auto* doc = static_cast<RunDoc*>(app.OpenDocumentFile(nullptr));
  ASSERT_TRUE(doc);
  doc->m_strFilter = L"Run logs (*.rlog)|*.rlog||";
  doc->steps = 77;
  CWnd* frame = app.m_pMainWnd;
  // Save As, from the frame's command: view, then document. The chooser gives a name without
  // its extension; the filter's default is not added (none was asked for).
  ui::test::Modal().ExpectSaveFile().Answer(W(file), 1);
  // SendMessage returns only when the command has been carried out, chooser included, so the file
  // can be checked on the next line.
  frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(doc->GetPathName(), W(file).c_str());
  const auto& rec = ui::test::Modal().Records().back();
  EXPECT_EQ(rec.kind, ui::test::ModalRecord::kFile);
  EXPECT_NE(rec.caption.find(L"*.rlog"), std::wstring::npos);
  // A cancelled Save As saves nothing.
  doc->SetPathName(L"", FALSE);
  // The path was just cleared, without touching the recent list, so DoFileSave has no name to
  // write to and must ask. The cancelled chooser makes it return false.
  ui::test::Modal().ExpectSaveFile().Cancel();
  EXPECT_FALSE(doc->DoFileSave());
  // Open, from the application's command.
  doc->steps = 0;
  ui::test::Modal().ExpectOpenFile().Answer(W(file), 1);
  // steps was set to 0 first, so 77 can only come from the file. An SDI template reuses its one
  // document object, which is why doc is still valid after the open.
  frame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  EXPECT_EQ(doc->steps, 77);
  EXPECT_EQ(app.RecentFiles().front(), W(file).c_str());
}

TEST_F(MfcFrames, TheFileDialogSplitsThePathAndAddsTheDefaultExtension) {
  struct Case {
    const wchar_t* answer;
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* title;
  };
  const Case cases[] = {
      {L"/tmp/runs/bend.rlog", L"/tmp/runs/bend.rlog", L"bend.rlog", L"rlog", L"bend"},
      {L"/tmp/runs/bend", L"/tmp/runs/bend.rlog", L"bend.rlog", L"rlog", L"bend"},
      {L"/tmp/runs/v1.2/bend.csv", L"/tmp/runs/v1.2/bend.csv", L"bend.csv", L"csv", L"bend"},
  };
  // Without an extension, "bend" becomes "bend.rlog". In the third case the dot in the folder
  // "v1.2" is not taken for one, and the name's own "csv" is kept. The files need not exist, as
  // the chooser is scripted.
  for (const Case& c : cases) {
    CFileDialog dlg(FALSE, L"rlog", nullptr, OFN_OVERWRITEPROMPT, L"Run logs (*.rlog)|*.rlog|All files|*||");
    // Filter indexes count from 1, so 2 is "All files"; the default extension is added even with
    // that filter chosen.
    ui::test::Modal().ExpectSaveFile().Answer(c.answer, 2);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), c.path);
    EXPECT_EQ(dlg.GetFileName(), c.name);
    EXPECT_EQ(dlg.GetFileExt(), c.ext);
    EXPECT_EQ(dlg.GetFileTitle(), c.title);
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
  }
  CColorDialog colour(RGB(1, 2, 3), CC_FULLOPEN | CC_ANYCOLOR);
  ui::test::Modal().ExpectColor().AnswerColor(RGB(10, 20, 30));
  EXPECT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(10, 20, 30));
  ui::test::Modal().ExpectColor().Cancel();
  EXPECT_EQ(colour.DoModal(), IDCANCEL);
}

TEST_F(MfcFrames, ProfileSettingsAndTheRecentFileListLiveInTheRegistry) {
  // A key of its own per process keeps the test away from real settings and from other runs.
  const std::wstring company = L"TarnwellTest" + std::to_wstring(::getpid());
  {
    CWinApp app(L"Run log");
    app.SetRegistryKey(company.c_str());
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Steps", 25), 25u) << "the default when unset";
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Steps", 250));
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"Solver", L"Multigrid \u00e9"));
    // The list grows to e, d, c, b, with a pushed out as the fifth entry. Adding b again moves it
    // to the front, giving b, e, d, c.
    for (const wchar_t* f : {L"/a.rlog", L"/b.rlog", L"/c.rlog", L"/d.rlog", L"/e.rlog", L"/b.rlog"})
      app.AddToRecentFileList(f);
    app.SaveStdProfileSettings();
  }
  // A second application object has no values in memory, so what it returns was read from the
  // registry.
  CWinApp app(L"Run log");
  app.SetRegistryKey(company.c_str());
  EXPECT_EQ(app.GetProfileInt(L"Settings", L"Steps", 25), 250u);
  EXPECT_EQ(app.GetProfileString(L"Settings", L"Solver"), L"Multigrid \u00e9");
  EXPECT_EQ(app.GetProfileString(L"Settings", L"Missing", L"none"), L"none");
  app.LoadStdProfileSettings();
  const std::vector<CString> expected = {L"/b.rlog", L"/e.rlog", L"/d.rlog", L"/c.rlog"};
  EXPECT_EQ(app.RecentFiles(), expected) << "newest first, four at most, no duplicates";
  CWinApp nowhere(L"Run log");
  EXPECT_FALSE(nowhere.WriteProfileInt(L"Settings", L"Steps", 1)) << "no registry key: no profile";
  const std::wstring base = L"Software\\" + company;
  // The keys go from the innermost outwards, because RegDeleteKeyEx refuses a key that still has
  // subkeys.
  for (const std::wstring& k : {base + L"\\Run log\\Settings", base + L"\\Run log\\Recent File List",
                                base + L"\\Run log", base})
    RegDeleteKeyExW(HKEY_CURRENT_USER, k.c_str(), 0, 0);
}

// ---- Objects in archives ----
class Probe : public CObject {
  DECLARE_SERIAL(Probe)

 public:
  std::int32_t x = 0;
  CString label;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << x << label;
    else ar >> x >> label;
  }
};
// The 2 is the schema number written with the class tag; the damaged-archive test relies on it
// differing from the 9 it patches in.
IMPLEMENT_SERIAL(Probe, CObject, 2)

class Sensor : public Probe {
  DECLARE_SERIAL(Sensor)

 public:
  double gain = 0;
  void Serialize(CArchive& ar) override {
    // The base part comes first in both directions; the archive has no field names, so only this
    // order matches bytes to members.
    Probe::Serialize(ar);
    if (ar.IsStoring()) ar << gain;
    else ar >> gain;
  }
};
IMPLEMENT_SERIAL(Sensor, Probe, 1)

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  // The stream opens with truncation and closes on return, so the file holds exactly these bytes
  // when the caller reopens it.
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(MfcFrames, ObjectListsRoundTripWithClassTagsAndDamagedArchivesAreRefused) {
  const fs::path file = dir_ / "probes.bin";
  auto* a = new Probe;
  a->x = 1;
  a->label = L"inlet";
  auto* b = new Sensor;
  b->x = 2;
  b->gain = 0.5;
  auto* c = new Probe;
  c->x = 3;
  CObList list;
  // The same object twice and a null at the end exercise the two special forms of an item: a
  // reference to something already written, and nothing at all.
  for (CObject* o : {static_cast<CObject*>(a), static_cast<CObject*>(b), static_cast<CObject*>(c),
                     static_cast<CObject*>(a), static_cast<CObject*>(nullptr)})
    list.AddTail(o);
  {
    CFile f;
    ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeWrite | CFile::modeCreate));
    // The archive is declared after the file, so it is destroyed first and writes out its buffer
    // while the file is still open.
    CArchive ar(&f, CArchive::store);
    list.Serialize(ar);
  }
  // The list holds a twice, so deleting item by item would free it twice; DeleteAll is used for
  // the duplicates and the null.
  list.DeleteAll();
  CObList back;
  {
    CFile f;
    ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeRead));
    CArchive ar(&f, CArchive::load);
    back.Serialize(ar);
  }
  ASSERT_EQ(back.GetCount(), 5);
  auto* ra = dynamic_cast<Probe*>(back.GetAt(0));
  auto* rb = dynamic_cast<Sensor*>(back.GetAt(1));
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->label, L"inlet");
  EXPECT_EQ(rb->x, 2);
  EXPECT_EQ(rb->gain, 0.5);
  EXPECT_EQ(dynamic_cast<Probe*>(back.GetAt(2))->x, 3);
  EXPECT_EQ(back.GetAt(3), ra) << "a second write of an object is a reference to it";
  EXPECT_EQ(back.GetAt(4), nullptr);
  back.DeleteAll();

  // Damage: each case changes the good bytes and must end in a clear archive error.
  const std::vector<std::uint8_t> good = ReadAll(file);
  // Layout: count (4), 0xFFFF, schema (2), name length (2), "Probe", ...
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    CArchiveException::Cause cause;
  };
  // By the layout above, byte 4 starts the first tag, byte 6 the schema and byte 10 the name, so
  // 'Q' gives "Qrobe". Tag 0x0009 refers to an object and 0x8007 to a class, neither of them read
  // yet. Cutting 3 bytes removes the null item and half of the reference before it. The huge count
  // is 0x7FFFFFFF, with only five items behind it.
  const Case cases[] = {
      {"unknown class", [](auto& v) { v[10] = 'Q'; }, CArchiveException::badClass},
      {"other schema", [](auto& v) { v[6] = 9; }, CArchiveException::badSchema},
      {"truncated", [](auto& v) { v.resize(v.size() - 3); }, CArchiveException::endOfFile},
      {"reference ahead", [](auto& v) { v[4] = 0x09; v[5] = 0x00; }, CArchiveException::badIndex},
      {"class tag of nothing", [](auto& v) { v[4] = 0x07; v[5] = 0x80; }, CArchiveException::badIndex},
      {"huge count", [](auto& v) { v[0] = 0xFF; v[1] = 0xFF; v[2] = 0xFF; v[3] = 0x7F; }, CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    // Every case damages a fresh copy, so the changes do not add up from one case to the next.
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    WriteAll(file, bytes);
    CFile f;
    ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeRead));
    CArchive ar(&f, CArchive::load);
    CObList l;
    try {
      l.Serialize(ar);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.what;
    }
    // Some cases fail after several items were read well, and the list must still end up empty,
    // not partly filled.
    EXPECT_TRUE(l.IsEmpty()) << c.what;
  }
}

// A node of a graph whose children may be references to nodes read elsewhere. Its memory
// outlives delete and its children are kept beside it (nothing of its own to free), so a node
// deleted twice is counted here instead of being undefined.
class GraphNode : public CObject {
  DECLARE_SERIAL(GraphNode)

 public:
  // Objects made by the archive come through here; nodes on the stack do not, so those used for
  // writing never appear in Made.
  static void* operator new(std::size_t n) {
    void* p = ::operator new(n);
    Made().push_back(p);
    return p;
  }
  // Only notes the pointer. The memory stays allocated until ReleaseAll, so a second delete adds a
  // second entry, and no address is reused by a later node in the meantime.
  static void operator delete(void* p) { Freed().push_back(p); }
  static std::vector<void*>& Made() {
    static std::vector<void*> v;
    return v;
  }
  static std::vector<void*>& Freed() {
    static std::vector<void*> v;
    return v;
  }
  static std::map<const GraphNode*, CObList>& Children() {
    static std::map<const GraphNode*, CObList> m;
    return m;
  }
  static void ReleaseAll() {
    // Dropping the lists does not delete the nodes they point to; the loop after it frees the
    // memory, once for each allocation.
    Children().clear();
    for (void* p : Made()) ::operator delete(p);
    Made().clear();
    Freed().clear();
  }
  // x is stored before the children and tail after them, so a read can fail in a node whose
  // children have already been read whole.
  std::int32_t x = 0, tail = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << x;
    else ar >> x;
    // Reading a child adds its own entry to the map while this list is still in use. std::map
    // keeps references valid across insertions; a container that moves its elements would break
    // the recursion.
    Children()[this].Serialize(ar);
    if (ar.IsStoring()) ar << tail;
    else ar >> tail;
  }
};
IMPLEMENT_SERIAL(GraphNode, CObject, 1)

// A read that fails anywhere frees each object it made exactly once, children read whole inside
// a node that then fails included, and nothing else: a reference to an object read before (an
// earlier item, or the object being read itself) adds no second free, and the list is left as
// it was.
TEST_F(MfcFrames, AFailedReadFreesEachObjectItMadeOnceWhateverRefersToIt) {
  const fs::path file = dir_ / "graph.bin";
  {
    // top: [x, s]; s's children: [a, x, s, b] (x and s are references when written).
    GraphNode x, s, a, b;
    GraphNode::Children()[&s].AddTail(&a);
    GraphNode::Children()[&s].AddTail(&x);
    GraphNode::Children()[&s].AddTail(&s);
    GraphNode::Children()[&s].AddTail(&b);
    CObList top;
    top.AddTail(&x);
    top.AddTail(&s);
    CFile f;
    ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeWrite | CFile::modeCreate));
    CArchive ar(&f, CArchive::store);
    top.Serialize(ar);
    // The keys are addresses of the stack nodes of this block, so the entries must go before those
    // addresses can mean something else.
    GraphNode::Children().clear();
  }
  const std::vector<std::uint8_t> good = ReadAll(file);
  // Every cut of the bytes fails somewhere else in the graph: in s's tail after its children,
  // inside b (after the references in s's children), inside s before them, inside x, in the
  // count.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteAll(file, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    CFile f;
    ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeRead));
    CArchive ar(&f, CArchive::load);
    CObList list;
    CObject* earlier = RUNTIME_CLASS(GraphNode)->CreateObject();  // not the read's: never freed by it
    list.AddTail(earlier);
    EXPECT_THROW(list.Serialize(ar), CArchiveException);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(!list.IsEmpty() && list.GetHead() == earlier);
    // The first entry is the node created by the test itself, which the read must leave alone.
    // What follows was made by the read.
    std::vector<void*> made(GraphNode::Made().begin() + 1, GraphNode::Made().end());
    std::vector<void*> freed = GraphNode::Freed();
    // The order of freeing does not matter, so both are sorted. Duplicates stay, so a node freed
    // twice or not at all makes them differ.
    std::sort(made.begin(), made.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, made) << "each node the read made is freed, once";
    GraphNode::ReleaseAll();
  }
  // The whole bytes read back into the same graph.
  WriteAll(file, good);
  CFile f;
  ASSERT_TRUE(f.Open(W(file).c_str(), CFile::modeRead));
  CArchive ar(&f, CArchive::load);
  CObList list;
  list.Serialize(ar);
  ASSERT_EQ(list.GetCount(), 2);
  // The second item is s. Its children 1 and 2 must be the very objects at the top level, x and s
  // itself, not copies.
  const CObList& kids = GraphNode::Children()[static_cast<GraphNode*>(list.GetAt(1))];
  ASSERT_EQ(kids.GetCount(), 4);
  EXPECT_EQ(kids.GetAt(1), list.GetAt(0));
  EXPECT_EQ(kids.GetAt(2), list.GetAt(1));
  EXPECT_TRUE(GraphNode::Freed().empty());
  GraphNode::ReleaseAll();
}

// ---- Wizard ----
class NamePage : public CPropertyPage {
 public:
  NamePage() : CPropertyPage(IDD_PAGE_NAME) {}
  CString name;
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    // The exchange runs first, so that on saving, name already holds the typed text when it is
    // tested.
    DDX_Text(dx, 2011, name);
    // Tested only on saving: when the page fills its controls, an empty name is normal and must
    // not bring up the message.
    if (dx->m_bSaveAndValidate && name.IsEmpty()) {
      ::MessageBoxW(m_hWnd, L"Enter a name.", L"", MB_OK);
      // Fail throws and so ends the exchange, which is why the message is shown before it. The
      // sheet then stays on this page.
      dx->Fail();
    }
  }
};

class SizePage : public CPropertyPage {
 public:
  SizePage() : CPropertyPage(IDD_PAGE_SIZE) {}
  int size = 10;
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 2021, size); }
};

class DonePage : public CPropertyPage {
 public:
  DonePage() : CPropertyPage(IDD_PAGE_DONE) {}
  // A counter instead of a flag, so the test can also see that Finish was reported once and not
  // twice.
  int finished = 0;
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return TRUE;
  }
  BOOL OnWizardFinish() override {
    ++finished;
    return TRUE;
  }
};

TEST_F(MfcFrames, AWizardStepsNextBackAndFinishUnderTheDriver) {
  NamePage name;
  SizePage size;
  DonePage done;
  CPropertySheet sheet(L"New study");
  sheet.AddPage(&name);
  sheet.AddPage(&size);
  sheet.AddPage(&done);
  sheet.SetWizardMode();
  // The script is only queued here and runs inside DoModal further down. It captures the sheet and
  // pages by reference, so they must outlive that call.
  ui::test::Modal().ExpectDialog(L"New study").Do([&](ui::test::DialogDriver& d) {
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(IsWindowEnabled(d.Item(ID_WIZBACK)));
    d.Click(ID_WIZBACK);
    EXPECT_EQ(sheet.GetActiveIndex(), 0) << "a disabled Back does nothing";
    // The box is modal and opens during the click on Next, so its answer has to be waiting before
    // the click.
    ui::test::Modal().ExpectMessageBox(L"Enter a name.").Answer(IDOK);
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 0) << "the page refused its data";
    SetDlgItemTextW(name.m_hWnd, 2011, L"Bend study");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(size.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(name.m_hWnd));
    EXPECT_EQ(sheet.GetWizardButtons(), PSWIZB_BACK | PSWIZB_NEXT);
    d.Click(ID_WIZBACK);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // No message box is expected this time: the page kept its name after Back, so its data passes.
    d.Click(ID_WIZNEXT);
    SetDlgItemTextW(size.m_hWnd, 2021, L"32");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(IsWindowVisible(d.Item(ID_WIZFINISH)));
    EXPECT_FALSE(IsWindowVisible(d.Item(ID_WIZNEXT)));
    d.Click(ID_WIZFINISH);
  });
  // The result is the id of the Finish button. The page members are read after the windows are
  // gone, so the values must have been taken over when each page was left.
  EXPECT_EQ(sheet.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
  EXPECT_EQ(name.name, L"Bend study");
  EXPECT_EQ(size.size, 32);
  EXPECT_EQ(done.finished, 1);
  EXPECT_EQ(name.m_hWnd, nullptr);
}

}  // namespace
