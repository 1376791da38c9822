/*
 * Loads one plot's settings from the keys under its prefix and holds both sample counts in range,
 * whether they come from the file or a setter. The stored members write themselves back on
 * destruction, so a corrected count also replaces the bad one in the file.
 */
#include "viewer/core/plot_settings.h"

namespace plenaro {

Settings::Settings(const QString& prefix, const QString& name)
    : prefix_(prefix),
      name_(name),
      sampleCountOnX_(prefix + QStringLiteral("SampleCountOnX"), kDefaultSampleCount),
      sampleCountOnY_(prefix + QStringLiteral("SampleCountOnY"), kDefaultSampleCount),
      designOnX_(prefix + QStringLiteral("DesignOnX"), QString()),
      designOnY_(prefix + QStringLiteral("DesignOnY"), QString()),
      autoscale_(prefix + QStringLiteral("Autoscale"), false),
      lineType_(prefix + QStringLiteral("LineType"), 1) {
  // A hand-edited or damaged file must not give a plot 0, 1 or millions of samples.
  sampleCountOnX_.value = validSampleCount(sampleCountOnX_.value);
  sampleCountOnY_.value = validSampleCount(sampleCountOnY_.value);
}

int Settings::validSampleCount(int count) {
  // Both limits are accepted: 3 and 100 stay, while 2 and 101 become 40, not the nearest limit.
  return count >= kMinSampleCount && count <= kMaxSampleCount ? count : kDefaultSampleCount;
}

}  // namespace plenaro
