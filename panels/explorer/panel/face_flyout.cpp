/*
 * Runs the flyout that covers the panel's right grid while the user picks faces, and keeps its
 * list and the view's selection in step. A pick in the view rebuilds the list from the host's
 * selection; a change made in the list is sent to the host as a selection, and the list is then
 * rebuilt from what the host really selected. The flag echo_ is set while the flyout itself
 * changes the selection, so that its own changes are not taken for picks. Show hides the grid and
 * builds the window, and Close undoes that; OK hands the listed texts to the caller's handler
 * before closing.
 */
#include "panels/explorer/panel/face_flyout.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/host/mv_frame.h"
#include "platform/comctl/comctl_basic.h"

namespace component_explorer_panel {

namespace {

constexpr int kFaceKind = 2;
constexpr int kRemoveButton = 289;
const wchar_t* const kFilterOwner = L"CComponentExplorerFrame";

// The right pane as the flyout sees it: always shown, as wide as the splitter made it.
class FacePaneSide : public ParametricStudy::FlyoutPaneManipulator, public ParametricStudy::EventsHandler {
 public:
  explicit FacePaneSide(mfc::CWnd* pane) : pane_(pane) {}
  void ShowFlyoutPane(bool) override {}
  int GetFlyoutPaneWidth() override {
    RECT r{};
    // The client rectangle starts at 0, so its right edge is the width; without a pane the result
    // is 0.
    if (pane_) ::GetClientRect(pane_->m_hWnd, &r);
    return r.right;
  }
  void SetFlyoutPaneWidth(int) override {}
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

 private:
  mfc::CWnd* pane_;
};

// The text between "<" and ">" as a signed integer (an optional sign, digits only); anything else
// throws as the standard conversions do.
int FaceIdOf(const std::wstring& text, std::wstring& body) {
  const std::size_t open = text.find(L'<');
  const std::size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'>', open + 1);
  if (close == std::wstring::npos) throw std::invalid_argument("the face text names no face id");
  std::string digits;
  for (std::size_t i = open + 1; i < close; ++i) {
    const wchar_t c = text[i];
    // Checked before the cast, which could cut a wide character down to a digit: 0x0131 would
    // become 0x31, the character '1'.
    if (c > 0x7F) throw std::invalid_argument("the face id is no integer");
    digits += static_cast<char>(c);
  }
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // from_chars takes a minus sign but no plus sign, so "+7" has its sign skipped here to give 7.
  if (first != last && *first == '+') ++first;
  int id = 0;
  const auto [end, error] = std::from_chars(first, last, id);
  if (error == std::errc::result_out_of_range) throw std::out_of_range("the face id is out of range");
  // The whole text has to be used up: "12a" stops before the "a" and is refused, and so is an
  // empty "<>".
  if (error != std::errc() || end != last || first == last) throw std::invalid_argument("the face id is no integer");
  body = text.substr(close + 1);
  return id;
}

// The first body of the name, depth first: sub-components before the component's own bodies.
const IExplorerFaceService::Body* FindBody(const IExplorerFaceService::Component& c, const std::wstring& name) {
  for (const auto& child : c.children)
    if (const auto* found = FindBody(child, name)) return found;
  for (const auto& body : c.bodies)
    if (body.name == name) return &body;
  return nullptr;
}

}  // namespace

// The order of the members matters, since they are destroyed from last to first. The connections
// go before the box and the dialog they listen to, and side goes last because the dialog was given
// pointers to it.
struct FaceFlyout::State {
  explicit State(mfc::CWnd* pane) : side(pane) {}
  FacePaneSide side;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> dialog;
  boost::shared_ptr<ParametricStudy::Flyout::SelectionBox> box;
  std::vector<FlyoutConnection> connections;
  boost::signals2::scoped_connection hostSelection;
};

