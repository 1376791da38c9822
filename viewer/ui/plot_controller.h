// Plot window controllers: each stands behind one response plot, holds the response, the
// design parameters that can lie on its axes and its settings, and samples the response
// into its plot window.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "viewer/core/parameters.h"
#include "viewer/core/plot_settings.h"

class QMdiArea;
class QMdiSubWindow;

namespace plenaro {

class ZOROpenGLPlot;

/// The general part of a plot controller; the viewer controller drives plots through it.
class ZORPlotController : public QObject {
  Q_OBJECT
 public:
  ZORPlotController() : QObject(nullptr) {}
  ~ZORPlotController() override = default;

  virtual void addGeometricNode(GeometricNode* node) { nodes_.push_back(node); }
  /// Stores the response; a concrete plot also makes new settings for it.
  virtual void setResponse(ResponseParameter* response) { response_ = response; }
  virtual void addDesignParameter(DesignParameter* parameter) { designParameters_.push_back(parameter); }
  /// Samples the plot (plots with geometric nodes take the geometric path).
  virtual void updatePlot();
  virtual void setTitle(const QString&) {}
  /// Samples even while hidden, then shows the plot window.
  virtual void refreshAndShow() {}
  virtual void hideWindow() {}
  virtual bool windowHidden() { return false; }
  virtual void samplePlot() {}
  virtual void updateGeometricPlot() {}
  /// The plot's settings; null until a response is set.
  Settings3D* settings() const { return settings_.get(); }
  ResponseParameter* response() const { return response_; }
  const std::vector<DesignParameter*>& designParameters() const { return designParameters_; }

 signals:
  void manualClose(QString name);
  void manualResize();

 protected:
  std::vector<DesignParameter*> designParameters_;
  ResponseParameter* response_ = nullptr;
  std::vector<GeometricNode*> nodes_;
  std::unique_ptr<Settings3D> settings_;
};

/// A plot controller that owns a 3D plot in a sub-window of the plot area.
class ZOROpenGLPlotController : public ZORPlotController {
 public:
  explicit ZOROpenGLPlotController(QMdiArea* area);
  ~ZOROpenGLPlotController() override;

  void setResponse(ResponseParameter* response) override;
  void setTitle(const QString& title) override;
  void refreshAndShow() override;
  void hideWindow() override;
  bool windowHidden() override;
  void samplePlot() override;

  ZOROpenGLPlot* plot() const { return plot_; }
  QMdiSubWindow* subWindow() const;
  /// Whether this display can give the plots an OpenGL context (not so on the offscreen platform).
  static bool openGLAvailable();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZOROpenGLPlot* plot_;
  QWidget* view_;  // what the sub-window shows: the plot, or a note where OpenGL is missing
  bool forceUpdate = false;
};

}  // namespace plenaro
