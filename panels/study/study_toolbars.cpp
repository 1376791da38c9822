/*
 * Builds and drives the study panel's main toolbar and the toolbars of its tab pages. The main
 * toolbar holds the study types as one drop-down group, the load and save buttons and an edit box
 * for the study's name; it stores names and states given before its window exists and applies them
 * when the buttons are made. A tab toolbar is filled from its page's command table by
 * MakeTabToolbar. Its commands arrive at the page window, are caught by a subclass procedure and
 * go through the sink to the Tab, after which the buttons are refreshed from the Tab's states.
 * Subclasses and lambdas hold plain pointers and references, so the order of destruction matters.
 */
#include "panels/study/study_toolbars.h"

#include <algorithm>
#include <set>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "panels/study/panel_strings.h"
#include "panels/study/study_tabs.h"

namespace ParametricStudy {

namespace {

constexpr long kStudyToolbarDone = 0, kStudyToolbarFailed = 3;
// The placeholder is a toolbar item that reserves room; the box is a child window laid over it.
// They need separate identifiers because the toolbar is addressed by the first and the box's
// notices and tip by the second.
constexpr int kStudyNameBoxId = 41703, kStudyNameBoxPlaceholder = 41702;
constexpr int kSaveAllResultsCommand = 16366, kSaveStudyCommand = 6405, kLoadStudyCommand = 6404;
constexpr UINT kStudyToolbarControlId = 0xE800;

struct StudyToolbarTypeRow {
  int type, command;
  const wchar_t* bitmap;
};
// Built once, read both ways.
const StudyToolbarTypeRow kStudyToolbarTypeRows[] = {
    {0, 6411, L"IDB_DB_TREE_PARAMETRIC_STUDY_WHATIF"},
    {1, 6412, L"IDB_DB_TREE_PARAMETRIC_STUDY_OPTIMIZE"},
    {2, 6445, L"IDB_DB_TREE_PARAMETRIC_STUDY_MULTI_OPTIMIZE"},
    {3, 6447, L"IDB_DB_TREE_PARAMETRIC_STUDY_DESIGN_OF_EXPERIMENTS"},
    {4, 6448, L"IDB_DB_TREE_PARAMETRIC_STUDY_CHARACTERIZATION"},
    {5, 6491, L"IDB_DB_CALIBRATION"},
    {6, 5801, L"IDB_DB_VANTOR"},
};

struct StudyToolbarMainRow {
  int button, command;
  const wchar_t* bitmap;
};
const StudyToolbarMainRow kStudyToolbarMainRows[] = {
    {btnOpenStudy, kLoadStudyCommand, L"IDB_A_LOAD"},
    {btnSaveStudy, kSaveStudyCommand, L"IDB_A_SAVE"},
    {btnSaveAllResults, kSaveAllResultsCommand, L"IDB_A_SAVE_ALL_RESULTS_TO_FOLDER"},
};

// The tab toolbars' pictures by command (a command shows the same picture on every page).
const std::map<int, const wchar_t*>& StudyTabButtonBitmaps() {
  // A command missing here gets a button without a picture.
  static const std::map<int, const wchar_t*> bitmaps = {
      {6295, L"IDB_DB_OPEN"},
      {6518, L"IDB_A_CAD_VARIABLE"},
      {6296, L"IDB_A_DIMENTION"},
      {6297, L"IDB_A_TABLE"},
      {6298, L"IDB_DB_REMOVE"},
      {7118, L"IDB_A_COMBINE_PARAM"},
      {7119, L"IDB_A_SEPARATE_PARAM"},
      {6299, L"IDB_A_EDIT_PARAM"},
      {6455, L"IDB_DB_PLAY"},
      {6337, L"IDB_DB_PLAY"},
      {6338, L"IDB_DB_STOP"},
      {6333, L"IDB_A_COMPUTER"},
      {6433, L"IDB_DB_CCO"},
      {6332, L"IDB_A_REFRESH"},
      {6334, L"IDB_A_INSERT"},
      {6335, L"IDB_A_LEFT"},
      {6336, L"IDB_A_RIGHT"},
      {6357, L"IDB_DB_REMOVE"},
      {6442, L"IDB_DB_PROJECT_NEW"},
      {7093, L"IDB_DB_MORVANT_UNITAK"},
      {6413, L"IDB_DB_EXCEL"},
      {6414, L"IDB_DB_MORVANT_UNITAK"},
      {6453, L"IDB_A_HIDENOTOPTIMAL"},
      {6474, L"IDB_A_RSVIEWER"},
      {6331, L"IDB_DB_GOAL"},
      {6339, L"IDB_DB_POST"},
      {6525, L"IDB_DB_SUMMARY"},
      {6409, L"IDB_DB_REMOVE"},
      {6418, L"IDB_DB_TREE_PARAMETRIC_STUDY_OPTIMIZE"},
      {6419, L"IDB_A_PS_CONSTRAINTS"},
      {6446, L"IDB_A_PS_BOUNDS"},
      {6523, L"IDB_DB_REMOVE"},
      {6493, L"IDB_DB_OPEN_PROJECT_DIRECTORY"},
  };
  return bitmaps;
}
// A separator stands in front of these commands on whichever tab toolbar carries them.
const std::set<int> kStudyToolbarSeparatorBefore = {7118, 6299, 6418, 6332, 6442, 7093};
// The first command of the group that a page shows or hides with its separator.
const std::set<int> kStudyToolbarGroupFirst = {7118, 6418, 6332};
// The calibration toolbar ends in a text button without a picture.
constexpr int kCalibrationTextCommand = 6504;

// A toolbar button's state set through the command-update interface.
class StudyToolbarButtonUI : public mfc::CCmdUI {
 public:
  explicit StudyToolbarButtonUI(mfc::CToolBar& bar) : m_bar(bar) {}
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_bar.SendMessage(TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
  }
  // Both messages are sent each time, so a change from 2 to 1 also clears the indeterminate look.
  void SetCheck(int check) override {
    m_bar.SendMessage(TB_CHECKBUTTON, m_nID, MAKELONG(check == 1, 0));
    m_bar.SendMessage(TB_INDETERMINATE, m_nID, MAKELONG(check == 2, 0));
  }
  // Captions are set by the toolbars themselves, so an update pass must not replace them.
  void SetText(const wchar_t*) override {}

