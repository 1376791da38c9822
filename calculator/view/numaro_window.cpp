/*
 * Builds the calculator's main window and ties the sheet's document, its view and the grid control
 * together. Each frame keeps a heap-allocated WindowState in its user data; FrameProc fetches it
 * for every message and frees it at WM_NCDESTROY. Menu, toolbar and context menu choices arrive as
 * WM_COMMAND and go through Command, which offers them to the view first and handles the
 * window-level ones itself. Grid events take another path, from the control through ViewSink to
 * the view. GDI+ and the keyboard hook are shared by the frames through globals, so creation and
 * destruction must stay balanced.
 */
#include "calculator/view/numaro_window.h"
#include "calculator/view/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/document_file.h"
#include "calculator/view/dialogs.h"
#include "calculator/view/report.h"
#include "calculator/view/material_window.h"
#include "calculator/view/picker_window.h"
#include "calculator/view/print.h"
#include "calculator/view/units_window.h"
#include "platform/base/text.h"
#include "platform/winapi/modal.h"
#include "platform/com/comptr.h"
#include "platform/comctl/comctl.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"

namespace numaro {
namespace {

constexpr const wchar_t* kFrameClass = L"NumaroFrame";
constexpr int kGridId = 1000;
constexpr int kToolbarId = 0xE800;
constexpr int kStatusId = 0xE801;  // also the command that shows or hides it
constexpr UINT kLargeIconsCommand = 32800;
constexpr UINT kNewCommand = 57600;
// Four command ids that lead to the same help topic. The Help menu uses the first of them, and so
// does the toolbar's Help button.
constexpr UINT kHelpCommands[] = {57667, 57670, 57669, 57671};
constexpr int kSmallIconSize = 16;

// The frames share one GDI+ start: the first starts it, the last one gone shuts it down.
int g_numaro_frames = 0;
// Filled by GdiplusStartup for the first frame and handed back to GdiplusShutdown when the count
// of frames returns to zero.
ULONG_PTR g_numaro_gdiplus_token = 0;

// The status bar's lock indicators, after the message pane: key, text while the key is on.
struct NumaroLockPane {
  // A virtual-key code, as GetKeyState expects it.
  int vk;
  const wchar_t* text;
};
// The window layer names no lock keys yet; these are the system's virtual-key codes.
constexpr NumaroLockPane kNumaroLockPanes[] = {
    {static_cast<int>(VK_CAPITAL), L"CAP"}, {static_cast<int>(VK_NUMLOCK), L"NUM"}, {static_cast<int>(VK_SCROLL), L"SCRL"}};
constexpr int kNumaroLockPaneWidth = 44;

// Live frames, whose indicators follow every key message their thread takes from its queue.
std::vector<HWND> g_numaro_frame_list;
// One WH_GETMESSAGE hook serves the frames in the list; it is set with the first frame and removed
// when the list becomes empty.
HHOOK g_numaro_key_hook = nullptr;

// Brings the panes in line with the keyboard. It can be called at any time: a frame without a
// status bar, or one already destroyed, makes GetDlgItem return null and nothing happens.
void UpdateLockIndicators(HWND frame) {
  HWND status = GetDlgItem(frame, kStatusId);
  if (status == nullptr) return;
  for (std::size_t i = 0; i < std::size(kNumaroLockPanes); ++i) {
    // The low bit of GetKeyState is the toggle state; the high bit would tell whether the key is
    // held down, which does not matter here.
    const bool on = (GetKeyState(kNumaroLockPanes[i].vk) & 1) != 0;
    const wchar_t* want = on ? kNumaroLockPanes[i].text : L"";
    wchar_t have[16] = {};
    // Pane 0 holds the message, so indicator i lives in pane i + 1. The length is asked first
    // because SB_GETTEXTW takes no buffer size: only texts of up to 15 characters fit here with
    // their terminator.
    if (LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, i + 1, 0)) < 16) SendMessageW(status, SB_GETTEXTW, i + 1, reinterpret_cast<LPARAM>(have));
    // The text is set only when it differs, since this runs for every key message and a needless
    // SB_SETTEXTW would repaint the pane each time.
    if (std::wstring(have) != want) SendMessageW(status, SB_SETTEXTW, i + 1, reinterpret_cast<LPARAM>(want));
  }
}

// The hook runs after the key state took the message in, so a lock key's toggle shows at once.
LRESULT CALLBACK NumaroKeyHook(int code, WPARAM wp, LPARAM lp) {
  const auto* m = reinterpret_cast<const MSG*>(lp);
  // A WH_GETMESSAGE hook also sees messages that are merely peeked at and stay in the queue.
  // Testing for PM_REMOVE makes each key message count once, when it is really taken.
  if (code == HC_ACTION && wp == PM_REMOVE && m != nullptr && (m->message == WM_KEYDOWN || m->message == WM_KEYUP ||
                                                              m->message == WM_SYSKEYDOWN || m->message == WM_SYSKEYUP)) {
    // The loop walks a copy, because the messages sent to the status bars could lead to a frame
    // being created or destroyed, and that changes the global list.
    const std::vector<HWND> frames = g_numaro_frame_list;
    for (HWND f : frames) UpdateLockIndicators(f);
  }
  // The call is passed on whatever the message was, so other hooks on the thread keep working.
  return CallNextHookEx(g_numaro_key_hook, code, wp, lp);
}

// The message pane takes what the indicators leave.
void SetStatusPanes(HWND status, int width) {
  const int n = static_cast<int>(std::size(kNumaroLockPanes));
  // Room for the message pane and three lock panes; another entry in kNumaroLockPanes needs a
  // larger array.
  int edges[4] = {};
  for (int i = 0; i <= n; ++i) edges[i] = std::max(0, width - (n - i) * kNumaroLockPaneWidth);
  // An edge of -1 tells the status bar to extend the last pane to its right border, so this
  // replaces the computed value.
  edges[n] = -1;
  SendMessageW(status, SB_SETPARTS, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(edges));
}

// Holds the one help handler of the process. As a local static it is built at first use, so a
// handler can be set before any window exists.
HelpHandler& NumaroHelp() {
  static HelpHandler handler;
  return handler;
}

