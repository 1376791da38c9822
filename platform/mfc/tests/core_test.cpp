// Message maps, reflection, module state, dialogs with data exchange, exceptions in handlers
// and windows deleted inside their own handlers.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/mfc/afx.h"
#include "platform/uitest/uitest.h"
#include "platform_mfc_tests_res.h"

namespace {

using namespace mfc;

class Mfc : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
  }
};

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

UINT RegisteredPing() {
  static const UINT id = RegisterWindowMessageW(L"Tarnwell.MfcTest.Ping");
  return id;
}
const UINT kPing = RegisteredPing();

constexpr UINT kChildId = 501;
constexpr UINT kNotifyChildId = 502;
constexpr UINT kCustomNotify = 0u - 2000;

/// A button that handles its own clicks (and may hand them on or delete itself).
class ReflectingButton : public CButton {
 public:
  bool pass_on = false;
  bool delete_self = false;
  BOOL OnClicked() {
    Calls().push_back("child clicked");
    if (delete_self) {
      delete this;
      return TRUE;
    }
    return pass_on ? FALSE : TRUE;
  }
  void OnCustom(NMHDR* hdr, LRESULT* result) {
    Calls().push_back("child notify " + std::to_string(hdr->idFrom));
    *result = 7;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &ReflectingButton::OnClicked)
  ON_NOTIFY_REFLECT(kCustomNotify, &ReflectingButton::OnCustom)
END_MESSAGE_MAP()

class MapWindow : public CWnd {
 public:
  int sizes = 0;
  bool block_command = false;
  LRESULT OnApp(WPARAM wp, LPARAM lp) {
    Calls().push_back("app " + std::to_string(wp) + " " + std::to_string(lp));
    return 42;
  }
  LRESULT OnPing(WPARAM, LPARAM) {
    Calls().push_back("ping");
    return 9;
  }
  LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("bad input in handler"); }
  LRESULT OnDeleteSelf(WPARAM, LPARAM) {
    delete this;
    return 5;
  }
  void OnSize(UINT, int cx, int cy) {
    ++sizes;
    Calls().push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnStart() { Calls().push_back("start"); }
  void OnRange(UINT id) { Calls().push_back("range " + std::to_string(id)); }
  void OnUpdateStart(CCmdUI* ui) { ui->Enable(!block_command); }
  void OnChildClicked() { Calls().push_back("parent clicked"); }
  void OnChildNotification(NMHDR*, LRESULT* result) {
    Calls().push_back("parent notify");
    *result = 3;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MapWindow, CWnd)
  ON_MESSAGE(WM_APP + 1, &MapWindow::OnApp)
  ON_MESSAGE(WM_APP + 2, &MapWindow::OnThrow)
  ON_MESSAGE(WM_APP + 3, &MapWindow::OnDeleteSelf)
  ON_REGISTERED_MESSAGE(kPing, &MapWindow::OnPing)
  ON_WM_SIZE()
  ON_COMMAND(601, &MapWindow::OnStart)
  ON_UPDATE_COMMAND_UI(601, &MapWindow::OnUpdateStart)
  ON_COMMAND_RANGE(610, 619, &MapWindow::OnRange)
  ON_BN_CLICKED(kChildId, &MapWindow::OnChildClicked)
  ON_NOTIFY(kCustomNotify, kNotifyChildId, &MapWindow::OnChildNotification)
END_MESSAGE_MAP()

std::unique_ptr<MapWindow> MakeMapWindow() {
  auto w = std::make_unique<MapWindow>();
  EXPECT_TRUE(w->CreateEx(0, nullptr, L"Map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
  return w;
}

TEST_F(Mfc, MessageMapEntriesReachTheirHandlers) {
  Calls().clear();
  auto w = MakeMapWindow();
  ASSERT_TRUE(w->m_hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(w->m_hWnd), w.get());
  EXPECT_GE(w->sizes, 1) << "WM_SIZE during creation reaches the map";
  Calls().clear();
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result;
    std::string call;
  };
  const Case cases[] = {
      {WM_APP + 1, 4, 5, 42, "app 4 5"},
      {kPing, 0, 0, 9, "ping"},
      {WM_COMMAND, 601, 0, 1, "start"},
      {WM_COMMAND, 612, 0, 1, "range 612"},
      {WM_COMMAND, 620, 0, 0, ""},
  };
  for (const auto& c : cases) {
    Calls().clear();
    EXPECT_EQ(w->SendMessage(c.msg, c.wp, c.lp), c.result) << c.call;
    EXPECT_EQ(Calls(), c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
  }
  // A menu command whose update handler disables it does not run.
  w->block_command = true;
  Calls().clear();
  w->SendMessage(WM_COMMAND, 601, 0);
  EXPECT_TRUE(Calls().empty());
  w->DestroyWindow();
  EXPECT_EQ(w->m_hWnd, nullptr) << "WM_NCDESTROY detaches the object";
}

TEST_F(Mfc, ChildNotificationsAreReflectedBeforeTheParentSeesThem) {
  auto parent = MakeMapWindow();
  struct Case {
    bool pass_on;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{false, {"child clicked"}}, Case{true, {"child clicked", "parent clicked"}}}) {
    ReflectingButton button;
    button.pass_on = c.pass_on;
    ASSERT_TRUE(button.Create(L"Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 80, 30), parent.get(), kChildId));
    Calls().clear();
    ui::test::Input::Click(ui::test::Input::At(button.m_hWnd, 10, 10));
    EXPECT_EQ(Calls(), c.calls);
  }
  // WM_NOTIFY: the reflecting child answers, the parent's entry is not reached.
  ReflectingButton notifier;
  ASSERT_TRUE(notifier.Create(L"N", WS_VISIBLE, CRect(5, 40, 80, 60), parent.get(), kNotifyChildId));
  NMHDR hdr{notifier.m_hWnd, kNotifyChildId, kCustomNotify};
  Calls().clear();
  EXPECT_EQ(parent->SendMessage(WM_NOTIFY, kNotifyChildId, reinterpret_cast<LPARAM>(&hdr)), 7);
  EXPECT_EQ(Calls(), std::vector<std::string>{"child notify 502"});
  // A plain child (no object of ours) goes to the parent's ON_NOTIFY entry.
  HWND plain = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, parent->m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kNotifyChildId)), nullptr, nullptr);
  NMHDR hdr2{plain, kNotifyChildId, kCustomNotify};
  Calls().clear();
  EXPECT_EQ(parent->SendMessage(WM_NOTIFY, kNotifyChildId, reinterpret_cast<LPARAM>(&hdr2)), 3);
  EXPECT_EQ(Calls(), std::vector<std::string>{"parent notify"});
  parent->DestroyWindow();
}

TEST_F(Mfc, AnExceptionInAHandlerBecomesALevelOneLogLine) {
  std::vector<std::pair<int, std::wstring>> lines;
  auto previous = platform::SetProductLogObserver(
      [&](int level, const std::wstring& text) { lines.emplace_back(level, text); });
  auto w = MakeMapWindow();
  EXPECT_EQ(w->SendMessage(WM_APP + 2, 0, 0), 0) << "the default answer";
  platform::SetProductLogObserver(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, platform::kLogProblem);
  EXPECT_NE(lines[0].second.find(L"bad input in handler"), std::wstring::npos) << platform::ToUtf8(lines[0].second);
  EXPECT_NE(lines[0].second.find(L"0x8002"), std::wstring::npos);
  EXPECT_TRUE(w->IsWindow()) << "the window lives on";
  w->DestroyWindow();
}

TEST_F(Mfc, AWindowDeletedInsideItsOwnHandlerIsSafe) {
  auto* w = MakeMapWindow().release();
  HWND h = w->m_hWnd;
  EXPECT_EQ(SendMessageW(h, WM_APP + 3, 0, 0), 5);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

  // A control that deletes itself when its own click is reflected to it.
  auto parent = MakeMapWindow();
  auto* button = new ReflectingButton;
  button->delete_self = true;
  ASSERT_TRUE(button->Create(L"Bye", WS_VISIBLE, CRect(5, 5, 80, 30), parent.get(), kChildId));
  HWND bh = button->m_hWnd;
  Calls().clear();
  ui::test::Input::Click(ui::test::Input::At(bh, 10, 10));
  EXPECT_FALSE(IsWindow(bh));
  EXPECT_EQ(Calls(), std::vector<std::string>{"child clicked"});
  parent->DestroyWindow();
}

class RunDialog : public CDialog {
 public:
  RunDialog() : CDialog(IDD_RUN) {}
  int steps = 40;
  CString name = L"Pipe bend";
  int save = 1;
  int solver = 2;
  int mode = 1;
  CComboBox solvers;
  BOOL OnInitDialog() override {
    solvers.SubclassDlgItem(IDC_SOLVER, this);
    for (const wchar_t* s : {L"Direct", L"Iterative", L"Multigrid"}) solvers.AddString(s);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_SOLVER, solvers);
    DDX_Text(dx, IDC_STEPS, steps);
    DDV_MinMaxInt(dx, steps, 1, 100);
    DDX_Text(dx, IDC_NAME, name);
    DDX_Check(dx, IDC_SAVE, save);
    DDX_CBIndex(dx, IDC_SOLVER, solver);
    DDX_Radio(dx, IDC_STEADY, mode);
  }
};

TEST_F(Mfc, ADialogOf186By90UnitsGets279By146PixelsAndExchangesDataBothWays) {
  RunDialog dlg;
  ui::test::Modal().ExpectDialog(IDD_RUN).Do([](ui::test::DialogDriver& d) {
    RECT r;
    GetClientRect(d.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 279);
    EXPECT_EQ(r.bottom - r.top, 146);
    // Members to controls.
    EXPECT_EQ(d.Text(IDC_STEPS), L"40");
    EXPECT_EQ(d.Text(IDC_NAME), L"Pipe bend");
    EXPECT_EQ(IsDlgButtonChecked(d.hwnd(), IDC_SAVE), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(d.hwnd(), IDC_SOLVER, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(IsDlgButtonChecked(d.hwnd(), IDC_TRANSIENT), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d.hwnd(), IDC_STEADY), BST_UNCHECKED);
    // Controls to members, after a refused value.
    d.SetText(IDC_STEPS, L"500");
    d.SetText(IDC_NAME, L"Elbow");
    CheckDlgButton(d.hwnd(), IDC_SAVE, BST_UNCHECKED);
    SendDlgItemMessageW(d.hwnd(), IDC_SOLVER, CB_SETCURSEL, 0, 0);
    CheckRadioButton(d.hwnd(), IDC_STEADY, IDC_TRANSIENT, IDC_STEADY);
    ui::test::Modal().ExpectMessageBox(L"Enter an integer between 1 and 100.").Answer(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended()) << "a value out of range keeps the dialog open";
    EXPECT_EQ(GetFocus(), d.Item(IDC_STEPS));
    d.SetText(IDC_STEPS, L"17");
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.steps, 17);
  EXPECT_EQ(dlg.name, L"Elbow");
  EXPECT_EQ(dlg.save, 0);
  EXPECT_EQ(dlg.solver, 0);
  EXPECT_EQ(dlg.mode, 0);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(Mfc, CancelLeavesTheMembersAndAModelessDialogLivesUntilDestroyed) {
  RunDialog dlg;
  ui::test::Modal().ExpectDialog(L"Run settings").Do([](ui::test::DialogDriver& d) {
    d.SetText(IDC_STEPS, L"9");
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.steps, 40);

  RunDialog modeless;
  ASSERT_TRUE(modeless.Create(IDD_RUN));
  ASSERT_TRUE(modeless.m_hWnd);
  EXPECT_EQ(modeless.GetDlgItem(IDC_STEPS)->GetWindowText(), L"40");
  modeless.SetDlgItemText(IDC_STEPS, L"64");
  EXPECT_TRUE(modeless.UpdateData(TRUE));
  EXPECT_EQ(modeless.steps, 64);
  modeless.DestroyWindow();
  EXPECT_EQ(modeless.m_hWnd, nullptr);
}

TEST_F(Mfc, ModuleStateScopeSelectsTheResourceHandleAndClassesAreMadeByName) {
  ModuleState other;
  other.m_hCurrentResourceHandle = reinterpret_cast<HINSTANCE>(0x1234);
  const HINSTANCE own = AfxGetResourceHandle();
  {
    ModuleStateScope scope(&other);
    EXPECT_EQ(AfxGetResourceHandle(), reinterpret_cast<HINSTANCE>(0x1234));
    {
      ModuleStateScope inner(AfxGetStaticModuleState());
      EXPECT_EQ(AfxGetResourceHandle(), own);
    }
    EXPECT_EQ(AfxGetResourceHandle(), reinterpret_cast<HINSTANCE>(0x1234));
  }
  EXPECT_EQ(AfxGetResourceHandle(), own);
  CString s;
  EXPECT_TRUE(s.LoadString(303));
  EXPECT_EQ(s, L"Ready");

  std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("CWnd"));
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_EQ(CRuntimeClass::CreateObject("CDialog"), nullptr) << "not creatable by name";
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

class Recorder : public CWnd {
 public:
  std::vector<HWND>* log = nullptr;
  LRESULT OnPing(WPARAM, LPARAM) {
    log->push_back(m_hWnd);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Recorder, CWnd)
  ON_MESSAGE(WM_APP + 5, &Recorder::OnPing)
END_MESSAGE_MAP()

void PreOrder(HWND parent, bool deep, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    if (deep) PreOrder(c, deep, out);
  }
}

TEST_F(Mfc, SendMessageToDescendantsWalksDepthFirstInZOrder) {
  std::vector<HWND> log;
  auto parent = MakeMapWindow();
  std::vector<std::unique_ptr<Recorder>> windows;
  auto make = [&](CWnd* in, int id) {
    windows.push_back(std::make_unique<Recorder>());
    windows.back()->log = &log;
    EXPECT_TRUE(windows.back()->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), in, static_cast<UINT>(id)));
    return windows.back().get();
  };
  Recorder* a = make(parent.get(), 1);
  make(a, 11);
  Recorder* a2 = make(a, 12);
  make(a2, 121);
  make(parent.get(), 2);
  // A plain window among them: reached by plain sends, skipped (but walked through) by
  // permanent-only sends.
  HWND plain = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, a->m_hWnd, nullptr, nullptr, nullptr);
  make(CWnd::FromHandle(plain), 31);
  struct Case {
    BOOL deep;
    BOOL only_perm;
  };
  for (const Case& c : {Case{TRUE, FALSE}, Case{TRUE, TRUE}, Case{FALSE, FALSE}}) {
    std::vector<HWND> expected;
    PreOrder(parent->m_hWnd, c.deep, expected);
    // A plain Static does not record; the order of the others is the walk's.
    std::erase(expected, plain);
    log.clear();
    parent->SendMessageToDescendants(WM_APP + 5, 0, 0, c.deep, c.only_perm);
    EXPECT_EQ(log, expected) << c.deep << c.only_perm;
  }
  parent->DestroyWindow();
}

TEST_F(Mfc, ViewWrappersAndGdiObjectsOwnWhatTheyMake) {
  auto parent = MakeMapWindow();
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 150, 150), parent.get(), 700));
  HTREEITEM study = tree.InsertItem(L"Study");
  HTREEITEM run = tree.InsertItem(L"Run 1", study);
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_EQ(tree.GetChildItem(study), run);
  EXPECT_TRUE(tree.SelectItem(run));
  EXPECT_EQ(tree.GetSelectedItem(), run);
  EXPECT_EQ(tree.GetItemText(run), L"Run 1");
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), parent.get(), 701));
  list.InsertColumn(0, L"Run", LVCFMT_LEFT, 80);
  list.InsertColumn(1, L"State", LVCFMT_LEFT, 80);
  const int row = list.InsertItem(0, L"Run 1");
  list.SetItemText(row, 1, L"converged");
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 1), L"converged");
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    EXPECT_TRUE(font.CreatePointFont(90, L"DejaVu Sans Condensed"));
    CImageList images;
    EXPECT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    EXPECT_TRUE(pen.GetSafeHandle() && brush.GetSafeHandle());
  }  // the fixture's leak check sees them gone
  parent->DestroyWindow();
}