 private:
  mfc::CToolBar& m_bar;
};

// Every non-separator command of a toolbar, in order.
std::vector<int> StudyToolbarButtonCommands(const mfc::CToolBar& bar) {
  std::vector<int> out;
  const int count = static_cast<int>(bar.SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    if (!bar.SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) continue;
    // The name box's placeholder is left out too once it has been turned into a separator, so
    // update passes do not touch it.
    if (!(b.fsStyle & BTNS_SEP)) out.push_back(b.idCommand);
  }
  return out;
}

void StudyToolbarAddStyle(mfc::CToolBar& bar, int command, BYTE style) {
  TBBUTTONINFOW info;
  info.dwMask = TBIF_STYLE;
  if (bar.SendMessage(TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)) < 0) return;
  // The bit is added to the styles the button already has; writing the new style alone would drop
  // the others.
  info.fsStyle = static_cast<BYTE>(info.fsStyle | style);
  bar.SendMessage(TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
}

void StudyToolbarShowText(mfc::CToolBar& bar, int command, const std::wstring& text) {
  // SetButtonText takes a position, not a command; a command that is not on the bar is ignored.
  const int index = bar.CommandToIndex(static_cast<UINT>(command));
  if (index >= 0) bar.SetButtonText(index, text.c_str());
}

// The short form of a command's text (its first line), for button and menu texts.
std::wstring StudyToolbarLabel(int command) {
  const std::wstring text = PanelText(command);
  // A text such as "Run\nRuns the study" gives "Run". Without a line break find returns npos and
  // the whole text is kept.
  return text.substr(0, text.find(L'\n'));
}

}  // namespace

int StudyTypeCommand(int studyType) {
  for (const auto& r : kStudyToolbarTypeRows)
    if (r.type == studyType) return r.command;
  // 0 stands for an unknown type, and SetStudyType and SetStudyTypeState rely on it to refuse the
  // call.
  return 0;
}
int CommandStudyType(int command) {
  for (const auto& r : kStudyToolbarTypeRows)
    if (r.command == command) return r.type;
  // The answer is -1 and not 0, because 0 is a valid study type.
  return -1;
}
const wchar_t* StudyTypeBitmap(int studyType) {
  for (const auto& r : kStudyToolbarTypeRows)
    if (r.type == studyType) return r.bitmap;
  return L"";
}
int MainButtonCommand(int button) {
  for (const auto& r : kStudyToolbarMainRows)
    if (r.button == button) return r.command;
  return 0;
}
int CommandMainButton(int command) {
  for (const auto& r : kStudyToolbarMainRows)
    if (r.command == command) return r.button;
  // Callers use the negative answer to test whether a command belongs to the main buttons at all.
  return -1;
}

// ---- drop-down groups ------------------------------------------------------------------------

void ToolbarComboButtons::Attach(mfc::CToolBar* toolbar, int identifier) {
  m_toolbar = toolbar;
  m_identifier = identifier;
  if (m_toolbar && m_toolbar->m_hWnd) {
    // The present extended style is read first so that the flags set when the bar was created
    // survive.
    const auto ex = static_cast<DWORD>(m_toolbar->SendMessage(TB_GETEXTENDEDSTYLE));
    m_toolbar->SendMessage(TB_SETEXTENDEDSTYLE, 0, ex | TBSTYLE_EX_DRAWDDARROWS);
  }
}

void ToolbarComboButtons::AddComboButton(const std::vector<Item>& items, bool wholeDropDown) {
  if (!m_toolbar || !m_toolbar->m_hWnd) return;
  auto group = std::make_shared<ComboButton>();
  for (const Item& item : items) {
    // Only commands already on the bar join the group, so the buttons must be added before this
    // call.
    if (m_toolbar->CommandToIndex(static_cast<UINT>(item.command)) < 0) continue;
    StudyToolbarAddStyle(*m_toolbar, item.command, wholeDropDown ? BTNS_WHOLEDROPDOWN : BTNS_DROPDOWN);
    group->items.push_back(item);
  }
  // A group without members is dropped here, which keeps front() below valid.
  if (group->items.empty()) return;
  m_groups.push_back(group);
  // Each member leads to the same shared group, so any of its commands can open the menu or be
  // selected.
  for (const Item& item : group->items) m_groupOf[item.command] = group;
  Select(group->items.front().command);
}

void ToolbarComboButtons::Select(int command) {
  const auto it = m_groupOf.find(command);
  if (it == m_groupOf.end() || !m_toolbar || !m_toolbar->m_hWnd) return;
  // One member stays visible and the others are hidden, which makes the group look like a single
  // button whose face changes.
  for (const Item& item : it->second->items)
    m_toolbar->SendMessage(TB_HIDEBUTTON, item.command, MAKELONG(item.command != command, 0));
}

const ToolbarComboButtons::ComboButton* ToolbarComboButtons::GroupOf(int command) const {
  const auto it = m_groupOf.find(command);
  return it == m_groupOf.end() ? nullptr : it->second.get();
}

int ToolbarComboButtons::ShowMenu(int command, bool returnCommand) {
  const auto it = m_groupOf.find(command);
  if (!m_toolbar || !m_toolbar->m_hWnd || it == m_groupOf.end()) return 0;
  ComboButton& group = *it->second;
  // The menu is built on the first drop-down and reused, so labels and pictures are fixed from
  // then on.
  if (!group.menu) {
    group.menu = znq_controls::CreateMenu();
    for (const Item& item : group.items) {
      const bool enabled = m_toolbar->SendMessage(TB_ISBUTTONENABLED, item.command) != 0;
      group.menu->AddItem(StudyToolbarLabel(item.command).c_str(), item.bitmap.c_str(),
                          static_cast<UINT>(item.command), false, enabled, false);
    }
  }
  RECT rect{0, 0, 0, 0};
  const int index = m_toolbar->CommandToIndex(static_cast<UINT>(command));
  // If the command is not on the bar the rectangle stays zero and the menu opens at the toolbar's
  // top left corner.
  if (index >= 0) m_toolbar->SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
  POINT at{rect.left, rect.bottom};
  ::ClientToScreen(m_toolbar->m_hWnd, &at);
  HWND owner = ::GetParent(m_toolbar->m_hWnd);
  // The menu keeps the states of its first drop-down; a member whose button has been disabled
  // since is not sent, whatever the menu still offers.
  const int chosen = static_cast<int>(group.menu->Track(owner, true, at.x, at.y));
  if (chosen == 0 || !m_toolbar->SendMessage(TB_ISBUTTONENABLED, chosen)) return 0;
  // With returnCommand the caller acts on the result itself. Otherwise the owner gets the command
  // with a zero lParam, which Toolbar::PageProc recognises as a menu choice.
  if (!returnCommand && ::IsWindow(owner)) ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen;
}

// ---- main toolbar ----------------------------------------------------------------------------

int MainToolbar::NameBoxWidth() {
  static const int width = services::ScaleForDpi(260);
  return width;
}

MainToolbar::MainToolbar() : CMVToolBarEx(15) {
  // All buttons and types start enabled; the controller's later calls overwrite these entries
  // whether or not the window exists.
  for (const auto& r : kStudyToolbarMainRows) m_buttonStates[r.button] = 1;
  for (const auto& r : kStudyToolbarTypeRows) m_typeStates[r.type] = 1;
}

MainToolbar::~MainToolbar() {
  // The subclass carries this object's address, so it is removed before the object goes; a later
  // message to the parent would otherwise reach a destroyed toolbar.
  if (m_routedParent)
    ::RemoveWindowSubclass(m_routedParent, &MainToolbar::ParentProc, reinterpret_cast<UINT_PTR>(this));
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool MainToolbar::CreateIn(HWND parent) {
  // A second call is refused while a window exists, so the parent is subclassed once only.
  if (!parent || m_hWnd) return false;
  // A tab stop: Tab reaches the toolbar after the name box on it, the arrows its buttons.
  if (!CreateEx(mfc::CWnd::FromHandle(parent), TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 0, 0}, kStudyToolbarControlId))
    return false;
  // With mixed buttons in a list-style bar a caption is drawn only beside buttons that ask for it;
  // the others use their text as a tip.
  SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_MIXEDBUTTONS);
  m_routedParent = parent;
  ::SetWindowSubclass(parent, &MainToolbar::ParentProc, reinterpret_cast<UINT_PTR>(this),
                      reinterpret_cast<DWORD_PTR>(this));
  RefreshButtons();
  return true;
}

