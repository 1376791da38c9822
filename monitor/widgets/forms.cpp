// The forms of the model names the layer knows: the monitor's command bar, its goals plot, the
// goals selection, and a generic form that lists any other model's entries (the library and
// project dialogs' forms have files of their own).
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "monitor/widgets/page_widget.h"
#include "monitor/widgets/qt_list_model.h"
#include "platform/base/json_text.h"

namespace ui_widgets {
namespace {

// Any value but a string gives an empty text. get<std::string>() would throw on it, and a model
// may hold anything.
QString Text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }
// Takes integers and fractions alike; a text such as "5" is no number and gives dflt.
double Number(const Json& v, double dflt = 0) { return v.is_number() ? v.get<double>() : dflt; }

// Makes a button that raises command with an empty object as its argument. The command is also the
// object name, by which the button can be found. The click handler holds page by reference, so the
// page has to outlive the button.
QToolButton* CommandButton(PageWidget& page, QWidget* parent, const QString& text, const QString& tip,
                           const std::string& command) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(tip);
  b->setObjectName(QString::fromStdString(command));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(b, &QToolButton::clicked, [&page, command] { page.RaiseCommand(command, Json::object()); });
  return b;
}

// ---- "MonitorTopBar" ----

class TopBarForm : public Form {
 public:
  // root_ has no parent and the form never deletes it, so whoever takes widget() has to see to
  // that; the other widgets are its children and go with it.
  explicit TopBarForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName("MonitorTopBar");
    auto* column = new QVBoxLayout(root_);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    state_ = new QLabel(root_);
    state_->setObjectName("solverState");
    state_->setMinimumWidth(90);
    row->addWidget(state_);
    row->addWidget(CommandButton(page, root_, "Run", "Start or resume the calculation", "playCommand"));
    row->addWidget(CommandButton(page, root_, "Pause", "Suspend the calculation", "pauseCommand"));
    row->addWidget(CommandButton(page, root_, "Stop", "Stop the calculation", "stopCommand"));
    console_ = new QCheckBox("Console", root_);
    console_->setObjectName("consoleDisplay");
    console_->setToolTip("Show the solver's console");
    // toggled also fires when code changes the box, which is why Refresh blocks its signals.
    QObject::connect(console_, &QCheckBox::toggled,
                     [this](bool on) { page_.Write("uiModel", "/consoleDisplay", Json(on)); });
    row->addWidget(console_);
    row->addStretch(1);
    auto* views = new QHBoxLayout();
    column->addLayout(views);
    views->addWidget(CommandButton(page, root_, "Goals plot...", "Plot chosen goals", "selectGoals"));
    views->addWidget(CommandButton(page, root_, "Goal table", "Show or hide the goal table", "openGoalsTable"));
    views->addWidget(CommandButton(page, root_, "Log", "Show or hide the log", "openLog"));
    views->addWidget(
        CommandButton(page, root_, "Refinement", "Show or hide the refinement table", "openRefinementTable"));
    views->addWidget(CommandButton(page, root_, "Info", "Show the calculation's information", "openInfo"));
    views->addWidget(CommandButton(page, root_, "Min/Max", "Show the minimum and maximum table", "openMinMaxTable"));
    views->addStretch(1);
    progress_ = new QProgressBar(root_);
    progress_->setObjectName("progress");
    // A thousand steps for 0 to 100 percent, so the bar moves in tenths of a percent.
    progress_->setRange(0, 1000);
    sub_progress_ = new QProgressBar(root_);
    sub_progress_->setObjectName("subProgress");
    sub_progress_->setRange(0, 1000);
    column->addWidget(progress_);
    column->addWidget(sub_progress_);
    status_ = new QLabel(root_);
    status_->setObjectName("statusString");
    column->addWidget(status_);
    // Comes last because Refresh uses every widget made above.
    Refresh("uiModel", "");
  }
  QWidget* widget() const override { return root_; }
  // Reads the whole model again whichever path changed. root_ turns null when Qt destroys the
  // widget, and the plain pointers to its children are dangling from then on, so nothing may be
  // touched before this check.
  void Refresh(const std::string& model, const std::string&) override {
    if (model != "uiModel" || !root_) return;
    const Json m = page_.Read("uiModel", "");
    state_->setText(Text(Member(m, "solverState")));
    // 42.37 becomes 423.7 and is rounded to 424; 130 is cut to 100 and gives 1000. A value that is
    // no number counts as 0.
    progress_->setValue(static_cast<int>(std::lround(std::clamp(Number(Member(m, "progress")), 0.0, 100.0) * 10)));
    sub_progress_->setValue(
        static_cast<int>(std::lround(std::clamp(Number(Member(m, "subProgress")), 0.0, 100.0) * 10)));
    status_->setText(Text(Member(m, "statusString")));
    // Without the blocker setChecked would emit toggled and write the value just read back into
    // the model, in the middle of a refresh.
    const QSignalBlocker block(console_);
    // Only the boolean true ticks the box; 1 or "true" do not.
    console_->setChecked(Member(m, "consoleDisplay", Json(false)) == Json(true));
  }

 private:
  PageWidget& page_;
  QPointer<QWidget> root_;
  QLabel* state_;
  QLabel* status_;
  QProgressBar* progress_;
  QProgressBar* sub_progress_;
  QCheckBox* console_;
};

