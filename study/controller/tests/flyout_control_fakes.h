// Scriptable fakes of the flyout controls the study flyouts drive, a pane that hands them out,
// and the windowless panel with those panes: a test plays the user by the User* operations,
// which raise the signals a real control raises.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/signals2.hpp>

#include "flyout_fakes.h"
#include "study/controller/flyouts/flyout_controls.h"
#include "study/controller/flyouts/flyout_connection.h"
#include "study/controller/headless_view.h"

namespace flyout_test {

// Plays the flyout controls without any window. What a flyout sets through an interface lands in
// public fields that a test can read or preset, and the User* operations change those fields and,
// where the control has a signal for it, raise it so that the connected flyout reacts. ControlPane
// creates a fake when a flyout asks for a control, keeps one shared pointer and hands out another,
// so test and flyout work on the same object. PanesView supplies four such panes to a study. Calls
// that succeed return 0, and a refused call returns another code.
template <class... Args>
using Signal = boost::signals2::signal<void(Args...)>;

// Holds the tree as a flat map from id to item, each item naming its parent's id. Setters called
// by the flyout raise no signal; only the User* operations do.
struct FakeParamSelector : IZNQParametricStudyFlyoutParamSelector {
  struct Item {
    std::wstring text;
    // The id of the parent item, 0 for an item at the top level.
    std::uint32_t parent = 0;
    bool checked = false;
  };
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  // nextId is left alone, so ids go on rising after a reset and an id from before it cannot match
  // a newer item.
  long ResetContent() override {
    items.clear();
    return 0;
  }
  long AddItem(const wchar_t* text, std::uint32_t parent, std::uint32_t& id) override {
    // A parent has to be added before its children; an unknown parent id or a null text is refused
    // and id stays unchanged.
    if (!text || (parent != 0 && !items.count(parent))) return 11;
    // With refuseAfter at 2 the first two items are taken and the third is refused. A negative
    // value turns the limit off.
    if (refuseAfter >= 0 && static_cast<int>(items.size()) >= refuseAfter) return 3;
    // The first id is 1, which leaves 0 free to mean no parent here and no match in Find.
    id = ++nextId;
    items[id] = Item{text, parent, false};
    return 0;
  }
  long GetCheck(std::uint32_t id, bool& checked) override {
    if (!items.count(id)) return 3;
    checked = items[id].checked;
    return 0;
  }
  long SetCheck(std::uint32_t id, bool checked) override {
    if (!items.count(id)) return 3;
    items[id].checked = checked;
    return 0;
  }
  // The handler stays connected under the control of the returned connection object, as with the
  // other Connect methods that wrap a signal.
  FlyoutConnection ConnectCheckChanged(const std::function<void(std::uint32_t)>& h) override {
    return MakeFlyoutConnection(checkChanged.connect(h));
  }
  FlyoutConnection ConnectSelectionChanged(const std::function<void(std::uint32_t)>& h) override {
    return MakeFlyoutConnection(selectionChanged.connect(h));
  }
  FlyoutConnection ConnectKeyDown(const std::function<void(const short*, short, bool&)>& h) override {
    return MakeFlyoutConnection(keyDown.connect(h));
  }
  // Nothing is expanded or collapsed here; the call is only counted, in collapses.
  long RestoreExpandState() override {
    ++collapses;
    return 0;
  }
  gridkit::IGridControl* GetGrid() override { return nullptr; }
  void RequestLayout() override { ++layouts; }
  /// The id of the item with that text under any parent (0 when none).
  std::uint32_t Find(const std::wstring& text) const {
    // The map is ordered by id, so among items with equal text the one added first is found.
    for (const auto& [id, item] : items)
      if (item.text == text) return id;
    return 0;
  }
  // The new state is stored before the signal, so a handler that calls GetCheck sees it. The id
  // must be one that AddItem gave out, since indexing the map creates a missing entry.
  void UserCheck(std::uint32_t id, bool checked) {
    items[id].checked = checked;
    checkChanged(id);
  }
  void UserSelect(std::uint32_t id) { selectionChanged(id); }