FaceFlyout::FaceFlyout(mfc::CWnd* rightPane, FlexGrid::IFlexGrid* rightGrid, boost::shared_ptr<IZNQUnknown> host,
                       std::function<std::wstring(unsigned)> text)
    : pane_(rightPane), grid_(rightGrid), host_(std::move(host)), text_(std::move(text)) {}

FaceFlyout::~FaceFlyout() {
  // The view keeps no marks of a panel that is gone.
  if (open_) HighlightAll(false);
}

std::wstring FaceFlyout::Prefix(int mode) const { return Text(mode == 1 ? 42000 : 13603); }
std::wstring FaceFlyout::Text(unsigned id) const { return text_ ? text_(id) : std::wstring(); }

// Needs the selection box as well as the dialog. A flyout whose box could not be added counts as
// not open here, yet Close still takes it down because it tests only open_.
bool FaceFlyout::IsOpen() const { return open_ && open_->dialog && open_->box; }
ParametricStudy::Flyout::Dialog* FaceFlyout::Dialog() const { return open_ ? open_->dialog.get() : nullptr; }
std::wstring FaceFlyout::BoxCaption() const { return IsOpen() && open_->box ? open_->box->Caption() : std::wstring(); }
COLORREF FaceFlyout::BoxBackground() const {
  return IsOpen() && open_->box ? open_->box->Background() : RGB(255, 255, 255);
}

HWND FaceFlyout::List() const { return IsOpen() ? open_->box->List() : nullptr; }
std::wstring FaceFlyout::ButtonTooltip(int id) const { return Dialog() ? Dialog()->ButtonTooltip(id) : std::wstring(); }
HWND FaceFlyout::Button(int id) const {
  auto* button = Dialog() ? Dialog()->Button(id) : nullptr;
  return button ? button->m_hWnd : nullptr;
}

// Empty when the host does not offer the interface, so callers test the result before use.
boost::shared_ptr<IExplorerFaceService> FaceFlyout::Faces() const {
  return QueryZNQInterface<IExplorerFaceService>(host_);
}
boost::shared_ptr<IExplorerSelectionService> FaceFlyout::Selection() const {
  return QueryZNQInterface<IExplorerSelectionService>(host_);
}

void FaceFlyout::LayOut() {
  auto* dialog = Dialog();
  if (!dialog || !dialog->m_hWnd || !pane_) return;
  RECT pane{};
  ::GetClientRect(pane_->m_hWnd, &pane);
  dialog->MoveWindow(0, 0, pane.right, pane.bottom, TRUE);
  dialog->LayoutFlyout();
}

