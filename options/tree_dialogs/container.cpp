// The data container of a tree dialog and its text form: one line "id=value" per item that
// holds a value; texts escape "\" "|" and line breaks; numbers in the shortest form that reads
// back to the same double, independent of the locale.
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "options/tree_dialogs/text_form.h"
#include "options/tree_dialogs/tree_dialogs.h"

namespace znq_tree_dialogs {
namespace {

// One table row with a separate slot for each sort of cell, so writing a number leaves the check,
// the integer and the texts alone. Texts are found by key and numbers by index 0 to 2. Rows are
// not part of the text form, because Render has no case for tables.
struct TableRow {
  std::map<std::wstring, CZNQString> texts;
  CZNQString label;
  bool check = false;
  int value = 0;
  double numbers[3] = {0, 0, 0};
};

// The state of one item of any kind. The kind in def decides which field holds the value: b for a
// check, i for an integer, d for a number, text for a text or a choice, strings for lists, rows
// for a table. The other fields keep their defaults or are ignored by Render.
struct ItemState {
  ItemDefinition def;
  bool b = false;
  long long i = 0;
  double d = 0;
  CZNQString text;
  std::vector<std::wstring> choices;
  std::map<std::wstring, znq_shared_array<CZNQString>> strings;
  bool collapsed = false;
  std::vector<TableRow> rows;
};

// Holds the items by id in items_, while order_ remembers the order of definition for saving.
// Access by id goes through Find, so an unknown id makes a getter fail or return an empty list and
// makes a setter do nothing.
class Container : public IZNQ_DlgDataContainer {
 public:
  void Define(const ItemDefinition& def) {
    ItemState s;
    s.def = def;
    s.choices = def.choices;
    // A choice item starts on its first choice, so its index reads 0 before anything is loaded.
    // Without choices the text stays empty and GetItemInt fails.
    if (def.kind == ItemKind::Choice && !def.choices.empty()) s.text = CZNQString(def.choices.front());
    items_[def.id] = std::move(s);
    order_.push_back(def.id);
  }

  void SetUnitsConverter(const std::shared_ptr<IZNQUIUnitsConverter>& c) override { converter_ = c; }

  // Items that the text doesn't mention keep their present value, so a partial text is a valid
  // update. If an id occurs twice, the later line wins.
  bool LoadText(const CZNQString& text) override {
    std::vector<std::pair<int, std::wstring>> lines;
    if (!text_form::Split(text.str(), lines)) return false;
    // Check every line before changing anything.
    std::map<int, ItemState> next = items_;
    for (const auto& [id, value] : lines) {
      auto it = next.find(id);
      if (it == next.end()) continue;  // a value of another version of the dialog
      if (!Assign(it->second, value)) return false;
    }
    // The working copy replaces the items only after the last line was accepted. With two checks
    // and the lines "2=1" and "3=2", Assign refuses the second, and item 2 also keeps its old
    // value. Pointers from Find into the old map must not be kept across this.
    items_ = std::move(next);
    return true;
  }

  bool SaveText(CZNQString& text) override {
    std::wstring out;
    // Walking order_ rather than items_ writes the lines in definition order; the map would give
    // them sorted by id.
    for (int id : order_) {
      const ItemState& s = items_.at(id);
      std::wstring value;
      // Groups and tables have no text value and get no line at all, as opposed to an empty text
      // item, which is written as "id=".
      if (!Render(s, value)) continue;
      out += std::to_wstring(id) + L"=" + value + L"\n";
    }
    text = CZNQString(out);
    return true;
  }

