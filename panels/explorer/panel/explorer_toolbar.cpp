// The component explorer's toolbar: its buttons, the busy state in which only stop works, and
// the column chooser that shows and hides column groups.
#include <algorithm>
#include <cstdlib>

#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/explorer_icons.h"
#include "panels/host/tabrix_frame.h"
#include "platform/comctl/comctl_views.h"

namespace component_explorer_panel {

// The toolbar control does not free a list given to it with TB_SETIMAGELIST, so the list is
// destroyed here; the test covers a bar for which SetPictures made none.
CComponentsExplorerToolBar::~CComponentsExplorerToolBar() {
  if (images_) ImageList_Destroy(images_);
}

// The buttons from left to right, with 0 for a separator. InitButtons adds the buttons and
// SetPictures fills the picture slots in this one order. Both look every other id up with at(), so
// a new id needs an entry in both of their maps, or at() throws.
const std::vector<int>& CComponentsExplorerToolBar::Buttons() {
  static const std::vector<int> buttons{cmd::kApply,     cmd::kRebuild, cmd::kReload, cmd::kStop,       0,
                                        cmd::kExpandAll, cmd::kCollapse, cmd::kDefinedOnly, cmd::kChooser, cmd::kImport,
                                        cmd::kExport,    0,             cmd::kAdd,    cmd::kRemove,     cmd::kCopy,
                                        cmd::kCopyAll,   cmd::kPaste,   cmd::kUndo,   0,                cmd::kPriorities,
                                        cmd::kDatabase};
  return buttons;
}

BOOL CComponentsExplorerToolBar::GetButtonText(UINT id, mfc::CString& text) {
  // Close names itself with the panel's own string; every other tip is the panel host's.
  if (id != static_cast<UINT>(cmd::kClose)) return CMVToolBarEx::GetButtonText(id, text);
  text = PanelText(31200).c_str();
  return TRUE;
}

// Works in two halves around the base call. Buttons, their first enabled states and the chooser's
// entries are prepared before it; the pictures and the chooser's placeholder come after it,
// because they are messages to the bar's window about buttons it must already have. With false,
// the call only goes on to the base.
void CComponentsExplorerToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    static const std::map<int, std::pair<const wchar_t*, const wchar_t*>> pictures = {
        {cmd::kApply, {L"IDB_DB_ACTIVE_PROJECT", L"IDB_A_ICON_APPLY"}}, {cmd::kRebuild, {L"IDB_DB_REBUILD", nullptr}},
        {cmd::kReload, {L"IDB_DB_DISP_GEOMETRY", L"IDB_A_ICON_APPLY"}}, {cmd::kStop, {L"IDB_DB_STOP", nullptr}},
        {cmd::kExpandAll, {L"IDB_A_EXPAND_ALL", nullptr}},             {cmd::kCollapse, {L"IDB_A_COLLAPSE", nullptr}},
        {cmd::kDefinedOnly, {L"IDB_A_EXPAND_DEFINED", nullptr}},       {cmd::kChooser, {nullptr, nullptr}},
        {cmd::kImport, {L"IDB_DB_CE_IMPORT", nullptr}},                {cmd::kExport, {L"IDB_DB_CE_EXPORT", nullptr}},
        {cmd::kAdd, {L"IDB_A_ADD", nullptr}},                          {cmd::kRemove, {L"IDB_DB_REMOVE", nullptr}},
        {cmd::kCopy, {L"IDB_A_COPY", nullptr}},                        {cmd::kCopyAll, {L"IDB_A_COPY_ALL", nullptr}},
        {cmd::kPaste, {L"IDB_A_PASTE", nullptr}},                      {cmd::kUndo, {L"IDB_A_UNDO", nullptr}},
        {cmd::kPriorities, {L"IDB_DB_MATERIALS_PRIORITIES", nullptr}}, {cmd::kDatabase, {L"IDB_DB_EDB", nullptr}}};
    for (int id : Buttons()) {
      if (id == 0) {
        AddButton(0, 1, nullptr, nullptr);
        continue;
      }
      const auto& [picture, overlay] = pictures.at(id);
      AddButton(id, 0, picture, overlay);
    }
    for (int id : {cmd::kApply, cmd::kRebuild}) enabled_[id] = false;
    // RepositionControls copies choices_ into the chooser once, when it creates it, so the entries
    // have to be ready before the bar is laid out.
    BuildChoices();
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
  if (withSystemButtons) {
    SetPictures();
    // The chooser's placeholder: a whole drop-down text button sized to its caption, so the
    // chooser laid onto it shows the caption whole.
    const std::wstring caption = PanelText(61536);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE | TBIF_TEXT | TBIF_IMAGE;
    info.fsStyle = static_cast<BYTE>(BTNS_WHOLEDROPDOWN | BTNS_AUTOSIZE | BTNS_SHOWTEXT);
    info.iImage = I_IMAGENONE;
    info.pszText = const_cast<wchar_t*>(caption.c_str());
    // Wide enough for the caption beside the combo's own arrow.
    if (HDC dc = ::GetDC(m_hWnd)) {
      // The caption is measured in the bar's own font, since another font would give another
      // width; when the bar reports none, the device context keeps its default.
      auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
      HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
      SIZE text{};
      ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
      if (old) ::SelectObject(dc, old);
      ::ReleaseDC(m_hWnd, dc);
      // The fixed width counts only when the caption could be measured; without a device context
      // the width is left to BTNS_AUTOSIZE.
      info.dwMask |= TBIF_SIZE;
      // A caption 60 pixels wide with a scroll bar width of 17 gives 60 + 17 + 14 = 91 pixels.
      // RepositionControls later takes the chooser's width from this button's rectangle.
      info.cx = static_cast<WORD>(text.cx + ::GetSystemMetrics(SM_CXVSCROLL) + 14);
    }
    SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(cmd::kChooser), reinterpret_cast<LPARAM>(&info));
    // The chooser stays on the bar in a narrow pane: a menu cannot stand in for its check list.
    SendMessage(TB_KEEPBUTTON, static_cast<WPARAM>(cmd::kChooser), TRUE);
  }
}

