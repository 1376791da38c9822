// The design-parameter slider: a group box with the parameter's name, a line edit with its
// value and a slider over the parameter's range with a scale of round tick values below it. A
// discrete parameter's slider steps through its positions and shows what each stands for.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QSlider;

namespace plenaro {

/// A horizontal scale line with ticks at 1, 2 or 5 times a power of ten and their numbers.
class QwtScale : public QWidget {
  Q_OBJECT
 public:
  explicit QwtScale(QWidget* parent);
  /// Stores the range and repaints.
  void setRange(double minimum, double maximum);
  /// Ticks at the whole positions of the range instead, under the places of the slider's
  /// handle, each labelled with the text of its position (its number where labels has none).
  void setPositionLabels(const QSlider* slider, std::vector<QString> labels);
  QSize sizeHint() const override { return {200, 30}; }
  QSize minimumSizeHint() const override { return {100, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  int divisions_ = 10;
  bool discrete_ = false;
  const QSlider* handle_ = nullptr;
  std::vector<QString> labels_;
};

/// A slider over a real range with 1000 steps; values set from outside are clamped.
class QwtSlider : public QWidget {
  Q_OBJECT
 public:
  explicit QwtSlider(QWidget* parent = nullptr);
  /// From now on the slider stands only at whole positions, one step each, over the whole
  /// numbers of its range. Set before the range.
  void setDiscrete();
  bool isDiscrete() const { return discrete_; }
  /// Ignored unless minimum < maximum (discrete: unless the range holds a whole number); puts
  /// the value at the new minimum.
  void setRange(double minimum, double maximum);
  /// Clamps into the range (discrete: to the nearest position, halves away from zero); emits
  /// valueChanged when the value changed.
  void setValue(double value);
  double value() const { return value_; }
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  QSlider* slider() const { return slider_; }
  QwtScale* scale() const { return scale_; }

 signals:
  void valueChanged(double value);

 private:
  void onSliderMoved(int position);
  /// The QSlider's position of a value of the range.
  int handleAt(double value) const;

  QSlider* slider_;
  QwtScale* scale_;
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  double value_ = 0.0;
  bool discrete_ = false;
};

/// One design parameter's slider; reports every new value with the parameter's index. A
/// typed value is clamped to the range like a slider move, so the listeners, the slider and
/// the input always agree.
class ZORSlider : public QGroupBox {
  Q_OBJECT
 public:
  ZORSlider(long id, const QString& name, QWidget* parent);
  ~ZORSlider() override;
  QwtSlider* slider() const { return slider_; }
  QLabel* label() const { return label_; }
  QLineEdit* input() const { return input_; }
  /// Makes the slider a discrete parameter's: it steps through the positions, and the input
  /// and the scale show the value each position stands for (values[position]; without one,
  /// "position N"). Set before the range.
  void setListedValues(std::vector<QString> values);
  /// The text the input shows for a value.
  QString valueText(double value) const;

 signals:
  void valueChanged(long id, double value);

 protected slots:
  void slotSynchronizeInput(double value);
  void slotSynchronizeInput();

 private:
  QwtSlider* slider_;
  QLabel* label_;
  QLineEdit* input_;
  /// The position a typed text names (a listed value, "position N", or without a list any
  /// number); false when it names none.
  bool positionOf(const QString& text, double& position) const;

  long id_;
  bool echoed_ = false;  ///< the last slider change has been reported
  std::vector<QString> values_;
};

}  // namespace plenaro
