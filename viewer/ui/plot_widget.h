// The 3D plot of one response over two design parameters: a coloured floor map and a
// coloured mesh inside a box with tick values and axis titles, drawn with fixed-function
// OpenGL; the mouse turns and moves the camera, Ctrl+C copies the image.
#pragma once

#include <QFont>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <vector>

#include "viewer/core/plot_math.h"

namespace plenaro {

/// What an axis' ticks read: numbers, or for a discrete design parameter one tick per position
/// with the value it stands for (the position itself when the value is not known).
struct PlotAxis {
  bool discrete = false;
  std::vector<QString> values;
};

/// The plot widget; its controller hands it finished samples through setData.
class ZOROpenGLPlot : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit ZOROpenGLPlot(QWidget* parent);

  /// Stores titles, samples and range and maps them into the box; an inconsistent set is
  /// dropped and the previous one stays. The first accepted set places the camera.
  void setData(QString xTitle, std::vector<float> xSamples, QString yTitle, std::vector<float> ySamples,
               QString zTitle, std::vector<std::vector<float>> zGrid, double responseMin, double responseMax,
               PlotAxis xAxis = {}, PlotAxis yAxis = {});
  /// Schedules a repaint with the current data.
  void redraw();

  const PlotCamera& camera() const { return camera_; }
  const PlotData& data() const { return data_; }
  QString zTitle() const { return zTitle_; }
  /// The texts the plot draws along an axis (0 x, 1 y, 2 z): its tick labels in order, then its
  /// title.
  std::vector<QString> axisTexts(int axis) const;

  /// z axis from the sampled values instead of the response's range; set before setData.
  bool autoscale = false;

 signals:
  void manualClose(QString name);
  void manualResize();

 public slots:
  void slotTrack() { dragMode = 0; }
  void slotZoom() { dragMode = 1; }
  void slotMove() { dragMode = 2; }

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Label {
    double x, y, z;
    QString text;
    bool bold;
    int axis;
  };
  void drawBox();
  void drawSurface(bool floor);
  void collectLabels(std::vector<Label>& labels) const;
  void drawLabels(const std::vector<Label>& labels);
  /// Draws one text with its baseline's left end at the window point (logical pixels) that its
  /// point in the box projects to, kept inside the view; bold for an axis title.
  void drawText3D(QPointF at, const QString& text, bool bold, const GLint (&viewport)[4]);

  PlotCamera camera_;
  bool zoomKeyHeld = false;
  bool buttonHeld = false;
  QPoint lastPos_;
  int dragMode = 0;
  PlotData data_;
  int nx_ = 0, ny_ = 0, nz_ = 0;
  float dx_ = 0, dy_ = 0, dz_ = 0;
  std::array<float, 3> centre_{0.5f, 0.5f, 0.375f};
  bool cameraPlaced = false;
  QString xTitle_, yTitle_, zTitle_;
  PlotAxis xAxis_, yAxis_;
};

namespace internal {
/// A plot text as a top-down RGBA image: black glyphs with a one-pixel white halo, so the
/// text reads over the mesh and the colour map; its baseline lies at ascent + 1 (logical).
QImage labelImage(const QString& text, const QFont& font, qreal dpr);
}  // namespace internal

}  // namespace plenaro