TEST(CStringTest, TheOperationsTheProductCodeUses) {
  CString s;
  s.Format(L"%d runs of %ls", 3, L"Pipe");
  EXPECT_EQ(s, L"3 runs of Pipe");
  EXPECT_EQ(s.Mid(2, 4), L"runs");
  EXPECT_EQ(s.Left(1), L"3");
  EXPECT_EQ(s.Right(4), L"Pipe");
  EXPECT_EQ(s.Find(L"of"), 7);
  EXPECT_EQ(s.Find(L'x'), -1);
  CString r = L"a;b;;c";
  EXPECT_EQ(r.Replace(L";", L", "), 3);
  EXPECT_EQ(r, L"a, b, , c");
  CString t = L";alpha;;beta;";
  int pos = 0;
  std::vector<std::wstring> tokens;
  for (CString tok = t.Tokenize(L";", pos); pos >= 0; tok = t.Tokenize(L";", pos)) tokens.push_back(tok.str());
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"alpha", L"beta"}));
  CString b;
  wchar_t* p = b.GetBuffer(16);
  wcscpy(p, L"buffered");
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 8);
  EXPECT_EQ(CString(L"  x ").Trim(), L"x");
  EXPECT_EQ(CString(L"Abc").CompareNoCase(L"aBC"), 0);
}

}  // namespace