  std::map<std::uint32_t, Item> items;
  std::uint32_t nextId = 0;
  // The number of items after which AddItem refuses; negative for no limit.
  int refuseAfter = -1;
  int collapses = 0, layouts = 0;
  Signal<std::uint32_t> checkChanged, selectionChanged;
  Signal<const short*, short, bool&> keyDown;
};

// Goals are addressed by their position, from 0, in the order they were added.
struct FakeGoalSelector : IZNQParametricStudyFlyoutGoalSelector {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long ClearGoals() override {
    rows.clear();
    return 0;
  }
  long AddGoal(const wchar_t* text) override {
    if (!text) return 11;
    // A goal starts unchecked, so a flyout that refills the list has to set its checks again.
    rows.push_back({text, false});
    return 0;
  }
  long IsGoalChecked(int row, bool& checked) override {
    // A row outside the list is refused and checked keeps the caller's value.
    if (row < 0 || row >= static_cast<int>(rows.size())) return 11;
    checked = rows[row].second;
    return 0;
  }
  long SetGoalChecked(int row, bool checked) override {
    if (row < 0 || row >= static_cast<int>(rows.size())) return 11;
    rows[row].second = checked;
    return 0;
  }
  // Raised by UserCheck alone; SetGoalChecked changes the row silently, so a handler that sets
  // checks does not call itself.
  FlyoutConnection ConnectGoalClicked(const std::function<void(int)>& h) override {
    return MakeFlyoutConnection(checkChanged.connect(h));
  }
  long ShowAllRow(bool show) override {
    multiple = show;
    return 0;
  }
  // The row has to exist, as it is not checked here. It is changed before the signal so that the
  // handler reads the new state.
  void UserCheck(int row, bool checked) {
    rows[row].second = checked;
    checkChanged(row);
  }
  std::vector<std::pair<std::wstring, bool>> rows;
  /// The all-goals row is shown.
  bool multiple = true;
  Signal<int> checkChanged;
};

// Keeps the offered groups apart from the check marks. A test presets marks in checked by name,
// and they outlast a new SetFeatures.
struct FakeCompareSelector : IZNQParametricStudyFlyoutCompareFeatureSelector {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetFeatures(const znq_shared_array<Features>& g) override {
    groups.assign(g.begin(), g.end());
    return 0;
  }
  long IsFeatureChecked(const wchar_t* name, bool& out) override {
    // A mark alone is not enough: the name must also be among the groups offered now, or the call
    // ends in the refusal below.
    const auto it = checked.find(name);
    for (const auto& group : groups) {
      // A group without features stands for itself and is found by its own name. A group that has
      // features is found only through them, so asking for its name does not match.
      bool present = group.features.size() == 0 && group.name == CZNQString(name);
      for (const auto& f : group.features) present = present || f.name == CZNQString(name);
      if (present) {
        // An offered feature without an entry in checked reads as unchecked.
        out = it != checked.end() && it->second;
        return 0;
      }
    }
    // The name is not offered by any group; out keeps the caller's value.
    return 3;
  }
  std::vector<Features> groups;
  std::map<std::wstring, bool> checked;
};

struct FakeComputerList : IZNQParametricStudyFlyoutComputerList {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  // The tester is only kept; a test calls it through the field to play a connection check.
  long SetConnectionTester(const ComputerTester& t) override {
    tester = t;
    return 0;
  }
  long GetComputers(znq_shared_array<VaristadComputer>& out) override {
    // Starts from a new array, so whatever the caller's array held before is not mixed into the
    // list.
    out = znq_shared_array<VaristadComputer>();
    for (const auto& c : computers) out.push_back(c);
    return 0;
  }
  long SetComputers(const znq_shared_array<VaristadComputer>& in) override {
    computers.assign(in.begin(), in.end());
    return 0;
  }
  long SetPort(int port) override {
    defaultPort = port;
    return 0;
  }
  ComputerTester tester;
  std::vector<VaristadComputer> computers;
  int defaultPort = 0;
};

// Holds one record that both sides share: the flyout writes it with SetOptions and reads it with
// GetOptions, and the test changes it with UserEdit.
struct FakeStudyOptions : IZNQParametricStudyFlyoutStudyOptions {
  long Enable(bool e) override {
    enabled = e;
    return 0;
  }
  long Show(bool) override { return 14; }
  // Replaces the computers and the record but leaves valid as it was, and raises no signal.
  long SetOptions(const znq_shared_array<VaristadComputer>& c, const StudyOptionsRecord& r) override {
    computers.assign(c.begin(), c.end());
    record = r;
    return 0;
  }
  long GetOptions(StudyOptionsRecord& out, bool& isValid) override {
    // The record is handed over even when it is not valid, with a return of 0; the caller has to
    // look at isValid.
    out = record;
    isValid = valid;
    return 0;
  }
  FlyoutConnection ConnectChanged(const std::function<void()>& h) override {
    return MakeFlyoutConnection(changed.connect(h));
  }
  /// The user edits the record (valid false: the count field holds no whole number).
  void UserEdit(const std::function<void(StudyOptionsRecord&)>& edit, bool isValid = true) {
    // The edit works on the present record, so fields it does not touch keep what the flyout set.
    // Record and validity are both in place before the signal.
    edit(record);
    valid = isValid;
    changed();
  }
  std::vector<VaristadComputer> computers;
  StudyOptionsRecord record;
  bool valid = true;
  bool enabled = true;
  Signal<> changed;
};

/// The experiment-count controls: a count field and the commands' signals.
template <class Interface>
struct FakeCountControl : Interface {
  // The template parameter is the interface to implement, which lets the two experiment panels
  // share this code although their interfaces are separate types.
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetCount(const int* count) override {
    // A null count leaves the field as the user typed it.
    if (count) text = std::to_wstring(*count);
    return 0;
  }
  long GetCount(int* count, bool* valid) override {
    *valid = false;
    // The result counts as invalid until the text has been read to its end. std::stoi throws for
    // text that does not start with a number and for one too large for int, and both end in the
    // refusal below.
    try {
      // Receives how many characters std::stoi consumed. An empty field skips the conversion,
      // counts as 0 and leaves this at 0, which equals the text's length, so it is valid.
      std::size_t used = 0;
      *count = text.empty() ? 0 : std::stoi(text, &used);
      // Refuses trailing characters: for "12x" the conversion gives 12 but uses 2 of 3 characters.
      // count has then already been written, so only valid tells whether it may be used.
      if (used != text.size()) return 3;
    } catch (...) {
      return 3;
    }
    *valid = true;
    return 0;
  }
  FlyoutConnection ConnectChanged(const std::function<void()>& h) override {
    return MakeFlyoutConnection(entered.connect(h));
  }
  FlyoutConnection ConnectDesignClicked(const std::function<void(bool&)>& h) override {
    return MakeFlyoutConnection(run.connect(h));
  }
  /// The user types text and leaves the field.
  void UserEnter(const std::wstring& typed) {
    text = typed;
    entered();
  }
  // The handler answers through the reference. With no handler connected, or one that leaves it
  // alone, the result is false.
  bool UserRun() {
    bool started = false;
    run(started);
    return started;
  }
  // The raw text of the field and not a number, so that a test can enter something that does not
  // parse.
  std::wstring text;
  Signal<> entered;
  Signal<bool&> run;
};

// Adds the optimise command to the shared count field; a test raises it through the signal and
// passes its own flag for the handler's answer.
struct FakeExperimentsOptions : FakeCountControl<IZNQParametricStudyFlyoutExperimentsOptions> {
  FlyoutConnection ConnectOptimizeClicked(const std::function<void(bool&)>& h) override {
    return MakeFlyoutConnection(optimize.connect(h));
  }
  Signal<bool&> optimize;
};

// Adds the two commands of the characterization panel. They carry no answer, so a test sees their
// effect only in what the handler does.
struct FakeCharacterizationOptions : FakeCountControl<IZNQParametricStudyFlyoutCharacterizationOptions> {
  FlyoutConnection ConnectCharacterizeClicked(const std::function<void()>& h) override {
    return MakeFlyoutConnection(build.connect(h));
  }
  FlyoutConnection ConnectExportClicked(const std::function<void()>& h) override {
    return MakeFlyoutConnection(exporting.connect(h));
  }
  Signal<> build, exporting;
};

struct FakeObjective : IZNQParametricStudyFlyoutObjectiveFunction {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  // The interface's change notification is the signal called optimize here; a test raises it
  // directly.
  FlyoutConnection ConnectChanged(const std::function<void()>& h) override {
    return MakeFlyoutConnection(optimize.connect(h));
  }
  // The record passed to the pane when the control was added, shared and not copied, so changes
  // made through either pointer are seen by both sides.
  boost::shared_ptr<objective_and_constraints> record;
  Signal<> optimize;
};

// A text field with step and formula buttons. The text is not parsed here: the flyout judges it
// and reports back with MarkInvalid.
struct FakeSpinEdit : IZNQParametricStudyFlyoutSpinEdit {
  long Enable(bool e) override {
    enabled = e;
    return 0;
  }
  long Show(bool) override { return 14; }
  long SetIcon(int kind) override {
    icon = kind;
    return 0;
  }
  long SetText(const wchar_t* t) override {
    // A null text is refused before anything changes, so the old text and its mark stay.
    if (!t) return 11;
    text = t;
    // A text set by the flyout takes the invalid mark away, so MarkInvalid has to come after
    // SetText to last.
    invalid = false;
    return 0;
  }
  long GetText(CZNQString& out) override {
    out = text.c_str();
    return 0;
  }
  long MarkInvalid() override {
    invalid = true;
    return 0;
  }
  long ShowFxButton(bool) override { return 0; }
  long SetLocked(bool r) override {
    readOnly = r;
    return 0;
  }
  long SetTooltip(const wchar_t*) override { return 0; }
  FlyoutConnection ConnectEditFinished(const std::function<void()>& h) override {
    return MakeFlyoutConnection(entered.connect(h));
  }
  FlyoutConnection ConnectStepUp(const std::function<void()>& h) override { return MakeFlyoutConnection(up.connect(h)); }
  FlyoutConnection ConnectStepDown(const std::function<void()>& h) override {
    return MakeFlyoutConnection(down.connect(h));
  }
  FlyoutConnection ConnectFxClicked(const std::function<void()>& h) override {
    return MakeFlyoutConnection(fx.connect(h));
  }
  void UserEnter(const std::wstring& t) {
    text = t;
    // The mark is cleared before the signal. A handler that rejects the text sets it again, and a
    // test can then read the verdict from invalid.
    invalid = false;
    entered();
  }
  std::wstring text;
  // Stays at -1 until the flyout sets an icon.
  int icon = -1;
  bool enabled = true, invalid = false, readOnly = false;
  // Only entered has a User* operation; a test raises up, down and fx by calling them.
  Signal<> entered, up, down, fx;
};

// SetCheck is silent, and only UserClick raises the signal, so a flyout can bring the box up to
// date without being called back.
struct FakeCheckBox : IZNQParametricStudyFlyoutCheckBox {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetText(const wchar_t* t) override {
    text = t ? t : L"";
    return 0;
  }
  long SetCheck(bool c) override {
    checked = c;
    return 0;
  }
  long GetCheck(bool* c) override {
    // Unlike the text, where null becomes empty, a null target is refused.
    if (!c) return 11;
    *c = checked;
    return 0;
  }
  FlyoutConnection ConnectClicked(const std::function<void()>& h) override {
    return MakeFlyoutConnection(clicked.connect(h));
  }
  void UserClick() {
    // Toggled first, as a handler reads the new state through GetCheck.
    checked = !checked;
    clicked();
  }
  std::wstring text;
  bool checked = false;
  Signal<> clicked;
};

// Items and selection are stored independently, with no range check on the selection, so each
// getter decides what an odd index means.
struct FakeComboBox : IZNQParametricStudyFlyoutComboBox {
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  // The selection is kept when the items change; ResetContent is the call that drops both.
  long SetItems(const znq_shared_array<CZNQString>& in) override {
    items.assign(in.begin(), in.end());
    return 0;
  }
  long SetCurSel(int i) override {
    selected = i;
    return 0;
  }
  long GetCurSel(int& i) override {
    // Nothing selected is reported as a refusal and i is left unchanged.
    if (selected < 0) return 3;
    i = selected;
    return 0;
  }
  long GetText(CZNQString& text) override {
    // An index outside the list gives an empty text and still succeeds. With two items and
    // selected at 2, GetCurSel answers 2 while GetText answers an empty text.
    text = selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)]
                                                                      : CZNQString();
    return 0;
  }
  long SetTooltip(const wchar_t* text) override { return text ? 0 : 11; }
  long ResetContent() override {
    items.clear();
    selected = -1;
    return 0;
  }
  FlyoutConnection ConnectSelectionChanged(const std::function<void()>& h) override {
    return MakeFlyoutConnection(changed.connect(h));
  }
  void UserSelect(int i) {
    selected = i;
    changed();
  }
  std::vector<CZNQString> items;
  int selected = -1;
  Signal<> changed;
};