// ---- "MonitorGoalsPlotView" ----

/// Draws the goals of "uiGoals" from the points models of "goals" against the abscissa role.
class PlotArea : public QWidget {
 public:
  PlotArea(PageWidget& page, QWidget* parent) : QWidget(parent), page_(page) {
    setMinimumSize(320, 200);
    setObjectName("chart");
  }

 protected:
  // Everything is read from the page's models at each paint and nothing is kept in between, so a
  // call to update() is all it takes to show a change.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The margins leave room outside the frame; the two ends of the abscissa are labelled in the
    // 24 pixels below it.
    const QRectF area = QRectF(rect()).adjusted(40, 10, -10, -24);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(area);
    const Json ui = page_.Read("uiModel", "");
    // The type is checked before get, which would otherwise throw out of a paint event when the
    // model holds something else.
    const std::string abscissa = Member(ui, "chartAbscissa", Json("iterations")).is_string()
                                     ? Member(ui, "chartAbscissa", Json("iterations")).get<std::string>()
                                     : "iterations";
    const bool normalized = Member(ui, "normalizedValues", Json(true)) == Json(true);
    const std::vector<Curve> curves = Curves(abscissa, normalized);
    // The range the view sends, widened to every point there is: a plot opened before the
    // monitor's next update shows its goals' values at once, not an empty placeholder range.
    double x0 = Number(Member(ui, "chartMinXRange"), 0), x1 = Number(Member(ui, "chartMaxXRange"), 1);
    for (const Curve& c : curves)
      for (const QPointF& pt : c.points) {
        x0 = std::min(x0, pt.x());
        x1 = std::max(x1, pt.x());
      }
    p.drawText(QRectF(area.left(), area.bottom() + 2, 80, 20), Qt::AlignLeft, QString::number(x0));
    p.drawText(QRectF(area.right() - 80, area.bottom() + 2, 80, 20), Qt::AlignRight, QString::number(x1));
    // Drawn before the curves so that its filled band lies under them.
    DrawAnalysisInterval(p, area, abscissa, Member(ui, "analysisInterval"));
    // An empty range, such as 5 to 5 without points, would divide by zero below.
    if (!(x1 > x0)) return;
    for (const Curve& c : curves) {
      p.setPen(QPen(c.colour, 1.5));
      QPainterPath path;
      for (const QPointF& v : c.points) {
        // With the area's left at 40 and its width 400, x = 50 in a range of 0 to 200 lands at 40
        // + 0.25 * 400 = 140. The height is taken off the bottom because Qt's y grows downwards.
        const QPointF pt(area.left() + (v.x() - x0) / (x1 - x0) * area.width(),
                         area.bottom() - (v.y() - c.lo) / (c.hi - c.lo) * area.height());
        if (path.elementCount() == 0)
          path.moveTo(pt);
        else
          path.lineTo(pt);
      }
      p.drawPath(path);
    }
  }

 private:
  /// One shown goal: its colour, its points (abscissa, value) and the value range of its height.
  struct Curve {
    QColor colour;
    std::vector<QPointF> points;
    // The range 0 to 1 stays for normalized curves; Curves replaces it for plain values and keeps
    // hi above lo, as paintEvent divides by the difference.
    double lo = 0, hi = 1;
  };

  /// The points of the goals of "uiGoals" that the goals model shows, against the abscissa role.
  std::vector<Curve> Curves(const std::string& abscissa, bool normalized) const {
    std::vector<Curve> curves;
    auto goals = page_.ListModel("goals");
    auto shown = page_.ListModel("uiGoals");
    // Without either of the two lists there is nothing to match, and the chart stays empty.
    if (!goals || !shown) return curves;
    for (int s = 0; s < shown->rowCount(); ++s) {
      const auto id = shown->data(s, 1);
      for (int g = 0; g < goals->rowCount(); ++g) {
        // Role 1 of the shown list is matched with role 8 of the goals. Only an actual false in
        // role 5 hides a goal; a value of another type leaves it in. The curves come in the order
        // of "uiGoals".
        if (goals->data(g, 8) != id || goals->data(g, 5) == ModelValue(false)) continue;
        const auto plot = goals->data(g, 6);
        // The index tells which type a ModelValue holds: as used here 2 is a number, 3 a boolean,
        // 4 a text and 5 a pointer to a nested list model. std::get throws on the wrong one, so
        // each get in this function follows a check of the index.
        if (plot.index() != 5 || !std::get<5>(plot)) continue;
        const auto& points = *std::get<5>(plot);
        // Role 1 is the fallback when no role of the points has the abscissa's name.
        int x_role = 1;
        const RoleNames names = points.roleNames();
        for (std::size_t r = 0; r < names.size(); ++r)
          if (names[r].second.str() == abscissa) x_role = names[r].first;
        Curve c;
        const auto colour = goals->data(g, 7);
        c.colour = QColor(colour.index() == 4 ? QString::fromStdWString(std::get<4>(colour).str()) : QString("#000000"));
        // Plain values are drawn between the goal's own role 4 and role 3, so each curve has its
        // own scale and fills the height by itself. Normalized ones share 0 to 1.
        if (!normalized) {
          const auto mn = goals->data(g, 4), mx = goals->data(g, 3);
          c.lo = mn.index() == 2 ? std::get<2>(mn) : 0;
          c.hi = mx.index() == 2 ? std::get<2>(mx) : 1;
          // A goal that has only had one value, say 20, has 20 for both ends and would divide by
          // zero; it gets 20 to 21 instead.
          if (!(c.hi > c.lo)) c.hi = c.lo + 1;
        }
        const int n = points.rowCount();
        for (int i = 0; i < n; ++i) {
          const auto xv = points.data(i, x_role);
          const auto yv = points.data(i, normalized ? 6 : 5);
          // A point without two finite numbers is left out and the line runs straight on to the
          // next one. A single infinite value would otherwise spoil the range in paintEvent for
          // all curves.
          if (xv.index() != 2 || yv.index() != 2 || !std::isfinite(std::get<2>(xv)) || !std::isfinite(std::get<2>(yv)))
            continue;
          c.points.emplace_back(std::get<2>(xv), std::get<2>(yv));
        }
        curves.push_back(std::move(c));
      }
    }
    return curves;
  }

  /// The analysis interval as a band at the chart's right end: its size over the chart's size
  /// (both in the interval's unit) gives the band's share of the width. Drawn only when the
  /// interval's unit is the one the chart size is measured in for this abscissa.
  static void DrawAnalysisInterval(QPainter& p, const QRectF& area, const std::string& abscissa,
                                   const Json& interval) {
    if (!interval.is_object()) return;
    // The class that the interval's controlUnit must equal: 1 for "iterations", 2 for
    // "physicalTime" and 0 for any other abscissa. An interval with unit 2 is therefore not drawn
    // over iterations.
    const int chart_class = abscissa == "iterations" ? 1 : (abscissa == "physicalTime" ? 2 : 0);
    const Json unit = Member(interval, "controlUnit");
    const double size = Number(Member(interval, "size"));
    const double chart = Number(Member(interval, "chartSize"));
    if (!unit.is_number_integer() || unit.get<int>() != chart_class || !(size > 0) || !(chart > 0)) return;
    // A size of 50 in a chart of 200 gives 0.25, the last 100 pixels of an area 400 wide. An
    // interval longer than the chart covers all of it and no more.
    const double share = std::min(1.0, size / chart);
    const QRectF band(area.right() - share * area.width(), area.top(), share * area.width(), area.height());
    p.fillRect(band, QColor(0xE8, 0xF0, 0xFA));
    p.setPen(QColor(0x60, 0x80, 0xB0));
    p.drawLine(band.topLeft(), band.bottomLeft());
    // The label sits inside the band when it fits, else right-aligned inside the chart.
    const QString label = QStringLiteral("Analysis interval");
    const double width = p.fontMetrics().horizontalAdvance(label) + 8;
    // In an area from 40 to 440 with a label width of 110, a band that starts at 140 has its text
    // at 144. One that starts at 340 is too narrow, so the text moves back to 330 + 4. The outer
    // max keeps it from starting left of a very small chart.
    const QRectF text(std::max(area.left(), std::min(band.left(), area.right() - width)) + 4, area.top() + 2, width,
                      p.fontMetrics().height() + 2);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, label);
  }

  PageWidget& page_;
};

