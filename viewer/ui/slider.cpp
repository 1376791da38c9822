/*
 * Turns a design parameter's range into a slider, a tick scale below it and a line edit, and keeps
 * the three in step. QwtSlider holds the real value; the QSlider inside it knows whole handle
 * positions, so values are converted on the way in and out. A handle move or a typed text ends in
 * QwtSlider::setValue, whose valueChanged signal makes ZORSlider rewrite the input and report the
 * value with its id. Since each part can set off the others, the slots compare with the stored
 * value or the shown text to stop echoes. A discrete parameter must be made so before its range is
 * set, because rounding, handle range and labels depend on it.
 */
#include "viewer/ui/slider.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <cmath>

#include "viewer/core/plot_math.h"
#include "viewer/core/zor_reader.h"

namespace plenaro {
namespace {
constexpr int kSteps = 1000;

/// The text of a position: its listed value, else its number.
QString labelOf(const std::vector<QString>& labels, int position) {
  // A negative position becomes a huge index here, so the sign is tested before the index is used.
  const auto at = static_cast<std::size_t>(position);
  return position >= 0 && at < labels.size() && !labels[at].isEmpty() ? labels[at]
                                                                      : QString::number(position);
}
}  // namespace

QwtScale::QwtScale(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QwtScale::setRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  update();
}

// The slider pointer is kept and read at each paint, so the slider must live as long as the scale
// is painted. It is used for geometry alone; the range still comes from setRange.
void QwtScale::setPositionLabels(const QSlider* slider, std::vector<QString> labels) {
  discrete_ = true;
  handle_ = slider;
  labels_ = std::move(labels);
  update();
}

void QwtScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const int w = width();
  const QFontMetrics metrics(font());
  if (discrete_) {
    // Only whole positions inside the range get a tick: 2.3 to 5.8 gives 3 to 5.
    const int first = static_cast<int>(std::ceil(minimum_)), last = static_cast<int>(std::floor(maximum_));
    // A position's tick stands under the handle's centre at that position.
    int from = 1, to = w - 1;
    // The handle's centre does not reach the ends of the slider, and how far it stays away depends
    // on the style. So the style is asked for the handle's rectangle at the two end positions.
    if (handle_) {
      QStyleOptionSlider option;
      option.initFrom(handle_);
      option.orientation = Qt::Horizontal;
      option.minimum = handle_->minimum();
      option.maximum = handle_->maximum();
      const auto centreAt = [&](int position) {
        option.sliderPosition = option.sliderValue = position;
        const QRect r =
            handle_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, handle_);
        // Slider and scale are separate widgets with their own origins; going through global
        // coordinates gives the x in the scale's own system.
        return mapFromGlobal(handle_->mapToGlobal(r.center())).x();
      };
      from = centreAt(option.minimum);
      to = centreAt(option.maximum);
    }
    // The widths are measured on the same text that is drawn below, so the label boxes fit what
    // they hold.
    const auto ticks = discreteScaleTicks(
        first, last, w, from, to, [&](int p) { return metrics.horizontalAdvance(labelOf(labels_, p)); });
    if (ticks.empty()) return;
    painter.drawLine(1, 0, w, 0);
    for (const ScaleTick& tick : ticks) {
      painter.drawLine(tick.x, 0, tick.x, 10);
      if (tick.labelled)
        painter.drawText(QRect(QPoint(tick.boxLeft, 10), QPoint(tick.boxRight, 29)), Qt::AlignHCenter,
                         labelOf(labels_, static_cast<int>(tick.value)));
    }
    return;
  }
  // The measuring format must stay the same as the one in drawText below, or the boxes would be
  // laid out for other texts.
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
  // The range is set before the signal is connected, so building the slider reports nothing. The
  // layout below becomes the owner's layout and gives both widgets their parent.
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

void QwtSlider::setDiscrete() {
  discrete_ = true;
  // Positions 0 and 1 until the range comes; the handle moves one position per step.
  slider_->blockSignals(true);
  slider_->setRange(0, 1);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  // discrete_ is already set, so handleAt rounds the value to a position instead of scaling it to
  // the 1000 steps.
  slider_->setValue(handleAt(value_));
  slider_->blockSignals(false);
}

int QwtSlider::handleAt(double value) const {
  if (discrete_) return static_cast<int>(std::lround(value));
  return sliderPosition(value, minimum_, maximum_, slider_->maximum());
}

void QwtSlider::onSliderMoved(int position) {
  // setValue stores the value before it moves the handle, so its own move arrives here with a
  // matching position. Without this test a value of 0.12345 in the range 0 to 1 would be replaced
  // by the coarser value of its step.
  if (position == handleAt(value_)) return;  // our own echo
  setValue(discrete_ ? position : sliderValueAt(position, slider_->maximum(), minimum_, maximum_));
}

void QwtSlider::setValue(double x) {
  // A discrete parameter stands only at whole positions: between two, the nearer one.
  if (discrete_ && std::isfinite(x)) x = std::round(x);
  // Values beyond an end become that end: in the discrete range 0 to 4, 2.5 becomes 3 and 7
  // becomes 4.
  double v = x > maximum_ ? maximum_ : x;
  if (!(v > minimum_)) v = minimum_;  // also catches NaN
  if (v == value_) return;
  // Store first, then move the handle: onSliderMoved compares the handle with value_.
  value_ = v;
  slider_->setValue(handleAt(v));
  emit valueChanged(v);
}

