// The component explorer panel: frame, adapter, commands, loading, table exchange, journal.
#include "panels/explorer/panel/explorer_frame.h"
#include "panels/host/keyboard_walk.h"

#include <filesystem>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "controls/flex_grid.h"
#include "office/tabulon.h"
#include "panels/explorer/explorer_icons.h"
#include "panels/host/progress_bottom_bar.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/base/message_box.h"
#include "platform/host/cad_model.h"
#include "platform/host/progress_strip.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/winapi/clipboard_text.h"
#include "platform/winapi/modal.h"

namespace component_explorer_panel {

using namespace component_explorer_logic;

// The table is built once, on the first call, and is looked in first; an id it lacks goes on to
// ExplorerText. So 41001 gives "Component explorer" from here, while a number not listed is left
// to the explorer's own texts.
std::wstring PanelText(unsigned id) {
  static const std::map<unsigned, const wchar_t*> texts = {{41664, L"Apply"},
                                                           {2027, L"Rebuild"},
                                                           {32501, L"Display geometry"},
                                                           {61536, L"Columns"},
                                                           {31200, L"Close"},
                                                           {41757, L"Reading the components..."},
                                                           {41662, L"Ready"},
                                                           {32510, L"Stopped"},
                                                           {13022, L"Exporting..."},
                                                           {16998, L"Exported"},
                                                           {17211, L"Export failed"},
                                                           {61531, L"Importing..."},
                                                           {32518, L"Import stopped"},
                                                           {32517, L"Imported"},
                                                           {5609, L"Import failed"},
                                                           {16386, L"Excel 97-2003 workbook"},
                                                           {16387, L"Excel workbook"},
                                                           {61534, L"Comma-separated values"},
                                                           {61532, L"Components"},
                                                           {61533, L"Hidden columns too"},
                                                           {42000, L"Contact face"},
                                                           {13603, L"Face"},
                                                           {5714, L"Faces picked in the model"},
                                                           {41001, L"Component explorer"},
                                                           {1, L"OK"},
                                                           {2, L"Cancel"}};
  auto it = texts.find(id);
  return it == texts.end() ? ExplorerText(id) : std::wstring(it->second);
}

namespace {
// The text is copied into the string before CloseClipboard, because the block behind the handle
// belongs to the clipboard and may not be read after closing. A clipboard that cannot be opened
// gives an empty string, which callers take as nothing to paste.
std::wstring ReadClipboard(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  text = platform::winapi::ClipboardBlockText(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();
  return text;
}

void WriteClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // SetClipboardData needs a movable block, and the size counts the terminator: "ab" needs 3
  // characters, 6 bytes on Windows. Once the clipboard accepts the block the system owns it, so it
  // is freed here only when it could not be locked.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    if (auto* chars = static_cast<wchar_t*>(GlobalLock(block))) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
      GlobalUnlock(block);
      SetClipboardData(CF_UNICODETEXT, block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}
}  // namespace

// ---- The adapter the logic drives ----

class CUIMockup : public IComponentExplorerClientUI,
                  public CZNQAPIBaseClass<CUIMockup>,
                  public boost::enable_shared_from_this<CUIMockup> {
 public:
  // The frame is held as a plain pointer and used without a check, so no call may come through the
  // adapter after the frame is gone. The frame's destructor lets go of the logic and then of the
  // adapter for this reason.
  explicit CUIMockup(CComponentsExplorerFrame* frame) : frame_(frame) {}
  long QueryInterface(boost::any& r) override { return AnswerQuery<IComponentExplorerClientUI, IZNQUnknown>(r); }
  FlexGrid::IFlexGrid* GetLeftGrid() override { return frame_->leftGrid.grid.get(); }
  FlexGrid::IFlexGrid* GetRightGrid() override { return frame_->right.grid.get(); }
  void EnableRemove(bool e) override { Enable(cmd::kRemove, e); }
  void EnableAdd(bool e) override { Enable(cmd::kAdd, e); }
  // Apply and Rebuild have no switch of their own in this interface: they follow Undo, so having
  // something to undo also counts as having something to hand to the core.
  void EnableUndo(bool e) override {
    Enable(cmd::kUndo, e);
    Enable(cmd::kApply, e);
    Enable(cmd::kRebuild, e);
  }
  void EnableCopy(bool e) override { Enable(cmd::kCopy, e); }
  void EnableCopyAll(bool e) override { Enable(cmd::kCopyAll, e); }
  void EnablePaste(bool e) override { Enable(cmd::kPaste, e); }
  void GetResourceFolder(std::wstring& folder) override { folder.clear(); }
  std::wstring GetClipboardText() override {
    return ReadClipboard(frame_->m_hWnd);
  }
  void ClearClipboard() override { WriteClipboard(frame_->m_hWnd, L""); }
  int ShowContextMenu(int x, int y, FlexGrid::IFlexGrid* grid, const znq_shared_array<MenuCommand>& items) override {
    HMENU menu = CreatePopupMenu();
    if (!menu) return -1;
    // Menu ids start at 1000 so that a chosen first item differs from the 0 TrackPopupMenu returns
    // for a dismissed menu. The third item has id 1002 and comes back as index 2; a dismissal
    // gives 0 - 1000, which is out of range and becomes -1.
    for (std::size_t i = 0; i < items.size(); ++i)
      AppendMenuW(menu, MF_STRING, 1000 + i, items[i].caption.c_str());
    const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, grid ? grid->GetHwnd() : frame_->m_hWnd, nullptr));
    DestroyMenu(menu);
    const int index = chosen - 1000;
    return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
  }
  void EditHostFeature(const std::wstring& name, int kind) override {
    if (!frame_->host_) return;
    // The lock holds while the core's edit page is open; without word of its closing there is
    // nothing to wait for.
    auto pages = QueryZNQInterface<IExplorerEditPages>(frame_->host_);
    if (pages) {
      // The page may close after the panel is gone, so the handler holds only a weak reference and
      // does nothing when the adapter no longer exists. A strong one would keep the adapter alive
      // with a dangling frame pointer.
      boost::weak_ptr<CUIMockup> self = weak_from_this();
      pages->ConnectPageClosed(kind, [self](int result) {
        auto alive = self.lock();
        if (!alive) return;
        alive->frame_->hostEditLock_ = false;
        alive->frame_->UpdateCommandStates();
        if (result == 14) alive->frame_->LoadContent();
      });
    }
    // The closing handler is connected and the lock set before the page opens, so a page that
    // closes during EditFeature still releases the lock. Pending changes are applied first, so
    // that the core edits the feature as the table shows it.
    frame_->hostEditLock_ = true;
    frame_->UpdateCommandStates();
    frame_->ApplyChanges();
    frame_->host_->EditFeature(name, kind);
    if (!pages) {
      frame_->hostEditLock_ = false;
      frame_->UpdateCommandStates();
    }
  }
  // Selects the named entity in the model alone.
  void ShowHostDialog(const std::wstring& name) override {
    auto selection = QueryZNQInterface<IExplorerSelectionService>(frame_->host_);
    if (!selection) return;
    // The old selection goes before the lookup, so a name the model does not know leaves nothing
    // selected. EndSelectionChange runs in both cases, to finish the change begun here.
    selection->ClearSelection();
    selection->SetSelectionMode(2);
    if (auto entity = selection->FindEntity(name)) selection->Select(entity, false);
    selection->EndSelectionChange();
  }
  void RunHostCommand(const std::wstring& text, int command) override {
    if (!frame_->host_) return;
    // The order matters: LoadContent fills the logic again from the core's description, so edits
    // not handed over before the command would be lost, and the command itself would work on older
    // data than the table shows.
    frame_->ApplyChanges();
    frame_->host_->OpenItem(text, command);
    frame_->LoadContent();
  }
  void CopyToClipboard(const std::wstring& text) override {
    WriteClipboard(frame_->m_hWnd, text);
    // Paste is switched on directly, without reading the clipboard again as UpdateCommandStates
    // does.
    Enable(cmd::kPaste, true);
  }
  void SetHideEmptyRows(bool) override {}
  bool CheckText(const std::wstring& first, const std::wstring& second, int) override {
    return frame_->host_ && frame_->host_->CheckText(first, second);
  }
  void GetMeshKinds(znq_shared_array<qjMeshType_e>& kinds) override {
    // The caller's array is replaced before the host is looked at, so without a host it comes back
    // empty and never with kinds from an earlier call.
    kinds = znq_shared_array<qjMeshType_e>();
    if (!frame_->host_) return;
    znq_shared_array<int> raw;
    frame_->host_->GetMeshKinds(raw);
    for (int k : raw) kinds.push_back(static_cast<qjMeshType_e>(k));
  }
  bool HasTemperatureColumn() override { return frame_->host_ && frame_->host_->HasExtraColumn(); }
  void ReportError(const std::wstring& message) override { frame_->Report(message); }
  void ShowDBItemSelection(const std::wstring& title, const std::function<void(const wchar_t*)>& okHandler) override {
    frame_->ShowDBItemSelection(title, okHandler);
  }
  IDBItemSelectionUI* GetDBItemSelectionUI() override { return frame_->DBItemSelectionUI(); }
  void ShowFaceSelection(const std::wstring& title,
                         const std::function<void(const znq_shared_array<std::wstring>&)>& okHandler, int mode) override {
    frame_->ShowFaceSelection(title, okHandler, mode);
  }
  component_explorer_logic::IFaceSelectionUI* GetFaceSelectionUI() override { return frame_->FaceSelectionUI(); }