// Opens the flyout over the grid, first taking down one that is still open. A mode other than 0
// and 1 becomes 2, which Prefix treats like 0. Nothing happens without a pane or a grid.
void FaceFlyout::Show(const std::wstring& title, const OkHandler& okHandler, int mode) {
  if (!pane_ || !grid_) return;
  mode_ = mode == 0 || mode == 1 ? mode : 2;
  if (opened) opened(true);
  // The previous guard takes its filter away; the new one has set none yet.
  services::CSelectionFilterGuard::Setter setter;
  if (auto faces = Faces())
    setter = [faces](const std::wstring& owner, const std::vector<int>& kinds) { faces->SetSelectionFilter(owner, kinds); };
  guard_ = std::make_unique<services::CSelectionFilterGuard>(std::move(setter), kFilterOwner);
  RECT gridRect{};
  ::GetClientRect(grid_->GetHwnd(), &gridRect);
  grid_->Show(SW_HIDE);
  if (open_) {
    HighlightAll(false);
    if (open_->dialog && open_->dialog->m_hWnd) open_->dialog->DestroyWindow();
    open_->hostSelection.disconnect();
  }
  ClearEntries();
  // The old state is kept rather than destroyed, because the call may come from a handler of its
  // own dialog. The next assignment to retired_ frees it.
  retired_ = std::move(open_);
  open_ = std::make_unique<State>(pane_);
  auto& state = *open_;
  state.dialog = std::make_unique<ParametricStudy::Flyout::Dialog>(&state.side, &state.side);
  if (!state.dialog->Create(pane_)) {
    // No flyout: the grid comes back and the panel is not left locked.
    open_.reset();
    grid_->Show(SW_SHOW);
    if (opened) opened(false);
    return;
  }
  state.dialog->SetHeaderColor(1);
  state.dialog->SetBorder(false);
  state.dialog->MoveWindow(0, 0, gridRect.right, gridRect.bottom, TRUE);
  if (auto* pane = dynamic_cast<CMVFrameEx*>(pane_)) pane->SetResizeCallback([this](bool) { LayOut(); });
  state.dialog->SetTitle(title.c_str());
  state.dialog->SetBackgroundColor(1);
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  if (state.dialog->AddSelectionBox(box, 1) == 0)
    state.box = boost::dynamic_pointer_cast<ParametricStudy::Flyout::SelectionBox>(box);
  if (state.box) {
    state.box->SetBackgroundColor(12);
    state.box->SetCaption(Text(5714).c_str());
    state.box->Enable(true);
    // The handlers are connected before Activate is called below, since OnListActivated is the one
    // that sets the face filter.
    state.connections.push_back(state.box->ConnectActivated([this] { OnListActivated(); }));
    state.connections.push_back(state.box->ConnectItemsRemoved([this] { OnListItemsRemoved(); }));
    state.connections.push_back(state.box->ConnectSelectionChanged([this] { OnListSelectionChanged(); }));
  }
  // The selection is cleared before the flyout listens for changes, so this clearing is not
  // reported to it.
  if (auto selection = Selection()) {
    selection->ClearSelection();
    selection->SetSelectionMode(2);
  }
  if (auto faces = Faces()) state.hostSelection = faces->ConnectSelectionChanged([this] { OnHostSelectionChanged(); });
  // The list starts active: the view takes faces only, for this panel.
  if (state.box) state.box->Activate(true);
  state.dialog->AddButton(kRemoveButton, L"IDB_A_REMOVE", nullptr, 1);
  state.dialog->AddButton(2, L"IDB_A_CANCEL", nullptr, 1);
  state.dialog->AddButton(1, L"IDB_A_OK", nullptr, 1);
  state.connections.push_back(state.dialog->ConnectButtonClicked(kRemoveButton, [this] { RemoveEntry(); }));
  // Cancel only closes; the caller's handler is not told.
  state.connections.push_back(state.dialog->ConnectButtonClicked(2, [this] { Close(); }));
  state.connections.push_back(state.dialog->ConnectButtonClicked(1, [this, okHandler] {
    // The flyout closes even when the handler fails; a missing handler only closes it (an
    // exception here would cross the window layer's message dispatch).
    struct Closer {
      FaceFlyout* flyout;
      ~Closer() { flyout->Close(); }
    } closer{this};
    // The handler runs while the flyout is still open. ClearEntries gives texts_ a new array
    // instead of emptying the old one, so the texts passed here survive if the handler has the
    // list cleared.
    const znq_shared_array<std::wstring> texts = texts_;
    if (okHandler) okHandler(texts);
  }));
  LayOut();
}

// Takes the marks, the selection and the window away, then gives the space back to the grid. It
// may run inside a click handler of the dialog, so the state moves to retired_ instead of being
// destroyed.
void FaceFlyout::Close() {
  // A second call ends here, for instance when the OK handler has already closed the flyout, so
  // opened(false) is not sent twice.
  if (!open_) return;
  HighlightAll(false);
  if (auto selection = Selection()) {
    echo_ = true;
    selection->ClearSelection();
    selection->EndSelectionChange();
    echo_ = false;
  }
  RECT was{};
  if (open_->dialog && open_->dialog->m_hWnd) {
    // The size has to be read while the window still exists; the grid is given the same size
    // below.
    open_->dialog->GetWindowRect(&was);
    open_->dialog->DestroyWindow();
  }
  open_->hostSelection.disconnect();
  retired_ = std::move(open_);
  ids_.clear();
  // The pane's callback still lays out the flyout, so it is replaced by one that serves the grid.
  if (auto* pane = dynamic_cast<CMVFrameEx*>(pane_))
    pane->SetResizeCallback([this](bool) {
      if (grid_) grid_->UpdateWallPaper();
    });
  if (grid_) {
    grid_->Show(SW_SHOW);
    grid_->Move(0, 0, was.right - was.left, was.bottom - was.top);
  }
  if (opened) opened(false);
}