class PlotForm : public Form {
 public:
  explicit PlotForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName("MonitorGoalsPlotView");
    auto* column = new QVBoxLayout(root_);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    abscissa_ = new QComboBox(root_);
    abscissa_->setObjectName("chartAbscissa");
    abscissa_->setToolTip("Abscissa of the plot");
    // activated comes only from a choice by the user, not from the calls in Refresh. What is
    // written is the entry's key, held as item data, not the name on display.
    QObject::connect(abscissa_, &QComboBox::activated, [this](int index) {
      page_.Write("uiModel", "/chartAbscissa", Json(abscissa_->itemData(index).toString().toStdString()));
    });
    row->addWidget(abscissa_);
    normalized_ = new QCheckBox("Normalized", root_);
    normalized_->setObjectName("normalizedValues");
    normalized_->setToolTip("Plot the values normalised to their range");
    QObject::connect(normalized_, &QCheckBox::toggled,
                     [this](bool on) { page_.Write("uiModel", "/normalizedValues", Json(on)); });
    row->addWidget(normalized_);
    row->addWidget(CommandButton(page, root_, "Goals...", "Choose the goals of this plot", "editGoalList"));
    row->addStretch(1);
    auto* body = new QHBoxLayout();
    column->addLayout(body, 1);
    area_ = new PlotArea(page, root_);
    body->addWidget(area_, 1);
    // The form looks the lists up once, here, for the legend and the repaints, while PlotArea asks
    // for them at each paint. Without "goals" there is no legend and legend_model_ stays null.
    if (auto goals = page.ListModel("goals")) {
      legend_model_ = new QtListModel(goals, root_);
      auto* legend = new QListView(root_);
      legend->setObjectName("legend");
      legend->setModel(legend_model_);
      legend->setMaximumWidth(200);
      // A long goal name ends in an ellipsis, its tip holding the whole of it.
      legend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      legend->setTextElideMode(Qt::ElideRight);
      body->addWidget(legend);
      Watch(goals);
    }
    if (auto shown = page.ListModel("uiGoals")) Watch(shown);
    Refresh("uiModel", "");
  }
  QWidget* widget() const override { return root_; }
  void Refresh(const std::string& model, const std::string&) override {
    if (model != "uiModel" || !root_) return;
    const Json ui = page_.Read("uiModel", "");
    // Refilling the combo box and setting the check box must not look like input: toggled would
    // write "/normalizedValues" back into the model.
    const QSignalBlocker b1(abscissa_), b2(normalized_);
    abscissa_->clear();
    // The value need not be a list. A lone text or number is iterated as a single element, which
    // the object check then skips.
    for (const auto& n : Member(ui, "chartAbscissaNames", Json::array()))
      if (n.is_object())
        abscissa_->addItem(Text(Member(n, "name")), Text(Member(n, "key")));
    // findData gives -1 for a key that isn't listed, and index -1 leaves the box without a choice.
    abscissa_->setCurrentIndex(abscissa_->findData(Text(Member(ui, "chartAbscissa"))));
    normalized_->setChecked(Member(ui, "normalizedValues", Json(true)) == Json(true));
    // The area reads the model itself, so it only has to be told to repaint.
    area_->update();
  }

 private:
  // Repaints the chart when rows arrive, values change or the list is reset. The callbacks hold a
  // guarded pointer instead of this, so one that comes after the chart's destruction does nothing.
  void Watch(const std::shared_ptr<IListModel>& m) {
    QPointer<QWidget> area(area_);
    auto repaint = [area] {
      if (area) area->update();
    };
    connections_.push_back(m->connectRowsInserted(repaint));
    connections_.push_back(m->connectModelReset(repaint));
    connections_.push_back(m->connectDataChanged([repaint](int, int, const RoleList&) { repaint(); }));
  }
  PageWidget& page_;
  QPointer<QWidget> root_;
  QComboBox* abscissa_;
  QCheckBox* normalized_;
  PlotArea* area_;
  QtListModel* legend_model_ = nullptr;
  Connections connections_;
};