  void SetItemInt(int id, int value) override {
    if (auto* s = Find(id)) {
      if (s->def.kind == ItemKind::Check) s->b = value != 0;
      else s->i = value;
    }
  }
  bool GetItemInt(int id, int& value) override {
    auto* s = Find(id);
    if (!s) return false;
    switch (s->def.kind) {
      case ItemKind::Integer: value = static_cast<int>(s->i); return true;
      case ItemKind::Check: value = s->b ? 1 : 0; return true;
      // The index is looked up from the current text. A text outside the list sets value to -1 and
      // returns false.
      case ItemKind::Choice: value = ChoiceIndex(*s); return value >= 0;
      default: return false;
    }
  }
  bool GetItemText(int id, CZNQString& text) override {
    auto* s = Find(id);
    if (!s || (s->def.kind != ItemKind::Text && s->def.kind != ItemKind::Choice)) return false;
    text = s->text;
    return true;
  }
  void SetCollapsed(int node, bool collapsed) override {
    if (auto* s = Find(node); s && s->def.kind == ItemKind::Group) s->collapsed = collapsed;
  }
  bool GetCollapsed(int node, bool& collapsed) override {
    auto* s = Find(node);
    if (!s || s->def.kind != ItemKind::Group) return false;
    collapsed = s->collapsed;
    return true;
  }
  void SetBoolCell(int table, int row, bool v) override {
    // Writing a cell beyond the last row grows the table, so rows can be filled without calling
    // SetRowCount first. Reading passes false and never grows it.
    if (auto* r = Row(table, row, true)) r->check = v;
  }
  bool GetBoolCell(int table, int row, bool& v) override {
    auto* r = Row(table, row, false);
    // The comma expression assigns v only when the row exists; on failure the caller's variable
    // stays untouched.
    return r && (v = r->check, true);
  }
  void SetIntCell(int table, int row, int v) override {
    if (auto* r = Row(table, row, true)) r->value = v;
  }
  bool GetIntCell(int table, int row, int& v) override {
    auto* r = Row(table, row, false);
    return r && (v = r->value, true);
  }
  void SetDoubleCell(int table, int row, double v, int, int index) override {
    // The bounds match the three elements of numbers. Checking before calling Row also keeps a bad
    // index from growing the table.
    if (index < 0 || index > 2) return;
    if (auto* r = Row(table, row, true)) r->numbers[index] = v;
  }
  bool GetDoubleCell(int table, int row, double& v, int, int index) override {
    auto* r = index >= 0 && index <= 2 ? Row(table, row, false) : nullptr;
    return r && (v = r->numbers[index], true);
  }
  void SetRowLabel(int table, int row, const CZNQString& text) override {
    if (auto* r = Row(table, row, true)) r->label = text;
  }
  bool GetRowCount(int table, int& count) override {
    auto* s = Find(table);
    if (!s || s->def.kind != ItemKind::Table) return false;
    count = static_cast<int>(s->rows.size());
    return true;
  }
  void SetRowCount(int table, int count) override {
    // Shrinking drops rows from the end and growing appends default rows; a negative count is
    // ignored, as its cast to size_t would be huge.
    if (auto* s = Find(table); s && s->def.kind == ItemKind::Table && count >= 0)
      s->rows.resize(static_cast<std::size_t>(count));
  }
  void SetTextCell(int table, int row, const wchar_t* key, const CZNQString& text) override {
    if (auto* r = Row(table, row, true); r && key) r->texts[key] = text;
  }
  bool GetTextCell(int table, int row, const wchar_t* key, CZNQString& text) override {
    auto* r = Row(table, row, false);
    if (!r || !key) return false;
    auto it = r->texts.find(key);
    if (it == r->texts.end()) return false;
    text = it->second;
    return true;
  }
  void HideItem(int id) override {
    // The set filters repeats, so hidden_order_ lists each id once, at the place where it was
    // first hidden.
    if (hidden_.insert(id).second) hidden_order_.push_back(id);
  }
  void RemoveChoice(int id, const CZNQString& choice) override {
    auto* s = Find(id);
    if (!s || s->def.kind != ItemKind::Choice) return;
    std::erase(s->choices, choice.str());
    // Removing the current choice moves the item to the first one left: with a, b, c and a
    // selected, removing a selects b. When the last choice goes, the text becomes empty.
    if (s->text.str() == choice.str()) s->text = CZNQString(s->choices.empty() ? L"" : s->choices.front());
  }
  // Both containers are emptied together, since HideItem trusts hidden_ to tell what is already in
  // hidden_order_. Call this before a new round of HideItem, or items hidden earlier stay hidden.
  void BeginVisibilityPass() override {
    hidden_.clear();
    hidden_order_.clear();
  }
  bool IsHidden(int id) const override { return hidden_.count(id) != 0; }
  std::vector<int> HiddenOrder() const override { return hidden_order_; }
  bool GetItemBool(int id, bool& v) override {
    auto* s = Find(id);
    if (!s || s->def.kind != ItemKind::Check) return false;
    v = s->b;
    return true;
  }
  void SetItemBool(int id, bool v) override {
    if (auto* s = Find(id); s && s->def.kind == ItemKind::Check) s->b = v;
  }
  bool GetItemNumber(int id, double& v) override {
    auto* s = Find(id);
    if (!s) return false;
    if (s->def.kind == ItemKind::Number) return v = s->d, true;
    if (s->def.kind == ItemKind::Integer) return v = static_cast<double>(s->i), true;
    return false;
  }
  void SetItemNumber(int id, double v) override {
    if (auto* s = Find(id)) {
      if (s->def.kind == ItemKind::Number) s->d = v;
      if (s->def.kind == ItemKind::Integer) s->i = static_cast<long long>(v);
    }
  }
  void SetItemText(int id, const CZNQString& text) override {
    if (auto* s = Find(id); s && (s->def.kind == ItemKind::Text || s->def.kind == ItemKind::Choice)) s->text = text;
  }
  std::vector<std::wstring> GetChoices(int id) override {
    auto* s = Find(id);
    return s ? s->choices : std::vector<std::wstring>{};
  }
  // A known item without a list under this key yields an empty list and true; false is kept for an
  // unknown item or a null key.
  bool GetStrings(int id, const wchar_t* key, znq_shared_array<CZNQString>& list) override {
    auto* s = Find(id);
    if (!s || !key) return false;
    auto it = s->strings.find(key);
    list = it == s->strings.end() ? znq_shared_array<CZNQString>() : it->second;
    return true;
  }
  void SetStrings(int id, const wchar_t* key, const znq_shared_array<CZNQString>& list) override {
    if (auto* s = Find(id); s && key) s->strings[key] = list;
  }