void QwtSlider::setRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
  if (discrete_) {
    // The whole positions inside the bounds (read in single precision, so a bound a crumb off a
    // whole number is that number); one position is a slider that cannot move.
    minimum = std::ceil(minimum - 1e-4);
    // With this margin 1.00005 to 3.99995 becomes 1 to 4; without it the end positions would be
    // lost and 2 to 3 remain.
    maximum = std::floor(maximum + 1e-4);
    if (!(minimum <= maximum) || maximum - minimum > 1e6) return;
  } else if (!(minimum < maximum)) {
    return;
  }
  // Both bounds are stored before setValue below, which clamps against them.
  minimum_ = minimum;
  maximum_ = maximum;
  scale_->setRange(minimum, maximum);
  if (discrete_) {
    // A new QSlider range can push the handle to another position. Its signal would run
    // onSliderMoved and report a value before the new minimum is set.
    slider_->blockSignals(true);
    slider_->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    slider_->blockSignals(false);
  }
  setValue(minimum_);
  // setValue does nothing when the value already equals the new minimum; keep the handle in step.
  slider_->blockSignals(true);
  slider_->setValue(handleAt(value_));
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
  // The first text is written before the connections are made, so listeners hear nothing during
  // construction.
  const QString text = valueText(slider_->value());
  if (text != input_->text()) input_->setText(text);
  connect(slider_, SIGNAL(valueChanged(double)), this, SLOT(slotSynchronizeInput(double)));
  // A typed text is taken at Return, not at each key, so half-typed numbers are not applied.
  connect(input_, SIGNAL(returnPressed()), this, SLOT(slotSynchronizeInput()));
  column->addLayout(row);
  column->addWidget(slider_);
  setLayout(column);
}

ZORSlider::~ZORSlider() {
  // The child widgets are destroyed later, by the base class. Cutting the connections first keeps
  // a late signal from reaching slots of a half-destroyed object.
  disconnect(slider_, SIGNAL(valueChanged(double)), this, SLOT(slotSynchronizeInput(double)));
  disconnect(input_, SIGNAL(returnPressed()), this, SLOT(slotSynchronizeInput()));
}

void ZORSlider::setListedValues(std::vector<QString> values) {
  // The list is stored and the slider made discrete before the input is filled, because valueText
  // reads both.
  values_ = std::move(values);
  slider_->setDiscrete();
  slider_->scale()->setPositionLabels(slider_->slider(), values_);
  input_->setToolTip(tr("One of the values listed for this parameter, or \"position N\""));
  input_->setText(valueText(slider_->value()));
}

QString ZORSlider::valueText(double value) const {
  if (!slider_->isDiscrete()) return QString::number(value, 'f', 6);
  const long position = std::lround(value);
  const auto at = static_cast<std::size_t>(position);
  // For the list A, empty, C: position 0 reads "A", position 1 reads "position 1" and position 5
  // reads "position 5".
  if (position >= 0 && at < values_.size() && !values_[at].isEmpty()) return values_[at];
  return QStringLiteral("position %1").arg(position);
}

// The order decides: with the list 10, 20 the texts "10" and "10.0" both mean position 0, while
// "position 1" means the entry 20. Of equal entries the first wins. The position is not checked
// against the range here; setValue clamps it.
bool ZORSlider::positionOf(const QString& typed, double& position) const {
  const QString text = typed.trimmed();
  // A listed value as the list writes it, then as a number equal to a listed one.
  for (std::size_t p = 0; p < values_.size(); ++p)
    if (!values_[p].isEmpty() && values_[p].compare(text, Qt::CaseInsensitive) == 0) {
      position = static_cast<double>(p);
      return true;
    }
  bool ok = false;
  const double number = QLocale::c().toDouble(text, &ok);
  if (ok && std::isfinite(number))
    for (std::size_t p = 0; p < values_.size(); ++p) {
      bool listed = false;
      // A failed conversion returns 0, so the flag is needed as well, or a typed 0 would match the
      // first entry that is no number.
      if (QLocale::c().toDouble(values_[p], &listed) == number && listed) {
        position = static_cast<double>(p);
        return true;
      }
    }
  static const QRegularExpression named(QStringLiteral("^position\\s+(-?\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (const auto match = named.match(text); match.hasMatch()) {
    position = match.captured(1).toDouble();
    return true;
  }
  // Without a list the positions are all there is to name.
  if (values_.empty() && ok && std::isfinite(number)) {
    position = number;
    return true;
  }
  return false;
}

void ZORSlider::slotSynchronizeInput(double value) {
  const QString text = valueText(value);
  // Six decimals hide changes too small to tell; a position always tells (two positions may
  // list the same value).
  if (text == input_->text() && !slider_->isDiscrete()) return;
  input_->setText(text);
  // Tells the typed-text slot, which may be waiting in setValue, that the listeners have this
  // change.
  echoed_ = true;
  emit valueChanged(id_, value);
}

void ZORSlider::slotSynchronizeInput() {
  bool ok = false;
  double number = 0;
  if (slider_->isDiscrete()) {
    ok = positionOf(input_->text(), number);
  } else {
    number = QLocale::c().toDouble(input_->text().trimmed(), &ok);
  }
  // A text that cannot be used stays in the input for correction; slider and listeners keep the
  // old value.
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
  const QString text = valueText(value);
  if (text != input_->text()) input_->setText(text);
  // Still needed when the other slot kept quiet. Typing 5 at value 1 in the range 0 to 1 changes
  // nothing after clamping, and typing 0.500000 gives a text equal to the input's; both are
  // reported here.
  if (!echoed_) emit valueChanged(id_, value);
}

}  // namespace plenaro