 private:
  void Enable(int id, bool e) {
    if (frame_->toolbar_) frame_->toolbar_->SetCommandEnabled(id, e);
  }
  CComponentsExplorerFrame* frame_;
};

// ---- The frame ----

CComponentsExplorerFrame::CComponentsExplorerFrame() : CMV2ParametrizedGridFrame<CPropertyGrid>(0.75) {}

// The order is deliberate. The face flyout goes first, while the frame its callback uses is still
// whole; the logic goes before the adapter it calls through. The view code is withdrawn only if a
// view service was found, which is the case in which OnCreateClient announced it.
CComponentsExplorerFrame::~CComponentsExplorerFrame() {
  if (viewService_) viewService_->RemovePanelCode(kViewCode);
  faceFlyout_.reset();
  logic_.reset();
  adapter_.reset();
}

// The base class runs first because it creates the client area that the steps below need. The
// checks on progress_, viewService_ and toolbar_ keep a repeated call from making a second strip
// or announcing the view code twice.
BOOL CComponentsExplorerFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL ok = CMV2ParametrizedGridFrame<CPropertyGrid>::OnCreateClient(cs, context);
  // The progress strip lives in the outer frame's bottom bar; a frame without one keeps it
  // hidden (its state still drives the commands).
  if (!progress_) {
    CTabrixFrame* outer = Owner();
    progress_ = znq_controls::CreateProgressCtrl(boost::any(outer && outer->m_hWnd ? outer->m_hWnd : m_hWnd));
    if (progress_ && outer && outer->m_hWnd)
      outer->SetBottomBar(boost::make_shared<ProgressBottomBar>(progress_));
    else if (progress_)
      ::ShowWindow(host::ProgressWindow(*progress_), SW_HIDE);
  }
  if (Owner() && !viewService_) {
    viewService_ = Owner()->GetViewService();
    if (viewService_) viewService_->AddPanelCode(kViewCode);
  }
  // This applies only when no toolbar was set beforehand, as the factory entry does. A toolbar of
  // another class leaves toolbar_ null, which is why its uses in the frame test it first.
  if (Owner() && !toolbar_)
    if (auto* bar = dynamic_cast<CComponentsExplorerToolBar*>(Owner()->GetPanels().toolbar.get())) {
      toolbar_ = bar;
      bar->SetFrame(this);
    }
  // The logic needs both grids: a content update that came before them is made up for here.
  if (host_ && !logic_) UpdateContent();
  return ok;
}