// Reads an integer that the grid passes either by value or by reference, as 16 or 32 bits. Any
// other type, and a null reference, gives 0, so callers cannot tell those cases from a real 0.
long ArgLong(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return v.lVal;
    case VT_I2: return v.iVal;
    case VT_I4 | VT_BYREF: return v.plVal ? *v.plVal : 0;
    case VT_I2 | VT_BYREF: return v.piVal ? *v.piVal : 0;
    default: return 0;
  }
}

// Reads a numeric property of the grid by name. A failed call gives -1, which is no valid row or
// column, so callers can test for it; a result that is not an integer gives 0 through ArgLong.
long GridLong(gridkit::IGridControl* grid, const wchar_t* name) {
  VARIANT out;
  VariantInit(&out);
  if (FAILED(platform::com::InvokeByName(grid, name, DISPATCH_PROPERTYGET, nullptr, 0, &out))) return -1;
  const long v = ArgLong(out);
  VariantClear(&out);
  return v;
}

// The clipboard's text, if it holds any.
std::wstring ClipboardUnicode(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The block's size bounds the search for the terminator, so text that lacks one is not read
      // past its end. The handle belongs to the clipboard: it is unlocked here but not freed.
      const std::size_t cap = GlobalSize(data) / sizeof(wchar_t);
      std::size_t n = 0;
      while (n < cap && p[n] != 0) ++n;
      text.assign(p, n);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Routes the grid's events to the view. Arguments come in the caller's order.
class ViewSink final : public gridkit::IGridEventSink {
 public:
  // Keeps a reference to the view and a plain pointer to the grid, without taking a count on it.
  // The sink must therefore be detached from the grid before either of them goes away.
  ViewSink(CNumaroView& view, gridkit::IGridControl* grid, HWND frame) : view_(view), grid_(grid), frame_(frame) {}
  long Property(const wchar_t* name) const { return GridLong(grid_, name); }
  long MouseRow() const { return Property(L"MouseRow"); }
  long MouseCol() const { return Property(L"MouseCol"); }
  void OnGridEvent(DISPID id, VARIANT* args, UINT count) override {
    // Events whose cell or key comes in their arguments are dropped when too few arguments arrive.
    // The mouse events take their cell from the grid's MouseRow and MouseCol at the time of the
    // event instead.
    switch (id) {
      case gridkit::event::kBeforeEdit: view_.OnGridBeforeEdit(); break;
      case gridkit::event::kAfterEdit:
        if (count >= 2) view_.OnGridAfterEdit(ArgLong(args[0]), ArgLong(args[1]));
        break;
      case gridkit::event::kMouseUp:
        // Any button's release ends a drag, at the cell it happened over.
        view_.OnGridMouseUp(MouseRow(), MouseCol());
        break;
      case gridkit::event::kClick: view_.OnGridClick(MouseRow(), MouseCol()); break;
      case gridkit::event::kAfterUserResize:
        if (count >= 2) view_.OnGridAfterUserResize(ArgLong(args[0]), ArgLong(args[1]));
        break;
      case gridkit::event::kMouseDown:
        if (count >= 2)
          view_.OnGridMouseDown(static_cast<short>(ArgLong(args[0])), static_cast<short>(ArgLong(args[1])), MouseRow(), MouseCol());
        // Button 2 is the right one. The view has seen the press already, so the menu opens on
        // whatever state that left.
        if (count >= 1 && ArgLong(args[0]) == 2) OnContextMenu();
        break;
      // The view receives both the current cell and the cell under the mouse, since the two may
      // differ, for example on a double click over a heading.
      case gridkit::event::kDblClick: view_.OnGridDblClick(view_.Row(), view_.Col(), MouseRow(), MouseCol()); break;
      case gridkit::event::kMouseMove: view_.OnGridMouseMove(MouseRow(), MouseCol()); break;
      case gridkit::event::kKeyDown:
        if (count >= 1) view_.OnGridKeyDown(static_cast<int>(ArgLong(args[0])));
        break;
      case gridkit::event::kKeyUp:
        if (count >= 1) view_.OnGridKeyUp(static_cast<int>(ArgLong(args[0])));
        break;
      default: break;
    }
  }

 private:
  // The context menu of the cell under the mouse, with the items that apply there.
  void OnContextMenu() {
    const long row = MouseRow(), col = MouseCol();
    // Rows 0 and 1 and column 0 get no menu. The test also catches the -1 that a failed property
    // read returns.
    if (row < 2 || col < 1) return;
    // The cell is made current before PreparePopup is asked, so that the items it lists and the
    // command chosen later concern the clicked cell and not the one selected before.
    view_.SetCurrent(row, col);
    HMENU popup = CreatePopupMenu();
    for (int id : view_.PreparePopup()) {
      if (id == 0) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      else if (id == command::delete_block_popup) AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(id), L"Delete block");
      else if (id == command::start_link_popup) AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(id), L"Link from a cell");
      else AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(id), L"Remove the relation");
    }
    POINT at{};
    GetCursorPos(&at);
    // Without TPM_RETURNCMD the choice is posted to the frame as WM_COMMAND, so it reaches Command
    // like a choice from the menu bar. The popup is attached to no window and has to be destroyed
    // by hand.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, frame_, nullptr);
    DestroyMenu(popup);
  }

  CNumaroView& view_;
  gridkit::IGridControl* grid_;
  HWND frame_;
};

// What one frame needs for its lifetime. The document and the units belong to the caller of
// CreateCalculatorWindow and must outlive the window; the grid is a counted reference released at
// WM_NCDESTROY. The struct must not move, because the picker and the view's callbacks hold
// pointers to its members.
struct WindowState {
  CNumaroDoc* doc = nullptr;
  CUnitMain* units = nullptr;
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CNumaroView> view;
  std::unique_ptr<ViewSink> sink;
  std::filesystem::path path;  // the document's file, empty until saved or opened
  std::wstring folder;         // where the file dialogs start
  std::vector<std::string> kind_titles;  // menu ids kind_command_first + i
  bool large_icons = false;
  HIMAGELIST images = nullptr;       // the toolbar's pictures
  std::vector<HBITMAP> bitmaps;      // owned, one per picture in the list
  // May name a window that has been closed since, so it is tested with IsWindow before each use.
  HWND picker = nullptr;  // the picker last opened
  bool module_help = false;  // the discharge module's help topic, since the picker last previewed it
  std::int32_t database_selector = 0;  // the command line's: the material dialog opens that database
  boost::shared_ptr<EDB::IUIEngineeringDatabase> database;  // made at the first material command
  std::unique_ptr<RecentFileList> recent;  // the sheets opened or saved last, in the File menu
};