// Has no User* operation: a test writes kind and importance and then raises changed.
struct FakeOptimizeProperties : IZNQParametricStudyFlyoutOptimizeProperties {
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  long SetMode(int k) override {
    kind = k;
    return 0;
  }
  long GetMode(int& k) override {
    // SetMode stores any number, but only 0 to 2 can be read back. The initial -1 therefore reads
    // as no mode chosen, and k is not written.
    if (kind < 0 || kind > 2) return 3;
    k = kind;
    return 0;
  }
  long GetValue(double& v) override {
    v = importance;
    return 0;
  }
  long Unsupported6() override { return 14; }
  long Unsupported7() override { return 14; }
  long SetValue(double v) override {
    importance = v;
    return 0;
  }
  FlyoutConnection ConnectChanged(const std::function<void()>& h) override {
    return MakeFlyoutConnection(changed.connect(h));
  }
  int kind = -1;
  double importance = 0;
  Signal<> changed;
};

// Lists the picked entities as pairs of id and text. The active flag tells which state the flyout
// last put the box in.
struct FakeSelectionBox : IZNQParametricStudyFlyoutSelectionBox {
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 0; }
  // The id counter goes on, so an entry added after a reset gets an id that was not used before.
  long ResetContent() override {
    items.clear();
    return 0;
  }
  long AddItem(const wchar_t* text, int* id) override {
    if (!text) return 11;
    // The first id is 1. The caller may pass null for id when it does not need it.
    ++next;
    if (id) *id = next;
    items.push_back({next, text});
    return 0;
  }
  long GetItems(znq_shared_array<int>& ids) override {
    // The ids come in list order, and after removals they have gaps.
    ids = znq_shared_array<int>();
    for (const auto& item : items) ids.push_back(item.first);
    return 0;
  }
  FlyoutConnection ConnectItemsRemoved(const std::function<void()>& h) override {
    return MakeFlyoutConnection(changed.connect(h));
  }
  long Activate(bool) override {
    // The argument plays no part: each call makes the box active, and Deactivate is what ends it.
    active = true;
    return 0;
  }
  bool IsActive() override { return active; }
  long GetActive(bool* a) override {
    if (a) *a = active;
    return 0;
  }
  // The handler is dropped and an empty connection returned, so a test cannot reach the flyout
  // this way. ConnectSelectionChanged and ConnectContextCommand behave alike.
  FlyoutConnection ConnectActivated(const std::function<void()>&) override { return {}; }
  FlyoutConnection ConnectSelectionChanged(const std::function<void()>&) override { return {}; }
  long GetSelected(znq_shared_array<int>& ids) override {
    // The fake has no selection inside the box, so the answer is an empty list.
    ids = znq_shared_array<int>();
    return 0;
  }
  long ClearSelection() override { return 0; }
  long GetCount(int* count) override {
    if (count) *count = static_cast<int>(items.size());
    return 0;
  }
  long SetIcon(int) override { return 0; }
  long SetTooltip(const wchar_t*) override { return 0; }
  long Deactivate() override {
    active = false;
    return 0;
  }
  FlyoutConnection ConnectContextCommand(const std::function<void()>&) override { return {}; }
  long SetPicture(int) override { return 0; }
  long SetCaption(const wchar_t*) override { return 0; }
  // Takes a position, not an id, and it must be inside the list. Removing index 1 from ids 1, 2, 3
  // leaves 1 and 3, which the handler then finds through GetItems.
  void UserRemove(std::size_t index) {
    items.erase(items.begin() + static_cast<long>(index));
    changed();
  }
  std::vector<std::pair<int, std::wstring>> items;
  int next = 0;
  bool active = false;
  Signal<> changed;
};