int MainToolbar::RowHeight() const {
  if (!m_hWnd) return 0;
  // The high word of the button size is the height: buttons 22 high make a row of 26.
  return HIWORD(static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE))) + 4;
}

LRESULT MainToolbar::ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<MainToolbar*>(ref);
  // The close button of a panel shown on its own (no host to close its site): its window
  // closes, unless the study says it is busy.
  if (msg == WM_COMMAND && self && self->m_hWnd && LOWORD(wp) == 5091 && HIWORD(wp) == BN_CLICKED && lp &&
      ::GetParent(reinterpret_cast<HWND>(lp)) == self->m_hWnd) {
    bool busy = false;
    // Without a handler busy stays false and the window closes.
    if (IZNQParametricStudyEventsHandler* e = self->Events()) e->QueryClose(busy);
    // Posted, not sent, so that the window is destroyed only after this procedure has returned.
    if (!busy) ::PostMessageW(::GetAncestor(h, GA_ROOT), WM_CLOSE, 0, 0);
    return 0;
  }
  // Only messages sent by this toolbar are taken; the parent's other commands pass on to the next
  // procedure.
  if (msg == WM_COMMAND && self && self->m_hWnd && reinterpret_cast<HWND>(lp) == self->m_hWnd) {
    self->OnCommand(static_cast<int>(LOWORD(wp)));
    return 0;
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

void MainToolbar::InitButtons(const bool& withSystemButtons) {
  // The name box marks the work as done, so repeated calls add nothing twice.
  if (withSystemButtons && m_hWnd && !m_nameBox) {
    // This order is not visible on the bar, where one type shows at a time; the order of the menu
    // is the one in the item list below.
    for (int type : {0, 1, 2, 3, 5, 6, 4})
      AddButton(StudyTypeCommand(type), 0, StudyTypeBitmap(type), nullptr);
    AddButton(-1, 1, nullptr, nullptr);
    AddButton(kLoadStudyCommand, 0, L"IDB_A_LOAD", nullptr);
    AddButton(kSaveStudyCommand, 0, L"IDB_A_SAVE", nullptr);
    AddButton(-1, 1, nullptr, nullptr);
    AddButton(kSaveAllResultsCommand, 0, L"IDB_A_SAVE_ALL_RESULTS_TO_FOLDER", nullptr);
    TBBUTTON text;
    text.idCommand = kStudyNameBoxPlaceholder;
    text.fsState = TBSTATE_ENABLED;
    text.fsStyle = BTNS_AUTOSIZE;
    text.iBitmap = I_IMAGENONE;
    text.iString = -1;
    SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&text));

    m_typeGroup.Attach(this, 6401);
    std::vector<ToolbarComboButtons::Item> items;
    for (int type : {0, 1, 2, 3, 6, 5, 4}) items.push_back({StudyTypeCommand(type), StudyTypeBitmap(type)});
    // The whole button opens the menu, because pressing the current type has no action of its own.
    m_typeGroup.AddComboButton(items, true);
    for (int type : {0, 1, 2, 3, 4, 5, 6})
      StudyToolbarShowText(*this, StudyTypeCommand(type), StudyToolbarLabel(StudyTypeCommand(type)));

    // The name box sits over this placeholder, which keeps its room and stays on the bar when
    // a narrow pane sends the buttons behind the overflow button.
    TBBUTTONINFOW info;
    info.dwMask = TBIF_STYLE | TBIF_SIZE;
    info.fsStyle = BTNS_SEP;
    // The extra 4 are the margins that PlaceNameBox takes off again: 260 + 4 here, 264 - 4 there.
    info.cx = static_cast<WORD>(NameBoxWidth() + 4);
    SendMessage(TB_SETBUTTONINFOW, kStudyNameBoxPlaceholder, reinterpret_cast<LPARAM>(&info));
    SendMessage(TB_KEEPBUTTON, kStudyNameBoxPlaceholder, TRUE);

    m_nameBox = ::CreateWindowExW(
        0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 0, NameBoxWidth(), 20, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStudyNameBoxId)), nullptr, nullptr);
    // The box takes the toolbar's own font; a new edit control would start with the system font.
    if (m_nameBox) ::SendMessageW(m_nameBox, WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    if (m_nameBox && tip_) {
      // The name box has its tip too: the name, and what the study is about.
      TTTOOLINFOW tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      tool.uId = reinterpret_cast<UINT_PTR>(m_nameBox);
      // The text is asked for each time the tip shows, so GetButtonText can answer with the
      // current name.
      tool.lpszText = LPSTR_TEXTCALLBACKW;
      ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // What the study frame said before the window existed shows now.
    SetNameText(m_pendingName);
    if (m_nameReadOnly) SetStudyNameReadOnly();
    // SetStudyType may have been called before the buttons existed, when selecting had no effect;
    // the stored type is applied here.
    m_typeGroup.Select(StudyTypeCommand(m_studyType));
    SendMessage(TB_HIDEBUTTON, kSaveAllResultsCommand, MAKELONG(m_studyType == modeCharacterization, 0));
    RefreshButtons();
    PlaceNameBox();
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

BOOL MainToolbar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == 5091) {
    text = PanelText(7114).c_str();
    return TRUE;
  }
  // This test must come before the general one below, which would also match the command but look
  // up the text under its own number.
  if (id == kSaveAllResultsCommand) {
    text = PanelText(16364).c_str();
    return TRUE;
  }
  if (id == kStudyNameBoxId) {
    std::wstring tip = PanelText(kStudyNameBoxId);
    // A name that follows the study type adds nothing to the tip. Otherwise name "A", detail "B"
    // and bracket "C" add the line "A: B[C]"; the bracket appears only together with a detail.
    if (!m_automatic) {
      tip += L"\n" + NameText();
      if (!m_detail.empty()) {
        tip += L": " + m_detail;
        if (!m_bracket.empty()) tip += L"[" + m_bracket + L"]";
      }
    }
    text = tip.c_str();
    return TRUE;
  }
  if (CommandStudyType(static_cast<int>(id)) >= 0 || CommandMainButton(static_cast<int>(id)) >= 0) {
    text = PanelText(static_cast<int>(id)).c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

bool MainToolbar::OwnsWindow(const HWND& window) {
  // The name box counts as the toolbar's own although it is not a button.
  if (window && window == m_nameBox) return true;
  return CMVToolBarEx::OwnsWindow(window);
}

SIZE& MainToolbar::GetRequiredSize(SIZE& size) {
  CMVToolBarEx::GetRequiredSize(size);
  // The placeholder counts at the width it has now; the name wants its whole width.
  size.cx += NameBoxWidth() + 80 - PlaceholderWidth();
  return size;
}

int MainToolbar::PlaceholderWidth() const {
  const int index = static_cast<int>(SendMessage(TB_COMMANDTOINDEX, kStudyNameBoxPlaceholder));
  if (index < 0) return 0;
  RECT r{0, 0, 0, 0};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return static_cast<int>(r.right - r.left);
}

int MainToolbar::NameWidthFor(int clientWidth, int endMargin) {
  // The whole name box where the bar has room; in a narrow pane what is left beside the
  // overflow button, never less than a readable minimum.
  constexpr int kOverflowRoom = 18;
  const int minimum = services::ScaleForDpi(96);
  // At 96 dots per inch and an end margin of 40, a bar of 1000 gives the full 260, one of 250
  // gives 250 - 40 - 18 - 4 = 188, and one of 120 gives the minimum of 96.
  return std::max(minimum, std::min(NameBoxWidth(), clientWidth - endMargin - kOverflowRoom - 4));
}

void MainToolbar::OnCommand(const int& command) {
  const int button = CommandMainButton(command);
  // Study type commands end here as well; a type is changed through OnDropDown only.
  if (button < 0) return;
  if (IZNQParametricStudyEventsHandler* h = Events()) h->OnButton(static_cast<VaristadButton>(button));
}

void MainToolbar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const int command = static_cast<int>(ui->m_nID);
  // Main buttons and study types keep their states in separate tables. A command in neither is
  // left as it is.
  if (const int button = CommandMainButton(command); button >= 0) {
    ui->Enable(ButtonState(button) != 0);
    return;
  }
  if (const int type = CommandStudyType(command); type >= 0) ui->Enable(TypeState(type) != 0);
}

void MainToolbar::RefreshButtons() {
  if (!m_hWnd) return;
  StudyToolbarButtonUI ui(*this);
  ui.m_pOther = this;
  // Writes the stored states to all buttons in one pass, which is how states set before the window
  // existed reach it.
  for (int command : StudyToolbarButtonCommands(*this)) {
    ui.m_nID = static_cast<UINT>(command);
    UpdateCommandUI(&ui);
  }
}

bool MainToolbar::ShowHelp() {
  services::HelpTopic{9023, "hlp_parametric_study"}.Show();
  return true;
}

void MainToolbar::OnDropDown(NMTOOLBARW& info) {
  int chosen = 0;
  {
    // The panel's periodic state refresh waits while the menu is open.
    const bool released = buttonUp;
    buttonUp = false;
    chosen = m_typeGroup.ShowMenu(info.iItem, true);
    buttonUp = released;
  }
  // Choosing the type that is already shown sends nothing to the controller.
  if (chosen != 0 && m_typeGroup.IsComboCommand(chosen) && chosen != info.iItem) {
    // The face changes at once, but m_studyType does not; that is left to SetStudyType.
    m_typeGroup.Select(chosen);
    const int type = CommandStudyType(chosen);
    if (type >= 0)
      if (IZNQParametricStudyEventsHandler* h = Events()) h->SetStudyMode(static_cast<VaristadMode>(type));
  }
  // The type captions can differ in width, so the placeholder may have moved and the box has to
  // follow.
  PlaceNameBox();
}

void MainToolbar::RepositionControls() {
  CMVToolBarEx::RepositionControls();
  if (m_hWnd && m_nameBox) {
    RECT client;
    GetClientRect(&client);
    const int h = client.bottom - client.top;
    // The system buttons are counted as squares as high as the bar: a height of 26 and two buttons
    // keep 52 free at the end.
    const int width = NameWidthFor(client.right - client.left, h * SystemButtonCount()) + 4;
    // The item is resized only on a real change, which spares the bar a needless layout.
    if (width != PlaceholderWidth()) {
      TBBUTTONINFOW info;
      info.dwMask = TBIF_SIZE;
      info.cx = static_cast<WORD>(width);
      SendMessage(TB_SETBUTTONINFOW, kStudyNameBoxPlaceholder, reinterpret_cast<LPARAM>(&info));
    }
  }
  PlaceNameBox();
}

LRESULT MainToolbar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Any change of the name that does not come from the study type makes it the user's.
  if (msg == WM_COMMAND && LOWORD(wp) == kStudyNameBoxId && HIWORD(wp) == EN_CHANGE) m_automatic = false;
  return CMVToolBarEx::WindowProc(msg, wp, lp);
}

