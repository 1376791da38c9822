// The design-parameter slider: a group box with the parameter's name, a line edit with its
// value and a slider over the parameter's range with a scale of round tick values below it.
#pragma once

#include <QGroupBox>
#include <QWidget>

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
  QSize sizeHint() const override { return {200, 30}; }
  QSize minimumSizeHint() const override { return {100, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  int divisions_ = 10;
};

/// A slider over a real range with 1000 steps; values set from outside are clamped.
class QwtSlider : public QWidget {
  Q_OBJECT
 public:
  explicit QwtSlider(QWidget* parent = nullptr);
  /// Ignored unless minimum < maximum; puts the value at the new minimum.
  void setRange(double minimum, double maximum);
  /// Clamps into the range; emits valueChanged when the value changed.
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

  QSlider* slider_;
  QwtScale* scale_;
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  double value_ = 0.0;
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

 signals:
  void valueChanged(long id, double value);

 protected slots:
  void slotSynchronizeInput(double value);
  void slotSynchronizeInput();

 private:
  QwtSlider* slider_;
  QLabel* label_;
  QLineEdit* input_;
  long id_;
  bool echoed_ = false;  ///< the last slider change has been reported
};

}  // namespace plenaro