// The marks have to go first: HighlightAll reaches the faces through ids_, which is emptied next.
void FaceFlyout::ClearEntries() {
  // Faces the list forgets keep no mark in the view.
  HighlightAll(false);
  ids_.clear();
  texts_ = znq_shared_array<std::wstring>();
  names_ = znq_shared_array<std::wstring>();
  entryIds_.clear();
  if (IsOpen()) open_->box->ResetContent();
}

// Adds one entry. The box chooses the id, under which ids_ finds the face again. RemoveEntry pairs
// texts_, names_ and entryIds_ by position, so the order of appending matters.
void FaceFlyout::Append(const std::wstring& text, const std::wstring& displayName,
                        const boost::shared_ptr<IExplorerFace>& face) {
  texts_.push_back(text);
  names_.push_back(displayName);
  int id = 0;
  if (IsOpen() && open_->box->AddItem(text.c_str(), &id) == 0) {
    ids_[id] = face;
    entryIds_.push_back(id);
  }
}

// Adds the face that a text such as "Face<12>Box" names: 0 when the body has a face of that id, -1
// when there is no model, body or face to match. Malformed text throws from FaceIdOf before the
// list is touched.
int FaceFlyout::AddFace(const std::wstring& text) {
  std::wstring bodyName;
  const int faceId = FaceIdOf(text, bodyName);
  auto faces = Faces();
  IExplorerFaceService::Component root;
  if (!faces || !faces->GetRootComponent(root)) return -1;
  const auto* body = FindBody(root, bodyName);
  if (!body) return -1;
  for (const auto& face : body->faces) {
    int id = 0;
    if (!face || !faces->GetEntityId(face, id) || id != faceId) continue;
    std::wstring name;
    if (faces->GetDisplayName(face, name)) Append(text, name, face);
    // This selects the listed faces in the view and rebuilds the list from the result, so the text
    // just appended gives way to one made with the current mode's prefix.
    SelectListedFaces();
    return 0;
  }
  return -1;
}

// True only when the flyout is open and its list box reports no entries afterwards. The stored
// entries are dropped in either case.
bool FaceFlyout::ClearFaces() {
  HighlightAll(false);
  ids_.clear();
  texts_ = znq_shared_array<std::wstring>();
  names_ = znq_shared_array<std::wstring>();
  echo_ = false;
  entryIds_.clear();
  if (!IsOpen()) return false;
  open_->box->ResetContent();
  return ::SendMessageW(List(), LB_GETCOUNT, 0, 0) == 0;
}

// Sends the list to the view and reads it back. Names the host no longer finds drop out: with
// three names, one of them unknown, two faces are selected and the list ends with what the host
// then reports.
void FaceFlyout::SelectListedFaces() {
  auto faces = Faces();
  auto selection = Selection();
  if (!faces) return;
  std::vector<boost::shared_ptr<IExplorerFace>> found;
  for (const auto& name : names_)
    if (auto face = faces->FindByDisplayName(name)) found.push_back(face);
  // The flag covers only changes reported during the call itself. Without it,
  // OnHostSelectionChanged would rebuild the list in the middle of the change.
  echo_ = true;
  if (!found.empty())
    faces->SelectFaces(found, false);
  else if (selection)
    selection->ClearSelection();
  echo_ = false;
  ListFromHostSelection(true);
}

