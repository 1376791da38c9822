/*
 * Nested splitters, an editor, a toolbar and a flyout are tied together here so that a goal can be
 * loaded, edited and handed back. OnCreateClient builds the windows and connects the callbacks,
 * and the first UpdateContent then starts the host selection and loads the goal. Toolbar commands
 * pass through OnCommand, which opens insert panes that share one flyout, one pane at a time.
 * Objects picked in the host arrive in OnHostSelection and become text or open a pane. tokens_
 * must be filled before an expression is converted, and unitsIds_ must keep the order of the units
 * list. Applying closes the panel only when the host accepts the goal.
 */
#include "panels/results/equation_goals/equation_goal_frame.h"

#include <algorithm>
#include <cwctype>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/equation_goal_toolbar.h"
#include "panels/results/equation_goals/insert_panes.h"
#include "panels/study/study_splitter.h"
#include "platform/base/message_box.h"
#include "platform/host/equation_goal.h"
#include "platform/units/units_converter.h"

namespace equation_goal_panel {

namespace {


// Narrows the half-open range [a, b) from both ends and keeps inner spaces. For two spaces, "a b"
// and one space, a stops at 2 and b at 5, so three characters remain. A text of white space alone
// ends with a == b and gives an empty string.
std::wstring Trim(const std::wstring& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::iswspace(text[a])) ++a;
  while (b > a && std::iswspace(text[b - 1])) --b;
  return text.substr(a, b - a);
}

}  // namespace

// The id 42 (kNoUnits) passes this test, so the units list has to skip it separately and add its
// own entry for it. Ids 0 and 157 fail on the range, 9 on the table.
bool IsSelectableUnitsType(int id) {
  if (id < 1 || id > 156) return false;
  for (int excluded : {9, 16, 48, 49, 50, 58, 59, 60, 61, 71, 72, 73, 74, 100})
    if (id == excluded) return false;
  return true;
}

int ParameterUnitsType(int parameterType) {
  // The parameter types of the stand-in core's features whose values carry a unit.
  static const std::map<int, int> units{{300, 8}, {301, 20}, {302, 23}, {310, 10}, {311, 11}, {312, 12}};
  // A parameter type without an entry counts as having no unit: 301 gives 20, while 303 is not in
  // the map and gives 42.
  const auto found = units.find(parameterType);
  return found == units.end() ? kNoUnits : found->second;
}

// Only objects are made here; their windows follow in OnCreateClient. The flyout dialog receives
// this frame for both of its arguments, so the frame has to outlive it, which the destructor
// ensures.
CEquationGoalFrame::CEquationGoalFrame(const boost::shared_ptr<IZNQUIEquationGoalUserInterface>& host)
    : host_(host), splitter_(std::make_unique<ParametricStudy::Splitter>()),
      flyout_(std::make_unique<ParametricStudy::Flyout::Dialog>(this, this)) {
  // emplace keeps the first key when two area texts are equal.
  for (const auto& [text, key] : AreaQuantities()) areaNames_.emplace(text, key);
}

CEquationGoalFrame::~CEquationGoalFrame() {
  // The pane first: it lifts its selection filter and lets go of the flyout's controls.
  pane_.reset();
  // The window has to go while the dialog object still exists, so it is destroyed before the
  // reset.
  if (flyout_ && flyout_->m_hWnd) flyout_->DestroyWindow();
  flyout_.reset();
  // Balances the Begin call of UpdateContent. It comes after the pane's release because the panes
  // are given this same selection object.
  if (hostSelection_) hostSelection_->End();
  // The scoped connections disconnect as they are destroyed, so no slot that captured this frame
  // can run afterwards.
  connections_.clear();
}

// Gives a null pointer when there is no project; callers have to test the result.
boost::shared_ptr<GoalManager> CEquationGoalFrame::Goals() const {
  return project_ ? project_->GetGoalManager() : boost::shared_ptr<GoalManager>();
}