bool MainToolbar::SetButtonState(int button, int state) {
  // The button is turned into its command and back: an unknown button gives command 0, which in
  // turn gives -1, and nothing is stored.
  if (CommandMainButton(MainButtonCommand(button)) < 0) return false;
  m_buttonStates[button] = state;
  if (m_hWnd) SendMessage(TB_ENABLEBUTTON, MainButtonCommand(button), MAKELONG(state != 0, 0));
  return true;
}

long MainToolbar::SetStudyTypeState(int studyType, int state) {
  if (StudyTypeCommand(studyType) == 0) return kStudyToolbarFailed;
  m_typeStates[studyType] = state;
  // The state was stored above, so without a window it simply waits for RefreshButtons.
  if (m_hWnd) SendMessage(TB_ENABLEBUTTON, StudyTypeCommand(studyType), MAKELONG(state != 0, 0));
  return kStudyToolbarDone;
}

long MainToolbar::SetStudyType(int studyType) {
  const int command = StudyTypeCommand(studyType);
  // An unknown type is refused before anything has changed.
  if (command == 0) return kStudyToolbarFailed;
  m_typeGroup.Select(command);
  // A name typed by the user, or one given as fixed, is kept when the type changes.
  if (m_automatic) {
    const auto name = m_typeNames.find(studyType);
    if (name != m_typeNames.end()) SetNameText(name->second);
  }
  if (m_hWnd)
    SendMessage(TB_HIDEBUTTON, kSaveAllResultsCommand, MAKELONG(studyType == modeCharacterization, 0));
  // The type has to be stored before the box is placed, because PlaceNameBox treats
  // characterization studies differently.
  m_studyType = studyType;
  PlaceNameBox();
  return kStudyToolbarDone;
}

