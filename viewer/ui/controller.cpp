/*
 * Turns a loaded model file into sliders, one per design parameter, and plots, one per distinct
 * name, and keeps the two in step. Opening a file tears down the old widgets, loads the model,
 * collects its parameters through signals and then builds sliders before plots. A slider move
 * writes into its design parameter and schedules one redraw of the plots. The parameter lists hold
 * plain pointers that are emptied before the model is cleared or deleted. Sliders, parameters and
 * plots are matched by position in their lists, so those lists have to be filled and emptied
 * together.
 */
#include "viewer/ui/controller.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "viewer/core/command_line.h"
#include "viewer/core/compact_model.h"
#include "viewer/core/settings_store.h"
#include "viewer/core/zor_reader.h"
#include "viewer/ui/message_box.h"
#include "viewer/ui/plot_controller.h"
#include "viewer/ui/slider.h"

namespace plenaro {
namespace {

// The response with exactly this name gets no plot, and restoring visibility skips it too.
const QString kCostFunction = QStringLiteral("Cost Function");

}  // namespace

Controller::Controller(QScrollArea* sliderPanel, QMdiArea* plotArea, QMenu* responsesMenu)
    : QObject(nullptr), sliderPanel_(sliderPanel), plotArea_(plotArea), responsesMenu_(responsesMenu) {}

Controller::~Controller() {
  // Cut the signals first, so that nothing the model emits while it is torn down reaches this
  // half-destroyed object. The plots were handed pointers to nodes and responses, so they go
  // before the model does.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  reset();
  emptyLists();
  delete model_;
}

void Controller::createModel() { model_ = new CompactModel; }

void Controller::emptyLists() {
  designParameters_.clear();
  responseParameters_.clear();
  geometricNodes_.clear();
}

void Controller::reset() {
  for (ZORSlider* s : sliders_) delete s;
  sliders_.clear();
  // Receivers were given settings pointers through addSettings, so they are told to let go while
  // the plots still exist.
  emit clear();
  for (ZORPlotController* p : plots_) delete p;
  plots_.clear();
  // Ids are indices into plots_, so both start again from zero together.
  plotIds.clear();
  if (responsesMenu_) responsesMenu_->clear();
}

bool Controller::open(const std::wstring& fileName, const std::function<void(const QString&)>& failed) {
  if (model_) {
    emptyLists();
    model_->clear();
  } else {
    createModel();
    // Connected once, when the model is created. Connecting again on a later open would run the
    // slots twice and list each parameter twice.
    connect(model_, &CompactModel::addDesignParameter, this, &Controller::slotAddDesignParameter);
    connect(model_, &CompactModel::addResponseParameter, this, &Controller::slotAddResponseParameter);
    connect(model_, &CompactModel::addGeometricNode, this, &Controller::slotAddGeometricNode);
  }
  reset();
  // The old sliders and plots are already gone here, so a failed load leaves the controller empty
  // rather than showing the previous file.
  if (!model_->load(fileName)) {
    // The log is hidden at first: without a box a broken file would open into an empty window.
    const QString reason = QString::fromStdString(model_->lastError()).trimmed();
    if (failed) failed(reason);
    showWarningBox(nullptr, QStringLiteral("Response Surface Viewer"), reason);
    return false;
  }
  model_->announce();

  const QByteArray file = QString::fromStdWString(fileName).toUtf8();
  auto countFailure = [&](const char* logText, const char* boxText) {
    postWarning(logText, file.constData());
    if (failed) failed(QString::fromUtf8(boxText));
    showWarningBox(nullptr, QStringLiteral("Response Surface Viewer"), QString::fromUtf8(boxText));
    emit clear();  // the dialog must not keep pointers into the cleared model
    emptyLists();
    model_->clear();
    return false;
  };
  // The lists were filled by the model's signals, so they can be counted only after announce(). A
  // file lacking both kinds of parameter is reported for its responses, because that check comes
  // first.
  if (responseParameters_.empty()) {
    return countFailure("The file %s could not be read: no response parameters have been specified.",
                        "No response parameters have been specified.");
  }
  if (designParameters_.empty()) {
    return countFailure("The file %s could not be read: no design parameters have been specified.",
                        "No design parameters have been specified.");
  }
  if (designParameters_.size() == 1) {
    return countFailure(
        "The file %s could not be read: for 3D plots at least two design parameters should be specified.",
        "For 3D plots at least two design parameters should be specified.");
  }

  // Sliders come before plots: value changes during their setup then find plots_ empty and
  // schedule no redraw.
  createSliders();
  for (GeometricNode* node : geometricNodes_) createPlot(node->parameterName, node, nullptr);
  for (ResponseParameter* response : responseParameters_) createPlot(response->name(), nullptr, response);
  if (plots_.empty()) return true;
  // Axes are chosen here just for models without geometric nodes.
  if (geometricNodes_.empty()) {
    for (ZORPlotController* plot : plots_) chooseAxes(plot);
  }
  for (ZORPlotController* plot : plots_) plot->updatePlot();
  // Runs last because it reads the axes that the plots have settled on.
  slotDisableSliders();
  return true;
}

void Controller::createSliders() {
  auto* layout = new QVBoxLayout;
  int labelWidth = 0;
  for (size_t i = 0; i < designParameters_.size(); ++i) {
    DesignParameter* p = designParameters_[i];
    // The position i is what the slider later reports to slotMoveSlider, which uses it as an index
    // into designParameters_.
    auto* slider = new ZORSlider(static_cast<long>(i), p->name(), nullptr);
    layout->addWidget(slider);
    if (p->isDiscrete()) slider->setListedValues(p->listedValues());
    slider->slider()->setRange(p->lowerBound(), p->upperBound());
    slider->slider()->setValue(p->optimumValue());
    labelWidth = std::max(labelWidth, slider->label()->sizeHint().width());
    sliders_.push_back(slider);
    connect(slider, &ZORSlider::valueChanged, this, &Controller::slotMoveSlider);

    // The optimum is the fallback start. A given initial value replaces it if it lies in range,
    // with a small tolerance at the top: for an upper bound of 10, 10.0005 is accepted and 10.002
    // is ignored.
    double start = slider->slider()->value();
    const auto given = initialDesignValues().constFind(p->name());
    if (given != initialDesignValues().constEnd() && p->lowerBound() <= *given &&
        *given < p->upperBound() + 0.001) {
      start = *given;
    }
    // Set directly as well, since a slider already standing at this value need not signal a
    // change.
    p->setValue(start);
    slider->slider()->setValue(start);
    // A discrete parameter stands at the position its slider took, also when that did not move.
    if (p->isDiscrete()) p->setValue(slider->slider()->value());
  }
  for (ZORSlider* slider : sliders_) slider->label()->setMinimumWidth(labelWidth);
  layout->addStretch();
  auto* column = new QWidget;
  column->setLayout(layout);
  if (sliderPanel_) {
    sliderPanel_->setMinimumWidth(labelWidth / 2);
    sliderPanel_->setWidget(column);  // the previous column goes with it
  }
  // A widget put into a scroll area that is already visible stays hidden until it is shown
  // explicitly.
  column->show();
}

void Controller::createPlot(const QString& name, GeometricNode* node, ResponseParameter* response) {
  if (name == kCostFunction) return;
  const int id = plotIds.getId(name);
  // An id equal to the list size marks a name seen for the first time. With two plots, a new name
  // gets id 2 and is appended at index 2; a repeated name reuses its plot, so several nodes can
  // share one.
  if (id == static_cast<int>(plots_.size())) {
    auto* plot = new ZOROpenGLPlotController(plotArea_);
    connect(plot, &ZORPlotController::manualClose, this, &Controller::slotManualClose);
    connect(plot, &ZORPlotController::manualResize, this, &Controller::manualResize);
    auto* action = new QAction(name, responsesMenu_);
    action->setCheckable(true);
    if (responsesMenu_) responsesMenu_->addAction(action);
    plots_.push_back(plot);
  }
  ZORPlotController* plot = plots_[id];
  if (node) {
    plot->addGeometricNode(node);
  } else {
    plot->setResponse(response);
  }
  emit addSettings(plot->settings());
}

// Ignores case and returns null when no parameter matches.
DesignParameter* Controller::findDesign(const QString& name) const {
  for (DesignParameter* p : designParameters_) {
    if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p;
  }
  return nullptr;
}

// Axes requested for this response win and the plot is shown at once. If the request names an
// unknown parameter or the same one twice, a warning is posted and the stored or default axes are
// used, without showing the plot here.
void Controller::chooseAxes(ZORPlotController* plot) {
  Settings3D* s = plot->settings();
  if (!s) {
    plot->refreshAndShow();
    return;
  }
  const auto entry = plotAxesByResponse().constFind(s->name().toUpper());
  if (entry != plotAxesByResponse().constEnd()) {
    DesignParameter* x = findDesign(entry->xName);
    DesignParameter* y = findDesign(entry->yName);
    const QByteArray response = s->name().toUtf8();
    if (x && y && x != y) {
      plot->addDesignParameter(x);
      plot->addDesignParameter(y);
      s->setDesignOnX(x->name());
      s->setDesignOnY(y->name());
      plot->refreshAndShow();
      return;
    }
    if (!x) {
      postWarning(
          "For plot %s, no design parameter named %s is present. Initially this plot will not be shown.",
          response.constData(), entry->xName.toUtf8().constData());
    } else if (x == y) {
      postWarning(
          "For plot %s, the parameters on the x and y axes are equal. Initially this plot will not be shown.",
          response.constData());
    } else {
      postWarning(
          "For plot %s, no design parameter named %s is present. Initially this plot will not be shown.",
          response.constData(), entry->yName.toUtf8().constData());
    }
  }
  for (DesignParameter* p : designParameters_) plot->addDesignParameter(p);
  DesignParameter* x = findDesign(s->designOnX());
  if (s->designOnX().isEmpty() || !x) {
    x = designParameters_.front();
    s->setDesignOnX(x->name());
  }
  if (designParameters_.size() >= 2) {
    DesignParameter* y = findDesign(s->designOnY());
    // A stored y axis equal to the x axis would plot one parameter against itself.
    if (s->designOnY().isEmpty() || !y || y == x) {
      // Takes the first parameter that is not x. With A, B, C and both stored axes on B, y becomes
      // A. Two or more entries guarantee a match.
      const auto other = std::find_if(designParameters_.begin(), designParameters_.end(),
                                      [x](DesignParameter* p) { return p != x; });
      s->setDesignOnY((*other)->name());
    }
  }
}

void Controller::setPlotVisible(const QString& name, bool visible) {
  // Checked before getId, so that an unknown name does not obtain an id without a plot behind it.
  if (!plotIds.contains(name)) return;
  const int id = plotIds.getId(name);
  if (id >= static_cast<int>(plots_.size()) || !plots_[id]) return;
  if (visible) {
    plots_[id]->refreshAndShow();
  } else {
    plots_[id]->hideWindow();
  }
  slotDisableSliders();
  StoredValue<bool> stored(name, true);
  stored.value = visible;
}

void Controller::restorePlotVisibility() {
  for (ResponseParameter* response : responseParameters_) {
    if (response->name() == kCostFunction) continue;
    // Defaults to true, so a response with no stored choice is shown.
    StoredValue<bool> stored(response->name(), true);
    if (stored.value) setPlotVisible(response->name(), true);
  }
}

void Controller::slotAddDesignParameter(DesignParameter* pParameter) {
  designParameters_.push_back(pParameter);
  emit addDesignParameter(pParameter);
}

void Controller::slotAddResponseParameter(ResponseParameter* pParameter) {
  responseParameters_.push_back(pParameter);
  emit addResponseParameter(pParameter);
}

void Controller::slotAddGeometricNode(GeometricNode* pNode) { geometricNodes_.push_back(pNode); }

void Controller::slotMoveSlider(long index, double value) {
  if (index < 0 || index >= static_cast<long>(designParameters_.size())) return;
  // The value is stored even when a redraw is already pending. Three moves before the event loop
  // runs again thus set three values but resample the plots once.
  designParameters_[index]->setValue(value);
  if (plots_.empty() || resampleScheduled_) return;
  resampleScheduled_ = true;
  QTimer::singleShot(0, this, &Controller::resampleAfterMoves);
}

void Controller::resampleAfterMoves() {
  // Cleared before the redraw, so a move arriving during it schedules another one.
  resampleScheduled_ = false;
  for (ZORPlotController* plot : plots_) plot->updatePlot();
}

void Controller::slotPlot() {
  for (ZORPlotController* plot : plots_) plot->updatePlot();
}

// Disables a slider when all visible plots have its parameter on an axis, where moving it would
// choose no slice. With one plot over T and P and another over T and Q, T is disabled while P and
// Q stay enabled. Hidden plots and plots without settings do not count.
void Controller::slotDisableSliders() {
  for (size_t i = 0; i < designParameters_.size() && i < sliders_.size(); ++i) {
    const QString& name = designParameters_[i]->name();
    bool usedByAll = !plots_.empty();
    for (ZORPlotController* plot : plots_) {
      Settings3D* s = plot->settings();
      if (plot->windowHidden() || !s) continue;
      if (s->designOnX() != name && s->designOnY() != name) {
        usedByAll = false;
        break;
      }
    }
    sliders_[i]->setEnabled(!usedByAll);
  }
}

void Controller::showPlot(QString sResponse) { setPlotVisible(sResponse, true); }
void Controller::hidePlot(QString sResponse) { setPlotVisible(sResponse, false); }

bool Controller::plotIsHidden(QString sResponse) {
  // An unknown name counts as hidden.
  if (!plotIds.contains(sResponse)) return true;
  const int id = plotIds.getId(sResponse);
  return id < static_cast<int>(plots_.size()) ? plots_[id]->windowHidden() : true;
}

void Controller::slotManualClose(QString name) {
  // Queued to run once control is back in the event loop, so the sliders are judged again after
  // the close has been handled.
  QTimer::singleShot(0, this, &Controller::slotDisableSliders);
  setPlotVisible(name, false);
  emit manualClose();
}

}  // namespace plenaro