 private:
  ItemState* Find(int id) {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
  }
  // Finds a row, appending default rows up to it when grow is set: with 3 rows, asking for row 5
  // makes 6, and rows 3 and 4 are blank. The upper limit stops a wild index from allocating a huge
  // table. The pointer holds only until the rows are next resized.
  TableRow* Row(int table, int row, bool grow) {
    auto* s = Find(table);
    if (!s || s->def.kind != ItemKind::Table || row < 0 || row > 100000) return nullptr;
    if (static_cast<std::size_t>(row) >= s->rows.size()) {
      if (!grow) return nullptr;
      s->rows.resize(static_cast<std::size_t>(row) + 1);
    }
    return &s->rows[static_cast<std::size_t>(row)];
  }
  static int ChoiceIndex(const ItemState& s) {
    for (std::size_t k = 0; k < s.choices.size(); ++k)
      if (s.choices[k] == s.text.str()) return static_cast<int>(k);
    return -1;
  }
  // Gives an item's value in the text form, or false for a kind that has none. Assign is its
  // counterpart, so a change to one kind's format must be made in both.
  static bool Render(const ItemState& s, std::wstring& out) {
    switch (s.def.kind) {
      case ItemKind::Check: out = s.b ? L"1" : L"0"; return true;
      case ItemKind::Integer: out = std::to_wstring(s.i); return true;
      case ItemKind::Number: out = text_form::FormatDouble(s.d); return true;
      case ItemKind::Text:
      // Escaping keeps a line break inside the text from ending the "id=value" line early.
      case ItemKind::Choice: out = text_form::Escape(s.text.str()); return true;
      case ItemKind::Strings: {
        // Only the list stored under the definition's stringsKey is saved; lists set under other
        // keys stay in memory. A missing list is rendered like an empty one.
        auto it = s.strings.find(s.def.stringsKey);
        std::vector<std::wstring> parts;
        if (it != s.strings.end())
          for (const auto& t : std::as_const(it->second)) parts.push_back(t.str());
        out = text_form::JoinList(parts);
        return true;
      }
      default: return false;
    }
  }
  static bool Assign(ItemState& s, const std::wstring& v) {
    switch (s.def.kind) {
      case ItemKind::Check:
        // Strict on purpose of matching Render: nothing but "0" and "1" is a check value, and
        // anything else fails the whole load.
        if (v != L"0" && v != L"1") return false;
        s.b = v == L"1";
        return true;
      case ItemKind::Integer: {
        long long n = 0;
        if (!text_form::ParseInteger(v, n)) return false;
        s.i = n;
        return true;
      }
      case ItemKind::Number: return text_form::ParseDouble(v, s.d);
      case ItemKind::Text: {
        std::wstring t;
        if (!text_form::Unescape(v, t)) return false;
        s.text = CZNQString(t);
        return true;
      }
      case ItemKind::Choice: {
        std::wstring t;
        if (!text_form::Unescape(v, t)) return false;
        // The text is not compared with the choices. The converter can send "#7" for a stored
        // index without a name, and it has to survive here to be saved back unchanged.
        s.text = CZNQString(t);
        return true;
      }
      case ItemKind::Strings: {
        std::vector<std::wstring> parts;
        if (!text_form::SplitList(v, parts)) return false;
        znq_shared_array<CZNQString> list;
        for (auto& p : parts) list.push_back(CZNQString(p));
        s.strings[s.def.stringsKey] = list;
        return true;
      }
      // A line for a group or table is skipped without error, so it doesn't spoil the rest of the
      // load.
      default: return true;
    }
  }

  std::map<int, ItemState> items_;
  std::vector<int> order_;
  std::set<int> hidden_;
  std::vector<int> hidden_order_;
  std::shared_ptr<IZNQUIUnitsConverter> converter_;
};

}  // namespace

std::shared_ptr<IZNQ_DlgDataContainer> CreateDlgContainer() { return std::make_shared<Container>(); }

bool BuildDialog(TreeDialogID id, const std::shared_ptr<IZNQ_DlgDataContainer>& container) {
  // Define is called on the concrete class, so the container must come from CreateDlgContainer. A
  // null pointer or another implementation fails the cast and returns false, as does any id but 0.
  auto* c = dynamic_cast<Container*>(container.get());
  if (!c || id != 0) return false;
  for (const auto& def : DialogItems(id)) c->Define(def);
  return true;
}

}  // namespace znq_tree_dialogs
