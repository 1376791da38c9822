// The viewer controller: opens a model file, builds one slider per design parameter and
// one plot per response, chooses each plot's axes, turns slider moves into new samples,
// shows and hides plots and keeps their visibility per model.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "viewer/core/parameters.h"
#include "viewer/core/plot_settings.h"

class QMdiArea;
class QMenu;
class QScrollArea;

namespace plenaro {

class CompactModel;
class ZORPlotController;
class ZORSlider;

/// The hub between the model and the widgets; lives as long as the main window.
class Controller : public QObject {
  Q_OBJECT
 public:
  Controller(QScrollArea* sliderPanel, QMdiArea* plotArea, QMenu* responsesMenu);
  ~Controller() override;

  /// Loads the file and builds sliders and plots; false after a reported failure. `failed`,
  /// when given, hears the reason before the box that shows it (a box may be all the user sees
  /// until it is closed).
  bool open(const std::wstring& fileName, const std::function<void(const QString&)>& failed = {});
  /// Shows every plot whose stored visibility is true (the default).
  void restorePlotVisibility();

  const std::vector<ZORSlider*>& sliders() const { return sliders_; }
  const std::vector<ZORPlotController*>& plots() const { return plots_; }
  const std::vector<DesignParameter*>& designParameters() const { return designParameters_; }
  const std::vector<ResponseParameter*>& responseParameters() const { return responseParameters_; }

 signals:
  void addDesignParameter(DesignParameter* pParameter);
  void addResponseParameter(ResponseParameter* pParameter);
  void addSettings(Settings* pSettings);
  void clear();
  void manualClose();
  void manualResize();

 public slots:
  void slotAddDesignParameter(DesignParameter* pParameter);
  void slotAddResponseParameter(ResponseParameter* pParameter);
  void slotAddGeometricNode(GeometricNode* pNode);
  /// Stores the value; the plots follow once the events queued now are handled, so a
  /// burst of moves (a drag, a held key) costs one re-sample at the newest values.
  void slotMoveSlider(long index, double value);
  void slotPlot();
  void slotDisableSliders();
  void showPlot(QString sResponse);
  void hidePlot(QString sResponse);
  bool plotIsHidden(QString sResponse);

 protected slots:
  void slotManualClose(QString name);

 protected:
  /// Creates the model; open calls it once.
  virtual void createModel();

 private:
  void reset();
  void emptyLists();
  void createSliders();
  void createPlot(const QString& responseName, GeometricNode* node, ResponseParameter* response);
  void chooseAxes(ZORPlotController* plot);
  void setPlotVisible(const QString& name, bool visible);
  DesignParameter* findDesign(const QString& name) const;
  /// The re-sample that slider moves ask for.
  void resampleAfterMoves();

  QScrollArea* sliderPanel_;
  QMdiArea* plotArea_;
  QMenu* responsesMenu_;
  IDMapping<QString> plotIds;
  std::vector<ZORSlider*> sliders_;
  std::vector<ZORPlotController*> plots_;
  CompactModel* model_ = nullptr;
  std::vector<DesignParameter*> designParameters_;
  std::vector<ResponseParameter*> responseParameters_;
  std::vector<GeometricNode*> geometricNodes_;
  bool resampleScheduled_ = false;
};

}  // namespace plenaro