// Kind entries of the Insert menu are numbered from here in the order they are added: id 40003
// stands for kind_titles[3]. Command tests this range before module_command, so the kinds have to
// stay below 999 for 40999 to keep its meaning.
constexpr UINT kind_command_first = 40000;
constexpr UINT module_command = 40999;
constexpr UINT open_command = 57601;

// A file name from the system's file dialog; empty when cancelled. The filter is in the file
// dialog's form, "Name|*.ext|||": each "|" ends a part.
std::filesystem::path AskFile(HWND owner, bool save, std::wstring_view filter, const std::wstring& folder) {
  wchar_t name[1024] = {};
  // The filter is turned into the form the system wants, strings separated by null characters with
  // an empty one at the end. "Workbooks (*.xlsx)|*.xlsx||" becomes the name, a null, the pattern
  // and two nulls; a std::wstring can hold these, while a plain string copy would stop at the
  // first.
  std::wstring parts(filter);
  for (auto& c : parts)
    if (c == L'|') c = L'\0';
  parts.push_back(L'\0');
  OPENFILENAMEW ofn;
  ofn.hwndOwner = owner;
  if (!folder.empty()) ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrFilter = parts.c_str();
  // The buffer starts empty, so the dialog proposes no name, and it receives the full path.
  ofn.lpstrFile = name;
  ofn.nMaxFile = 1024;
  ofn.Flags = 6;  // hide read-only, ask before overwriting
  const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // A cancelled dialog and a failed one look the same to callers: both give an empty path.
  return ok ? platform::PathFromWide(name) : std::filesystem::path();
}

constexpr wchar_t sheet_filter[] = L"Doridozove Dovudurore Files (*.qjc)|*.qjc|||";
constexpr wchar_t report_filter[] = L"Workbooks (*.xlsx)|*.xlsx||";
constexpr wchar_t print_filter[] = L"Printed pages (*.png)|*.png||";
constexpr UINT kPrintCommand = 57607, kPrintDirectCommand = 57608, kPrintPreviewCommand = 57609;

// The picker's OK: its kinds go in at the current row, one below the other; then its lists are
// emptied and it closes unless kept open.
void OnFormulasChosen(WindowState& state) {
  HWND picker = state.picker;
  // The message may arrive after the picker was closed, and then there is nothing left to read
  // from it.
  if (picker == nullptr || !IsWindow(picker)) return;
  // The choice is read before the selection is cleared and before the window can be destroyed, as
  // both would lose it.
  const auto [formulas, modules] = PickerChosenTitles(picker);
  InsertChosenKinds(*state.view, formulas, modules);
  PickerClearSelection(picker);
  if (!PickerKeepsOpen(picker)) DestroyWindow(picker);
}

void BuildToolbar(HWND frame, WindowState& state);
void LayOut(HWND frame);

void ShowRecentFiles(HWND frame, WindowState& state);

// "name.qjc - Numaro", "Untitled - Numaro" for a sheet never saved.
std::wstring SheetName(const WindowState& state) {
  return state.path.empty() ? std::wstring(L"Untitled") : platform::WidePath(state.path.filename());
}

void UpdateTitle(HWND h, const WindowState& state) {
  SetWindowTextW(h, (SheetName(state) + L" - Numaro").c_str());
}

