#include "viewer/ui/plot_widget.h"

#include <GL/glu.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace plenaro {
namespace {

int roundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

// The most labels a discrete axis shows: as many words as fit along a side of the box.
constexpr int kMostDiscreteLabels = 6;

}  // namespace

ZOROpenGLPlot::ZOROpenGLPlot(QWidget* parent) : QOpenGLWidget(parent) {
  setAutoFillBackground(false);
  // Ctrl+C and the Z key reach the plot only when it has the keyboard: a click gives it.
  setFocusPolicy(Qt::ClickFocus);
}

void ZOROpenGLPlot::setData(QString xTitle, std::vector<float> xSamples, QString yTitle,
                            std::vector<float> ySamples, QString zTitle,
                            std::vector<std::vector<float>> zGrid, double responseMin, double responseMax,
                            PlotAxis xAxis, PlotAxis yAxis) {
  // A discrete axis without its values counts positions, and says so.
  const auto title = [](QString text, const PlotAxis& axis) {
    return axis.discrete && axis.values.empty() ? text + " (position)" : text;
  };
  xTitle_ = title(std::move(xTitle), xAxis);
  yTitle_ = title(std::move(yTitle), yAxis);
  zTitle_ = std::move(zTitle);
  xAxis_ = std::move(xAxis);
  yAxis_ = std::move(yAxis);
  if (!prepareData(data_, std::move(xSamples), std::move(ySamples), std::move(zGrid), responseMin,
                   responseMax, autoscale)) {
    return;
  }
  if (!cameraPlaced) {
    cameraPlaced = true;
    centre_ = {0.5f, 0.5f, 0.375f};
    camera_.placeInitially();
  }
}

void ZOROpenGLPlot::redraw() { update(); }

void ZOROpenGLPlot::initializeGL() {
  glClearColor(1, 1, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
}

void ZOROpenGLPlot::resizeGL(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  {
    const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    gluPerspective(kPlotFieldOfView, aspect, 0.01, 2000);
  }
  camera_.pivot = {0, 0, 0};
}

void ZOROpenGLPlot::paintGL() {
  // The label painter of the previous frame may have left its own program and buffers bound.
  if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
    QOpenGLFunctions* f = context->functions();
    f->glUseProgram(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int i = 0; i < 3; ++i) f->glDisableVertexAttribArray(i);
  }
  const qreal dpr = devicePixelRatioF();
  const int w = static_cast<int>(width() * dpr), h = static_cast<int>(height() * dpr);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  {
    const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    gluPerspective(kPlotFieldOfView, aspect, 0.01, 2000);
  }
  glClearColor(1, 1, 1, 1);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  const std::array<float, 16> view = camera_.viewMatrix();
  glLoadMatrixf(view.data());

  const int xs = static_cast<int>(data_.xSamples.size()), ys = static_cast<int>(data_.ySamples.size());
  nx_ = tickCount(xs);
  ny_ = tickCount(ys);
  nz_ = ny_;
  dx_ = nx_ > 0 ? 1.0f / nx_ : 0.0f;
  dy_ = ny_ > 0 ? 1.0f / ny_ : 0.0f;
  dz_ = nz_ > 0 ? 0.75f / nz_ : 0.0f;

  drawBox();
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  if (!data_.zGrid.empty() && xs > 1 && ys > 1) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawSurface(true);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(0, 0, 0);
    drawSurface(false);
  }
  std::vector<Label> labels;
  collectLabels(labels);
  drawLabels(labels);
  glLineWidth(1);
}

void ZOROpenGLPlot::drawSurface(bool floor) {
  const int xs = static_cast<int>(data_.xSamples.size()), ys = static_cast<int>(data_.ySamples.size());
  auto vertex = [&](int i, int j) {
    const std::array<float, 3> c = vertexColour(data_.zGrid[i][j], data_.zmin, data_.zmax);
    glColor3f(c[0], c[1], c[2]);
    glVertex3f(data_.xNorm[i], data_.yNorm[j], floor ? -0.1f : data_.zNorm[i][j]);
  };
  for (int i = 0; i + 1 < xs; ++i) {
    for (int j = 0; j + 1 < ys; ++j) {
      glBegin(GL_TRIANGLE_STRIP);
      vertex(i, j);
      vertex(i, j + 1);
      vertex(i + 1, j);
      vertex(i + 1, j + 1);
      glEnd();
    }
  }
}