// ---- "GoalsSelectionDialog" ----

/// A check list of the goals by name, bound to the "selection" model, and OK.
class SelectionForm : public Form {
 public:
  explicit SelectionForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName("GoalsSelectionDialog");
    auto* column = new QVBoxLayout(root_);
    list_ = new QListWidget(root_);
    list_->setObjectName("selection");
    column->addWidget(list_);
    auto* ok = new QPushButton("OK", root_);
    ok->setObjectName("accept");
    ok->setToolTip("Plot the checked goals");
    // The command carries no goals: each tick has already been written to the "selection" model by
    // the handler below.
    QObject::connect(ok, &QPushButton::clicked, [this] { page_.RaiseCommand("accept", Json::object()); });
    column->addWidget(ok);
    selection_ = page.ListModel("selection");
    goals_ = page.ListModel("goals");
    // The first fill comes before itemChanged is connected; later ones rely on filling_ to be told
    // from the user's ticks.
    Fill();
    QObject::connect(list_, &QListWidget::itemChanged, [this](QListWidgetItem* item) {
      if (filling_ || !selection_) return;
      // Fill adds one item per row in the same order, so the item's row is also the row in the
      // model. Role 2 holds the tick.
      selection_->setData(list_->row(item), item->checkState() == Qt::Checked, 2);
    });
    if (selection_) {
      connections_.push_back(selection_->connectModelReset([this] { Fill(); }));
      connections_.push_back(selection_->connectDataChanged([this](int, int, const RoleList&) { Fill(); }));
    }
  }
  QWidget* widget() const override { return root_; }
  // Nothing to do: the form shows only list models, and their changes arrive through the
  // connections made in the constructor.
  void Refresh(const std::string&, const std::string&) override {}

 private:
  void Fill() {
    if (!root_ || !selection_) return;
    // Setting an item's flags or state emits itemChanged. Without this mark the handler would
    // write to the selection while it is being read here, and the change it reports could start
    // another Fill.
    filling_ = true;
    list_->clear();
    for (int r = 0; r < selection_->rowCount(); ++r) {
      const auto id = selection_->data(r, 1);
      // The id's text is the name until a goal with that id and a text in role 1 is found, so an
      // entry whose goal is gone can still be seen and unticked.
      QString name = id.index() == 4 ? QString::fromStdWString(std::get<4>(id).str()) : QString();
      if (goals_)
        for (int g = 0; g < goals_->rowCount(); ++g)
          if (goals_->data(g, 8) == id && goals_->data(g, 1).index() == 4)
            name = QString::fromStdWString(std::get<4>(goals_->data(g, 1)).str());
      // Passing list_ to the constructor appends the item and gives the list its ownership;
      // clear() above deletes the earlier ones.
      auto* item = new QListWidgetItem(name, list_);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      const auto on = selection_->data(r, 2);
      item->setCheckState(on.index() == 3 && std::get<3>(on) ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
  }
  PageWidget& page_;
  QPointer<QWidget> root_;
  QListWidget* list_;
  std::shared_ptr<IListModel> selection_, goals_;
  Connections connections_;
  bool filling_ = false;
};

// ---- any other model ----

class GenericForm : public Form {
 public:
  explicit GenericForm(PageWidget& page) : page_(page) {
    root_ = new QWidget();
    root_->setObjectName(QString::fromStdString(page.ModelName()));
    auto* column = new QVBoxLayout(root_);
    text_ = new QPlainTextEdit(root_);
    text_->setReadOnly(true);
    column->addWidget(text_);
    Refresh("", "");
  }
  QWidget* widget() const override { return root_; }
  // Lists all the page's models afresh and ignores which one changed, so the constructor can pass
  // empty names for the first fill.
  void Refresh(const std::string&, const std::string&) override {
    if (!root_) return;
    std::string all;
    // Replace has text that isn't UTF-8 substituted, so that one bad string does not keep the
    // models from being shown.
    for (const auto& [name, value] : page_.models()) all += name + ": " + platform::DumpJson(value, 2, platform::JsonInvalidText::Replace) + "\n";
    text_->setPlainText(QString::fromStdString(all));
  }

 private:
  PageWidget& page_;
  QPointer<QWidget> root_;
  QPlainTextEdit* text_;
};

}  // namespace

// The names are compared exactly, case included, and whatever matches none gets the generic form
// instead of an error. A new form needs its line above the last return.
std::unique_ptr<Form> MakeForm(PageWidget& page) {
  if (page.ModelName() == "MonitorTopBar") return std::make_unique<TopBarForm>(page);
  if (page.ModelName() == "MonitorGoalsPlotView") return std::make_unique<PlotForm>(page);
  if (page.ModelName() == "GoalsSelectionDialog") return std::make_unique<SelectionForm>(page);
  if (page.ModelName() == "IQARNMainDialog") return MakeProjectForm(page);
  if (page.ModelName() == "IQARNLibrary") return MakeLibraryForm(page);
  return std::make_unique<GenericForm>(page);
}

}  // namespace ui_widgets
