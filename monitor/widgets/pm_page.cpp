// Property-manager pages over Qt Widgets: a column of controls in the parent window's
// container; tables are QTableWidgets, text boxes read-only plain-text edits, splitters QSplitters.
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "monitor/widgets/frames.h"

namespace ui_widgets {
namespace {

// Builds property pages at run time from numeric control kinds. The factory at the end makes a
// page inside the parent's container, and the page's and the splitters' AddControl both go through
// MakeControl, which creates the Qt widget, wraps it, places it and records it with the page. The
// record's order matters, because later controls name their parent by it. Clicks and list
// selections travel back through one shared events object, while a table's double click goes to
// the table's own handler. Qt parents own the widgets, so the wrappers hold guarded pointers and
// mostly turn into no-ops once a widget is gone.
class PageEvents : public IZNQPropertyManagerPageEvents {
 public:
  void SetButtonHandler(std::function<int(int)> f) override { button = std::move(f); }
  void SetEventHandler(std::function<int(int, int)> f) override { event = std::move(f); }
  // Either handler may be empty, so the senders test it before each call; the int it returns is
  // ignored.
  std::function<int(int)> button;
  std::function<int(int, int)> event;
};

// The common part of the wrappers, also used as it is for labels and plain boxes, which need
// nothing beyond a kind and a widget.
class Control : public IZNQPropertyManagerPageControl {
 public:
  Control(int kind, QWidget* widget) : kind_(kind), widget_(widget) {}
  int Kind() const override { return kind_; }
  QWidget* Widget() const override { return widget_; }

 protected:
  int kind_;
  // Does not own the widget: it reads as null after Qt deletes the widget along with its parent.
  QPointer<QWidget> widget_;
};

class Textbox : public Control, public IZNQPropertyManagerPageTextbox {
 public:
  explicit Textbox(QPlainTextEdit* edit) : Control(5, edit), edit_(edit) {}
  // Style 2 makes the text read-only; any other value makes it editable again.
  void SetStyle(int style) override {
    if (edit_) edit_->setReadOnly(style == 2);
  }
  std::wstring Text() const override { return edit_ ? edit_->toPlainText().toStdWString() : std::wstring(); }
  void SetText(const std::wstring& text) override {
    if (edit_) edit_->setPlainText(QString::fromStdWString(text));
  }
  void AppendText(const std::wstring& text) override {
    if (edit_) edit_->appendPlainText(QString::fromStdWString(text));
  }

 private:
  QPointer<QPlainTextEdit> edit_;
};

class Listbox : public Control, public IZNQPropertyManagerPageListbox {
 public:
  explicit Listbox(QListWidget* list) : Control(6, list), list_(list) {}
  void Clear() override {
    if (list_) list_->clear();
  }
  void Append(const std::wstring& text) override {
    if (list_) list_->addItem(QString::fromStdWString(text));
  }
  // Gives -1 both when no row is current and when the list is gone.
  int Selected() const override { return list_ ? list_->currentRow() : -1; }
  void Select(int index) override {
    if (list_) list_->setCurrentRow(index);
  }
  int Count() const override { return list_ ? list_->count() : 0; }
  // An index outside the list finds no item and gives an empty string.
  std::wstring Entry(int index) const override {
    const QListWidgetItem* item = list_ ? list_->item(index) : nullptr;
    return item ? item->text().toStdWString() : std::wstring();
  }