long MainToolbar::SetStudyNames(const znq_shared_array<int>& types, const znq_shared_array<CZNQString>& names,
                                const CZNQString& detail, const CZNQString& bracket, bool automatic) {
  if (names.empty()) return kStudyToolbarFailed;
  m_typeNames.clear();
  // Pairs are taken up to the end of the shorter array; if a type occurs twice the later name
  // wins.
  for (std::size_t i = 0; i < types.size() && i < names.size(); ++i) m_typeNames[types[i]] = names[i].str();
  if (!m_typeNames.empty()) SetNameText(m_typeNames.begin()->second);
  // Set after the name was written, because SetNameText puts back the flag it found.
  m_automatic = automatic;
  // A fixed name also locks the box. Nothing here unlocks it, so a later call with automatic
  // leaves it read-only.
  if (!automatic) SetStudyNameReadOnly();
  m_detail = detail.str();
  m_bracket = bracket.str();
  return kStudyToolbarDone;
}

long MainToolbar::GetStudyName(CZNQString& name, bool& differs) const {
  const std::wstring text = NameText();
  name = CZNQString(text);
  // A type without a name in the table compares as empty, so any text then counts as different.
  differs = text != TypeName(m_studyType);
  return kStudyToolbarDone;
}

long MainToolbar::SetStudyNameReadOnly() {
  // The flag is kept as well as sent, so that a box created later is locked too.
  m_nameReadOnly = true;
  if (m_nameBox) ::SendMessageW(m_nameBox, EM_SETREADONLY, TRUE, 0);
  return kStudyToolbarDone;
}

