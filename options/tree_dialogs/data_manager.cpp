// The tree dialogs' data manager over a container of tree dialog 0.
#include "options/tree_dialogs/data_manager.h"

#include <map>

#include "options/tree_dialogs/text_form.h"

namespace znq_tree_dialogs {
namespace {

using ContainerPtr = std::shared_ptr<IZNQ_DlgDataContainer>;

// The project-side values the dialog edits through the dependency cells, by the ids the entry
// registers them under.
constexpr int kTimeStepDependency = 1077, kFreezingDependency = 1138;

// One element: a caption, or the value of an item (a goal row's check or criterion when `goal`
// is a row of the goal table).
class Element : public IZNQ_DlgElement {
 public:
  // `item` 0 marks an element with no container item behind it. With `goal` at 0 or above, the
  // check and number accessors go to the goal tables and ignore `item`.
  Element(ContainerPtr c, int kind, int item, int column, int span, std::wstring caption, bool indented,
          int unit = 0, int goal = -1)
      : c_(std::move(c)), kind_(kind), item_(item), column_(column), span_(span), caption_(std::move(caption)),
        indented_(indented), unit_(unit), goal_(goal) {}
  int GetKind() override { return kind_; }
  std::vector<std::wstring> GetChoices() override { return c_->GetChoices(item_); }
  int GetFirstColumn() override { return column_; }
  int GetColumnSpan() override { return span_; }
  // With two columns, a span of -1 from column 0 ends at column 1. A span of 1 from column 1 ends
  // at 1 + 1 - 1 = 1.
  int GetLastColumn(int columns) override { return span_ < 0 ? columns - 1 : column_ + span_ - 1; }
  bool IsReadOnly() override { return false; }
  bool IsIndented() override { return indented_; }
  // The dependency ids start at 1077 and are not items of the dialog, so the container is asked
  // only about ids below that. Elements with item 0 do not hide by themselves; their row decides.
  bool IsHidden() override { return item_ && item_ < kTimeStepDependency && c_->IsHidden(item_); }
  int GetGridRow() override { return grid_row_; }
  void SetGridRow(int row) override { grid_row_ = row; }
  void Apply(IZNQ_DataManager&) override {}
  // Both strings are set on each path, so nothing is left over from the caller's previous element.
  // An item without a special editor gives two empty strings.
  void GetEditor(std::wstring& name, std::wstring& value) override {
    if (item_ == kTimeStepDependency || item_ == kFreezingDependency) name = L"dependency", value = std::to_wstring(item_);
    else if (item_ == 106) name = L"params_dialog", value = L"";
    else if (item_ == 118) name = L"table", value = L"saving_table";
    else name.clear(), value.clear();
  }
  // Tables 23 and 25 share the row index: row `goal_` of 23 holds the goal's check, the same row
  // of 25 its criterion value. A value the container does not supply reads as false.
  bool GetChecked() override {
    bool v = false;
    if (goal_ >= 0) c_->GetBoolCell(23, goal_, v);
    else c_->GetItemBool(item_, v);
    return v;
  }
  void SetChecked(bool on) override {
    if (goal_ >= 0) c_->SetBoolCell(23, goal_, on);
    else c_->SetItemBool(item_, on);
  }
  // The container keeps a choice as its text, not its index, because RemoveChoice can shorten the
  // list and shift the positions. With "once" and "periodical" offered, the text "periodical"
  // gives 1. A text that is not in the list gives 0.
  int GetChoiceIndex() override {
    CZNQString t;
    c_->GetItemText(item_, t);
    const auto choices = GetChoices();
    for (std::size_t k = 0; k < choices.size(); ++k)
      if (choices[k] == t.str()) return static_cast<int>(k);
    return 0;
  }
  // The index counts within the choices offered now, so it must come from the same list GetChoices
  // returns. An index outside that list changes nothing.
  void SetChoiceIndex(int index) override {
    const auto choices = GetChoices();
    if (index >= 0 && static_cast<std::size_t>(index) < choices.size())
      c_->SetItemText(item_, CZNQString(choices[static_cast<std::size_t>(index)]));
  }
  int GetUnit() override { return unit_; }
  std::wstring GetText() override {
    CZNQString t;
    c_->GetItemText(item_, t);
    return t.str();
  }
  void SetText(const std::wstring& text) override { c_->SetItemText(item_, CZNQString(text)); }
  std::wstring GetDisplayText() override { return caption_; }
  // A goal's number is read in the unit kind the row was built with, and SetNumber has to pass the
  // same one or the value would be taken in another unit. Ordinary items pass no unit here.
  double GetNumber() override {
    double v = 0;
    if (goal_ >= 0) c_->GetDoubleCell(25, goal_, v, unit_, 0);
    else c_->GetItemNumber(item_, v);
    return v;
  }
  void SetNumber(double value) override {
    if (goal_ >= 0) c_->SetDoubleCell(25, goal_, value, unit_, 0);
    else c_->SetItemNumber(item_, value);
  }
  // The table is kept as a string list under "table_values", one number per string. A string that
  // does not parse is left out, so the result can be shorter than the list and its positions may
  // differ.
  std::vector<double> GetTableValues() override {
    std::vector<double> out;
    for (const auto& s : GetStrings(L"table_values")) {
      double d = 0;
      if (text_form::ParseDouble(s, d)) out.push_back(d);
    }
    return out;
  }
  void SetTableValues(const std::vector<double>& values) override {
    std::vector<std::wstring> s;
    // FormatDouble writes text that reads back to the same double, so a table that is read and
    // stored again keeps its values.
    for (double v : values) s.push_back(text_form::FormatDouble(v));
    SetStrings(L"table_values", s);
  }
  std::vector<std::wstring> GetStrings(const std::wstring& key) override {
    znq_shared_array<CZNQString> list;
    std::vector<std::wstring> out;
    if (c_->GetStrings(item_, key.c_str(), list))
      for (const auto& s : std::as_const(list)) out.push_back(s.str());
    return out;
  }
  void SetStrings(const std::wstring& key, const std::vector<std::wstring>& values) override {
    znq_shared_array<CZNQString> list;
    for (const auto& v : values) list.push_back(CZNQString(v));
    c_->SetStrings(item_, key.c_str(), list);
  }
  int Item() override { return item_; }