 private:
  QPointer<QListWidget> list_;
};

// Cells come into being on first write through Item(); the read methods never create one, and
// report an empty text, colour 0 or unchecked for a cell that was not written.
class Table : public Control, public IZNQPropertyManagerPageTable, public IZNQPropertyManagerPageActivation {
 public:
  explicit Table(QTableWidget* table) : Control(18, table), table_(table) {
    table_->verticalHeader()->hide();
    // Stops editing of the text in place; check boxes in checkable columns can still be toggled by
    // the user.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Cells show their whole text on one line: columns take the width of their contents,
    // measured over the first rows only, so that a long log stays cheap to show.
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setResizeContentsPrecision(200);
    QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this](int, int) { Activate(); });
  }
  void SetActivated(std::function<void()> f) override { activated_ = std::move(f); }
  void Activate() override {
    // The handler is copied before the call, so it may replace or clear activated_ while it runs
    // without destroying the function being executed.
    if (activated_) {
      auto f = activated_;
      f();
    }
  }
  int RowCount() const override { return table_ ? table_->rowCount() : 0; }
  // A negative count is taken as 0. Shrinking the table discards the cells of the rows cut off, so
  // growing it again gives blank ones.
  void SetRowCount(int rows) override {
    if (table_) table_->setRowCount(std::max(rows, 0));
  }
  int ColumnCount() const override { return table_ ? table_->columnCount() : 0; }
  void SetColumnCount(int columns) override {
    if (table_) table_->setColumnCount(std::max(columns, 0));
  }
  void SetHeader(int column, const std::wstring& text) override {
    // Columns must exist before their headers are set: with a column count of 3, only 0 to 2 are
    // accepted and the rest are ignored.
    if (!table_ || column < 0 || column >= table_->columnCount()) return;
    table_->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdWString(text)));
  }
  void SetCell(int row, int column, const std::wstring& text) override {
    if (QTableWidgetItem* item = Item(row, column)) item->setText(QString::fromStdWString(text));
  }
  // The colour is 0xRRGGBB, so 0xFF0000 is red; the mask drops any higher bits.
  void SetCellColour(int row, int column, std::uint32_t colour) override {
    if (QTableWidgetItem* item = Item(row, column)) item->setForeground(QColor::fromRgb(colour & 0xFFFFFF));
  }
  std::wstring Header(int column) const override {
    const QTableWidgetItem* item = table_ ? table_->horizontalHeaderItem(column) : nullptr;
    return item ? item->text().toStdWString() : std::wstring();
  }
  std::wstring Cell(int row, int column) const override {
    const QTableWidgetItem* item = table_ ? table_->item(row, column) : nullptr;
    return item ? item->text().toStdWString() : std::wstring();
  }
  std::uint32_t CellColour(int row, int column) const override {
    const QTableWidgetItem* item = table_ ? table_->item(row, column) : nullptr;
    // Qt's rgb() carries the alpha in its top byte, so opaque red comes back as 0xFFFF0000 and is
    // masked to 0xFF0000, the form SetCellColour takes. A result of 0 can mean black or no cell.
    return item ? item->foreground().color().rgb() & 0xFFFFFF : 0;
  }
  // Must precede the first write to the column's cells, since Item() reads this setting only when
  // it creates a cell; existing cells keep their flags.
  void SetCheckable(int column, bool on) override { checkable_[column] = on; }
  bool Checked(int row, int column) const override {
    const QTableWidgetItem* item = table_ ? table_->item(row, column) : nullptr;
    return item && item->checkState() == Qt::Checked;
  }
  // In a column that is not checkable this still gives the cell a check state, but not the flag
  // that lets the user change it.
  void SetChecked(int row, int column, bool on) override {
    if (QTableWidgetItem* item = Item(row, column)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

 private:
  // Finds the cell or creates it on demand; null when the table is gone or the position is outside
  // its current size, which makes the setters ignore such positions.
  QTableWidgetItem* Item(int row, int column) {
    if (!table_ || row < 0 || column < 0 || row >= table_->rowCount() || column >= table_->columnCount())
      return nullptr;
    QTableWidgetItem* item = table_->item(row, column);
    if (!item) {
      item = new QTableWidgetItem();
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      auto it = checkable_.find(column);
      if (it != checkable_.end() && it->second) {
        flags |= Qt::ItemIsUserCheckable;
        // Qt draws a check box only for an item that has a check state, so the flag alone would
        // leave the cell without one.
        item->setCheckState(Qt::Unchecked);
      }
      item->setFlags(flags);
      // The table takes ownership of the item here.
      table_->setItem(row, column, item);
    }
    return item;
  }
  QPointer<QTableWidget> table_;
  std::map<int, bool> checkable_;
  std::function<void()> activated_;
};

class Button : public Control, public IZNQPropertyManagerPageButton {
 public:
  Button(QPushButton* button, int id, std::wstring caption)
      : Control(3, button), id_(id), caption_(std::move(caption)) {}
  int Id() const override { return id_; }
  std::wstring Caption() const override { return caption_; }

 private:
  int id_;
  std::wstring caption_;
};

class Page;

// Declared ahead because Splitter calls it, while its body needs the complete Page.
std::shared_ptr<IZNQPropertyManagerPageControl> MakeControl(Page& page, QWidget* parent, int kind,
                                                            const std::wstring& caption, int a, int b);

class Splitter : public Control, public IZNQPropertyManagerPageSplitter {
 public:
  Splitter(Page& page, QSplitter* splitter) : Control(21, splitter), page_(page), splitter_(splitter) {}
  // The first argument, a parent number, is ignored: the new control becomes the splitter's next
  // pane. It is still recorded with the page, so it takes a number there like any other control.
  std::shared_ptr<IZNQPropertyManagerPageControl> AddControl(int, int kind, const std::wstring& caption, int a,
                                                             int b) override {
    if (!splitter_) return nullptr;
    return MakeControl(page_, splitter_, kind, caption, a, b);
  }
  void SetStretch(int pane, int stretch) override {
    if (splitter_) splitter_->setStretchFactor(pane, stretch);
  }
  void SetVertical(bool vertical) override {
    if (splitter_) splitter_->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  }

 private:
  // A plain reference, as the page holds its controls by shared_ptr and a shared_ptr back would
  // form a cycle. The page must therefore outlive any use of AddControl here.
  Page& page_;
  QPointer<QSplitter> splitter_;
};

class Page : public IZNQPropertyManagerPage {
 public:
  explicit Page(QWidget* container) {
    widget_ = new QWidget(container);
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(4, 4, 4, 4);
    // Without a layout in the container the page is merely its child and is not positioned by it.
    if (container && container->layout()) container->layout()->addWidget(widget_);
    events_ = std::make_shared<PageEvents>();
  }
  std::shared_ptr<IZNQPropertyManagerPageControl> AddControl(int parent_id, int kind, const std::wstring& caption,
                                                             int a, int b, void*) override {
    if (!widget_) return nullptr;
    QWidget* parent = widget_;
    // Parent numbers count from 1 in order of creation: 2 means controls_[1]. Zero, a negative or
    // too large number, or a control whose widget is gone, falls back to the page itself.
    if (parent_id > 0 && parent_id <= static_cast<int>(controls_.size()) && controls_[parent_id - 1]->Widget())
      parent = controls_[parent_id - 1]->Widget();
    auto control = MakeControl(*this, parent, kind, caption, a, b);
    // Only direct children of the page are placed here; MakeControl has already placed the others
    // and skips this case, so that a control is not added twice.
    if (control && parent == widget_) widget_->layout()->addWidget(control->Widget());
    return control;
  }
  std::shared_ptr<IZNQPropertyManagerPageEvents> Events() override { return events_; }
  std::vector<std::shared_ptr<IZNQPropertyManagerPageControl>> Controls() const override { return controls_; }
  QWidget* Widget() const override { return widget_; }

  void Remember(const std::shared_ptr<IZNQPropertyManagerPageControl>& c) { controls_.push_back(c); }
  int NextButtonId() { return ++buttons_; }
  std::shared_ptr<PageEvents> events_;

 private:
  QPointer<QWidget> widget_;
  // Entries are only appended, even if their widgets die, because removing one would shift the
  // parent numbers of those after it.
  std::vector<std::shared_ptr<IZNQPropertyManagerPageControl>> controls_;
  int buttons_ = 0;
};

std::shared_ptr<IZNQPropertyManagerPageControl> MakeControl(Page& page, QWidget* parent, int kind,
                                                            const std::wstring& caption, int a, int b) {
  std::shared_ptr<IZNQPropertyManagerPageControl> control;
  const QString text = QString::fromStdWString(caption);
  switch (kind) {
    case 1: control = std::make_shared<Control>(1, new QLabel(text, parent)); break;
    case 3: {
      auto* button = new QPushButton(text, parent);
      button->setToolTip(text);
      // The button's id is its caller's a when given, else its order on the page.
      const int id = a > 0 ? a : page.NextButtonId();
      // The connection shares ownership of the events object, so it stays valid without the page.
      // The handler is looked up at the click, so it can be set after the button is made.
      auto events = page.events_;
      QObject::connect(button, &QPushButton::clicked, [events, id] {
        if (events->button) events->button(id);
      });
      control = std::make_shared<Button>(button, id, caption);
      break;
    }
    case 5: control = std::make_shared<Textbox>(new QPlainTextEdit(parent)); break;
    case 6: {
      auto* list = new QListWidget(parent);
      auto events = page.events_;
      // A change of the selection is the page's event (kind 6, the new row).
      QObject::connect(list, &QListWidget::currentRowChanged, [events](int row) {
        if (events->event) events->event(6, row);
      });
      control = std::make_shared<Listbox>(list);
      break;
    }
    case 18: control = std::make_shared<Table>(new QTableWidget(parent)); break;
    case 19:
    case 20: {
      auto* box = new QWidget(parent);
      // The layout is what lets the box arrange children added later: kind 19 stacks them, kind 20
      // sets them side by side.
      if (kind == 19)
        new QVBoxLayout(box);
      else
        new QHBoxLayout(box);
      control = std::make_shared<Control>(kind, box);
      break;
    }
    case 21: control = std::make_shared<Splitter>(page, new QSplitter(Qt::Vertical, parent)); break;
    // An unknown kind leaves before Remember(), so it uses up no parent number.
    default: return nullptr;
  }
  static_cast<void>(b);
  if (auto* splitter = qobject_cast<QSplitter*>(parent)) splitter->addWidget(control->Widget());
  else if (parent->layout() && parent != page.Widget()) parent->layout()->addWidget(control->Widget());
  page.Remember(control);
  return control;
}

}  // namespace
}  // namespace ui_widgets

namespace Vexui {

std::shared_ptr<IZNQPropertyManagerPage> createPropertyManagerPage(const std::wstring&, int,
                                                                   const std::shared_ptr<IZNQUIUnitsConverter>&,
                                                                   const std::shared_ptr<ui_widgets::IParentWindow>& parent) {
  // The tests run in this order so that a null or closed parent is never asked for its container;
  // callers must be ready for a null page.
  if (!parent || parent->IsClosed() || !parent->Container()) return nullptr;
  return std::make_shared<ui_widgets::Page>(parent->Container());
}

}  // namespace Vexui