// Works from the outside in: the outer splitter with its hidden flyout column, then the inner
// splitter in the left pane, then the editor and buttons in its two rows. A failure in the outer
// parts returns FALSE, whereas a missing inner part is skipped by the null tests further down.
BOOL CEquationGoalFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL base = CMVFrame::OnCreateClient(cs, context);
  if (Owner()) project_ = Owner()->GetGUIProject();
  // The row heights are taken from the owner's client area. A height of 400 gives the editor 100
  // and the buttons 300; without an owner both start at 0.
  RECT outer{0, 0, 0, 0};
  if (Owner()) Owner()->GetClientRect(&outer);
  if (!splitter_->CreatePanes(this, true, false)) return FALSE;
  CMVFrameEx* right = splitter_->GetRightPane();
  if (!right) return FALSE;
  if (!flyout_->Create(right)) return FALSE;
  // The flyout must fill the right pane at each size. The callback tests flyout_ first because the
  // destructor resets the dialog while the splitter that owns the pane still exists.
  right->SetResizeCallback([this, right](bool) {
    if (!flyout_ || !flyout_->m_hWnd) return;
    RECT r{};
    right->GetClientRect(&r);
    flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
    flyout_->LayoutFlyout(true);
  });
  // The column stays hidden until OpenPane has something to show in it.
  splitter_->ShowRightPane(false);
  CMVFrameEx* left = splitter_->GetLeftPane();
  if (!left) return FALSE;
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  if (inner_.CreateStatic(left, 2, 1, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST)) {
    inner_.CreateView(0, 0, RUNTIME_CLASS(CMVFrameEx), SIZE{width, static_cast<int>(0.25 * height)}, nullptr);
    inner_.CreateView(1, 0, RUNTIME_CLASS(CMVFrameEx), SIZE{width, static_cast<int>(0.75 * height)}, nullptr);
    topPane_ = dynamic_cast<CMVFrameEx*>(inner_.GetPane(0, 0));
    bottomPane_ = dynamic_cast<CMVFrameEx*>(inner_.GetPane(1, 0));
  }
  // A borrowed pointer: the owner's panels hold the toolbar. It stays null if their toolbar is of
  // another type, so later uses test it.
  if (Owner()) toolbar_ = dynamic_cast<CEquationGoalToolBar*>(Owner()->GetPanels().toolbar.get());
  if (topPane_ && editor_.Create(topPane_)) {
    // Gives the editor's child windows the toolbar's font. This has to follow Create, since the
    // message reaches only windows that already exist.
    if (toolbar_ && toolbar_->m_hWnd)
      editor_.SendMessageToDescendants(WM_SETFONT, static_cast<WPARAM>(toolbar_->SendMessage(WM_GETFONT, 0, 0)), TRUE);
    editor_.ShowWindow(SW_SHOW);
    topPane_->SetResizeCallback([this](bool flag) { editor_.Relayout(flag); });
    // The pane fits its first child at its next resize; until then the editor takes its size now.
    RECT r{};
    topPane_->GetClientRect(&r);
    editor_.MoveWindow(0, 0, r.right, r.bottom, TRUE);
    editor_.Relayout(false);
  }
  // Both slots capture this frame, so the connections are kept in connections_ and end with it.
  connections_.emplace_back(editor_.ConnectChanged([this] { OnEditorChanged(); }));
  connections_.emplace_back(editor_.ConnectReferenceActivated([this](const CZNQString& t) { OnReferenceActivated(t); }));
  bool optional = false;
  if (host_) host_->GetOptionalButtonFlag(optional);
  boost::shared_ptr<IZNQUIUnitsConverter> units;
  // Without an owner or a view service the converter stays null and is passed on to the buttons
  // panel like that.
  if (Owner() && Owner()->GetViewService()) Owner()->GetViewService()->GetValueFormatter(units);
  if (bottomPane_ && buttons_.Create(bottomPane_, &editor_, units, optional)) {
    buttons_.ShowWindow(SW_SHOW);
    RECT r{};
    bottomPane_->GetClientRect(&r);
    buttons_.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  }
  if (inner_.m_hWnd) inner_.RecalcLayout();
  splitter_->RecalcLayout();
  return base;
}