 private:
  ContainerPtr c_;
  int kind_, item_, column_, span_;
  std::wstring caption_;
  bool indented_;
  int unit_, goal_;
  // -1 until SetGridRow gives the element its place in the grid.
  int grid_row_ = -1;
};

class Row : public IZNQ_DlgRow {
 public:
  // `group` is the group node the row belongs to and `item` its own option. Either may be 0 for
  // none, and IsHidden then skips that test.
  Row(ContainerPtr c, int level, int group, int item) : c_(std::move(c)), level_(level), group_(group), item_(item) {}
  int GetLevel() override { return level_; }
  // Hiding a group hides its header and its option rows alike. Goal and dependency rows are built
  // with item 0, so at row level they follow their group alone.
  bool IsHidden() override { return (item_ && c_->IsHidden(item_)) || (group_ && c_->IsHidden(group_)); }
  bool IsCollapsed() override {
    bool v = false;
    // Only a header can be collapsed: the title row is also level 0 but has group 0. The state
    // lives in the container, so rows keep no copy that could go stale.
    return level_ == 0 && group_ && c_->GetCollapsed(group_, v) && v;
  }
  void SetCollapsed(bool collapsed) override {
    if (level_ == 0 && group_) c_->SetCollapsed(group_, collapsed);
  }
  int GetElementCount() override { return static_cast<int>(elements.size()); }
  std::shared_ptr<IZNQ_DlgElement> GetElement(int i) override {
    return i >= 0 && i < GetElementCount() ? elements[static_cast<std::size_t>(i)] : nullptr;
  }
  std::shared_ptr<IZNQ_DlgElement> GetElementAt(int column) override {
    for (auto& e : elements)
      if (column >= e->GetFirstColumn() && (e->GetColumnSpan() < 0 || column <= e->GetLastColumn(2))) return e;
    return nullptr;
  }
  bool IsExcluded() override { return false; }
  std::vector<std::shared_ptr<IZNQ_DlgElement>> elements;