/// The editors' kind toolbar: buttons in order, check states, and a click as the user's.
struct FakeToolbar : IZNQParametricStudyFlyoutToolbar {
  // What AddButton was given, in plain form: placement is 1 for a button aligned to the right and
  // 0 otherwise, and a missing tooltip is an empty text.
  struct Button {
    int icon, command, style, placement;
    std::wstring tooltip;
  };
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  long AddButton(int icon, int command, const wchar_t* tooltip, unsigned style, bool rightAligned) override {
    buttons.push_back({icon, command, static_cast<int>(style), rightAligned ? 1 : 0, tooltip ? tooltip : L""});
    return 0;
  }
  long SetButtonChecked(int command, bool checked) override {
    // this-> is needed because the parameter hides the map of the same name. The state is kept for
    // any command, whether or not a button was added for it.
    this->checked[command] = checked;
    return 0;
  }
  FlyoutConnection ConnectButtonClicked(const std::function<void(VaristadButton)>& h) override {
    return MakeFlyoutConnection(clicked->connect(h));
  }
  /// Keeps the signal alive while it runs: the handler may destroy the flyout that owns us.
  void UserClick(VaristadButton button) {
    const auto keep = clicked;
    (*keep)(button);
  }
  // The commands in the order the buttons were added, so a test can compare the whole toolbar at
  // once.
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const auto& b : buttons) out.push_back(b.command);
    return out;
  }
  std::vector<Button> buttons;
  std::map<int, bool> checked;
  // Held by shared pointer so that UserClick can own a share of it beyond the life of this
  // toolbar.
  std::shared_ptr<Signal<VaristadButton>> clicked = std::make_shared<Signal<VaristadButton>>();
};