// Saves the sheet under its file, or under a name asked for (always with `ask_name`); a file
// chosen that exists already is replaced only when the user agrees. True when it was saved.
bool SaveSheet(HWND h, WindowState& state, bool ask_name) {
  std::filesystem::path path = state.path;
  if (path.empty() || ask_name) {
    path = AskFile(h, true, sheet_filter, state.folder);
    if (path.empty()) return false;
    // The error_code form does not throw; when the check itself fails, the file counts as not
    // existing and the save goes on to report its own failure.
    std::error_code error;
    if (std::filesystem::exists(path, error) &&
        MessageBoxW(h, (platform::WidePath(path) + L" already exists.\nDo you want to replace it?").c_str(), L"Numaro",
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return false;
  }
  if (!state.doc->OnSaveDocument(path)) {
    MessageBoxW(h, (L"The sheet could not be saved as " + platform::WidePath(path) + L".").c_str(), L"Numaro",
                MB_OK | MB_ICONWARNING);
    return false;
  }
  state.path = path;
  // Clearing the flag also matters to SaveModified, which would otherwise ask again about edits
  // that are already in the file.
  state.view->SetModifiedFlag(false);
  state.recent->Add(path);
  ShowRecentFiles(h, state);
  UpdateTitle(h, state);
  return true;
}

// The question before an edited sheet is given up: Yes saves it (and a failed or cancelled
// save keeps it), No gives it up, Cancel keeps it. True when the caller may go on.
bool SaveModified(HWND h, WindowState& state) {
  // Before the view exists, or with no edits pending, there is nothing to lose and no question is
  // shown.
  if (!state.view || !state.view->IsModified()) return true;
  const int answer = MessageBoxW(h, (L"Save changes to " + SheetName(state) + L"?").c_str(), L"Numaro",
                                 MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  return SaveSheet(h, state, false);
}

// Does not ask about unsaved edits; Command calls SaveModified before it gets here, and any other
// caller has to decide that for itself. On failure `why` comes from the document's reader.
bool OpenSheet(HWND h, WindowState& state, const std::filesystem::path& path, std::string* why) {
  // The file is read into a separate document first, so one that cannot be read leaves the open
  // sheet untouched. On success its contents are moved into the existing object, because the view
  // was built on that object and must keep finding the document there.
  CNumaroDoc loaded;
  if (!loaded.OnOpenDocument(path, why)) return false;
  *state.doc = std::move(loaded);
  state.path = path;
  // The view is rebuilt from the new contents first and the modified flag cleared afterwards, so
  // that nothing done during the update leaves the sheet marked as edited.
  state.view->OnInitialUpdate();
  state.view->SetModifiedFlag(false);
  state.recent->Add(path);
  ShowRecentFiles(h, state);
  UpdateTitle(h, state);
  return true;
}

// The picker opens at a sheet row.
void OnInsertFormula(HWND h, WindowState& state) {
  // The picker gets the address of module_help and reports its last preview through it, which is
  // how FrameHelpTopic learns the topic even after the picker has closed.
  if (state.view->Row() >= 2) state.picker = CreatePickerWindow(h, &state.module_help);
}

void OnEditCopy(WindowState& state) { platform::com::InvokeByName(state.grid, L"Copy", DISPATCH_METHOD, nullptr, 0, nullptr); }

void OnEditCut(HWND h, WindowState& state) {
  // The selection runs from the current cell to RowSel and ColSel. If either of these cannot be
  // read, GridLong gives -1 and the current row or column stands in, which leaves that direction
  // one cell wide.
  const long r1 = GridLong(state.grid, L"Row"), c1 = GridLong(state.grid, L"Col");
  const long r2 = GridLong(state.grid, L"RowSel"), c2 = GridLong(state.grid, L"ColSel");
  // The text goes to the clipboard only when the cut goes through.
  BSTR clip = nullptr;
  // The text is fetched before the cut, while the cells still hold it. The _bstr_t takes the
  // string over without copying (the false argument) and frees it on leaving the function.
  state.grid->get_Clip(&clip);
  _bstr_t text(clip, false);
  if (state.view->CutSelection(r1, c1, r2 < 0 ? r1 : r2, c2 < 0 ? c1 : c2) && OpenClipboard(h)) {
    EmptyClipboard();
    const std::wstring w = text.str();
    // The size covers the terminating null, which CF_UNICODETEXT requires. The clipboard needs
    // movable memory.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
      std::copy(w.c_str(), w.c_str() + w.size() + 1, p);
      GlobalUnlock(mem);
      // Once SetClipboardData succeeds the memory belongs to the system and must not be freed;
      // only a refused block is still ours.
      if (SetClipboardData(CF_UNICODETEXT, mem) == nullptr) GlobalFree(mem);
    }
    CloseClipboard();
  }
}

void OnEditPaste(HWND h, WindowState& state) {
  const std::wstring text = ClipboardUnicode(h);
  if (!text.empty()) state.view->PasteText(text);
  state.view->SetModifiedFlag(true);
}

void OnFileSave(HWND h, WindowState& state) { SaveSheet(h, state, false); }
void OnFileSaveAs(HWND h, WindowState& state) { SaveSheet(h, state, true); }

void OnMaterial(HWND h, WindowState& state) {
  CNumaroView& view = *state.view;
  // The command is tested again here because only the menu item is greyed out. The toolbar button
  // stays enabled and can send the command from any cell.
  if (!view.CommandEnabled(command::material)) return;
  // The cell is noted before the dialog runs, so the value goes to the parameter the command was
  // given for.
  const long row = view.Row(), col = view.Col();
  const CParameter* p = state.doc->BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  if (p == nullptr) return;
  // The database handle is made once and kept; every dialog opens it anew.
  if (!state.database) state.database = EDB::DataBaseInstance();
  if (!state.database) return;
  const MaterialRequest request{state.database, state.database_selector, p->m_nMaterialProperty,
                                p->m_strLabel, state.units};
  // The value, in the database's units, goes into the parameter.
  if (const auto value = RunMaterialDialog(h, request)) view.ApplyMaterialValue(row, col, *value);
}

// Carries out a command by id. The view has the first say, and an id it accepts goes no further;
// the chain below sees just the ids it declined. An id that matches nothing is ignored.
void Command(HWND h, WindowState& state, UINT id) {
  CNumaroView& view = *state.view;
  if (view.OnCommand(static_cast<int>(id))) return;
  if (std::find(std::begin(kHelpCommands), std::end(kHelpCommands), id) != std::end(kHelpCommands)) {
    ShowHelpTopic("hlp_calculator");
    return;
  }
  if (id == static_cast<UINT>(kStatusId)) {
    HWND status = GetDlgItem(h, kStatusId);
    // Hiding or showing the bar changes the room left for the grid, hence the layout call after
    // it.
    ShowWindow(status, IsWindowVisible(status) ? SW_HIDE : SW_SHOW);
    LayOut(h);
    return;
  }
  if (id == kLargeIconsCommand) {
    state.large_icons = !state.large_icons;
    BuildToolbar(h, state);
    LayOut(h);
    return;
  }
  if (id == kNewCommand) {
    // The new sheet is assigned into the same document object that the view refers to. The path is
    // cleared as well, so the next save asks for a name instead of overwriting the previous file.
    if (!SaveModified(h, state)) return;
    *state.doc = CNumaroDoc();
    state.path.clear();
    view.OnInitialUpdate();
    view.SetModifiedFlag(false);
    UpdateTitle(h, state);
    return;
  }
  if (id >= kind_command_first && id < kind_command_first + state.kind_titles.size()) {
    // The range test above keeps the index inside kind_titles, whose order MakeMenu fixed when it
    // gave out the ids.
    InsertChosenKinds(view, {state.kind_titles[id - kind_command_first]}, {});
  } else if (id == module_command) {
    InsertChosenKinds(view, {}, {ModuleTitle()});
  } else if (id == command::save) {
    OnFileSave(h, state);
  } else if (id == command::save_as) {
    OnFileSaveAs(h, state);
  } else if (id == open_command ||
             (id >= RecentFileList::kFirstCommand && id < RecentFileList::kFirstCommand + state.recent->Files().size())) {
    const bool recent = id != open_command;
    // The recent entry's file is taken before the question: saving may reorder the list.
    const std::filesystem::path chosen = recent ? state.recent->Files()[id - RecentFileList::kFirstCommand] : std::filesystem::path();
    // The question about unsaved edits comes before the file dialog, so answering Cancel ends the
    // command with nothing changed.
    if (!SaveModified(h, state)) return;
    const std::filesystem::path path = recent ? chosen : AskFile(h, false, sheet_filter, state.folder);
    if (path.empty()) return;
    std::string why;
    if (!OpenSheet(h, state, path, &why)) {
      MessageBoxW(h, platform::FromUtf8("The file cannot be read: " + why).c_str(), L"Numaro", MB_OK);
      // A recent file that can no longer be read leaves the list.
      if (recent) {
        state.recent->Remove(path);
        ShowRecentFiles(h, state);
      }
      return;
    }
  } else if (id == 32773 || id == command::insert_formula) {
    OnInsertFormula(h, state);
  } else if (id == command::copy) {
    OnEditCopy(state);
  } else if (id == command::cut) {
    OnEditCut(h, state);
  } else if (id == command::paste) {
    OnEditPaste(h, state);
  } else if (id == command::material) {
    OnMaterial(h, state);
  } else if (id == command::units_dialog) {
    RunUnitsDialog(*state.units);
    view.RefreshValuesAfterUnitChange();  // whatever the dialog returned
  } else if (id == kPrintCommand || id == kPrintDirectCommand) {
    // The pages go to pictures: beside the sheet's file when printing directly, else where asked.
    std::filesystem::path stem = state.path;
    // The printer is given a name without extension. Printing directly turns "tank.qjc" into
    // "tank" beside the sheet; a sheet never saved has no such place, so its file is asked for as
    // with the ordinary Print command.
    if (!stem.empty()) stem.replace_extension();
    if (stem.empty() || id == kPrintCommand) {
      stem = AskFile(h, true, print_filter, state.folder);
      if (stem.empty()) return;
      // A name entered as "out.png" becomes "out". Another extension stays part of the name.
      if (stem.extension() == ".png") stem.replace_extension();
    }
    const std::string title = state.path.empty() ? std::string("Untitled") : state.path.filename().string();
    if (PrintSheet(state.grid, title, stem).empty())
      MessageBoxW(h, L"The pages cannot be written.", L"Numaro", MB_OK);
  } else if (id == kPrintPreviewCommand) {
    ShowPrintPreview(h, state.grid, state.path.empty() ? std::string("Untitled") : state.path.filename().string());
  } else if (id == command::report) {
    const std::filesystem::path path = AskFile(h, true, report_filter, state.folder);
    if (!path.empty()) WriteReport(*state.doc, state.path.string(), path);
  }
}

// Runs each time a popup opens, with that popup as `menu`. Ids that it does not contain are simply
// not found by EnableMenuItem and CheckMenuItem, so the same code serves every menu.
void UpdateMenu(HWND frame, WindowState& state, HMENU menu) {
  for (int id : {command::save, command::delete_block, command::start_link, command::remove_relation, command::material})
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (state.view->CommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
  for (int id = command::unit_system_first; id <= command::unit_system_last; ++id) {
    const int checked = state.view->UnitSystemChecked(id);
    // A negative answer from the view leaves the item's check mark as it is.
    if (checked >= 0) CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
  const bool status_shown = IsWindowVisible(GetDlgItem(frame, kStatusId));
  CheckMenuItem(menu, static_cast<UINT>(kStatusId), MF_BYCOMMAND | (status_shown ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, kLargeIconsCommand, MF_BYCOMMAND | (state.large_icons ? MF_CHECKED : MF_UNCHECKED));
}

// The toolbar's buttons in order; 0 is a separator. Pictures come from the bitmap library.
struct ToolbarEntry {
  int id;
  const wchar_t* text;
  const wchar_t* picture;
};
const ToolbarEntry kToolbarEntries[] = {{static_cast<int>(kNewCommand), L"New", L"IDB_A_NEW"},
                                        {static_cast<int>(open_command), L"Open", L"IDB_A_OPEN"},
                                        {command::save, L"Save", L"IDB_A_SAVE"},
                                        {0, nullptr, nullptr},
                                        {command::cut, L"Cut", L"IDB_A_CUT"},
                                        {command::copy, L"Copy", L"IDB_A_COPY"},
                                        {command::paste, L"Paste", L"IDB_A_PASTE"},
                                        {0, nullptr, nullptr},
                                        {32773, L"New formula", L"IDB_A_CALC_NEWFORMULA"},
                                        {command::delete_block, L"Delete formula", L"IDB_A_CALC_DELFORMULA"},
                                        {command::insert_row, L"Add row", L"IDB_A_CALC_ADDROW"},
                                        {command::delete_row, L"Delete row", L"IDB_A_CALC_DELROW"},
                                        {command::start_link, L"Add relation", L"IDB_A_CALC_ADDREL"},
                                        {command::remove_relation, L"Delete relation", L"IDB_A_CALC_DELREL"},
                                        {command::material, L"Material", L"IDB_DB_EDB"},
                                        {command::units_dialog, L"Units", L"IDB_DB_UNITS"},
                                        {0, nullptr, nullptr},
                                        {57667, L"Help", L"IDB_DB_HELP"}};

// A PNG of the bitmap library as a bitmap on white; null when it is missing or does not decode.
HBITMAP LoadToolbarPicture(const std::wstring& name, int size) {
  HMODULE library = znq_res::GetBitmapsResDLL();
  if (library == nullptr) return nullptr;
  const std::wstring resource = znq_res::FindBitmapNameRC(name, 0, size);
  HRSRC found = FindResourceW(library, resource.c_str(), L"PNG");
  if (found == nullptr) return nullptr;
  const DWORD bytes = SizeofResource(library, found);
  const void* data = LockResource(LoadResource(library, found));
  if (data == nullptr || bytes == 0) return nullptr;
  Gdiplus::Bitmap picture(static_cast<const std::uint8_t*>(data), bytes);
  if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0) return nullptr;
  HBITMAP out = nullptr;
  // The colour fills what is transparent in the PNG, as the plain bitmap is drawn on that
  // background.
  if (picture.GetHBITMAP(Gdiplus::Color(255, 255, 255), &out) != Gdiplus::Ok) return nullptr;
  return out;
}

// Meant for the end of the frame, after the toolbar window is gone. The members are reset, so a
// second call does nothing.
void DropToolbarPictures(WindowState& state) {
  for (HBITMAP b : state.bitmaps) DeleteObject(b);
  state.bitmaps.clear();
  if (state.images != nullptr) ImageList_Destroy(state.images);
  state.images = nullptr;
}

// Save goes only while the sheet holds unsaved edits.
void SyncSaveButton(HWND frame, const CNumaroView& view) {
  HWND toolbar = GetDlgItem(frame, kToolbarId);
  if (toolbar != nullptr)
    SendMessageW(toolbar, TB_ENABLEBUTTON, static_cast<WPARAM>(command::save), MAKELPARAM(view.IsModified() ? TRUE : FALSE, 0));
}

// (Re)builds the toolbar's pictures at the normal or the next larger size, and its buttons:
// a button whose picture is missing shows its text instead, so it stays usable.
void BuildToolbar(HWND frame, WindowState& state) {
  HWND toolbar = GetDlgItem(frame, kToolbarId);
  if (toolbar == nullptr) return;
  const int size = state.large_icons ? znq_res::GetNextBitmapsSize(kSmallIconSize) : kSmallIconSize;
  // The old list and bitmaps are set aside and released at the very end, because the toolbar goes
  // on using them until TB_SETIMAGELIST gives it the new list.
  HIMAGELIST old_images = state.images;
  std::vector<HBITMAP> old_bitmaps = std::move(state.bitmaps);
  state.bitmaps.clear();
  state.images = ImageList_Create(size, size, ILC_COLOR32, 0, 10);
  while (SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(toolbar, TB_DELETEBUTTON, 0, 0);
  std::vector<TBBUTTON> list;
  for (const ToolbarEntry& e : kToolbarEntries) {
    TBBUTTON button;
    button.idCommand = e.id;
    // The rebuilt Save button takes its state from the view, as the deleted one's state is lost.
    // While the view does not exist yet, at the first build, Save starts disabled.
    button.fsState = e.id == command::save && !(state.view && state.view->IsModified()) ? 0 : TBSTATE_ENABLED;
    button.fsStyle = BTNS_SEP;
    button.iBitmap = 0;
    if (e.text != nullptr) {
      button.iBitmap = -2;  // no picture
      button.fsStyle = BTNS_BUTTON;
      if (HBITMAP picture = LoadToolbarPicture(e.picture, size)) {
        state.bitmaps.push_back(picture);
        // The index comes from the image list and not from the table's position: if the second
        // picture is missing, the third gets index 1 and still matches its button.
        button.iBitmap = ImageList_Add(state.images, picture, nullptr);
      } else {
        button.fsStyle = static_cast<BYTE>(BTNS_BUTTON | BTNS_SHOWTEXT);
        button.iString = reinterpret_cast<INT_PTR>(e.text);
      }
    }
    list.push_back(button);
  }
  // The sizes and the image list are set before the buttons are added, and TB_AUTOSIZE comes last
  // so the bar takes its height from the finished content. The frame is not laid out here; Command
  // does that afterwards.
  SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(size, size));
  SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(size + 2, size + 2));
  SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(state.images));
  SendMessageW(toolbar, TB_ADDBUTTONSW, list.size(), reinterpret_cast<LPARAM>(list.data()));
  SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
  for (HBITMAP b : old_bitmaps) DeleteObject(b);
  if (old_images != nullptr) ImageList_Destroy(old_images);
}

// The help topic for a help request: the material dialog's while it is open, else the
// discharge module's while the picker last previewed it (closed or not), else the calculator's.
const char* FrameHelpTopic(const WindowState& state) {
  if (MaterialWindowOpen()) return "hlp_calculator_from_EDB";
  if (state.module_help) return "hlp_calculator_tank_evacuation";
  return "hlp_calculator";
}

// The toolbar with the sheet's commands and the status bar's message pane.
void MakeBars(HWND frame, WindowState& state) {
  InitCommonControls();
  CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS, 0, 0,
                  0, 0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbarId)), nullptr, nullptr);
  // The toolbar must be told the size of TBBUTTON before any button is added, so this precedes
  // BuildToolbar.
  SendMessageW(GetDlgItem(frame, kToolbarId), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  BuildToolbar(frame, state);
  HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), nullptr, nullptr);
  RECT client{};
  GetClientRect(frame, &client);
  SetStatusPanes(status, client.right);
  SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Ready"));
  UpdateLockIndicators(frame);
}