void ZOROpenGLPlot::drawBox() {
  glColor3f(0.75f, 0.75f, 0.75f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnable(GL_CULL_FACE);
  struct Axis {
    int n;
    float step;
  };
  const Axis ax{nx_, dx_}, ay{ny_, dy_}, az{nz_, dz_};
  // wall: fixed axis and its position, the two cell axes, and the vertex order of a cell
  auto wall = [&](int fixed, float at, Axis a, Axis b, int ai, int bi, const int(&order)[4][2]) {
    for (int p = 0; p < a.n; ++p) {
      for (int q = 0; q < b.n; ++q) {
        const float ea[2] = {p * a.step, (p + 1) * a.step};
        const float eb[2] = {q * b.step, (q + 1) * b.step};
        glBegin(GL_POLYGON);
        for (const auto& v : order) {
          float pt[3];
          pt[fixed] = at;
          pt[ai] = ea[v[0]];
          pt[bi] = eb[v[1]];
          glVertex3f(pt[0], pt[1], pt[2]);
        }
        glEnd();
      }
    }
  };
  static const int kA[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // (a0,b0) (a1,b0) (a1,b1) (a0,b1)
  static const int kB[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // (a0,b0) (a0,b1) (a1,b1) (a1,b0)
  wall(0, -0.0001f, ay, az, 1, 2, kA);
  wall(1, -0.0001f, ax, az, 0, 2, kB);
  wall(2, -0.0001f, ax, ay, 0, 1, kA);
  wall(0, 1.0001f, ay, az, 1, 2, kB);
  wall(1, 1.0001f, ax, az, 0, 2, kA);
  wall(2, 0.7501f, ax, ay, 0, 1, kB);
  glDisable(GL_CULL_FACE);
}

void ZOROpenGLPlot::collectLabels(std::vector<Label>& labels) const {
  auto number = [](float v) { return QString::asprintf("%.4g", static_cast<double>(v)); };
  // The tick counts follow the samples, as the box's cells do (the same as paintGL's).
  const int nx = tickCount(static_cast<int>(data_.xSamples.size()));
  const int ny = tickCount(static_cast<int>(data_.ySamples.size()));
  const int nz = ny;
  const float dx = nx > 0 ? 1.0f / nx : 0.0f, dy = ny > 0 ? 1.0f / ny : 0.0f, dz = nz > 0 ? 0.75f / nz : 0.0f;
  // A discrete axis has a tick at each whole position in its range, read as its listed value:
  // the positions between them stand for nothing. Of many positions every few are labelled,
  // evenly, so that the labels stay apart.
  auto discreteTicks = [&](const PlotAxis& axis, float min, float range, auto place) {
    const int first = std::max(static_cast<int>(std::ceil(min - 1e-4f)), 0);
    const int last = static_cast<int>(std::floor(min + range + 1e-4f));
    const int step = discreteLabelStep(last - first + 1, kMostDiscreteLabels);
    for (int p = first; p <= last; p += step) {
      const double at = range > 0 ? (p - min) / range : 0.0;
      const auto index = static_cast<std::size_t>(p);
      place(at, index < axis.values.size() && !axis.values[index].isEmpty() ? axis.values[index]
                                                                            : QString::number(p));
    }
  };
  if (xAxis_.discrete) {
    discreteTicks(xAxis_, data_.xmin, data_.rx, [&](double at, QString text) {
      labels.push_back({at, -0.1, 0, std::move(text), false, 0});
    });
  } else {
    for (int k = 1; k <= nx; ++k)
      labels.push_back({k * dx, -0.1, 0, number(data_.xmin + k * data_.rx / nx), false, 0});
  }
  if (yAxis_.discrete) {
    discreteTicks(yAxis_, data_.ymin, data_.ry, [&](double at, QString text) {
      labels.push_back({-0.1, at, 0, std::move(text), false, 1});
    });
  } else {
    for (int k = 1; k <= ny; ++k)
      labels.push_back({-0.1, k * dy, 0, number(data_.ymin + k * data_.ry / ny), false, 1});
  }
  for (int k = 1; k <= nz; ++k) {
    labels.push_back({-0.05, -0.05, k * dz, number(data_.zmin + k * data_.rz / nz), false, 2});
  }
  labels.push_back({-0.05, -0.05, 0, number(data_.zmin), false, 2});
  labels.push_back({(nx + 0.5) * dx, 0, 0, xTitle_, true, 0});
  labels.push_back({0, (ny + 0.5) * dy, 0, yTitle_, true, 1});
  labels.push_back({-0.05, -0.05, (nz + 1) * dz, zTitle_, true, 2});
}

std::vector<QString> ZOROpenGLPlot::axisTexts(int axis) const {
  std::vector<Label> labels;
  collectLabels(labels);
  std::vector<QString> texts;
  for (const Label& l : labels)
    if (l.axis == axis) texts.push_back(l.text);
  return texts;
}

void ZOROpenGLPlot::drawLabels(const std::vector<Label>& labels) {
  glColor3f(0, 0, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const qreal dpr = devicePixelRatioF();
  struct Placed {
    QPointF at;
    const Label* label;
  };
  std::vector<Placed> placed;
  for (const Label& l : labels) {
    GLdouble wx, wy, wz;
    if (gluProject(l.x, l.y, l.z, model, projection, viewport, &wx, &wy, &wz) != GL_TRUE) continue;
    placed.push_back({QPointF(std::trunc((wx + 1) / dpr), std::trunc((viewport[3] - wy + 1) / dpr)), &l});
  }
  // What the plot draws (the box, the surface in it and the colour map on the floor below it)
  // lies inside the outline of the box's corners and the floor's: the axis titles go off it.
  std::vector<ScreenPoint> outline;
  for (int c = 0; c < 12; ++c) {
    const double z = c < 4 ? -0.1 : c < 8 ? 0.0 : 0.75;
    GLdouble wx, wy, wz;
    if (gluProject(c & 1, (c >> 1) & 1, z, model, projection, viewport, &wx, &wy, &wz) == GL_TRUE)
      outline.push_back({(wx + 1) / dpr, (viewport[3] - wy + 1) / dpr});
  }
  for (Placed& p : placed) {
    if (!p.label->bold) continue;
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const double width = std::max(1, metrics.horizontalAdvance(p.label->text)) + 2;
    const double height = metrics.height() + 2;
    const double top = p.at.y() - metrics.ascent() - 1;
    const double viewHeight = viewport[3] / dpr;
    const double left = labelLeftInside(p.at.x(), width, viewport[2] / dpr);
    const ScreenPoint off =
        titleOffOutline(left, top, width, height, outline, 200, viewport[2] / dpr, viewHeight);
    // Kept on the view: a title moved past its edge is put back at the edge.
    const double newTop = std::max(0.0, std::min(off[1], viewHeight - height));
    p.at = QPointF(std::trunc(off[0]), std::trunc(newTop + metrics.ascent() + 1));
  }
  // Where tick labels would overlap (the corner where two axes and the height scale start, a
  // crowded axis) the one collected first is drawn: the axes' before the height's.
  {
    QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    std::vector<std::array<double, 4>> rectangles;
    std::vector<std::size_t> ticks;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].label->bold) continue;
      const double width = std::max(1, metrics.horizontalAdvance(placed[i].label->text));
      rectangles.push_back({labelLeftInside(placed[i].at.x(), width, viewport[2] / dpr),
                            placed[i].at.y() - metrics.ascent(), width,
                            static_cast<double>(metrics.height())});
      ticks.push_back(i);
    }
    const std::vector<bool> kept = labelsKeptApart(rectangles);
    std::vector<Placed> shown;
    for (std::size_t i = 0, t = 0; i < placed.size(); ++i) {
      if (t < ticks.size() && ticks[t] == i) {
        if (kept[t++]) shown.push_back(placed[i]);
      } else {
        shown.push_back(placed[i]);
      }
    }
    placed = std::move(shown);
  }
  // Texts are painted into images and put on the window by the fixed-function pipeline:
  // a QPainter on the widget would share the GL state that the plot sets up.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (const Placed& p : placed) drawText3D(p.at, p.label->text, p.label->bold, viewport);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_BLEND);
}

void ZOROpenGLPlot::drawText3D(QPointF at, const QString& text, bool bold, const GLint (&viewport)[4]) {
  const qreal dpr = devicePixelRatioF();
  QFont font = QApplication::font();
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  const QFontMetrics metrics(font);
  const int textWidth = std::max(1, metrics.horizontalAdvance(text));
  QImage image = internal::labelImage(text, font, dpr).mirrored(false, true);  // GL rows run bottom-up
  // The image's bottom edge lies a descent and the halo below the baseline. An axis title
  // near the edge is moved in rather than cut off.
  const double left = labelLeftInside(at.x() * dpr, textWidth * dpr, viewport[2]) - dpr;
  const double bottom = viewport[3] - (at.y() + metrics.descent() + 2) * dpr;
  glRasterPos2i(0, 0);
  glBitmap(0, 0, 0, 0, static_cast<GLfloat>(left), static_cast<GLfloat>(bottom), nullptr);
  glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
}

QImage internal::labelImage(const QString& text, const QFont& font, qreal dpr) {
  const QFontMetrics metrics(font);
  const int textWidth = std::max(1, metrics.horizontalAdvance(text));
  QImage image(static_cast<int>((textWidth + 2) * dpr) + 2,
               static_cast<int>((metrics.height() + 2) * dpr) + 2, QImage::Format_RGBA8888_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  // Every pixel is either clear or opaque (partly transparent ones do not blend well on the
  // plot): the halo is drawn without smoothing and holds the smoothed glyphs.
  QFont halo(font);
  halo.setStyleStrategy(QFont::NoAntialias);
  QFont glyphs(font);
  glyphs.setStyleStrategy(QFont::NoSubpixelAntialias);
  QPainter painter(&image);
  const QPointF baseline(1, metrics.ascent() + 1);
  painter.setFont(halo);
  painter.setPen(Qt::white);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) painter.drawText(baseline + QPointF(dx, dy), text);
  }
  painter.setFont(glyphs);
  painter.setPen(Qt::black);
  painter.drawText(baseline, text);
  painter.end();
  // A smoothed glyph edge that reaches past the halo is laid on white as well.
  for (int y = 0; y < image.height(); ++y) {
    uchar* pixel = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, pixel += 4) {
      const int clear = 255 - pixel[3];
      if (clear == 0 || clear == 255) continue;
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uchar>(pixel[c] + clear);  // premultiplied over white
      pixel[3] = 255;
    }
  }
  return image.convertToFormat(QImage::Format_RGBA8888);
}