void FaceFlyout::ListFromHostSelection(bool force) {
  auto faces = Faces();
  if (!faces) return;
  const auto selected = faces->GetSelection();
  // A selection without faces (edges, bodies, nothing) leaves the list as it is unless forced.
  const bool anyFace = std::any_of(selected.begin(), selected.end(), [](const auto& s) { return s.first == kFaceKind; });
  if (!force && !anyFace) return;
  ClearEntries();
  for (const auto& [kind, object] : selected) {
    if (kind != kFaceKind) continue;
    auto face = QueryZNQInterface<IExplorerFace>(object);
    if (!face) continue;
    int id = 0;
    // Face 12 of body "Box" becomes the prefix followed by "<12>Box", the form FaceIdOf takes
    // apart. Without an entity id only the body name remains, which FaceIdOf would refuse.
    const std::wstring text = faces->GetEntityId(face, id)
                                  ? Prefix(mode_) + L"<" + std::to_wstring(id) + L">" + face->GetBodyName()
                                  : face->GetBodyName();
    std::wstring name;
    // A face without a display name is left out, because SelectListedFaces finds faces by that
    // name alone.
    if (faces->GetDisplayName(face, name)) Append(text, name, face);
  }
}

void FaceFlyout::OnHostSelectionChanged() {
  if (!echo_) ListFromHostSelection(false);
}

void FaceFlyout::HighlightAll(bool on) {
  for (auto& [id, face] : ids_)
    if (face) face->Highlight(on);
}

void FaceFlyout::OnListActivated() {
  HighlightAll(false);
  if (guard_) guard_->Set({kFaceKind});
  SelectListedFaces();
}

std::vector<int> FaceFlyout::CurrentIds() const {
  std::vector<int> ids;
  HWND list = List();
  if (!list) return ids;
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      ids.push_back(static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return ids;
}

// Marks in the view exactly the faces whose entries are selected. Each face is set on or off, so
// marks of the earlier selection go away in the same pass.
void FaceFlyout::OnListSelectionChanged() {
  if (!IsOpen() || !open_->box->IsActive()) {
    HighlightAll(false);
    return;
  }
  const auto current = CurrentIds();
  for (auto& [id, face] : ids_)
    if (face) face->Highlight(std::find(current.begin(), current.end(), id) != current.end());
}

// Runs after the box has dropped entries by itself: ids_ still holds the old set, and comparing it
// with the ids left in the box shows which faces to keep selected.
void FaceFlyout::OnListItemsRemoved() {
  HighlightAll(false);
  if (!IsOpen()) return;
  znq_shared_array<int> remaining;
  open_->box->GetItems(remaining);
  std::vector<boost::shared_ptr<IExplorerFace>> kept;
  for (const int id : remaining)
    if (auto found = ids_.find(id); found != ids_.end()) kept.push_back(found->second);
  // Equal counts mean that no known face has left the list, so the view's selection is not
  // touched.
  if (kept.size() == ids_.size()) return;
  auto faces = Faces();
  auto selection = Selection();
  echo_ = true;
  if (!kept.empty() && faces)
    faces->SelectFaces(kept, false);
  else if (selection)
    selection->ClearSelection();
  echo_ = false;
  ListFromHostSelection(true);
}

void FaceFlyout::RemoveEntry() {
  if (!IsOpen()) return;
  // The current entry goes; every other one, selected or not, stays.
  const int current = open_->box ? open_->box->SelectedId() : 0;
  // Copies are taken because ClearEntries empties the members, and Append then fills them with new
  // ids from the box. With ids 4, 5, 6 and 5 current, the texts at positions 0 and 2 are added
  // again.
  const std::vector<int> ids = entryIds_;
  const znq_shared_array<std::wstring> texts = texts_, names = names_;
  const auto faces = ids_;
  ClearEntries();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (current != 0 && ids[i] == current) continue;
    const auto face = faces.find(ids[i]);
    Append(texts[i], names[i], face == faces.end() ? nullptr : face->second);
  }
  // Brings the view's selection in line with the shortened list, which also rebuilds the list from
  // it.
  SelectListedFaces();
}

}  // namespace component_explorer_panel