// The File menu's fixed items; the recent files follow them after a separator.
constexpr int kFileMenuFixedItems = 7;

void ShowRecentFiles(HWND frame, WindowState& state) {
  // Relies on File being the first popup of the menu bar and on its first kFileMenuFixedItems
  // entries being the fixed ones. The rest is deleted always at position 7, since the following
  // items move up: with two recent files that is a separator and two entries, three deletions. A
  // fixed item added in MakeMenu has to be counted in the constant.
  HMENU file = GetSubMenu(GetMenu(frame), 0);
  if (file == nullptr) return;
  while (GetMenuItemCount(file) > kFileMenuFixedItems) DeleteMenu(file, static_cast<UINT>(kFileMenuFixedItems), MF_BYPOSITION);
  if (state.recent->Files().empty()) return;
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  // The id's offset from kFirstCommand is the index into Files(), which Command uses to find the
  // file again. The menu must therefore be rebuilt whenever the list changes.
  for (std::size_t i = 0; i < state.recent->Files().size(); ++i)
    AppendMenuW(file, MF_STRING, RecentFileList::kFirstCommand + i, state.recent->MenuText(i).c_str());
}

// Builds the menu bar and, along the way, fills state.kind_titles, so it should run once per
// state. The popups become part of the bar and are destroyed with it.
HMENU MakeMenu(WindowState& state) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, open_command, L"&Open...");
  AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(command::save), L"&Save");
  AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(command::save_as), L"Save &as...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(command::report), L"&Report to a workbook...");
  AppendMenuW(file, MF_STRING, kPrintCommand, L"&Print...");
  AppendMenuW(file, MF_STRING, kPrintPreviewCommand, L"Print pre&view");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, static_cast<UINT_PTR>(command::cut), L"Cu&t");
  AppendMenuW(edit, MF_STRING, static_cast<UINT_PTR>(command::copy), L"&Copy");
  AppendMenuW(edit, MF_STRING, static_cast<UINT_PTR>(command::paste), L"&Paste");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  HMENU insert = CreatePopupMenu();
  AppendMenuW(insert, MF_STRING, 32773, L"&New formula...");
  AppendMenuW(insert, MF_SEPARATOR, 0, nullptr);
  for (const PickerGroup& group : FormulaPickerTree()) {
    HMENU sub = CreatePopupMenu();
    for (const std::string& title : group.titles) {
      if (group.modules) {
        // Module entries share one command, which inserts ModuleTitle(), so they take no place in
        // kind_titles and use up no id of the kinds' range.
        AppendMenuW(sub, MF_STRING, module_command, platform::FromUtf8(title).c_str());
        continue;
      }
      // The id is taken from the list's size before the title is appended, so the first title gets
      // 40000 and the numbering runs on across the groups.
      const auto id = kind_command_first + static_cast<UINT>(state.kind_titles.size());
      state.kind_titles.push_back(title);
      AppendMenuW(sub, MF_STRING, id, platform::FromUtf8(title).c_str());
    }
    AppendMenuW(insert, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), platform::FromUtf8(group.name).c_str());
  }
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(insert), L"&Insert");
  HMENU sheet = CreatePopupMenu();
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::insert_row), L"Insert &row");
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::delete_row), L"&Delete row");
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::delete_block), L"Delete &block");
  AppendMenuW(sheet, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::start_link), L"&Link from a cell");
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::remove_relation), L"Re&move the relation");
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::material), L"Value from a &material...");
  AppendMenuW(sheet, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(sheet, MF_STRING, static_cast<UINT_PTR>(command::calculate_modules), L"&Calculate modules");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sheet), L"&Sheet");
  HMENU units = CreatePopupMenu();
  // At most six unit systems get an entry, each with the id unit_system_first plus its index, the
  // range in which UpdateMenu sets the check marks.
  for (int i = 0; i < state.units->m_pSystems->GetCount() && i < 6; ++i)
    AppendMenuW(units, MF_STRING, static_cast<UINT_PTR>(command::unit_system_first + i),
                platform::FromUtf8(state.units->m_pSystems->GetAt(i)->GetName()).c_str());
  AppendMenuW(units, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(units, MF_STRING, static_cast<UINT_PTR>(command::units_dialog), L"Unit &systems...");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(units), L"&Units");
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kLargeIconsCommand, L"&Large icons");
  AppendMenuW(view, MF_STRING, static_cast<UINT_PTR>(kStatusId), L"&Status bar");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kHelpCommands[0], L"&Help topics");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  return bar;
}