void CComponentsExplorerToolBar::SetPictures() {
  // The base gives every named picture a slot in the order it first meets it; the explorer's
  // own picture library fills those slots, so every button shows its picture.
  if (!m_hWnd) return;
  static const std::map<int, const wchar_t*> names = {
      {cmd::kApply, L"IDB_DB_ACTIVE_PROJECT"}, {cmd::kRebuild, L"IDB_DB_REBUILD"},
      {cmd::kReload, L"IDB_DB_DISP_GEOMETRY"}, {cmd::kStop, L"IDB_DB_STOP"},
      {cmd::kExpandAll, L"IDB_A_EXPAND_ALL"},  {cmd::kCollapse, L"IDB_A_COLLAPSE"},
      {cmd::kDefinedOnly, L"IDB_A_EXPAND_DEFINED"}, {cmd::kChooser, nullptr},
      {cmd::kImport, L"IDB_DB_CE_IMPORT"},     {cmd::kExport, L"IDB_DB_CE_EXPORT"},
      {cmd::kAdd, L"IDB_A_ADD"},               {cmd::kRemove, L"IDB_DB_REMOVE"},
      {cmd::kCopy, L"IDB_A_COPY"},             {cmd::kCopyAll, L"IDB_A_COPY_ALL"},
      {cmd::kPaste, L"IDB_A_PASTE"},           {cmd::kUndo, L"IDB_A_UNDO"},
      {cmd::kPriorities, L"IDB_DB_MATERIALS_PRIORITIES"}, {cmd::kDatabase, L"IDB_DB_EDB"}};
  // Buttons() holds 18 ids that are not separators, and each takes one 16 by 16 slot, so the
  // initial room for 20 is enough.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 20, 0);
  if (!list) return;
  for (int id : Buttons()) {
    if (id == 0) continue;
    const wchar_t* name = names.at(id);
    HBITMAP picture = name ? LoadExplorerBitmap(name) : nullptr;
    // A picture of another size would be cut into several slots of the list (its fragments
    // on the buttons, the next buttons' pictures shifted): it is scaled to the list's size.
    BITMAP info{};
    // The height is compared by its magnitude, so -16 passes as 16 and is not scaled.
    if (picture && GetObjectW(picture, sizeof info, &info) && (info.bmWidth != 16 || std::abs(info.bmHeight) != 16)) {
      // With no flags CopyImage leaves its source alone, so the source is deleted separately. A
      // failed copy yields null, and the button then takes the empty slot below.
      HBITMAP scaled = static_cast<HBITMAP>(CopyImage(picture, IMAGE_BITMAP, 16, 16, 0));
      DeleteObject(picture);
      picture = scaled;
    }
    if (picture) {
      // The list keeps its own copy of the pixels, so the bitmap can be deleted at once.
      ImageList_Add(list, picture, nullptr);
      DeleteObject(picture);
    } else {
      // A picture that is missing or could not be scaled still uses up a slot; otherwise all the
      // pictures after it would move up by one.
      ImageList_SetImageCount(list, static_cast<UINT>(ImageList_GetImageCount(list) + 1));
    }
  }
  // The control returns the list it used before. On a second run that is the one images_ still
  // names, so images_ must be replaced right after, or the destructor would destroy a dead handle.
  if (HIMAGELIST old = reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list))))
    ImageList_Destroy(old);
  images_ = list;
}