void CComponentsExplorerFrame::Report(const std::wstring& text) {
  MessageBoxW(m_hWnd, text.c_str(), PanelText(41001).c_str(), MB_OK | MB_ICONWARNING);
}

// Each call that gets past the checks builds a new adapter and a new logic, so pointers to the
// former logic's objects must not be kept. Without grids or a host it returns quietly;
// OnCreateClient calls it again when a host is already known but no logic exists yet.
void CComponentsExplorerFrame::UpdateContent() {
  if (!leftGrid.grid || !leftGrid.grid->GetHwnd()) return;  // before the client area: nothing to show in
  if (!host_ && Owner())
    host_ = QueryZNQInterface<IComponentsExplorerHost>(Owner()->GetInitializeData().hostObject);
  if (!host_) return;
  adapter_ = boost::make_shared<CUIMockup>(this);
  logic_ = CreateComponentExplorerLogic(adapter_);
  if (!logic_) return;
  logic_->CreateContent();
  host::OpenKeyboardWalk(*this);
  if (toolbar_) toolbar_->SetCommandEnabled(cmd::kPaste, !adapter_->GetClipboardText().empty());
  // The content loads on the first message the shown frame gets (make sure one comes); a new
  // logic after the content was shown once reads it again at once.
  if (shownOnce_)
    LoadContent();
  else if (m_hWnd)
    PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

LRESULT CComponentsExplorerFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (!shownOnce_ && m_hWnd && ::IsWindowVisible(m_hWnd) && logic_) {
    // The flag is set before loading because a message that arrives at this window during the load
    // comes through here again and would otherwise start a second load inside the first.
    shownOnce_ = true;
    LoadContent();
  }
  return CMV2ParametrizedGridFrame<CPropertyGrid>::WindowProc(msg, wp, lp);
}