// Does its work once. loaded_ is set before anything else, so a nested or later call returns at
// once and cannot load the goal over the user's edits.
void CEquationGoalFrame::UpdateContent() {
  if (loaded_) return;
  loaded_ = true;
  boost::shared_ptr<IZNQHostSelectionProvider> provider;
  if (host_) host_->GetSelectionProvider(provider);
  if (provider) hostSelection_ = provider->GetHostSelection();
  // Without a host selection the goal is not loaded, and the controls stay as OnCreateClient left
  // them.
  if (!hostSelection_) return;
  hostSelection_->Begin(2);
  if (project_)
    if (auto events = project_->GetSelectionEvents())
      connections_.emplace_back(
          events->Connect([this](const boost::shared_ptr<IZNQUnknown>& object, bool& flag) { OnHostSelection(object, flag); }));
  LoadGoalFromHost();
  // Buttons wrapped at a narrow width may reach below the panel's share of the view: the panel
  // asks for the missing height.
  if (const int overflow = buttons_.GetOverflowHeight(); overflow > 0 && Owner())
    Owner()->AddToSavedHeight(overflow);
}

// The context holds addresses of this frame's members and lambdas that capture it, so it must not
// outlive the frame. Each conversion gets a new one. The CAD rows are passed by the address of the
// vector, which stays valid when loadCadVariables fills it during a conversion.
ReferenceTokens::Context CEquationGoalFrame::TokenContext() {
  ReferenceTokens::Context context;
  context.cadRows = &cadRows_;
  context.dimensionNames = &dimensionNames_;
  context.loadCadVariables = [this] { LoadCADVariables(); };
  context.hasDimension = [this](const std::wstring& name) { return project_ && project_->HasDimension(CZNQString(name)); };
  return context;
}

// A dependent parameter shows a fixed text and its number is not read. Otherwise ToDisplay changes
// v in place: parameter type 300 is converted as quantity 8, while a type without a unit, or a
// missing converter, leaves the number as stored.
std::wstring CEquationGoalFrame::ParameterValueText(const SEquationGoalParamRow& row) {
  if (row.dependent) return Text(12049);
  double v = row.value;
  const int unit = ParameterUnitsType(row.parameterType);
  if (unit != kNoUnits && project_)
    if (auto converter = project_->GetUnitsConverter()) converter->ToDisplay(unit, v);
  return FormatParameterValue(v);
}