int MainToolbar::ButtonState(int button) const {
  const auto it = m_buttonStates.find(button);
  // An unknown button reads as 0, that is, disabled.
  return it == m_buttonStates.end() ? 0 : it->second;
}

int MainToolbar::TypeState(int studyType) const {
  const auto it = m_typeStates.find(studyType);
  return it == m_typeStates.end() ? 0 : it->second;
}

std::wstring MainToolbar::TypeName(int studyType) const {
  const auto it = m_typeNames.find(studyType);
  return it == m_typeNames.end() ? std::wstring() : it->second;
}

std::wstring MainToolbar::NameText() const {
  if (!m_nameBox) return m_pendingName;
  const int length = ::GetWindowTextLengthW(m_nameBox);
  // The extra character holds the terminating null that the call writes. For a name of 5
  // characters the buffer is 6 long and is then cut to the number actually copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(m_nameBox, text.data(), length + 1)));
  return text;
}

bool MainToolbar::NameReadOnly() const {
  // Once the box exists its own style is the answer; before that the stored flag is.
  return m_nameBox ? (::GetWindowLongW(m_nameBox, GWL_STYLE) & ES_READONLY) != 0 : m_nameReadOnly;
}

void MainToolbar::SetNameText(const std::wstring& text) {
  if (!m_nameBox) {
    // Kept until InitButtons has made the box, and returned by NameText in the meantime.
    m_pendingName = text;
    return;
  }
  // The box's own change notice must not take the name from the study type.
  const bool automatic = m_automatic;
  ::SetWindowTextW(m_nameBox, text.c_str());
  // The change notice arrives while SetWindowTextW is still running and clears the flag in
  // WindowProc, so it is restored afterwards.
  m_automatic = automatic;
}

void MainToolbar::PlaceNameBox() {
  if (!m_nameBox || !m_hWnd) return;
  // Over its placeholder, wherever the overflow has moved that.
  const int index = CommandToIndex(static_cast<UINT>(kStudyNameBoxPlaceholder));
  RECT r{0, 0, 0, 0};
  if (index >= 0) SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  int left = r.left + 2;
  // A placeholder from 100 to 364 puts the box at 102 with a width of 260. If the placeholder has
  // no rectangle the width is 0 and the box disappears.
  const int width = std::max(0, static_cast<int>(r.right - r.left) - 4);
  // A characterization study saves no results to a folder: the box stands at the save
  // button's edge.
  if (m_studyType == 4) {
    const int save = CommandToIndex(static_cast<UINT>(kSaveStudyCommand));
    RECT s{0, 0, 0, 0};
    // The save button is used as the edge only if it has a width and stands in the same row as the
    // placeholder; otherwise the box stays where the placeholder is.
    if (save >= 0 && SendMessage(TB_GETITEMRECT, save, reinterpret_cast<LPARAM>(&s)) && s.right > s.left &&
        s.top == r.top)
      left = s.right + 2;
  }
  ::MoveWindow(m_nameBox, left, r.top + 2, std::max(0, width), std::max(0, static_cast<int>(r.bottom - r.top) - 3),
               TRUE);
}

// ---- tab toolbars ----------------------------------------------------------------------------

Toolbar::Toolbar(int toolbarId) : m_toolbarId(toolbarId) {}

Toolbar::~Toolbar() {
  // The order counts: first no more messages to this object, then the window, and last the image
  // list, which the window uses until it is gone and does not free itself.
  if (m_page) ::RemoveWindowSubclass(m_page, &Toolbar::PageProc, reinterpret_cast<UINT_PTR>(this));
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_images) ImageList_Destroy(m_images);
}

bool Toolbar::Create(HWND page) {
  if (!page) return false;
  // The page places its toolbar: the control never moves or sizes itself.
  if (!CreateEx(mfc::CWnd::FromHandle(page), TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN,
                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, kStudyToolbarControlId))
    return false;
  // Commands and drop-downs of the toolbar reach the page window; the toolbar takes its own
  // there and hands them to the page's sink.
  m_page = page;
  ::SetWindowSubclass(page, &Toolbar::PageProc, reinterpret_cast<UINT_PTR>(this),
                      reinterpret_cast<DWORD_PTR>(this));
  const auto& bitmaps = StudyTabButtonBitmaps();
  bool first = true;
  for (const CommandMapping& m : PageCommands(m_toolbarId)) {
    if (!m.onToolbar) continue;
    // No separator is put in front of the first button, so each one added here has a button before
    // it.
    if (!first && kStudyToolbarSeparatorBefore.count(m.command)) AddButton(0, 1, nullptr);
    const auto b = bitmaps.find(m.command);
    AddButton(m.command, m.checkable ? BTNS_CHECK : 0, b == bitmaps.end() ? nullptr : b->second);
    first = false;
  }
  if (m_toolbarId == kCalibrationToolbar) {
    AddButton(kCalibrationTextCommand, 0, nullptr);
    // The button has no picture, so it is listed among those that ShowCaptions gives a text.
    m_captioned.push_back(kCalibrationTextCommand);
  }
  ShowCaptions();
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  const SIZE image = m_bitmaps.ImageSize();
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(image.cx, image.cy));
  TBMETRICS metrics;
  metrics.dwMask = TBMF_BUTTONSPACING;
  metrics.cxButtonSpacing = 3;
  metrics.cyButtonSpacing = 0;
  SendMessage(TB_SETMETRICS, 0, reinterpret_cast<LPARAM>(&metrics));
  UpdateHeight();
  return true;
}