void CComponentsExplorerFrame::SetProgressText(unsigned id) {
  progressText_ = PanelText(id);
  if (progress_) progress_->SetText(progressText_.c_str());
}

void CComponentsExplorerFrame::SetStop(bool stop) {
  stop_ = stop;
  if (progress_) progress_->SetStopRequested(stop);
}

// With a progress strip its own flag decides, so a stop requested on the strip itself counts as
// well as one made through SetStop. The frame's copy answers only when there is no strip.
bool CComponentsExplorerFrame::Stopped() const { return progress_ ? progress_->IsStopRequested() : stop_; }

void CComponentsExplorerFrame::SetProgressPos(double fraction) {
  progressPos_ = fraction;
  if (progress_) progress_->SetPos(fraction);
}

// This is both report and question: the caller goes on while it returns true. A position of
// practically zero marks a new run and clears an old stop request, so 0 percent resets it while 1
// percent, passed as 0.01, leaves it standing.
bool CComponentsExplorerFrame::Progress(double fraction) {
  if (fraction < 2.220446049250313e-16) SetStop(false);
  SetProgressPos(fraction);
  return !Stopped();
}

void CComponentsExplorerFrame::LoadContent() {
  // A reload asked for by command before the first visible message counts as the first show too,
  // so WindowProc does not load the same content again.
  shownOnce_ = true;
  if (toolbar_) toolbar_->SetBusy(true);
  SetStop(false);
  // The busy state is cleared in a destructor so that each return below, and an exception on its
  // way to OnCommand, leaves the toolbar usable.
  struct LeaveBusy {
    CComponentsExplorerFrame* f;
    ~LeaveBusy() {
      if (f->toolbar_) f->toolbar_->SetBusy(false);
    }
  } leave{this};
  if (!logic_ || !host_) return;
  SetProgressText(41757);
  std::wstring xml;
  // The core counts in percent and the strip in fractions, so 45 becomes 0.45. When the core
  // returns false the load ends before the logic is touched, and the table keeps what it showed.
  if (!host_->GetComponentsXml([this](int percent) { return Progress(percent / 100.0); }, xml)) {
    SetProgressText(32510);
    SetProgressPos(0);
    return;
  }
  wptree tree;
  std::wstring error;
  if (!ReadXmlText(xml, tree, error)) {
    // A malformed description from the core is the user's to know, not an exception.
    Report(L"The component description cannot be read: " + error);
    SetProgressText(32510);
    SetProgressPos(0);
    return;
  }
  // With a journal folder set, the description is also written there as out.xml, before the logic
  // sees it. A failed write is reported but does not end the load, since the table does not depend
  // on that file.
  const std::wstring folder = JournalFolder();
  if (!folder.empty()) {
    std::wstring why;
    if (!WriteXmlFile(platform::WidePath(platform::PathFromWide(folder) / "out.xml"), tree, why)) Report(why);
  }
  const bool shown = logic_->SetProperties([this](int percent) { return Progress(percent / 100.0); }, tree);
  // A load the user stopped also returns false, so the stop is ruled out before the description is
  // blamed.
  if (!shown && !Stopped()) Report(L"The components cannot be shown: the description the core gave is incomplete.");
  SetProgressText(Stopped() ? 32510 : 41662);
  SetProgressPos(0);
  znq_shared_array<int> kinds;
  host_->GetMeshKinds(kinds);
  // The logic is given toggles here, not set-to-hidden calls. Only what the host calls hidden is
  // toggled, once each, which is right only as long as SetProperties leaves these columns visible.
  // The feature groups and the extra column below follow the same rule.
  for (int k : kinds)
    if (host_->IsMeshKindHidden(k)) logic_->ToggleMeshColumn(k);
  for (int g = 0; g < 6; ++g)
    if (host_->IsFeatureGroupAvailable(g) && host_->IsFeatureGroupHidden(g)) logic_->ToggleFeatureColumns(g);
  if (host_->HasExtraColumn() && host_->IsExtraColumnHidden()) logic_->ToggleTemperatureColumn();
  AutoSizeGrid(leftGrid.grid.get(), false, true);
}