void ZOROpenGLPlot::mousePressEvent(QMouseEvent* event) {
  buttonHeld = true;
  lastPos_ = QPoint(roundHalfAway(event->position().x()), roundHalfAway(event->position().y()));
}

void ZOROpenGLPlot::mouseReleaseEvent(QMouseEvent*) { buttonHeld = false; }

void ZOROpenGLPlot::mouseMoveEvent(QMouseEvent* event) {
  if (!buttonHeld) return;
  const QPoint pos(roundHalfAway(event->position().x()), roundHalfAway(event->position().y()));
  const int ddx = pos.x() - lastPos_.x(), ddy = pos.y() - lastPos_.y();
  lastPos_ = pos;
  dragMode = zoomKeyHeld ? 1 : 0;
  if (dragMode == 0) {
    camera_.orbit(centre_, -0.005f * ddy, 0);
    camera_.orbit(centre_, 0.005f * ddx, 1);
  } else if (dragMode == 1) {
    camera_.moveBy(0, 0, 0.003f * ddy);
    camera_.yaw(-0.003f * ddx);
  }
  update();
}

void ZOROpenGLPlot::keyPressEvent(QKeyEvent* event) {
  event->ignore();  // the parents see every key too
  if (event->key() == Qt::Key_Z) zoomKeyHeld = true;
  if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
    QApplication::clipboard()->setPixmap(grab(), QClipboard::Clipboard);
  }
}

void ZOROpenGLPlot::keyReleaseEvent(QKeyEvent* event) {
  event->ignore();
  if (event->key() == Qt::Key_Z) zoomKeyHeld = false;
}

void ZOROpenGLPlot::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  emit manualResize();
}

void ZOROpenGLPlot::closeEvent(QCloseEvent* event) {
  QOpenGLWidget::closeEvent(event);
  emit manualClose(zTitle_);
}

}  // namespace plenaro