/// The list edit of the discrete editor: rows as texts, the validator kept.
struct FakeListEdit : IZNQParametricStudyFlyoutListEdit {
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  // Values set by the flyout go in without passing the validator; only UserCommit asks it.
  long SetValues(const znq_shared_array<CZNQString>& in) override {
    rows.clear();
    for (const auto& r : in) rows.push_back(r.str());
    return 0;
  }
  long GetValues(znq_shared_array<CZNQString>& out) override {
    out.clear();
    for (const auto& r : rows) out.push_back(CZNQString(r.c_str()));
    return 0;
  }
  long SetValidator(const Validator& v) override {
    validator = v;
    return 0;
  }
  /// A row typed and committed: the validator's verdict; a refused row keeps its text.
  bool UserCommit(std::size_t row, const std::wstring& text) {
    // The validator works on this copy and the row is filled from it afterwards, so a text it
    // rewrites is stored as rewritten.
    CZNQString entry(text.c_str());
    // Without a validator a commit is refused too, so the flyout has to set one before the user
    // can enter anything.
    if (!validator || !validator(true, entry)) return false;
    // Committing beyond the end lengthens the list: row 3 in a list of one row leaves rows 1 and 2
    // empty.
    if (row >= rows.size()) rows.resize(row + 1);
    rows[row] = entry.str();
    return true;
  }
  std::vector<std::wstring> rows;
  Validator validator;
};