// The order matters: the references, goals and parameters go into tokens_ first, because the
// conversion to display form looks them up there. The name and units follow the expression because
// an empty expression is what marks the goal as new.
void CEquationGoalFrame::LoadGoalFromHost() {
  if (!host_) return;
  // The token map: the host's references, the project's goals, the parameter rows.
  znq_shared_array<CZNQString> internalNames, displayNames;
  host_->GetReferences(internalNames, displayNames);
  tokens_.AddHostReferences(internalNames, displayNames);
  if (auto goals = Goals()) {
    znq_shared_array<boost::shared_ptr<IZNQUIGoal>> list;
    goals->GetGoals(list);
    for (const auto& goal : list)
      if (goal) tokens_.AddGoal(goal->GetName().str(), goal->GetId().str());
  }
  // parameterRows_ keeps every row read, since OnHostSelection searches it later; only rows of
  // kind 1 become tokens.
  ReadParameterRows(project_, parameterRows_);
  for (const auto& row : parameterRows_)
    if (row.kind == 1) tokens_.AddParameterRow(row, ParameterValueText(row));

  CZNQString expression;
  host_->GetExpression(expression);
  if (expression.empty()) {
    editor_.ShowHint(true);
  } else {
    editor_.InsertText(ToDisplayExpression(expression.str()));
    // Makes the loaded text the starting point, so Undo cannot take the user back to an empty
    // editor.
    editor_.ResetUndo();
    newGoal_ = false;
  }
  std::wstring name;
  if (newGoal_) {
    name = MakeUniqueGoalName();
  } else {
    CZNQString hostName;
    host_->GetName(hostName);
    name = hostName.str();
  }
  // The second argument decides whether the name can be edited, so the name of an existing goal is
  // locked.
  if (toolbar_) toolbar_->SetGoalName(name.c_str(), newGoal_);
  int units = kNoUnits;
  // A new goal starts at 42. A type read from the host that may not be selected, such as 9, falls
  // back to 42 as well.
  if (!newGoal_) host_->GetUnitsType(units);
  if (!IsSelectableUnitsType(units)) units = kNoUnits;

  std::vector<std::pair<std::wstring, int>> entries;
  const auto converter = project_ ? project_->GetUnitsConverter() : boost::shared_ptr<IZNQUIUnitsConverter>();
  // Collects the quantities that the project offers and that have a name. Without a project or a
  // converter the loop adds nothing, and the list holds just the entry for no units.
  for (int id = 1; id <= 156; ++id) {
    if (id == kNoUnits || !IsSelectableUnitsType(id) || !project_ || !project_->IsQuantityAvailable(id) || !converter)
      continue;
    const std::wstring quantity = converter->GetUnitsName(id).str();
    if (!quantity.empty()) entries.emplace_back(quantity, id);
  }
  // Sorts by name without regard to case; the stable sort leaves equal names in id order. The
  // entry for no units is inserted afterwards so that it stays at position 0, the place
  // UnitsPosition falls back to.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return CZNQString(a.first).CompareNoCase(CZNQString(b.first)) < 0;
  });
  entries.insert(entries.begin(), {Text(41324), kNoUnits});
  // Runs parallel to the combo box: the entry at position i stands for unitsIds_[i]. With the ids
  // 42, 8 and 20, position 2 means quantity 20.
  unitsIds_.clear();
  std::vector<std::wstring> names;
  for (const auto& [text, id] : entries) {
    names.push_back(text);
    unitsIds_.push_back(id);
  }
  if (toolbar_) toolbar_->FillCombo(names, UnitsPosition(units));
  bool option = false;
  host_->GetOption(option);
  buttons_.SetCheck(option);
  if (toolbar_) toolbar_->EnableCommand(kCmdUndo, editor_.CanUndo());
}

int CEquationGoalFrame::UnitsPosition(int id) const {
  const auto found = std::find(unitsIds_.begin(), unitsIds_.end(), id);
  // A units type the project does not offer shows as the first entry (no units).
  return found == unitsIds_.end() ? 0 : static_cast<int>(found - unitsIds_.begin());
}

bool CEquationGoalFrame::ShowHelp() {
  services::HelpTopic{41220, "hlp_equation_goal"}.Show();
  return true;
}

// Returns true even when the goal was refused and the panel stays open; the outcome itself is
// handled in OnCommand.
bool CEquationGoalFrame::OnOk() {
  OnCommand(kCmdApply);
  return true;
}

void CEquationGoalFrame::OnCommand(int id) {
  switch (id) {
    case kCmdClose:
      // The host is told of the cancel before the base class closes the panel.
      if (host_) host_->Cancel();
      CMVFrame::OnCommand(kCmdClose);
      return;
    case kCmdApply:
      // Calls the base class directly. Going through this method's own close case would cancel the
      // goal that was just applied.
      if (ApplyGoal()) CMVFrame::OnCommand(kCmdClose);
      return;
    case kCmdInsertGoal:
      OnAddGoal();
      return;
    case kCmdInsertParameter:
      OnAddParameter(std::wstring());
      return;
    case kCmdInsertCadVariable:
      OnAddCADVariable();
      return;
    case kCmdInsertDimension:
      OnAddDimension();
      return;
    case kCmdInsertArea:
      OnAddArea();
      return;
    case kCmdUndo:
      editor_.Undo();
      if (toolbar_) toolbar_->EnableCommand(kCmdUndo, editor_.CanUndo());
      return;
    default:
      CMVFrame::OnCommand(id);
  }
}

