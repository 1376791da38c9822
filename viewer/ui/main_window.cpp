/*
 * Builds the window's widgets, wires the controller to the settings dialog and the menus, and
 * keeps the plot sub-windows tiled. Control comes in through openModel, menu actions and resizes;
 * nearly all of it ends in applyLayout, which reads the shared tileMode_ and the current viewport
 * size. Changes that arrive in the middle of another event are tiled through a zero timer, once
 * that event is done.
 */
#include "viewer/ui/main_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include "viewer/core/zor_reader.h"
#include "viewer/ui/controller.h"
#include "viewer/ui/main_window_icon.h"
#include "viewer/ui/settings_dialog.h"

namespace plenaro {

MainWindow::MainWindow() : QMainWindow(nullptr) {
  setWindowIcon(QPixmap(kPlenaroIcon));
  setWindowTitle(QStringLiteral("Response Surface Viewer"));

  logSink_ = new ZORLogSignal(this);
  logView_ = new QTextEdit(this);
  logView_->setReadOnly(true);
  connect(logSink_, &ZORLogSignal::logString, logView_, &QTextEdit::append);
  setProcessLog(logSink_);
  postMessage("%s %s \n\n", "Response Surface Viewer", "1.00.04");
  const QDateTime now = QDateTime::currentDateTime();
  postMessage("%s %s \n\n", now.date().toString(Qt::TextDate).toUtf8().constData(),
              now.time().toString(Qt::TextDate).toUtf8().constData());

  logDock_ = new QDockWidget(QStringLiteral("Application log"), this);
  logDock_->setObjectName(QStringLiteral("logDock"));
  logDock_->setWidget(logView_);
  logDock_->hide();
  addDockWidget(Qt::BottomDockWidgetArea, logDock_);

  fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
  fileMenu_->addAction(QStringLiteral("&Close"), this, &MainWindow::slotClose);
  windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
  windowMenu_->setEnabled(false);
  windowMenu_->addAction(QStringLiteral("&Settings ..."), this, &MainWindow::slotDisplaySettings);
  windowMenu_->addSeparator();
  windowMenu_->addAction(QStringLiteral("Tile &Auto Layout"), this, &MainWindow::slotTileAutoLayout);
  windowMenu_->addAction(QStringLiteral("&Tile Horizontally"), this, &MainWindow::slotTileHorizontally);
  windowMenu_->addSeparator();
  responsesMenu_ = windowMenu_->addMenu(QStringLiteral("Responses"));
  connect(responsesMenu_, &QMenu::aboutToShow, this, &MainWindow::slotEnableResponses);
  connect(responsesMenu_, &QMenu::triggered, this, &MainWindow::slotToggleResponse);

  splitter_ = new QSplitter(this);
  setCentralWidget(splitter_);
  sliderPanel_ = new QScrollArea;
  sliderPanel_->setWidgetResizable(true);
  plotArea_ = new QMdiArea;
  splitter_->addWidget(sliderPanel_);
  splitter_->addWidget(plotArea_);
  plotArea_->installEventFilter(this);
  controller_ = new Controller(sliderPanel_, plotArea_, responsesMenu_);
  // The sizes count only once both widgets are in the splitter; it scales them to its real width,
  // so the panel gets about a quarter.
  splitter_->setSizes({200, 600});
  splitter_->show();

  statusBar()->showMessage(QStringLiteral("Ready"), 2000);

  dialog_ = new Settings3DDialog(this);
  connect(controller_, &Controller::addDesignParameter, dialog_, &Settings3DDialog::slotAddDesignParameter);
  connect(controller_, &Controller::addResponseParameter, dialog_,
          &Settings3DDialog::slotAddResponseParameter);
  connect(controller_, &Controller::addSettings, dialog_, &Settings3DDialog::slotAddSettings);
  connect(controller_, &Controller::clear, dialog_, &Settings3DDialog::slotClear);
  // Slots run in the order they were connected: Apply re-plots first and disables sliders second.
  connect(dialog_, &Settings3DDialog::apply, controller_, &Controller::slotPlot);
  connect(dialog_, &Settings3DDialog::apply, controller_, &Controller::slotDisableSliders);
  connect(controller_, &Controller::manualClose, this, &MainWindow::slotLazyTileFromMenu);
  connect(this, &MainWindow::showResponse, controller_, &Controller::showPlot);
  connect(this, &MainWindow::hideResponse, controller_, &Controller::hidePlot);
}

// The controller has no parent and holds raw pointers to the panel, plot area and menu, so it is
// deleted here, before the base class destroys those children. The sink is a child too: the
// process log must let go of it, unless another sink has been installed since.
MainWindow::~MainWindow() {
  plotArea_->removeEventFilter(this);
  delete dialog_;
  dialog_ = nullptr;
  delete controller_;
  controller_ = nullptr;
  if (processLog() == logSink_) setProcessLog(nullptr);
}

// An empty name returns before the menu is touched and without calling `failed`. Any other failure
// leaves the Window menu disabled, even if a model was open before.
bool MainWindow::openModel(const std::wstring& fileName, const std::function<void(const QString&)>& failed) {
  if (fileName.empty()) return false;
  windowMenu_->setEnabled(false);
  if (!controller_->open(fileName, failed)) return false;
  windowMenu_->setEnabled(true);
  controller_->restorePlotVisibility();
  return true;
}

void MainWindow::applyLayout() {
  if (tileMode_ == TileAutoLayout) {
    plotArea_->tileSubWindows();
    return;
  }
  QList<QMdiSubWindow*> visible;
  for (QMdiSubWindow* sub : plotArea_->subWindowList(QMdiArea::CreationOrder)) {
    // isHidden reads the sub-window's own state, so plots still count while the main window itself
    // is not shown.
    if (!sub->isHidden()) visible.append(sub);
  }
  if (visible.isEmpty()) return;
  const int w = plotArea_->viewport()->width();
  const int h = plotArea_->viewport()->height();
  int y = 0;
  for (QMdiSubWindow* sub : visible) {
    // Integer division: three plots in 500 pixels get 166 each, at y 0, 166 and 332, with 2 pixels
    // left over. A minimum size can make a plot taller than asked, so y advances by the real
    // height and the plots do not overlap.
    sub->setGeometry(0, 0, w, h / static_cast<int>(visible.size()));
    sub->move(0, y);
    y += sub->height();
  }
}

// Hides the non-virtual QWidget::resize, so a call through a base pointer skips the immediate
// re-tile.
void MainWindow::resize(int w, int h) {
  QMainWindow::resize(w, h);
  applyLayout();
}

// The flag is ignored; both overloads tile in the current mode.
void MainWindow::slotUserTilePlots(bool) { applyLayout(); }
void MainWindow::slotUserTilePlots() { slotUserTilePlots(true); }
void MainWindow::slotTilePlots() { applyLayout(); }
void MainWindow::slotForceUserTilePlots() { applyLayout(); }
void MainWindow::slotLazyUserTilePlots() { applyLayout(); }

void MainWindow::slotTileAutoLayout() {
  tileMode_ = TileAutoLayout;
  applyLayout();
}

void MainWindow::slotTileHorizontally() {
  tileMode_ = TileHorizontally;
  applyLayout();
}

void MainWindow::slotForceTileFromMenu() { QTimer::singleShot(0, this, &MainWindow::slotForceUserTilePlots); }
void MainWindow::slotLazyTileFromMenu() { QTimer::singleShot(0, this, &MainWindow::slotLazyUserTilePlots); }

// Leaves the event loop directly, so no window receives a close event.
void MainWindow::slotClose() { QCoreApplication::exit(0); }

void MainWindow::slotDisplaySettings() {
  if (dialog_->isHidden()) {
    dialog_->showSettings();
  } else {
    dialog_->setFocus(Qt::OtherFocusReason);
  }
}

// Check marks are refreshed each time the submenu opens, because a plot can also be hidden from
// outside this menu. The action's text is the key to the plot.
void MainWindow::slotEnableResponses() {
  if (!controller_) return;
  for (QAction* action : responsesMenu_->actions())
    action->setChecked(!controller_->plotIsHidden(action->text()));
}

void MainWindow::slotToggleResponse(QAction* action) {
  // A checkable action has already flipped when triggered arrives, so isChecked is the wanted
  // state. The signals run their slots at once, and the layout then sees the new visibility.
  if (action->isChecked()) {
    emit showResponse(action->text());
  } else {
    emit hideResponse(action->text());
  }
  applyLayout();
}

// Catches splitter drags, which resize the plot area but not the window. The filter runs before
// the plot area handles the event, so tiling now would use the old viewport size; returning false
// lets the event through.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == plotArea_ && event->type() == QEvent::Resize) {
    QTimer::singleShot(0, this, &MainWindow::slotLazyUserTilePlots);
  }
  return false;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // plotArea_ is null until the constructor has made it.
  if (plotArea_) applyLayout();
}

}  // namespace plenaro