// The logic's properties are wrapped in one "changes" element and handed over as XML text. Nothing
// is reset in the logic, so calling this again sends its current content again.
void CComponentsExplorerFrame::ApplyChanges() {
  if (!logic_ || !host_) return;
  wptree changes;
  logic_->GetProperties(changes);
  wptree root;
  root.add_child(L"changes", changes);
  host_->ApplyChanges(WriteXmlText(root));
}

bool CComponentsExplorerFrame::ExportComponents(const std::wstring& path, bool csv, bool visibleOnly) {
  if (!logic_) return false;
  if (toolbar_) toolbar_->SetBusy(true);
  SetStop(false);
  SetProgressText(13022);
  auto progress = [this](double f) { return Progress(f); };
  bool ok = false;
  // The user's file is never deleted first: each writer replaces it only with a whole new file.
  if (csv) {
    ok = logic_->ExportToText(path.c_str(), visibleOnly, progress);
  } else {
    auto book = CreateZNQExcelOfficeManager();
    // The steps run in order and the first failure ends the chain, so SaveWorkbook is reached only
    // after a complete export. A stopped export thus saves nothing, and a message appears only if
    // the workbook manager has an error text to give.
    ok = book && book->CreateWorkbook(nullptr, path.c_str()) && logic_->ExportToExcel(book, visibleOnly, progress) &&
         book->SaveWorkbook(nullptr, path.c_str(), false, nullptr);
    if (book && !ok && !book->LastError().empty()) Report(book->LastError());
  }
  SetProgressText(ok ? 16998 : 17211);
  SetProgressPos(0);
  if (toolbar_) toolbar_->SetBusy(false);
  return ok;
}

bool CComponentsExplorerFrame::ImportComponents(const std::wstring& path, bool csv) {
  if (!logic_) return false;
  if (toolbar_) toolbar_->SetBusy(true);
  SetStop(false);
  SetProgressText(61531);
  auto progress = [this](double f) { return Progress(f); };
  const bool ok = csv ? logic_->ImportFromCsv(path.c_str(), progress) : logic_->ImportFromExcel(path, progress);
  // The stop is tested before the result, so a stopped import reads "Import stopped" whatever the
  // reader returned; only an import that was not stopped is judged by ok.
  SetProgressText(Stopped() ? 32518 : ok ? 32517 : 5609);
  SetProgressPos(0);
  if (toolbar_) toolbar_->SetBusy(false);
  return ok;
}

void CComponentsExplorerFrame::OpenMaterialsPriorities() {
  // The opener stays null both without a host and with a host that offers none, so a single test
  // covers the two cases.
  boost::shared_ptr<IZNQPanelOpener> opener;
  if (host_) host_->GetPanelOpener(opener);
  if (!opener) {
    Report(L"The materials priorities cannot be opened: the host offers no panel opener.");
    return;
  }
  boost::any argument = 0;
  opener->OpenPanel("MaterialsPriorities", &argument);
}

bool CComponentsExplorerFrame::ShowHelp() {
  services::HelpTopic{14001, "hlp_component_explorer"}.Show();
  return true;
}

bool CComponentsExplorerFrame::WriteJournal() {
  // Without a journal folder or a logic this returns false silently; only a write that was tried
  // and failed is shown to the user.
  const std::wstring folder = JournalFolder();
  if (folder.empty() || !logic_) return false;
  std::wstring why;
  if (WriteXmlFile(platform::WidePath(platform::PathFromWide(folder) / "journal.xml"), logic_->GetJournal(), why))
    return true;
  Report(why);
  return false;
}

