#include "viewer/ui/plot_controller.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include "viewer/core/plot_math.h"
#include "viewer/ui/plot_widget.h"

namespace plenaro {

void ZORPlotController::updatePlot() {
  if (nodes_.empty()) {
    samplePlot();
  } else {
    updateGeometricPlot();
  }
}

bool ZOROpenGLPlotController::openGLAvailable() {
  static const bool available = [] {
    QOpenGLContext context;
    return context.create();
  }();
  return available;
}

ZOROpenGLPlotController::ZOROpenGLPlotController(QMdiArea* area) {
  if (openGLAvailable()) {
    plot_ = new ZOROpenGLPlot(area);
    view_ = plot_;
  } else {
    // A shown GL widget would bring the window down where no context can be had; the
    // plot keeps its data unshown and the window says why.
    plot_ = new ZOROpenGLPlot(nullptr);
    view_ = new QWidget(area);
    auto* layout = new QVBoxLayout(view_);
    layout->addWidget(new QLabel(QStringLiteral("OpenGL is not available on this display."), view_));
    view_->installEventFilter(this);
  }
  QMdiSubWindow* sub = area->addSubWindow(view_);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->hide();
  connect(plot_, &ZOROpenGLPlot::manualClose, this, &ZORPlotController::manualClose);
  connect(plot_, &ZOROpenGLPlot::manualResize, this, &ZORPlotController::manualResize);
}

ZOROpenGLPlotController::~ZOROpenGLPlotController() {
  // The sub-window goes with the plot, so the plot area keeps no empty frame.
  if (QMdiSubWindow* sub = subWindow()) {
    sub->hide();  // out of the layout at once; deleted when the event loop comes round
    sub->deleteLater();
  } else {
    view_->deleteLater();
  }
  if (view_ != plot_) plot_->deleteLater();
}

bool ZOROpenGLPlotController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Close) emit manualClose(plot_->zTitle());
  return false;
}

QMdiSubWindow* ZOROpenGLPlotController::subWindow() const {
  return qobject_cast<QMdiSubWindow*>(view_->parentWidget());
}

void ZOROpenGLPlotController::setResponse(ResponseParameter* response) {
  response_ = response;
  if (!response) return;
  // A second response of the same name keeps the settings object: the dialog may hold it.
  if (!settings_ || settings_->name() != response->name()) {
    settings_.reset();  // the old settings write themselves back first
    settings_ = std::make_unique<Settings3D>(response->name());
  }
  setTitle(response->labelText(1));
}

void ZOROpenGLPlotController::setTitle(const QString& title) {
  plot_->setWindowTitle(title);
  view_->setWindowTitle(title);
}

void ZOROpenGLPlotController::refreshAndShow() {
  forceUpdate = true;
  samplePlot();
  forceUpdate = false;
  view_->show();
  if (QMdiSubWindow* sub = subWindow()) sub->show();
}

void ZOROpenGLPlotController::hideWindow() {
  if (QMdiSubWindow* sub = subWindow()) sub->hide();
}

bool ZOROpenGLPlotController::windowHidden() {
  QMdiSubWindow* sub = subWindow();
  return sub ? sub->isHidden() : view_->isHidden();
}

void ZOROpenGLPlotController::samplePlot() {
  if (!settings_ || !(view_->isVisible() || forceUpdate)) return;
  auto find = [&](const QString& name) -> DesignParameter* {
    for (DesignParameter* p : designParameters_) {
      if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p;
    }
    return nullptr;
  };
  DesignParameter* px = find(settings_->designOnX());
  DesignParameter* py = find(settings_->designOnY());
  if (!px || !py || px == py || !response_) return;  // one parameter cannot span both axes
  SampledGrid grid;
  sampleResponse(*px, *py, *response_, Settings::validSampleCount(settings_->sampleCountOnX()),
                 Settings::validSampleCount(settings_->sampleCountOnY()), grid);
  plot_->autoscale = settings_->autoscale();
  const auto axis = [](const DesignParameter& p) { return PlotAxis{p.isDiscrete(), p.listedValues()}; };
  plot_->setData(px->name(), std::move(grid.xSamples), py->name(), std::move(grid.ySamples),
                 settings_->name(), std::move(grid.zGrid), response_->lowerBound(), response_->upperBound(),
                 axis(*px), axis(*py));
  plot_->redraw();
}

}  // namespace plenaro