/// The material tree: items as (text, parent) by index from 1, the selection the user made.
struct FakeMaterialSelector : IZNQParametricStudyFlyoutMaterialSelector {
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  long AddItem(const wchar_t* text, int parent, int& index) override {
    // A test sets refuseAfter to make filling the tree fail part-way; index is then not written.
    if (refuseAfter >= 0 && static_cast<int>(items.size()) >= refuseAfter) return 3;
    items.push_back({text ? text : L"", parent});
    // The size after the insertion is the new item's index, so the first item gets 1 and
    // items[index - 1] is its entry.
    index = static_cast<int>(items.size());
    return 0;
  }
  // The selection goes with the items, because its indexes would otherwise point into the next
  // content.
  long ResetContent() override {
    items.clear();
    selected.clear();
    return 0;
  }
  long GetChosenMaterials(znq_shared_array<int>& out) override {
    // Returns indexes as AddItem gave them out, not positions in items.
    out = znq_shared_array<int>(selected.begin(), selected.end());
    return 0;
  }
  long SetChosenMaterials(const znq_shared_array<int>& in) override {
    selected.assign(in.begin(), in.end());
    return 0;
  }
  FlyoutConnection ConnectMaterialAdded(const std::function<void(const wchar_t*)>& handler) override {
    // The handler is kept in a field and not in a signal, so a later connect replaces it, and the
    // empty connection returned cannot detach it.
    added = handler;
    return {};
  }
  /// The handler the owner connected to the material-added signal.
  std::function<void(const wchar_t*)> added;
  long SelectItem(int index) override {
    // Replaces the whole selection with this one item; the index is not checked.
    selected = {index};
    return 0;
  }
  /// The index of the first item with that text; 0 when none.
  int Item(const std::wstring& text) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].first == text) return static_cast<int>(i) + 1;
    return 0;
  }
  std::vector<std::pair<std::wstring, int>> items;
  std::vector<int> selected;
  int refuseAfter = -1;
};

