#include "viewer/ui/slider.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "viewer/core/plot_math.h"
#include "viewer/core/zor_reader.h"

namespace plenaro {
namespace {
constexpr int kSteps = 1000;
}

QwtScale::QwtScale(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QwtScale::setRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  update();
}

void QwtScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const int w = width();
  const QFontMetrics metrics(font());
  const auto ticks = scaleTicks(minimum_, maximum_, divisions_, w, [&](double t) {
    return metrics.horizontalAdvance(QString::number(t, 'g', 6));
  });
  if (ticks.empty()) return;
  painter.drawLine(1, 0, w, 0);
  for (const ScaleTick& tick : ticks) {
    painter.drawLine(tick.x, 0, tick.x, 10);
    if (!tick.labelled) continue;
    const Qt::Alignment align = tick.align < 0   ? Qt::AlignLeft
                                : tick.align > 0 ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
    painter.drawText(QRect(QPoint(tick.boxLeft, 10), QPoint(tick.boxRight, 29)), static_cast<int>(align),
                     QString::number(tick.value, 'g', 6));
  }
}

QwtSlider::QwtSlider(QWidget* parent) : QWidget(parent) {
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setMinimum(0);
  slider_->setMaximum(kSteps);
  connect(slider_, &QSlider::valueChanged, this, &QwtSlider::onSliderMoved);
  scale_ = new QwtScale(nullptr);
  scale_->setRange(minimum_, maximum_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(slider_);
  layout->addWidget(scale_);
}

void QwtSlider::onSliderMoved(int position) {
  if (position == sliderPosition(value_, minimum_, maximum_, slider_->maximum())) return;  // our own echo
  setValue(sliderValueAt(position, slider_->maximum(), minimum_, maximum_));
}

void QwtSlider::setValue(double x) {
  double v = x > maximum_ ? maximum_ : x;
  if (!(v > minimum_)) v = minimum_;  // also catches NaN
  if (v == value_) return;
  value_ = v;
  slider_->setValue(sliderPosition(v, minimum_, maximum_, slider_->maximum()));
  emit valueChanged(v);
}

void QwtSlider::setRange(double minimum, double maximum) {
  if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
  minimum_ = minimum;
  maximum_ = maximum;
  scale_->setRange(minimum, maximum);
  setValue(minimum_);
  // setValue does nothing when the value already equals the new minimum; keep the handle in step.
  slider_->blockSignals(true);
  slider_->setValue(sliderPosition(value_, minimum_, maximum_, slider_->maximum()));
  slider_->blockSignals(false);
}

ZORSlider::ZORSlider(long id, const QString& name, QWidget* parent) : QGroupBox(parent), id_(id) {
  auto* column = new QVBoxLayout;
  auto* row = new QHBoxLayout;
  label_ = new QLabel(name + QLatin1Char(':'));
  label_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  row->addWidget(label_);
  input_ = new QLineEdit;
  input_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  row->addWidget(input_);
  slider_ = new QwtSlider(this);
  const QString text = QString::number(slider_->value(), 'f', 6);
  if (text != input_->text()) input_->setText(text);
  connect(slider_, SIGNAL(valueChanged(double)), this, SLOT(slotSynchronizeInput(double)));
  connect(input_, SIGNAL(returnPressed()), this, SLOT(slotSynchronizeInput()));
  column->addLayout(row);
  column->addWidget(slider_);
  setLayout(column);
}

ZORSlider::~ZORSlider() {
  disconnect(slider_, SIGNAL(valueChanged(double)), this, SLOT(slotSynchronizeInput(double)));
  disconnect(input_, SIGNAL(returnPressed()), this, SLOT(slotSynchronizeInput()));
}

void ZORSlider::slotSynchronizeInput(double value) {
  const QString text = QString::number(value, 'f', 6);
  if (text == input_->text()) return;
  input_->setText(text);
  echoed_ = true;
  emit valueChanged(id_, value);
}

void ZORSlider::slotSynchronizeInput() {
  bool ok = false;
  const double number = QLocale::c().toDouble(input_->text().trimmed(), &ok);
  if (!ok || !std::isfinite(number)) {
    postMessage("The value %s is not valid for %s \n", input_->text().toUtf8().constData(),
                label_->text().toUtf8().constData());
    return;
  }
  // A value outside the range would be used by the plots while the slider and the input
  // show its end; the listeners get the clamped value, once.
  echoed_ = false;
  slider_->setValue(number);
  const double value = slider_->value();
  const QString text = QString::number(value, 'f', 6);
  if (text != input_->text()) input_->setText(text);
  if (!echoed_) emit valueChanged(id_, value);
}

}  // namespace plenaro