void CComponentsExplorerFrame::UpdateCommandStates() {
  if (!toolbar_) return;
  // Locking turns these commands off and Stop on; unlocking turns them all on again, whatever the
  // logic last set through the adapter. Export, import and the database command are not in the
  // list and keep their state.
  for (int id : {cmd::kApply, cmd::kRebuild, cmd::kReload, cmd::kExpandAll, cmd::kCollapse, cmd::kDefinedOnly, cmd::kAdd,
                 cmd::kRemove, cmd::kCopy, cmd::kCopyAll, cmd::kPaste, cmd::kUndo, cmd::kPriorities, cmd::kClose})
    toolbar_->SetCommandEnabled(id, !hostEditLock_);
  toolbar_->SetCommandEnabled(cmd::kStop, hostEditLock_);
  // This must follow the loop, which has just enabled Paste without looking at the clipboard.
  if (!hostEditLock_ && adapter_) toolbar_->SetCommandEnabled(cmd::kPaste, !adapter_->GetClipboardText().empty());
}

void CComponentsExplorerFrame::OnCommand(int id) {
  // Nothing a command does may reach the frame as an exception: it is reported instead.
  try {
    const bool left = leftFocused;
    switch (id) {
      case cmd::kUndo: if (logic_) logic_->Undo(); break;
      case cmd::kAdd: if (logic_) logic_->AddToSelectedCell(); break;
      case cmd::kRemove: if (logic_) logic_->RemoveSelectedFeatures(); break;
      case cmd::kCopy:
        // The grid that has the focus decides between component rows and information rows. Both
        // copy commands return at once and so skip the base class call at the end, which the other
        // commands reach even after a reported exception.
        if (logic_) left ? logic_->CopyComponents() : logic_->CopyInformation();
        return;
      case cmd::kCopyAll:
        if (logic_) left ? logic_->CopyAllComponents() : logic_->CopyAllInformation();
        return;
      case cmd::kPaste: if (logic_) left ? logic_->PasteComponents() : logic_->PasteInformation(); break;
      case cmd::kExpandAll: if (logic_) logic_->ExpandAll(); break;
      case cmd::kCollapse: if (logic_) logic_->CollapseAll(); break;
      case cmd::kDefinedOnly:
        if (logic_) logic_->ToggleHideEmptyRows();
        if (toolbar_) toolbar_->ToggleChecked(id);
        break;
      case cmd::kApply: ApplyChanges(); break;
      case cmd::kRebuild: if (host_) host_->Rebuild(); break;
      case cmd::kReload: LoadContent(); break;
      case cmd::kStop:
        // This only raises the request. A running load, export or import ends when its next
        // Progress call returns false, so the work stops at the next progress step and not at
        // once.
        SetStop(true);
        if (toolbar_) toolbar_->SetBusy(false);
        break;
      case cmd::kDatabase: if (logic_) logic_->EditCurrentInHost(); break;
      case cmd::kExport: {
        CExcelFileDialog dialog;
        // The dialog's option means that hidden columns are written too, the opposite of
        // ExportComponents' visibleOnly, hence the negation below. It is stored in the host only
        // after the dialog was accepted, so cancelling keeps the earlier choice.
        if (host_) dialog.SetOption(host_->GetExportOption() != 0);
        if (!dialog.ShowSave(m_hWnd)) break;
        if (host_) host_->SetExportOption(dialog.GetOption());
        bool csv = false;
        int format = 0;
        dialog.GetSelectedFormat(csv, format);
        ExportComponents(dialog.GetPath(), csv, !dialog.GetOption());
        break;
      }
      case cmd::kImport: {
        CExcelFileDialog dialog;
        if (!dialog.ShowOpen(m_hWnd)) break;
        bool csv = false;
        int format = 0;
        dialog.GetSelectedFormat(csv, format);
        ImportComponents(dialog.GetPath(), csv);
        break;
      }
      case cmd::kClose: WriteJournal(); break;
      case cmd::kPriorities: OpenMaterialsPriorities(); break;
      default: break;
    }
  } catch (const std::exception& e) {
    const std::string what = e.what();
    Report(platform::FromUtf8(what));
  }
  CMV2ParametrizedGridFrame<CPropertyGrid>::OnCommand(id);
}

// ---- The file dialog ----

std::vector<FileType> CExcelFileDialog::Entries(bool open, bool workbooksReadable, const std::function<bool(int)>& allowed) {
  const FileType all[] = {{PanelText(16387), L"xlsx", false, 2}, {PanelText(16386), L"xls", false, 1},
                          {PanelText(61534), L"csv", true, 0}};
  std::vector<FileType> out;
  // The order here is also the order of the filter list, and the first entry gives the default
  // extension. With FormatAllowed the result is xlsx, then csv. An empty allowed function, or
  // opening while workbooks cannot be read, leaves csv alone.
  for (const auto& t : all)
    if (t.isCsv || ((!open || workbooksReadable) && allowed && allowed(t.workbookFormat))) out.push_back(t);
  return out;
}