/// The member table of the group editor: columns of texts, the validator and handlers kept.
struct FakeTableEdit : IZNQParametricStudyFlyoutTableEdit {
  long Enable(bool) override { return 0; }
  long Show(bool show) override {
    shown = show;
    return 0;
  }
  // The outer level is columns and the inner one rows, so a cell is columns[column][row]. The
  // table is copied as plain texts and replaces the old one.
  long SetTable(const Columns& in) override {
    columns.clear();
    for (const auto& c : in) {
      std::vector<std::wstring> column;
      for (const auto& t : c) column.push_back(t.str());
      columns.push_back(column);
    }
    return 0;
  }
  long GetTable(Columns& out) override {
    // Built anew from the stored texts, so the caller gets edits made by SetCellText or by the
    // test, and changes to the result do not reach the table.
    out = Columns();
    for (const auto& c : columns) {
      znq_shared_array<CZNQString> column;
      for (const auto& t : c) column.push_back(CZNQString(t.c_str()));
      out.push_back(column);
    }
    return 0;
  }
  long SetValidator(const Validator& v) override {
    validator = v;
    return 0;
  }
  // The handler receives two ints and a flag it can write; a test raises clicked with its own flag
  // and reads the answer from it.
  FlyoutConnection ConnectStartEdit(const std::function<void(int, int, bool&)>& h) override {
    return MakeFlyoutConnection(clicked.connect(h));
  }
  FlyoutConnection ConnectCurrentCellChanged(const std::function<void(int, int, int, int)>& h) override {
    return MakeFlyoutConnection(current.connect(h));
  }
  long SetCellText(int row, int column, const wchar_t* text) override {
    // The parameters come as row, column while the storage is indexed by column first. at() throws
    // std::out_of_range for a cell that does not exist, so the table has to be set before single
    // cells.
    columns.at(static_cast<std::size_t>(column)).at(static_cast<std::size_t>(row)) = text ? text : L"";
    return 0;
  }
  long SetCellButton(int, int, bool) override { return 0; }
  std::vector<std::vector<std::wstring>> columns;
  Validator validator;
  bool shown = true;
  Signal<int, int, bool&> clicked;
  Signal<int, int, int, int> current;
};

/// A pane that hands out the fakes above (one of each kind, kept for the test) and records
/// which buttons are shown.
class ControlPane : public FakePane {
 public:
  using FakePane::FakePane;
  long AddParamSelector(boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>& out, bool flat) override {
    params = boost::make_shared<FakeParamSelector>();
    // The limit is copied when the selector is made, so a test has to set paramRefuseAfter before
    // the flyout adds its controls.
    params->refuseAfter = paramRefuseAfter;
    // Turned into a number so that -1 can stand for a selector that was never requested.
    this->flat = flat ? 1 : 0;
    out = params;
    return 0;
  }
  long AddGoalSelector(boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector>& out) override {
    // A second request replaces the pointer kept here, as for the other single controls, so a test
    // must fetch it again after a flyout is rebuilt. The earlier fake lives on only while someone
    // else holds it.
    goals = boost::make_shared<FakeGoalSelector>();
    out = goals;
    return 0;
  }
  long AddCompareFeatureSelector(boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector>& out) override {
    features = boost::make_shared<FakeCompareSelector>();
    out = features;
    return 0;
  }
  long AddComputerList(boost::shared_ptr<IZNQParametricStudyFlyoutComputerList>& out) override {
    computers = boost::make_shared<FakeComputerList>();
    out = computers;
    return 0;
  }
  long AddStudyOptions(boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions>& out, int mode) override {
    options = boost::make_shared<FakeStudyOptions>();
    optionsMode = mode;
    out = options;
    return 0;
  }
  long AddExperimentsOptions(boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions>& out, int) override {
    experiments = boost::make_shared<FakeExperimentsOptions>();
    out = experiments;
    return 0;
  }
  long AddCharacterizationOptions(boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions>& out,
                                  int) override {
    characterization = boost::make_shared<FakeCharacterizationOptions>();
    out = characterization;
    return 0;
  }
  long AddObjectiveFunction(boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction>& out,
                            const boost::shared_ptr<objective_and_constraints>& record, int) override {
    objective = boost::make_shared<FakeObjective>();
    // Passes the caller's record on by shared pointer, which lets a test inspect the very object
    // the flyout works with.
    objective->record = record;
    out = objective;
    return 0;
  }
  long AddSelectionBox(boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox>& out, bool) override {
    box = boost::make_shared<FakeSelectionBox>();
    out = box;
    return 0;
  }
  long AddSpinEdit(boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>& out) override {
    // A flyout may ask for several spin edits, so all are kept in the order they were added and a
    // test picks one by position. Check boxes are kept the same way.
    spins.push_back(boost::make_shared<FakeSpinEdit>());
    out = spins.back();
    return 0;
  }
  long AddCheckBox(boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox>& out) override {
    checks.push_back(boost::make_shared<FakeCheckBox>());
    out = checks.back();
    return 0;
  }
  long AddComboBox(boost::shared_ptr<IZNQParametricStudyFlyoutComboBox>& out) override {
    combo = boost::make_shared<FakeComboBox>();
    out = combo;
    return 0;
  }
  long AddOptimizeProperties(boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties>& out) override {
    optimize = boost::make_shared<FakeOptimizeProperties>();
    out = optimize;
    return 0;
  }
  long ShowButton(int id, bool show) override {
    // Remembers the last state set for each button; Visible reads it.
    visible[id] = show;
    return 0;
  }
  long CreateToolbar(boost::shared_ptr<IZNQParametricStudyFlyoutToolbar>& out) override {
    toolbar = boost::make_shared<FakeToolbar>();
    out = toolbar;
    return 0;
  }
  long RemoveToolbar() override {
    // Only noted: the toolbar pointer is kept, so a test can still look at its buttons. The flag
    // is not reset by a later CreateToolbar.
    toolbarRemoved = true;
    return 0;
  }
  long AddMaterialSelector(boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector>& out, bool) override {
    materials = boost::make_shared<FakeMaterialSelector>();
    out = materials;
    return 0;
  }
  long AddTableEdit(boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit>& out) override {
    table = boost::make_shared<FakeTableEdit>();
    out = table;
    return 0;
  }
  long AddListEdit(boost::shared_ptr<IZNQParametricStudyFlyoutListEdit>& out) override {
    list = boost::make_shared<FakeListEdit>();
    out = list;
    return 0;
  }
  bool Visible(int id) const {
    const auto it = visible.find(id);
    // A button the flyout never mentioned counts as shown, so false means that it was explicitly
    // hidden.
    return it == visible.end() || it->second;
  }

