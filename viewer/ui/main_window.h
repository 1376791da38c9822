// The viewer's main window: slider panel and plot area side by side, the application log
// in a bottom dock, the File and Window menus (settings, tiling, the Responses submenu).
#pragma once

#include <functional>

#include <QMainWindow>
#include <string>

class QMdiArea;
class QMenu;
class QScrollArea;
class QSplitter;
class QTextEdit;
class QDockWidget;

namespace plenaro {

class Controller;
class Settings3DDialog;
class ZORLogSignal;

/// The only top-level window; owns the controller and the settings dialog.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  enum TileMode { TileAutoLayout = 0, TileHorizontally = 1 };

  MainWindow();
  ~MainWindow() override;

  /// Opens a model file; the Window menu is enabled only after a successful open. False when
  /// the file did not open; `failed` hears why before the box that says it.
  bool openModel(const std::wstring& fileName, const std::function<void(const QString&)>& failed = {});

  Controller* controller() const { return controller_; }
  Settings3DDialog* settingsDialog() const { return dialog_; }
  QMdiArea* plotArea() const { return plotArea_; }
  QScrollArea* sliderPanel() const { return sliderPanel_; }
  QMenu* windowMenu() const { return windowMenu_; }
  QMenu* responsesMenu() const { return responsesMenu_; }
  QTextEdit* logView() const { return logView_; }
  int tileMode() const { return tileMode_; }

 signals:
  void showResponse(QString sResponse);
  void hideResponse(QString sResponse);

 public slots:
  void resize(int w, int h);
  void slotUserTilePlots(bool force);
  void slotUserTilePlots();
  void slotTileAutoLayout();
  void slotTileHorizontally();

 protected slots:
  void slotClose();
  void slotDisplaySettings();
  void slotTilePlots();
  void slotForceUserTilePlots();
  void slotLazyUserTilePlots();
  void slotForceTileFromMenu();
  void slotLazyTileFromMenu();
  void slotEnableResponses();
  void slotToggleResponse(QAction* action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout();

  QMenu* fileMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* responsesMenu_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QScrollArea* sliderPanel_ = nullptr;
  QMdiArea* plotArea_ = nullptr;
  ZORLogSignal* logSink_ = nullptr;
  QTextEdit* logView_ = nullptr;
  QDockWidget* logDock_ = nullptr;
  Settings3DDialog* dialog_ = nullptr;
  Controller* controller_ = nullptr;
  int tileMode_ = TileAutoLayout;
};

}  // namespace plenaro