std::wstring CExcelFileDialog::Filter(const std::vector<FileType>& entries) {
  std::wstring f;
  // For xlsx and csv this gives "Excel workbook (*.xlsx)|*.xlsx|Comma-separated values
  // (*.csv)|*.csv||"; the extra bar at the end closes the list for the file dialog.
  for (const auto& e : entries) f += e.description + L" (*." + e.extension + L")|*." + e.extension + L"|";
  return f + L"|";
}

bool CExcelFileDialog::Choose(const std::vector<FileType>& entries, int filterIndex, const std::wstring& path) {
  // Windows counts filters from 1, so with xlsx and csv offered index 2 means csv at position 1.
  // The test comes before any assignment, so a refused index leaves the former path and type in
  // place.
  if (filterIndex < 1 || filterIndex > static_cast<int>(entries.size())) return false;
  path_ = path;
  isCsv_ = entries[filterIndex - 1].isCsv;
  format_ = entries[filterIndex - 1].workbookFormat;
  return true;
}

namespace {
// Workbooks are written as xlsx (the office writer) and read back through the zip and XML
// readers; the old binary format is neither.
bool FormatAllowed(int format) { return format == 2; }
}  // namespace

bool CExcelFileDialog::ShowOpen(HWND parent) {
  const auto entries = Entries(true, true, FormatAllowed);
  if (entries.empty()) return false;
  const std::wstring name = PanelText(61532) + L"." + entries.front().extension;
  mfc::CFileDialog dialog(TRUE, entries.front().extension.c_str(), name.c_str(), 0x880002, Filter(entries).c_str(),
                          mfc::CWnd::FromHandle(parent));
  if (dialog.DoModal() != IDOK) return false;
  const std::wstring path = static_cast<const wchar_t*>(dialog.GetPathName());
  std::error_code ec;
  // The form with an error code does not throw, so a path that cannot be examined is treated like
  // a missing file: the call returns false, just as for a cancelled dialog.
  if (!std::filesystem::exists(platform::PathFromWide(path), ec)) return false;
  return Choose(entries, static_cast<int>(dialog.m_ofn.nFilterIndex), path);
}

bool CExcelFileDialog::ShowSave(HWND parent) {
  const auto entries = Entries(false, true, FormatAllowed);
  if (entries.empty()) return false;
  const std::wstring name = PanelText(61532) + L"." + entries.front().extension;
  mfc::CFileDialog dialog(FALSE, entries.front().extension.c_str(), name.c_str(), 0x880002, Filter(entries).c_str(),
                          mfc::CWnd::FromHandle(parent));
  dialog.AddCheckButton(kOptionCheck, PanelText(61533).c_str(), option_ ? TRUE : FALSE);
  if (dialog.DoModal() != IDOK) return false;
  if (!Choose(entries, static_cast<int>(dialog.m_ofn.nFilterIndex), static_cast<const wchar_t*>(dialog.GetPathName())))
    return false;
  // The variable starts at the current option and is taken over only when the dialog can tell the
  // box's state, so a dialog without that answer leaves the option as it was.
  BOOL checked = option_ ? TRUE : FALSE;
  if (dialog.GetCheckButtonState(kOptionCheck, checked) == S_OK) option_ = checked != FALSE;
  return true;
}

// ---- The factory entry ----

void RegisterExplorerTabrixEntry() {
  tabrix::RegisterPanelEntry(kExplorerTabrixEntry, [](tabrix::PanelBuild& b) {
    // A host object that does not answer the explorer's interface gets no frame and no toolbar,
    // and the build record stays untouched.
    auto host = QueryZNQInterface<IComponentsExplorerHost>(b.data.hostObject);
    if (!host) return;
    auto* frame = new CComponentsExplorerFrame;
    // Host and toolbar are set before the frame joins the record, so that its client creation
    // finds both: the toolbar search is skipped and the content can be built as soon as the grids
    // exist. The record takes over the toolbar through reset.
    frame->SetHost(host);
    auto* bar = new CComponentsExplorerToolBar(frame);
    frame->SetToolbar(bar);
    b.record.toolbar.reset(bar);
    b.record.frames.push_back(frame);
    b.fraction = 0.6;  // a table of many columns: the wider share of the host
  });
}

}  // namespace component_explorer_panel