void Toolbar::AddButton(int command, int style, const wchar_t* bitmapName) {
  if (!m_hWnd) return;
  const SIZE image = m_bitmaps.ImageSize();
  // The image list is made with the first button, whichever kind that is, and belongs to this
  // object.
  if (!m_images) {
    m_images = ImageList_Create(image.cx, image.cy, ILC_COLOR24 | ILC_MASK, 4, 4);
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
  }
  TBBUTTON b;
  b.fsState = TBSTATE_ENABLED;
  b.iString = -1;
  // Style 1 is BTNS_SEP. The command passed in is ignored for a separator, which gets a running
  // number from 1 instead.
  if (style == 1) {
    const int ordinal = static_cast<int>(m_separators.size()) + 1;
    // The key is the position of the button in front: with four buttons on the bar, positions 0 to
    // 3, the separator is filed under 3.
    m_separators[static_cast<int>(SendMessage(TB_BUTTONCOUNT)) - 1] = ordinal;
    b.idCommand = ordinal;
    b.fsStyle = BTNS_SEP;
    b.iBitmap = 0;
  } else {
    b.idCommand = command;
    b.fsStyle = static_cast<BYTE>(style | BTNS_AUTOSIZE);
    b.iBitmap = I_IMAGENONE;
    if (bitmapName && *bitmapName) {
      if (HBITMAP bitmap = m_bitmaps.Load(bitmapName)) {
        // White pixels of the bitmap become transparent.
        b.iBitmap = ImageList_AddMasked(m_images, bitmap, RGB(255, 255, 255));
      } else {
        // The product's bitmap library is not part of this system: such a button shows its
        // caption instead (given once the buttons are all there).
        m_captioned.push_back(command);
      }
    }
  }
  SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
}

BOOL Toolbar::GetButtonText(UINT id, mfc::CString& text) {
  int string = static_cast<int>(id);
  if (id == 6357) {
    // The remove button has two texts, one for the study types that work with experiments and one
    // for the rest; it is looked up anew on every call.
    const bool experiments = m_studyType == modeDesignOfExperiments || m_studyType == modeCharacterization ||
                             m_studyType == modeCalibration;
    string = experiments ? 32333 : 32311;
  }
  text = PanelText(string).c_str();
  return TRUE;
}

void Toolbar::ShowCaptions() {
  // Can be run again at any time, since it overwrites the captions; SetStudyType uses this to
  // renew the remove button's.
  for (int command : m_captioned) {
    mfc::CString text;
    GetButtonText(static_cast<UINT>(command), text);
    const std::wstring caption(text.GetString());
    StudyToolbarShowText(*this, command, caption.substr(0, caption.find(L'\n')));
  }
}

void Toolbar::SetStudyType(int studyType) {
  m_studyType = studyType;
  // The remove button's caption names scenarios or experiments.
  if (m_hWnd && std::find(m_captioned.begin(), m_captioned.end(), 6357) != m_captioned.end()) ShowCaptions();
}

int Toolbar::UpdateHeight() {
  if (!m_hWnd) return m_buttonHeight;
  const auto size = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
  // An answer of 0 is ignored, so the last known height stays valid.
  if (HIWORD(size) != 0) m_buttonHeight = HIWORD(size);
  return m_buttonHeight;
}

void Toolbar::UpdateButtons() {
  // Until MakeTabToolbar has set the update source there is nothing to ask, and the buttons keep
  // their states.
  if (!m_hWnd || !m_update) return;
  StudyToolbarButtonUI ui(*this);
  ui.m_pOther = this;
  for (int command : StudyToolbarButtonCommands(*this)) {
    ui.m_nID = static_cast<UINT>(command);
    m_update(ui);
  }
}

int Toolbar::SeparatorAfter(int index) const {
  const auto it = m_separators.find(index);
  // 0 means that no separator follows, which is unambiguous because the numbers start at 1.
  return it == m_separators.end() ? 0 : it->second;
}

bool Toolbar::IsShown(int command) const {
  // A command that is not on the bar is tested for separately, since a hidden state can be asked
  // only of an existing button.
  return m_hWnd && CommandToIndex(static_cast<UINT>(command)) >= 0 &&
         !SendMessage(TB_ISBUTTONHIDDEN, command);
}
bool Toolbar::IsEnabled(int command) const { return m_hWnd && SendMessage(TB_ISBUTTONENABLED, command) != 0; }
bool Toolbar::IsChecked(int command) const { return m_hWnd && SendMessage(TB_ISBUTTONCHECKED, command) != 0; }

std::vector<int> Toolbar::Commands() const {
  std::vector<int> out;
  if (!m_hWnd) return out;
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    // Separators are included, unlike in StudyToolbarButtonCommands, because MakeTabToolbar needs
    // each button's neighbour.
    if (SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) out.push_back(b.idCommand);
  }
  return out;
}

LRESULT Toolbar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_IDLEUPDATECMDUI) {
    // A hidden toolbar skips the work; the message counts as handled either way.
    if (IsWindowVisible()) UpdateButtons();
    return 0;
  }
  return CToolBarEx::WindowProc(msg, wp, lp);
}

LRESULT Toolbar::PageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<Toolbar*>(ref);
  if (self && self->m_hWnd) {
    if (msg == WM_COMMAND) {
      const int command = LOWORD(wp);
      const bool fromBar = reinterpret_cast<HWND>(lp) == self->m_hWnd;
      // A command chosen from one of the toolbar's menus comes without a sender.
      const bool fromMenu = lp == 0 && self->CommandToIndex(static_cast<UINT>(command)) >= 0;
      // Without a sink the command goes on to the page's own procedure.
      if ((fromBar || fromMenu) && self->m_sink) {
        // The sink's answer is not used: a command from this bar stops here even if the Tab does
        // not know it.
        self->m_sink(command);
        return 0;
      }
    }
    if (msg == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->hwndFrom == self->m_hWnd && hdr->code == TBN_DROPDOWN &&
          self->OnToolbarDropDown(*reinterpret_cast<const NMTOOLBARW*>(lp)))
        return TBDDRET_DEFAULT;
    }
  }
  return ::DefSubclassProc(h, msg, wp, lp);
}