 private:
  ContainerPtr c_;
  int level_, group_, item_;
};

class Page : public IZNQ_DlgPage {
 public:
  int GetColumnCount() override { return 2; }
  std::vector<double> GetColumnWidths() override { return {0.6, 0.4}; }
  int GetRowCount() override { return static_cast<int>(rows.size()); }
  std::shared_ptr<IZNQ_DlgRow> GetRow(int i) override {
    return i >= 0 && i < GetRowCount() ? rows[static_cast<std::size_t>(i)] : nullptr;
  }
  std::vector<std::shared_ptr<Row>> rows;
};

class Manager : public IZNQ_DataManager {
 public:
  // Rows are laid out once, here, while values are read from the container on demand. The
  // container must therefore be filled first, with the goal table at its final row count.
  explicit Manager(ContainerPtr c) : c_(std::move(c)) {
    // One inner list per page, in page order, with the groups in the order shown. Each id must be
    // defined in DialogItems(0), since defs.at throws for an unknown one. A group that is not
    // listed, such as 71 or 72, gets no rows.
    const std::vector<std::vector<int>> groups = {{1, 16, 20}, {29, 33, 128}, {45, 55, 59, 70}, {83, 117, 105, 175, 222}};
    std::map<int, const ItemDefinition*> defs;
    // Keeping pointers is sound because DialogItems returns a static list that outlives the
    // manager.
    for (const auto& d : DialogItems(0)) defs[d.id] = &d;
    for (const auto& page_groups : groups) {
      auto page = std::make_shared<Page>();
      auto title = std::make_shared<Row>(c_, 0, 0, 0);
      title->elements.push_back(std::make_shared<Element>(c_, Caption, 0, 0, 1, L"Option", false));
      title->elements.push_back(std::make_shared<Element>(c_, Caption, 0, 1, 1, L"Value", false));
      page->rows.push_back(title);
      for (int g : page_groups) {
        auto header = std::make_shared<Row>(c_, 0, g, 0);
        // The header carries the group's id as its item and spans the whole row.
        header->elements.push_back(std::make_shared<Element>(c_, Caption, g, 0, -1, defs.at(g)->label, false));
        page->rows.push_back(header);
        for (const auto& d : DialogItems(0)) {
          if (d.group != g) continue;
          // The goal table becomes one row per goal instead of one row for the item. If no count
          // is supplied, n stays 0 and no goal rows appear.
          if (d.id == 23) {
            int n = 0;
            c_->GetRowCount(23, n);
            for (int i = 0; i < n; ++i) {
              CZNQString name, unit;
              c_->GetTextCell(23, i, L"goal_name", name);
              c_->GetTextCell(23, i, L"goal_unit", unit);
              long long u = 0;
              // The goal's unit kind is stored as text. When it does not parse, u keeps its 0 and
              // the row is built with unit kind 0.
              text_form::ParseInteger(unit.str(), u);
              auto row = std::make_shared<Row>(c_, 1, g, 0);
              // The goal's name is the check box's own caption, so the box sits in column 0 and
              // the criterion value in column 1. The leading spaces set the name in, as the
              // element is not marked indented.
              row->elements.push_back(std::make_shared<Element>(c_, CheckBox, 23, 0, 1, L"     " + name.str(), false, 0, i));
              row->elements.push_back(std::make_shared<Element>(c_, Number, 25, 1, 1, L"", false, static_cast<int>(u), i));
              page->rows.push_back(row);
            }
            continue;
          }
          int kind = -1;
          switch (d.kind) {
            case ItemKind::Check: kind = CheckBox; break;
            case ItemKind::Integer:
            case ItemKind::Number: kind = Number; break;
            case ItemKind::Choice: kind = ChoiceList; break;
            case ItemKind::Text: kind = Text; break;
            case ItemKind::Strings: kind = SpecialEditor; break;
            default: break;
          }
          // Table items have no single value to edit and get no row of their own. Tables 24, 25
          // and 26 end here; 25 is still reached through the goal rows.
          if (kind < 0) continue;
          auto row = std::make_shared<Row>(c_, 1, g, d.id);
          // The caption carries the option's id as well, so it hides together with its value
          // element.
          row->elements.push_back(std::make_shared<Element>(c_, Caption, d.id, 0, 1, d.label, true));
          const int unit = d.kind == ItemKind::Integer ? 72 : d.unitKind;
          row->elements.push_back(
              std::make_shared<Element>(c_, kind, d.id, 1, 1, kind == CheckBox ? L"" : d.label, false, unit));
          page->rows.push_back(row);
        }
        // Groups 45 and 59 end with one extra row that has no entry in DialogItems. Its editor
        // value is the dependency's id, so group 45 hands "1077" to the editor.
        const int dependency = g == 45 ? kTimeStepDependency : g == 59 ? kFreezingDependency : 0;
        if (dependency) {
          auto row = std::make_shared<Row>(c_, 1, g, 0);
          const wchar_t* label = g == 45 ? L"Time step" : L"Freezing period";
          row->elements.push_back(std::make_shared<Element>(c_, Caption, 0, 0, 1, label, true));
          row->elements.push_back(std::make_shared<Element>(c_, SpecialEditor, dependency, 1, 1, label, false, 22));
          page->rows.push_back(row);
        }
      }
      pages_.push_back(page);
    }
  }
  int GetPageCount() override { return static_cast<int>(pages_.size()); }
  std::shared_ptr<IZNQ_DlgPage> GetPage(int i) override {
    // An index out of range gives null, as in GetRow and GetElement, so callers must test the
    // result.
    return i >= 0 && i < GetPageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr;
  }
  std::vector<Change> TakeChangedValues() override { return {}; }
  std::vector<Change> TakeChangedStates() override { return {}; }
  void SetConditions(const std::vector<std::wstring>& names, const std::vector<bool>& values) override {
    names_ = names, values_ = values;
  }
  ContainerPtr Container() override { return c_; }

 private:
  ContainerPtr c_;
  std::vector<std::shared_ptr<Page>> pages_;
  std::vector<std::wstring> names_;
  std::vector<bool> values_;
};

}  // namespace

bool CreateDataManager(std::shared_ptr<IZNQ_DataManager>& manager, const ContainerPtr& container) {
  // Without a container `manager` is left as it was, so the result has to be checked before it is
  // used.
  if (!container) return false;
  manager = std::make_shared<Manager>(container);
  return true;
}

}  // namespace znq_tree_dialogs