// Rebuilds the chooser's entries from the host; without a host the list stays empty. An entry's
// kind tells OnColumnChoiceChanged which pair of calls to make: 1 for a mesh kind, 0 for a feature
// group, 2 for the extra column. The host stores "hidden" and the entry stores "checked", so the
// value is negated on the way in and again on the way out.
void CComponentsExplorerToolBar::BuildChoices() {
  choices_.clear();
  auto host = frame_ ? frame_->Host() : boost::shared_ptr<IComponentsExplorerHost>();
  if (!host) return;
  znq_shared_array<int> kinds;
  host->GetMeshKinds(kinds);
  for (int k : kinds) {
    const unsigned id = MeshTypeTitleId(static_cast<qjMeshType_e>(k));
    // A mesh kind without a title id still gets an entry, with an empty text.
    choices_.push_back({1, k, !host->IsMeshKindHidden(k), id ? PanelText(id) : std::wstring()});
  }
  static const unsigned groups[6] = {41732, 41730, 50242, 14219, 14216, 12501};
  // The index into groups is also the group number the host knows, so the order of the ids
  // matters. Group 2, when available and not hidden, becomes {0, 2, true, text 50242}; an
  // unavailable group gets no entry.
  for (int g = 0; g < 6; ++g)
    if (host->IsFeatureGroupAvailable(g)) choices_.push_back({0, g, !host->IsFeatureGroupHidden(g), PanelText(groups[g])});
  if (host->HasExtraColumn()) choices_.push_back({2, 1, !host->IsExtraColumnHidden(), PanelText(12063)});
}

// Lays the chooser onto its placeholder button each time the bar is arranged. The chooser is
// created on the first pass that finds the button, because its rectangle is not known earlier.
void CComponentsExplorerToolBar::RepositionControls() {
  CMVToolBarEx::RepositionControls();
  if (!m_hWnd) return;
  const int index = CommandToIndex(cmd::kChooser);
  RECT r{};
  if (index < 0 || !SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return;
  if (!chooser_.m_hWnd) {
    chooser_.SetCaption(PanelText(61536).c_str());
    chooser_.SetButtonStyle(true);
    RECT drop = r;
    // A combo box's window height includes its drop list, so 200 pixels are added below the
    // button; MoveWindow passes 200 for the same reason.
    drop.bottom += 200;
    // No WS_VSCROLL: the window layer gives the closed combo itself a scroll bar for it, which
    // would take the caption's room; the drop list scrolls without it.
    if (!chooser_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_SORT | CBS_OWNERDRAWVARIABLE |
                             CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                         drop, this, cmd::kChooser))
      return;
    for (const auto& c : choices_) chooser_.SetItem(-1, c.text.c_str(), c.checked);
    chooser_.SetCheckChangedHandler([this] {
      for (std::size_t i = 0; i < choices_.size(); ++i) OnColumnChoiceChanged(static_cast<int>(i), chooser_.IsChecked(static_cast<int>(i)));
    });
  }
  chooser_.MoveWindow(r.left, r.top, r.right - r.left, 200);
}

std::vector<int> CComponentsExplorerToolBar::OverflowCommands() const {
  std::vector<int> out;
  if (!m_hWnd) return out;
  for (int id : Buttons())
    if (id != 0 && ::SendMessageW(m_hWnd, TB_ISOVERFLOWED, static_cast<WPARAM>(id), 0)) out.push_back(id);
  return out;
}

// In the bar's client coordinates; an empty rectangle when there is no window yet.
RECT CComponentsExplorerToolBar::OverflowButtonRect() const {
  RECT r{};
  if (m_hWnd) ::SendMessageW(m_hWnd, TB_GETOVERFLOWRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Passes one changed entry to the logic, which flips the column, and to the host, which stores the
// new state. Either may be missing, and the other is still told.
void CComponentsExplorerToolBar::OnColumnChoiceChanged(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(choices_.size())) return;
  Choice& c = choices_[index];
  // The logic's calls are toggles without a target state, so calling one for an unchanged entry
  // would flip a column nobody touched.
  if (c.checked == checked) return;
  c.checked = checked;
  auto logic = frame_ ? frame_->Logic() : nullptr;
  auto host = frame_ ? frame_->Host() : nullptr;
  switch (c.kind) {
    case 0:
      if (logic) logic->ToggleFeatureColumns(c.value);
      if (host) host->SetFeatureGroupHidden(c.value, !checked);
      break;
    case 1:
      if (logic) logic->ToggleMeshColumn(c.value);
      if (host) host->SetMeshKindHidden(c.value, !checked);
      break;
    default:
      if (logic) logic->ToggleTemperatureColumn();
      if (host) host->SetExtraColumnHidden(!checked);
  }
}

// Only ids that already have an entry in checked_ can be toggled; any other id is ignored and gets
// none.
void CComponentsExplorerToolBar::ToggleChecked(int id) {
  auto it = checked_.find(id);
  if (it != checked_.end()) it->second = !it->second;
}

// While busy, stop is the one button enabled. Otherwise stop is off, reload is on whatever
// IsCommandEnabled says, and the rest follow IsCommandEnabled.
void CComponentsExplorerToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  const int id = static_cast<int>(ui->m_nID);
  bool enabled;
  if (busy_) {
    enabled = id == cmd::kStop;
  } else {
    enabled = IsCommandEnabled(id);
    if (id == cmd::kStop) enabled = false;
    if (id == cmd::kReload) enabled = true;
  }
  ui->Enable(enabled);
  auto it = checked_.find(id);
  // A disabled button is shown unchecked, but checked_ keeps its value, so the check mark returns
  // once the button is enabled again.
  if (it != checked_.end()) ui->SetCheck(enabled && it->second ? 1 : 0);
}

}  // namespace component_explorer_panel