ScenarioTab::CustomToolbar::CustomToolbar() : Toolbar(kScenarioToolbar) {}

bool ScenarioTab::CustomToolbar::Create(HWND page) {
  if (!Toolbar::Create(page)) return false;
  SendMessage(TB_HIDEBUTTON, 7093, MAKELONG(TRUE, 0));
  // Must follow the base class's Create, which replaces the whole extended style; Attach then adds
  // the drop-down arrows to it.
  m_exportGroup.Attach(this, kScenarioToolbar);
  // Here only the arrow opens the menu, and the button itself still sends its command.
  m_exportGroup.AddComboButton({{6413, L"IDB_DB_EXCEL"}, {6414, L"IDB_DB_MORVANT_UNITAK"}}, false);
  // Run and save-task carry texts of their own, pictures or not.
  for (int command : {6337, 6455})
    m_captioned.erase(std::remove(m_captioned.begin(), m_captioned.end(), command), m_captioned.end());
  // The two commands were taken off the caption list first, since a later ShowCaptions would
  // otherwise overwrite these texts.
  StudyToolbarShowText(*this, 6337, StudyToolbarLabel(255));
  StudyToolbarShowText(*this, 6455, StudyToolbarLabel(46020));
  // Captions added after the first measurement can change the button size, so the height is read
  // again.
  UpdateHeight();
  return true;
}

bool ScenarioTab::CustomToolbar::OnToolbarDropDown(const NMTOOLBARW& info) {
  // Refusing other items lets the page handle their drop-downs.
  if (!m_exportGroup.IsComboCommand(info.iItem)) return false;
  m_exportGroup.ShowMenu(info.iItem, false);
  return true;
}

// ---- wiring a page to its toolbar ------------------------------------------------------------

void ApplyTabVisibility(Toolbar& toolbar, const Tab& tab) {
  if (!toolbar.m_hWnd) return;
  auto* custom = dynamic_cast<ScenarioTab::CustomToolbar*>(&toolbar);
  for (int command : StudyToolbarButtonCommands(toolbar)) {
    // The export group shows its selected member only, whatever the page's table says.
    if (custom && custom->ExportGroup().IsComboCommand(command)) continue;
    toolbar.SendMessage(TB_HIDEBUTTON, command, MAKELONG(!tab.IsCommandShown(command), 0));
  }
  // The loop above sees no separators, so the group's own is switched here by the command that
  // MakeTabToolbar gave it.
  toolbar.SendMessage(TB_HIDEBUTTON, kGroupSeparator, MAKELONG(!tab.IsCommandShown(kGroupSeparator), 0));
}

std::unique_ptr<Toolbar> MakeTabToolbar(Tab& tab, HWND page) {
  std::unique_ptr<Toolbar> toolbar;
  if (tab.ToolbarId() == kScenarioToolbar)
    toolbar = std::make_unique<ScenarioTab::CustomToolbar>();
  else
    toolbar = std::make_unique<Toolbar>(tab.ToolbarId());
  if (!toolbar->Create(page)) return nullptr;
  // The separator in front of the page's optional group goes and comes with the group.
  const std::vector<int> commands = toolbar->Commands();
  // Starts at 1 because the item in front is the one renamed. On the input toolbar 7118 is
  // preceded by separator number 1, which becomes kGroupSeparator; the search ends with the first
  // match.
  for (std::size_t i = 1; i < commands.size(); ++i)
    if (kStudyToolbarGroupFirst.count(commands[i])) {
      TBBUTTONINFOW info;
      info.dwMask = TBIF_COMMAND;
      info.idCommand = kGroupSeparator;
      toolbar->SendMessage(TB_SETBUTTONINFOW, commands[i - 1], reinterpret_cast<LPARAM>(&info));
      break;
    }
  // After a command the buttons show the page's tables again (a check button shows the page's
  // check, not the control's own toggle).
  Toolbar* bar = toolbar.get();
  // The Tab is held by reference, so it must outlive the toolbar. The toolbar's own address is
  // used only by a function the toolbar itself holds.
  toolbar->SetCommandSink([&tab, bar](int command) {
    const bool taken = tab.OnCommand(command);
    bar->UpdateButtons();
    return taken;
  });
  toolbar->SetUpdateSource([&tab](mfc::CCmdUI& ui) {
    const int command = static_cast<int>(ui.m_nID);
    ui.Enable(tab.IsCommandEnabled(command));
    for (const CommandMapping& m : PageCommands(tab.ToolbarId()))
      if (m.command == command && m.checkable) {
        bool checked = false;
        // The check is written only if the Tab's table holds the button.
        if (tab.IsChecked(m.button, checked)) ui.SetCheck(checked ? 1 : 0);
      }
  });
  // Comes after the separator was renamed, because visibility reaches it through its new command.
  ApplyTabVisibility(*toolbar, tab);
  toolbar->UpdateButtons();
  return toolbar;
}

RECT MakeControlPlace(Toolbar& toolbar, int command, int width) {
  RECT place{};
  if (!toolbar.m_hWnd) return place;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STYLE | TBIF_IMAGE;
  info.fsStyle = BTNS_SEP;
  info.iImage = width;  // a separator's width
  // Turns the button into a gap of the wanted width and returns where it lies, so that a control
  // can be put there. Any failure returns an empty rectangle.
  if (!toolbar.SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info)))
    return place;
  // This message takes the command itself, so no position has to be looked up first.
  if (!toolbar.SendMessage(TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&place))) return RECT{};
  return place;
}

}  // namespace ParametricStudy
