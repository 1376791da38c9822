// Settings of one response plot: axes, sample counts, scaling and line type, kept in the
// per-model settings file under "3D/" + response name + "/". Values read from the file are
// checked: counts outside the dialog's range fall back to the defaults.
#pragma once

#include <QString>

#include "viewer/core/settings_store.h"

namespace plenaro {

/// Persisted settings of one plot; every change reaches the file when the object goes.
class Settings {
 public:
  static constexpr int kDefaultSampleCount = 40;
  static constexpr int kMinSampleCount = 3;
  static constexpr int kMaxSampleCount = 100;

  Settings(const QString& prefix, const QString& name);
  virtual ~Settings() = default;

  QString name() const { return name_; }
  int sampleCountOnX() const { return sampleCountOnX_.value; }
  int sampleCountOnY() const { return sampleCountOnY_.value; }
  QString designOnX() const { return designOnX_.value; }
  QString designOnY() const { return designOnY_.value; }
  bool autoscale() const { return autoscale_.value; }
  /// Counts outside 3..100 are replaced by the default.
  void setSampleCountOnX(int count) { sampleCountOnX_.value = validSampleCount(count); }
  void setSampleCountOnY(int count) { sampleCountOnY_.value = validSampleCount(count); }
  void setDesignOnX(const QString& name) { designOnX_.value = name; }
  void setDesignOnY(const QString& name) { designOnY_.value = name; }
  void setAutoscale(bool on) { autoscale_.value = on; }

  /// count when it lies in 3..100, else the default 40.
  static int validSampleCount(int count);

 private:
  QString prefix_;
  QString name_;
  StoredValue<int> sampleCountOnX_;
  StoredValue<int> sampleCountOnY_;
  StoredValue<QString> designOnX_;
  StoredValue<QString> designOnY_;
  StoredValue<bool> autoscale_;
  StoredValue<int> lineType_;
};

/// The settings of a 3D plot: prefix "3D/" + response name + "/".
class Settings3D : public Settings {
 public:
  explicit Settings3D(const QString& name)
      : Settings(QStringLiteral("3D/") + name + QLatin1Char('/'), name) {}
};

}  // namespace plenaro