// Repeats the layout without a real size change by sending WM_SIZE with the present client size.
// It is used when a bar changes its height or visibility.
void LayOut(HWND frame) {
  RECT client{};
  GetClientRect(frame, &client);
  SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for messages during CreateWindowExW, before the state is attached, and again after
  // WM_NCDESTROY has cleared it. The handlers that need the state test for this, and many also
  // wait for the view, which is made last.
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_SIZE && state != nullptr && state->grid != nullptr) {
    // Toolbar on top, status bar below (while shown), the grid between them.
    HWND toolbar = GetDlgItem(h, kToolbarId), status = GetDlgItem(h, kStatusId), grid = GetDlgItem(h, kGridId);
    if (toolbar != nullptr) SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    if (status != nullptr) {
      // The status bar places itself at the bottom of its parent on receiving WM_SIZE; its panes
      // are then recomputed for the new width.
      SendMessageW(status, WM_SIZE, wp, lp);
      SetStatusPanes(status, LOWORD(lp));
    }
    RECT t{}, b{};
    if (toolbar != nullptr) GetWindowRect(toolbar, &t);
    if (status != nullptr && IsWindowVisible(status)) GetWindowRect(status, &b);
    // A missing or hidden bar leaves its rectangle zero and takes no height. With a client area of
    // 1000 by 600, a toolbar of 30 and a status bar of 22, the grid starts at 30 and is 548 high;
    // a minimized frame would give a negative height, which is cut to 0.
    const int top = t.bottom - t.top, bottom = b.bottom - b.top;
    if (grid != nullptr) MoveWindow(grid, 0, top, LOWORD(lp), std::max(0, HIWORD(lp) - top - bottom), TRUE);
  }
  if (msg == WM_NOTIFY && lp != 0) {
    // The toolbar's tips name its buttons.
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
    if (info->hdr.code == TTN_NEEDTEXTW)
      for (const ToolbarEntry& e : kToolbarEntries)
        if (e.text != nullptr && static_cast<UINT_PTR>(e.id) == info->hdr.idFrom) {
          // The table's text outlives the message, as the tooltip reads it after the handler
          // returns. The cast is there because the field is not const.
          info->lpszText = const_cast<wchar_t*>(e.text);
          return 0;
        }
  }
  if (msg == WM_IDLEUPDATECMDUI) {
    UpdateLockIndicators(h);
    return 0;
  }
  if (msg == WM_HELP && state != nullptr) {
    ShowHelpTopic(FrameHelpTopic(*state));
    return TRUE;
  }
  if (msg == WM_COMMAND && state != nullptr && state->view) {
    Command(h, *state, LOWORD(wp));
    return 0;
  }
  // Other values of wp with this message are left to the default procedure; 1 is the one that
  // means the choice is to be inserted.
  if (msg == kPickerChosenMessage && wp == 1 && state != nullptr && state->view) {
    OnFormulasChosen(*state);
    return 0;
  }
  if (msg == WM_INITMENUPOPUP && state != nullptr && state->view) {
    UpdateMenu(h, *state, reinterpret_cast<HMENU>(wp));
    return 0;
  }
  if (msg == WM_CLOSE && state != nullptr && state->view) {
    // Closing the window gives up the sheet: the save question first.
    if (!SaveModified(h, *state)) return 0;
    DestroyWindow(h);
    return 0;
  }
  if (msg == WM_NCDESTROY && state != nullptr) {
    // The teardown order matters. The state is unhooked from the window first, then the sink from
    // the grid, so that no event reaches a deleted view; the view goes before the grid it points
    // to is released. The child windows are gone by now, so the toolbar's pictures are no longer
    // in use.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    if (state->grid != nullptr) state->grid->SetDirectSink(nullptr);
    state->view.reset();
    state->sink.reset();
    if (state->grid != nullptr) state->grid->Release();
    DropToolbarPictures(*state);
    delete state;
    std::erase(g_numaro_frame_list, h);
    if (g_numaro_frame_list.empty() && g_numaro_key_hook != nullptr) {
      UnhookWindowsHookEx(g_numaro_key_hook);
      g_numaro_key_hook = nullptr;
    }
    // Counts down just for frames that had a state, which matches the place where
    // CreateCalculatorWindow counts up.
    if (--g_numaro_frames == 0) Gdiplus::GdiplusShutdown(g_numaro_gdiplus_token);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

void SetHelpHandler(HelpHandler handler) { NumaroHelp() = std::move(handler); }

void ShowHelpTopic(const std::string& topic) {
  // Until a handler is set, help requests do nothing.
  if (NumaroHelp()) NumaroHelp()(topic);
}

// Creates a frame with its bars, grid and view. The frame must be destroyed before `doc` and
// `units`. The returned view and grid are borrowed pointers that become invalid with the frame; on
// failure the returned handles are empty.
CalculatorWindow CreateCalculatorWindow(CNumaroDoc& doc, CUnitMain& units, int width, int height,
                                        const std::string& folder, std::int32_t database, const std::wstring& profile) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FrameProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kFrameClass;
  // For a second window this fails because the class exists already. The result is ignored on
  // purpose, as the class registered first is the one wanted.
  RegisterClassExW(&wc);
  CalculatorWindow out;
  out.frame = CreateWindowExW(0, kFrameClass, L"Numaro", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width, height,
                              nullptr, nullptr, nullptr, nullptr);
  if (out.frame == nullptr) return out;
  RECT client{};
  GetClientRect(out.frame, &client);
  // GDI+ has to run before MakeBars, which decodes the toolbar's pictures.
  if (g_numaro_frames++ == 0) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&g_numaro_gdiplus_token, &input, nullptr);
  }
  auto* state = new WindowState;
  state->doc = &doc;
  state->units = &units;
  state->database_selector = database;
  // Only a folder that exists is offered to the file dialogs; any other text is ignored.
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) state->folder = platform::FromUtf8(folder);
  // From here on the frame owns the state, and destroying the window is the way to free it.
  SetWindowLongPtrW(out.frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  SetMenu(out.frame, MakeMenu(*state));
  state->recent = std::make_unique<RecentFileList>(profile);
  state->recent->Load();
  ShowRecentFiles(out.frame, *state);
  g_numaro_frame_list.push_back(out.frame);
  if (g_numaro_key_hook == nullptr)
    g_numaro_key_hook = SetWindowsHookExW(WH_GETMESSAGE, &NumaroKeyHook, nullptr, GetCurrentThreadId());
  MakeBars(out.frame, *state);
  // The client area is measured again because the menu set above has taken part of it.
  GetClientRect(out.frame, &client);
  if (FAILED(gridkit::CreateGridWindow(out.frame, kGridId, RECT{0, 0, client.right, client.bottom}, &state->grid))) {
    // WM_NCDESTROY frees the state and undoes the frame count, the list entry and the hook, so
    // nothing else needs cleaning up here. It copes with a state that has no view or grid yet.
    DestroyWindow(out.frame);
    return {};
  }
  out.grid_window = GetDlgItem(out.frame, kGridId);
  state->view = std::make_unique<CNumaroView>(doc, units, state->grid);
  state->sink = std::make_unique<ViewSink>(*state->view, state->grid, out.frame);
  // Events start to flow with this call, so the view and the sink have to exist before it.
  state->grid->SetDirectSink(state->sink.get());
  state->view->SetAsk([frame = out.frame](const std::string& text, const std::string& caption, bool ok_cancel) {
    return MessageBoxW(frame, platform::FromUtf8(text).c_str(), platform::FromUtf8(caption).c_str(),
                       ok_cancel ? MB_OKCANCEL : MB_OK) == IDOK;
  });
  // The callbacks stored in the view keep plain pointers to the view and to the state's picker
  // member. Both stay valid as long as the callbacks do, since the view is destroyed before the
  // state.
  state->view->on_modified = [frame = out.frame, view = state->view.get()] { SyncSaveButton(frame, *view); };
  // The address of the member is captured, not its value, so the callback finds the picker opened
  // last and not the null handle present now.
  state->view->close_picker = [picker = &state->picker] {
    if (*picker != nullptr && IsWindow(*picker) && !PickerKeepsOpen(*picker)) DestroyWindow(*picker);
  };
  state->view->OnInitialUpdate();
  SyncSaveButton(out.frame, *state->view);
  out.view = state->view.get();
  out.grid = state->grid;
  UpdateTitle(out.frame, *state);
  // The WM_SIZE messages sent earlier came before the grid existed and did no layout, so one is
  // sent now to place the grid between the bars.
  SendMessageW(out.frame, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  return out;
}

// Opens a file in an existing window and replaces its sheet without the save question. A window
// that was never created or is already destroyed yields no state and is reported through `why`,
// which may be null for that case.
bool OpenCalculatorFile(const CalculatorWindow& window, const std::filesystem::path& path, std::string* why) {
  auto* state = window.frame ? reinterpret_cast<WindowState*>(GetWindowLongPtrW(window.frame, GWLP_USERDATA)) : nullptr;
  if (state == nullptr || !state->view) {
    if (why) *why = "no calculator window";
    return false;
  }
  return OpenSheet(window.frame, *state, path, why);
}

// Fills the sheet by the same calls that user input makes. The coordinates count on an empty sheet
// and on blocks of two rows one below the other: rows 2 and 3, 4 and 5, then 6 and 7. The three
// classes must be in the catalogue, as the lookups are dereferenced directly.
void FillSampleSheet(CNumaroView& view) {
  view.SetCurrent(2, 1);
  view.InsertFormula(*FindKindByClass("CFormulaRe"));
  view.Type(3, 3, "1,2");
  view.Type(3, 4, "15");
  view.Type(3, 5, "0,05");
  view.Type(3, 6, "1,8e-5");
  view.InsertFormula(*FindKindByClass("CFormulaMa"));
  view.SetCurrent(4, 3);
  // A link takes two steps: it starts at the current cell, here row 4, column 3, and the click
  // that follows names the cell to take the value from.
  view.OnStartLink();
  view.OnGridClick(2, 4);  // the Mach formula's velocity follows the first one's
  view.Type(5, 4, "340");
  view.InsertFormula(*FindKindByClass("CFormula_Stagnation_Temperature"));
  view.Type(7, 3, "15");
  view.Type(7, 5, "1005");
  // The second link does the same for row 6, column 4, so both later formulas depend on the one
  // velocity typed as 15 in row 3.
  view.SetCurrent(6, 4);
  view.OnStartLink();
  view.OnGridClick(2, 4);
  view.SetCurrent(8, 1);
  view.Type(9, 1, "Free text and a note");
  // Leaves the selection on the first formula, where the filling began.
  view.SetCurrent(2, 1);
}

}  // namespace numaro
