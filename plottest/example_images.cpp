/*
 * Draws two small pictures in memory and stores each twice, as a rendered plot and as its
 * reference. The curve is identical in both places, while the second bar differs in colour, giving
 * one matching and one differing pair.
 */
#include "plottest/example_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <cmath>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace regression_tests {

namespace {

QImage Curve() {
  QImage img(80, 60, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QPen(QColor(0, 0, 200), 3));
  QPointF last(0, 50);
  for (int x = 1; x < 80; ++x) {
    // The height runs from 50 at the left to about 10 at x = 79, since sin(1.48) is nearly 1.
    const QPointF next(x, 50 - 40 * std::sin(x / 80.0 * 1.5));
    p.drawLine(last, next);
    last = next;
  }
  return img;
}

QImage Bars(bool changed) {
  QImage img(80, 60, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(10, 30, 12, 30, QColor(0, 0, 200));
  // The flag recolours only this 12 by 40 bar, so the two versions differ in 480 pixels.
  p.fillRect(40, 20, 12, 40, changed ? QColor(0, 160, 0) : QColor(0, 0, 200));
  return img;
}

// Encoded first, then put in place whole: a run stopped half-way leaves the old picture or the new.
bool Save(const QImage& img, const std::string& file) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  return img.save(&buffer, "PNG") &&
         platform::files::ReplaceFileAtomically(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

}  // namespace

bool WriteExampleImages(const std::string& folder) {
  // The chain stops at the first failed write, leaving the pictures already written in place.
  return Save(Curve(), folder + "/curve.png") && Save(Curve(), folder + "/refs/curve.png") &&
         Save(Bars(true), folder + "/bars.png") && Save(Bars(false), folder + "/refs/bars.png");
}

}  // namespace regression_tests