namespace component_explorer_panel {

void CComponentsExplorerFrame::ShowDBItemSelection(const std::wstring& title,
                                                  const std::function<void(const wchar_t*)>& okHandler) {
  // The flyout object is made once and used for later openings too, which is why its closed
  // callback is set only here. It may hold this, because the frame owns the flyout.
  if (!dbFlyout_) {
    dbFlyout_ = std::make_unique<DbItemFlyout>(rightPane, right.grid.get());
    dbFlyout_->closed = [this] { FitRightPane(kInformationWidth); };
  }
  // The information grid's quarter of a narrow pane cannot show a tree and its buttons.
  FitRightPane(kFlyoutWidth);
  dbFlyout_->Show(title, okHandler, PanelText(1), PanelText(2));
}

void CComponentsExplorerFrame::OnLayout(bool) {
  // Either open flyout asks for 210 pixels and the information grid for 150. The test is on IsOpen
  // because both objects stay after they have been closed.
  const bool flyout = (dbFlyout_ && dbFlyout_->IsOpen()) || (faceFlyout_ && faceFlyout_->IsOpen());
  FitRightPane(flyout ? kFlyoutWidth : kInformationWidth);
}

void CComponentsExplorerFrame::FitRightPane(int least) {
  if (!splitter.m_hWnd) return;
  RECT all{};
  splitter.GetClientRect(&all);
  RECT left{};
  if (leftPane) ::GetWindowRect(leftPane->m_hWnd, &left);
  RECT rightRect{};
  if (rightPane) ::GetWindowRect(rightPane->m_hWnd, &rightRect);
  // The gap is what the panes leave uncovered, such as the splitter bar. In a client area 500 wide
  // with panes of 370 and 120 it is 10, so 490 pixels are shared out.
  const int gap = std::max<int>(0, all.right - (left.right - left.left) - (rightRect.right - rightRect.left));
  const int usable = std::max(0, static_cast<int>(all.right) - gap);
  int rightWidth = static_cast<int>(usable * (1 - fraction));
  // The left grid keeps at least a third of the pane, and its tree column with the first
  // feature column's header beside it.
  if (least > rightWidth)
    rightWidth = std::max(rightWidth, std::min({least, usable * 2 / 3, usable - kTableLeastWidth}));
  // Only the left column is set, since the right one takes what remains; the new width shows once
  // RecalcLayout has run.
  splitter.SetColumnInfo(0, usable - rightWidth, 10);
  splitter.RecalcLayout();
}

void CComponentsExplorerFrame::ShowFaceSelection(const std::wstring& title, const FaceFlyout::OkHandler& okHandler,
                                                 int mode) {
  if (!faceFlyout_) {
    faceFlyout_ = std::make_unique<FaceFlyout>(rightPane, right.grid.get(), host_, [](unsigned id) { return PanelText(id); });
    // Opening and closing both come through this callback, so the host-edit lock is released
    // however the flyout closes, and the commands are updated each time. Only closing gives the
    // pane back its narrower width; the wider one is set before Show.
    faceFlyout_->opened = [this](bool open) {
      hostEditLock_ = open;
      UpdateCommandStates();
      if (!open) FitRightPane(kInformationWidth);
    };
  }
  FitRightPane(kFlyoutWidth);
  faceFlyout_->Show(title, okHandler, mode);
}

void CComponentsExplorerFrame::CloseFaceSelection() {
  if (faceFlyout_) faceFlyout_->Close();
}

component_explorer_logic::IFaceSelectionUI* CComponentsExplorerFrame::FaceSelectionUI() {
  // The pointer alone does not tell, since the flyout object remains after closing; callers should
  // ask again each time and not keep the result.
  return faceFlyout_ && faceFlyout_->IsOpen() ? faceFlyout_.get() : nullptr;
}

void CComponentsExplorerFrame::CloseDBItemSelection() {
  // Closing keeps the object for the next opening, and the pane's width comes back through the
  // closed callback.
  if (dbFlyout_) dbFlyout_->Close();
}

component_explorer_logic::IDBItemSelectionUI* CComponentsExplorerFrame::DBItemSelectionUI() {
  return dbFlyout_ && dbFlyout_->IsOpen() ? dbFlyout_.get() : nullptr;
}

}  // namespace component_explorer_panel
