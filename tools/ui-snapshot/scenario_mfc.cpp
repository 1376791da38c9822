// The "mfc-demo" scenario: a frame of the MFC-like layer with a toolbar, a status bar with
// indicators and a 1 x 3 splitter: run settings in a dialog whose controls are bound to
// members by data exchange, the list of runs, and a notes pane hosting an ActiveX gauge made by
// the control container from persisted properties.
#include <algorithm>
#include <memory>

#include "platform/com/com.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/olectl.h"
#include "tools/ui-snapshot/scenarios.h"

namespace present {
namespace {
// The layer's names are this scenario's alone: the snapshot's other scenarios may share its
// translation unit.
namespace mfc_demo {

using namespace mfc;
namespace res = platform::resources;

// The template and the data exchange meet on these ids, so a control and its DDX call must use the
// same one. The text labels take id 0, since nothing looks them up.
constexpr int kSteps = 3001, kName = 3002, kSave = 3003, kSolver = 3004, kSteady = 3005, kTransient = 3006;

// WS_CHILD and WS_VISIBLE are added here, so callers pass only what is particular to the control.
// Positions and sizes are in dialog units, not pixels.
res::ControlTemplate Control(int id, const wchar_t* cls, const wchar_t* text, int x, int y, int cx, int cy,
                             DWORD style, DWORD exstyle = 0) {
  res::ControlTemplate c;
  c.id = id;
  c.cls = cls;
  c.text = text;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = WS_CHILD | WS_VISIBLE | style;
  c.exstyle = exstyle;
  return c;
}

class SettingsDialog : public CDialog {
 public:
  // These initial values are what the dialog opens with. The indices count from 0: solver 1 is
  // "Iterative" and mode 1 is "Transient".
  int steps = 250;
  CString name = L"Pipe bend";
  int save = 1;
  int solver = 1;
  int mode = 1;
  CComboBox solvers;
  BOOL OnInitDialog() override {
    // The member has no window until it is attached to the template's combo box, so this must come
    // before AddString.
    solvers.SubclassDlgItem(kSolver, this);
    for (const wchar_t* s : {L"Direct", L"Iterative", L"Multigrid"}) solvers.AddString(s);
    // The base call moves the members into the controls, so the strings must be in the list by
    // now: index 1 could select nothing in an empty list.
    return CDialog::OnInitDialog();
  }
  // The same calls serve both directions, loading the controls and reading them back; dx carries
  // which one is under way.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kSteps, steps);
    // The range check must directly follow the DDX_Text of the same control, because it judges the
    // value just moved and a failure sends the user back to that control.
    DDV_MinMaxInt(dx, steps, 1, 10000);
    DDX_Text(dx, kName, name);
    DDX_Check(dx, kSave, save);
    DDX_CBIndex(dx, kSolver, solver);
    // Names only the first button of the radio group; mode is the position within the group, so
    // kSteady is 0 and kTransient 1.
    DDX_Radio(dx, kSteady, mode);
  }
  static res::DialogTemplate Template() {
    res::DialogTemplate t;
    // A child style without caption lets the dialog sit inside a pane. DS_SETFONT makes the face
    // and size below count, and they in turn scale the dialog units.
    t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
    t.font_face = L"MS Shell Dlg";
    t.font_size = 8;
    t.cx = 140;
    t.cy = 110;
    // The order of the entries is the tab order, and it also forms the radio group: WS_GROUP on
    // kSteady starts it and kTransient, without that style, continues it. The combo box's height
    // of 50 includes its dropped list.
    t.controls = {
        Control(0, L"Static", L"Steps:", 7, 9, 40, 8, 0),
        Control(kSteps, L"Edit", L"", 50, 7, 50, 12, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
        Control(0, L"Static", L"Name:", 7, 25, 40, 8, 0),
        Control(kName, L"Edit", L"", 50, 23, 80, 12, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
        Control(0, L"Static", L"Solver:", 7, 41, 40, 8, 0),
        Control(kSolver, L"ComboBox", L"", 50, 39, 80, 50, WS_TABSTOP | CBS_DROPDOWNLIST),
        Control(kSave, L"Button", L"Save results", 7, 57, 80, 10, WS_TABSTOP | BS_AUTOCHECKBOX),
        Control(kSteady, L"Button", L"Steady", 7, 73, 50, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON),
        Control(kTransient, L"Button", L"Transient", 60, 73, 60, 10, BS_AUTORADIOBUTTON),
    };
    return t;
  }
};

class SettingsPane : public CView {
  DECLARE_DYNCREATE(SettingsPane)

 public:
  SettingsDialog dialog;
  // Returning -1 makes the creation of the pane's window fail when the dialog cannot be made.
  int OnCreate(CREATESTRUCTW*) { return dialog.CreateIndirect(SettingsDialog::Template(), this) ? 0 : -1; }
  void OnSize(UINT, int cx, int cy) {
    // A size message can arrive while the dialog has no window yet.
    if (dialog.m_hWnd) dialog.MoveWindow(0, 0, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(SettingsPane, CView)
BEGIN_MESSAGE_MAP(SettingsPane, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

class RunsPane : public CView {
  DECLARE_DYNCREATE(RunsPane)

 public:
  CListBox runs;
  int OnCreate(CREATESTRUCTW*) {
    // The 10 x 10 rectangle is provisional; OnSize gives the list its real size.
    // LBS_NOINTEGRALHEIGHT keeps the list from shrinking to whole rows, so it fills the pane.
    if (!runs.Create(WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, CRect(0, 0, 10, 10), this, 1))
      return -1;
    for (const wchar_t* s : {L"Run 1: converged", L"Run 2: converged", L"Run 3: stopped at step 812",
                             L"Run 4: running"})
      runs.AddString(s);
    runs.SetCurSel(2);
    return 0;
  }
  void OnSize(UINT, int cx, int cy) {
    runs.MoveWindow(0, 0, cx, cy);
    // Selecting the third run while the list was only 10 pixels high can scroll it down; this
    // brings the first run back to the top.
    runs.SendMessage(LB_SETTOPINDEX, 0);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RunsPane, CView)
BEGIN_MESSAGE_MAP(RunsPane, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

// {9B3C1D20-5E4F-4A61-8C7B-3D2E1F0A9B01}
constexpr CLSID kGaugeClsid{0x9B3C1D20, 0x5E4F, 0x4A61, {0x8C, 0x7B, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x01}};
// {9B3C1D20-5E4F-4A61-8C7B-3D2E1F0A9B02}
constexpr IID kGaugeEvents{0x9B3C1D20, 0x5E4F, 0x4A61, {0x8C, 0x7B, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x02}};

/// A progress gauge control: Value 0..100 and Caption, both persisted.
class DemoGauge : public COleControl {
 public:
  LONG value = 0;
  CString caption;
  const CLSID& ControlClassID() const override { return kGaugeClsid; }
  const IID& EventIID() const override { return kGaugeEvents; }
  // The property names must match those NotesPane puts in its map; a property missing there takes
  // the default given here. The base call handles the stock ones, such as the background colour.
  void DoPropExchange(CPropExchange* px) override {
    COleControl::DoPropExchange(px);
    PX_Long(px, L"Value", value, 0);
    PX_String(px, L"Caption", caption, L"");
  }
  void OnDraw(CDC* dc, const CRect& bounds) override {
    dc->FillSolidRect(bounds, TranslateColor(GetBackColor()));
    CRect bar = bounds;
    bar.DeflateRect(2, 2);
    // Multiplies before dividing, as integer division would otherwise give 0 below 100. With
    // bounds 200 wide the bar has 196, and value 65 fills 196 * 65 / 100 = 127 pixels. Only the
    // bar is clamped; the text shows the value as it is.
    bar.right = bar.left + bar.Width() * std::clamp<LONG>(value, 0, 100) / 100;
    dc->FillSolidRect(bar, RGB(60, 150, 90));
    CString text;
    text.Format(L"%ls %ld %%", caption.GetString(), static_cast<long>(value));
    CRect r = bounds;
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

class NotesPane : public CView {
  DECLARE_DYNCREATE(NotesPane)

 public:
  HWND gauge = nullptr;
  int OnCreate(CREATESTRUCTW*) {
    platform::com::PropertyMap props;
    props.Set(L"Value", _variant_t(65L));
    props.Set(L"Caption", _variant_t(L"Run 3"));
    props.Set(L"BackColor", _variant_t(static_cast<long>(RGB(225, 235, 245))));
    // The class id in this string must equal kGaugeClsid, and MfcDemo must have registered the
    // class object before the frame creates this pane.
    gauge = AfxEnableControlContainer()->CreateControl(m_hWnd, 1, L"clsid:{9B3C1D20-5E4F-4A61-8C7B-3D2E1F0A9B01}",
                                                       CRect(6, 60, 206, 84), props);
    return 0;
  }
  void OnSize(UINT, int cx, int) {
    // Keeps 6 pixels free on both sides, but at least 10 of width: a pane 100 wide gives 88, one
    // 20 wide gives 10.
    if (gauge) ::MoveWindow(gauge, 6, 60, std::max(cx - 12, 10), 24, TRUE);
  }
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(r);
    dc->FillSolidRect(r, RGB(255, 255, 255));
    r.DeflateRect(6, 6);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(L"Notes: the mesh of run 3 is refined near the bend; steps and solver come from the "
                 L"settings on the left.",
                 &r, DT_WORDBREAK);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(NotesPane, CView)
BEGIN_MESSAGE_MAP(NotesPane, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

class DemoFrame : public CFrameWnd {
 public:
  CToolBar toolbar;
  CStatusBar status;
  CSplitterWnd split;
  int OnCreate(CREATESTRUCTW* cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT buttons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_COPY};
    if (!toolbar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST) || !toolbar.SetButtons(buttons, 5)) return -1;
    // Runs parallel to the buttons array; the null stands at the separator, which gets no text.
    const wchar_t* texts[] = {L"New", L"Open", L"Save", nullptr, L"Copy"};
    for (int i = 0; i < 5; ++i)
      if (texts[i]) toolbar.SetButtonText(i, texts[i]);
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!status.Create(this) || !status.SetIndicators(indicators, 3)) return -1;
    status.SetPaneInfo(1, ID_INDICATOR_CAPS, 0, 40);
    status.SetPaneInfo(2, ID_INDICATOR_NUM, 0, 40);
    status.SetPaneText(0, L"Ready");
    status.SetPaneText(1, L"CAP");
    status.SetPaneText(2, L"NUM");
    return 0;
  }
  // The splitter needs a view in each of its three panes. The chain stops at the first that fails,
  // and FALSE then fails the frame's creation.
  BOOL OnCreateClient(CREATESTRUCTW*, CCreateContext* ctx) override {
    if (!split.CreateStatic(this, 1, 3)) return FALSE;
    return split.CreateView(0, 0, RUNTIME_CLASS(SettingsPane), CSize(230, 100), ctx) &&
           split.CreateView(0, 1, RUNTIME_CLASS(RunsPane), CSize(180, 100), ctx) &&
           split.CreateView(0, 2, RUNTIME_CLASS(NotesPane), CSize(100, 100), ctx);
  }
  // The empty handlers still matter: the idle pass in MfcDemo disables buttons whose command has
  // no handler, so Copy stays enabled through OnCopy, while Save is greyed by OnUpdateSave.
  void OnSave() {}
  void OnUpdateSave(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnCopy() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DemoFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_FILE_SAVE, &DemoFrame::OnSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &DemoFrame::OnUpdateSave)
  ON_COMMAND(ID_EDIT_COPY, &DemoFrame::OnCopy)
END_MESSAGE_MAP()

}  // namespace mfc_demo
}  // namespace

Scene MfcDemo() {
  using namespace mfc_demo;
  InitCommonControls();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The gauge's class lives in this program: its class object is registered for the process.
  static IClassFactory* factory = [] {
    // Runs once per process, however often the scene is opened, so the class is registered a
    // single time.
    IClassFactory* f = nullptr;
    platform::com::CreateClassFactory(&CreateControlObject<DemoGauge>, &ControlModuleLocks(), &f);
    DWORD cookie = 0;
    if (f) CoRegisterClassObject(kGaugeClsid, f, CLSCTX_INPROC_SERVER, 1, &cookie);
    return f;
  }();
  (void)factory;
  auto* frame = new DemoFrame;  // deletes itself with its window
  // Create builds the toolbar, status bar and panes before it returns, so COM and the gauge's
  // class must be ready by here. On failure the scene comes back without windows.
  if (!frame->Create(nullptr, L"Study setup", WS_OVERLAPPEDWINDOW, CRect(40, 40, 760, 420))) return {};
  frame->RecalcLayout();
  // Shows the frame without activating it.
  frame->ShowWindow(SW_SHOWNA);
  // One idle pass: the toolbar takes the states the frame's update handlers give.
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  return Scene{{frame->m_hWnd}, {}};
}

}  // namespace present