  boost::shared_ptr<FakeParamSelector> params;
  boost::shared_ptr<FakeGoalSelector> goals;
  boost::shared_ptr<FakeCompareSelector> features;
  boost::shared_ptr<FakeComputerList> computers;
  boost::shared_ptr<FakeStudyOptions> options;
  boost::shared_ptr<FakeExperimentsOptions> experiments;
  boost::shared_ptr<FakeCharacterizationOptions> characterization;
  boost::shared_ptr<FakeObjective> objective;
  // Grows with each request and is not emptied by the pane, so the controls of a flyout built
  // later on the same pane follow those of the earlier one.
  std::vector<boost::shared_ptr<FakeSpinEdit>> spins;
  std::vector<boost::shared_ptr<FakeCheckBox>> checks;
  boost::shared_ptr<FakeComboBox> combo;
  boost::shared_ptr<FakeOptimizeProperties> optimize;
  boost::shared_ptr<FakeSelectionBox> box;
  std::map<int, bool> visible;
  boost::shared_ptr<FakeToolbar> toolbar;
  bool toolbarRemoved = false;
  boost::shared_ptr<FakeListEdit> list;
  boost::shared_ptr<FakeMaterialSelector> materials;
  boost::shared_ptr<FakeTableEdit> table;
  int flat = -1, optionsMode = -1;
  /// The next parameter selector refuses items once it holds this many.
  int paramRefuseAfter = -1;
};

/// The windowless panel with four scriptable flyout panes.
class PanesView : public CHeadlessStudyView {
 public:
  // Gives the four panes the one log, each with its own name.
  PanesView()
      : panes{ControlPane(log, "input"), ControlPane(log, "output"), ControlPane(log, "scenarios"),
              ControlPane(log, "criteria")} {}
  // The panes belong to the view, so the pointers handed out here are good only while it exists.
  IZNQParametricStudyFlyout* GetInputFlyout() override { return &panes[0]; }
  IZNQParametricStudyFlyout* GetOutputFlyout() override { return &panes[1]; }
  IZNQParametricStudyFlyout* GetScenarioFlyout() override { return &panes[2]; }
  IZNQParametricStudyFlyout* GetCriteriaFlyout() override { return &panes[3]; }
  long SetButtonState(VaristadButton button, int state) override {
    // Records the state for the test and then lets the base class do its normal work, so its
    // result is what the caller gets.
    states[button] = state;
    return CHeadlessStudyView::SetButtonState(button, state);
  }
  // Has to stay above panes: members are initialised in the order they are declared, and the panes
  // are constructed with the log.
  Log log;
  ControlPane panes[4];
  // The latest state of each button; one that was never set has no entry.
  std::map<int, int> states;
};

}  // namespace flyout_test