// The splitter takes its new size first, because the limits for the flyout depend on it. The
// editor is laid out last, when its final width is known.
void CEquationGoalFrame::OnLayout(bool flag) {
  if (splitter_ && splitter_->m_hWnd) {
    RECT r{};
    GetClientRect(&r);
    splitter_->MoveKeepingRightPaneWidth(0, 0, r.right, r.bottom);
  }
  KeepFlyoutBeside();
  editor_.Relayout(flag);
}

void CEquationGoalFrame::KeepFlyoutBeside() {
  // The flyout takes a column beside the expression, never the whole panel.
  if (!splitter_ || !splitter_->IsRightPaneShown() || !m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  // A client width of 600 gives limits of 160 and 240, so a column of 300 becomes 200. At 300 both
  // limits are 120 and the column becomes 120. narrowest cannot exceed widest, as std::clamp
  // requires.
  const int width = GetFlyoutPaneWidth();
  // At most two fifths of the panel, at least 160 pixels where that leaves room.
  const int widest = client.right * 2 / 5, narrowest = std::min(160, widest);
  // A width already within the limits is left alone, so a column the user has dragged keeps its
  // size.
  if (client.right > 0 && (width > widest || width < narrowest))
    SetFlyoutPaneWidth(std::clamp(client.right / 3, narrowest, widest));
}

void CEquationGoalFrame::ShowFlyoutPane(bool show) {
  if (splitter_) splitter_->ShowRightPane(show);
}
int CEquationGoalFrame::GetFlyoutPaneWidth() { return splitter_ ? splitter_->GetRightPaneWidth() : 0; }
void CEquationGoalFrame::SetFlyoutPaneWidth(int width) {
  if (splitter_) splitter_->SetRightPaneWidth(width);
}

// Reads the controls and writes them to the host before the final Apply. A false result tells
// OnCommand to keep the panel open.
bool CEquationGoalFrame::ApplyGoal() {
  if (!host_) return false;
  // The hint is not an expression, so while it is shown the text counts as empty and is refused
  // below.
  const std::wstring text = editor_.IsHintShown() ? std::wstring() : editor_.GetText();
  if (text.empty()) {
    Message(m_hWnd, 41327, MB_OK | kTaskModal);
    return false;
  }
  host_->SetExpression(ToInternalExpression(text).c_str());
  const std::wstring name = Trim(toolbar_ ? toolbar_->GetGoalName() : std::wstring());
  CZNQString hostName;
  host_->GetName(hostName);
  // A name equal to the host's skips validation, because an existing goal's own name may already
  // count as used in the project. An empty name is checked even if the host's is empty too.
  if (name.empty() || name != hostName.str()) {
    std::wstring error;
    if (!ValidateGoalName(name, error)) {
      ::MessageBoxW(m_hWnd, error.c_str(), Caption().c_str(), MB_OK | kTaskModal);
      return false;
    }
  }
  host_->SetName(name.c_str());
  const int position = toolbar_ ? toolbar_->GetComboSelection() : -1;
  // No entry chosen (or none offered) applies the goal without units.
  const int units = position >= 0 && position < static_cast<int>(unitsIds_.size())
                        ? unitsIds_[static_cast<std::size_t>(position)]
                        : kNoUnits;
  host_->SetUnitsType(units);
  znq_shared_array<CZNQString> internalNames, displayNames;
  tokens_.ReportedReferences(internalNames, displayNames);
  host_->SetReferences(internalNames, displayNames);
  host_->SetOption(buttons_.GetCheck());
  // Zero from the host means success; any other result leads to the message below.
  if (host_->Apply() == 0) return true;
  // The core refused the goal (a reference it does not know, an expression it cannot compile):
  // the user is told, and the panel stays open with the texts as they are.
  Message(m_hWnd, 41335, MB_OK | kTaskModal);
  return false;
}

std::wstring CEquationGoalFrame::ToInternalExpression(const std::wstring& display) {
  return tokens_.ToInternal(display, TokenContext());
}

std::wstring CEquationGoalFrame::ToDisplayExpression(const std::wstring& internal) {
  return tokens_.ToDisplay(internal, TokenContext());
}

// Writes error only on failure. Emptiness is tested first because it has its own message, while a
// used name and a badly formed one share the other. Without a goal manager only the form is
// checked.
bool CEquationGoalFrame::ValidateGoalName(const std::wstring& name, std::wstring& error) {
  if (name.empty()) {
    error = Text(41326);
    return false;
  }
  const auto goals = Goals();
  if ((goals && goals->IsNameUsed(L"", name.c_str())) || !IsGoalNameWellFormed(name)) {
    error = Text(12040);
    return false;
  }
  return true;
}

// Counts up from 1 and takes the first free name: if the names with 1 and 2 are used, the one with
// 3 is returned. Without a goal manager the first candidate is taken.
std::wstring CEquationGoalFrame::MakeUniqueGoalName() {
  const auto goals = Goals();
  for (int n = 1;; ++n) {
    CZNQString candidate;
    candidate.Format(L"%ls %d", Text(41225).c_str(), n);
    if (!goals || !goals->IsNameUsed(L"", candidate.c_str())) return candidate.str();
  }
}

// Returns the units of the first goal in the manager's order whose name in braces occurs in the
// text, whatever its place there. If the manager lists A before B and the text has B before A, the
// units of A are returned. A result of 0 means no match and lies outside the ids 1 to 156.
int CEquationGoalFrame::FindGoalUnitsInExpression(const std::wstring& text) {
  if (text.empty()) return 0;
  const auto goals = Goals();
  if (!goals) return 0;
  znq_shared_array<boost::shared_ptr<IZNQUIGoal>> list;
  goals->GetGoals(list);
  for (const auto& goal : list)
    if (goal && text.find(WrapInBraces(goal->GetName().str())) != std::wstring::npos) return goal->GetUnitsType();
  return 0;
}

void CEquationGoalFrame::UpdateUnitsFromExpression() {
  const int units = FindGoalUnitsInExpression(editor_.IsHintShown() ? std::wstring() : editor_.GetText());
  // With no goal in the expression, the units chosen by the user stay as they are.
  if (units == 0 || !toolbar_) return;
  // A goal's units type that the list does not offer leaves the list as it is.
  const auto found = std::find(unitsIds_.begin(), unitsIds_.end(), units);
  if (found != unitsIds_.end()) toolbar_->SetComboSelection(static_cast<int>(found - unitsIds_.begin()));
}

void CEquationGoalFrame::RegisterReference(const CZNQString& name, const boost::shared_ptr<IZNQUnknown>& object,
                                           int hostKind) {
  CZNQString internal;
  if (project_) project_->GetReferenceText(object, internal, hostKind);
  tokens_.AddUsedTail(name.str(), internal.str());
}

// Goes from the activated text to its internal name, then to the project's object, and selects
// that in the host. A text without a token, or an object that is not a host entity, is ignored.
void CEquationGoalFrame::OnReferenceActivated(const CZNQString& text) {
  const std::wstring internal = tokens_.FindActivated(text.str());
  if (internal.empty() || !project_ || !hostSelection_) return;
  const auto object = project_->FindObject(CZNQString(internal));
  const auto entity = QueryZNQInterface<HostEntity>(object);
  if (!entity) return;
  znq_shared_array<boost::shared_ptr<HostEntity>> list;
  list.push_back(entity);
  hostSelection_->Select(list, true);
}

void CEquationGoalFrame::LoadCADVariables() {
  // The rows are read once and then reused; an empty result is not remembered, so the next call
  // reads again.
  if (cadRows_.empty()) cadRows_ = ReadCadVariableRows(project_);
}

void CEquationGoalFrame::GetDimensionNames(std::vector<CZNQString>& names) { ReadDimensionNames(project_, names); }

// The panes share one flyout. The assignment gives up the frame's hold on the previous pane before
// the new one fills the flyout with its controls.
void CEquationGoalFrame::OpenPane(const boost::shared_ptr<CEquationGoalPaneDialog>& pane) {
  pane_ = pane;
  pane_->FillFlyout(flyout_.get());
  pane_->SetCloseCallback([this] { OnPaneClosed(); });
  ShowFlyoutPane(true);
  KeepFlyoutBeside();
  if (splitter_ && splitter_->GetRightPane() && flyout_->m_hWnd) {
    RECT r{};
    splitter_->GetRightPane()->GetClientRect(&r);
    // The right pane's resize callback does the same, but it depends on a change of size. Doing it
    // here also lays out the new controls when the column keeps its width.
    flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
    flyout_->LayoutFlyout(true);
  }
}

void CEquationGoalFrame::OnAddGoal() {
  znq_shared_array<boost::shared_ptr<IZNQUIGoal>> list;
  if (auto goals = Goals()) goals->GetGoals(list);
  // Tested before anything changes, so a pane that is already open survives the message.
  if (list.empty()) {
    Message(m_hWnd, 41325, MB_OK | kTaskModal | kIconExclamation);
    return;
  }
  ShowFlyoutPane(false);
  if (toolbar_) {
    // The button of the open pane is disabled and the other three are enabled, which shows the
    // current pane and prevents opening it twice. OnPaneClosed enables all four again.
    toolbar_->EnableCommand(kCmdInsertGoal, false);
    for (int id : {kCmdInsertParameter, kCmdInsertCadVariable, kCmdInsertDimension}) toolbar_->EnableCommand(id, true);
  }
  OpenPane(boost::make_shared<CEquationGoalAddGoalDialog>(hostSelection_, host_, project_, &editor_, this));
}

void CEquationGoalFrame::OnAddParameter(const std::wstring& featureId) {
  if (toolbar_) {
    for (int id : {kCmdInsertGoal, kCmdInsertCadVariable, kCmdInsertDimension}) toolbar_->EnableCommand(id, true);
    toolbar_->EnableCommand(kCmdInsertParameter, false);
  }
  // pane_ keeps its object after the pane is closed, so an earlier parameter pane may be found
  // here. It is then shown again as it was; a pane of another type, or none, leads to a new one.
  auto* current = dynamic_cast<CEquationGoalAddParameterDialog*>(pane_.get());
  if (!current) {
    ShowFlyoutPane(false);
    OpenPane(boost::make_shared<CEquationGoalAddParameterDialog>(hostSelection_, host_, project_, &editor_));
    current = dynamic_cast<CEquationGoalAddParameterDialog*>(pane_.get());
  } else {
    ShowFlyoutPane(true);
  }
  if (current && !featureId.empty()) current->ExpandToFeature(featureId.c_str());
}

void CEquationGoalFrame::OnAddCADVariable() {
  ShowFlyoutPane(false);
  // Has to run before the pane is made, since the rows are passed to its constructor.
  LoadCADVariables();
  if (toolbar_) {
    toolbar_->EnableCommand(kCmdInsertCadVariable, false);
    for (int id : {kCmdInsertDimension, kCmdInsertGoal, kCmdInsertParameter}) toolbar_->EnableCommand(id, true);
  }
  OpenPane(boost::make_shared<CEquationGoalAddCADVariableDialog>(hostSelection_, host_, project_, &editor_, cadRows_));
}

void CEquationGoalFrame::OnAddDimension() {
  ShowFlyoutPane(false);
  if (toolbar_) {
    toolbar_->EnableCommand(kCmdInsertDimension, false);
    for (int id : {kCmdInsertCadVariable, kCmdInsertGoal, kCmdInsertParameter}) toolbar_->EnableCommand(id, true);
  }
  OpenPane(boost::make_shared<CEquationGoalAddDimensionsDialog>(hostSelection_, host_, project_, &editor_, this));
}

void CEquationGoalFrame::OnAddArea() {
  if (flyout_) flyout_->ShowPane(false);
  OpenPane(boost::make_shared<CEquationGoalAddAreaDialog>(hostSelection_, host_, project_, &editor_, this));
}

// Runs from the pane's own close callback, so pane_ is not released here: that could destroy the
// object while its code is still running. The next OpenPane or the destructor releases it.
void CEquationGoalFrame::OnPaneClosed() {
  ShowFlyoutPane(false);
  if (toolbar_)
    for (int id : {kCmdInsertGoal, kCmdInsertParameter, kCmdInsertDimension, kCmdInsertCadVariable})
      toolbar_->EnableCommand(id, true);
}

void CEquationGoalFrame::OnEditorChanged() {
  if (toolbar_) toolbar_->EnableCommand(kCmdUndo, editor_.CanUndo());
}

// Handles three cases: no object opens the parameter pane at its first row, a goal is inserted as
// a reference, and a feature opens the parameter pane at that feature. Other objects are ignored.
void CEquationGoalFrame::OnHostSelection(const boost::shared_ptr<IZNQUnknown>& object, bool&) {
  if (!object) {
    OnAddParameter(std::wstring());
    if (auto* pane = dynamic_cast<CEquationGoalAddParameterDialog*>(pane_.get())) pane->ExpandToFirstRow();
    return;
  }
  if (auto goal = QueryZNQInterface<IZNQUIGoal>(object)) {
    CZNQString edited;
    if (host_) host_->GetGoalId(edited);
    // A goal cannot refer to itself, so picking the one being edited brings a message in place of
    // an insertion.
    if (goal->GetId() == edited) {
      Message(m_hWnd, 41333, MB_OK | kTaskModal);
      return;
    }
    editor_.InsertText(WrapInBraces(goal->GetName().str()));
    // Follows the insertion because it searches the editor's text, which must already contain the
    // new reference.
    UpdateUnitsFromExpression();
    return;
  }
  auto feature = QueryZNQInterface<IZNQUIFeature>(object);
  if (!feature) return;
  const CZNQString id = feature->GetId();
  // Only a feature with at least one row read at load time opens the pane. The return after the
  // first match keeps a feature with several parameters from opening it repeatedly.
  for (const auto& row : parameterRows_)
    if (!id.empty() && row.featureId == id) {
      OnAddParameter(id.str());
      return;
    }
}

void RegisterEquationGoalTabrixEntry() {
  tabrix::RegisterPanelEntry(kEquationGoalTabrixEntry, [](tabrix::PanelBuild& b) {
    // A host object of another kind leaves the build record untouched.
    auto host = QueryZNQInterface<IZNQUIEquationGoalUserInterface>(b.data.hostObject);
    if (!host) return;
    bool flag = false;
    host->GetToolbarFlag(flag);
    b.record.toolbar.reset(new CEquationGoalToolBar(flag));
    b.record.frames.push_back(new CEquationGoalFrame(host));
    b.fraction = 0.27;
  });
}

void UnregisterEquationGoalTabrixEntry() { tabrix::RegisterPanelEntry(kEquationGoalTabrixEntry, {}); }

}  // namespace equation_goal_panel
