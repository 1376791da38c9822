// The viewer's per-model settings: one INI file "rsoviewerresults.dat" beside the model
// file, typed read and write helpers, and StoredValue, a setting that reads itself when
// made and writes itself back when destroyed.
#pragma once

#include <QSettings>
#include <QString>

namespace plenaro {

/// The process's settings object, placed at the first call one folder up from the model file
/// name: beside the model file, or above the working folder when no model file was given.
QSettings& modelSettings();

QString readStringSetting(QSettings& settings, const QString& key, const QString& defaultValue);
/// The stored int; text that is no integer yields the default.
int readIntSetting(QSettings& settings, const QString& key, int defaultValue);
/// The stored bool; only true/false (and 1/0) count, anything else yields the default.
bool readBoolSetting(QSettings& settings, const QString& key, bool defaultValue);
void writeStringSetting(QSettings& settings, const QString& key, const QString& value);
void writeIntSetting(QSettings& settings, const QString& key, int value);
void writeBoolSetting(QSettings& settings, const QString& key, bool value);

template <typename T>
T readSetting(QSettings& settings, const QString& key, const T& defaultValue);
template <>
inline QString readSetting(QSettings& s, const QString& k, const QString& d) {
  return readStringSetting(s, k, d);
}
template <>
inline int readSetting(QSettings& s, const QString& k, const int& d) {
  return readIntSetting(s, k, d);
}
template <>
inline bool readSetting(QSettings& s, const QString& k, const bool& d) {
  return readBoolSetting(s, k, d);
}
inline void writeSetting(QSettings& s, const QString& k, const QString& v) { writeStringSetting(s, k, v); }
inline void writeSetting(QSettings& s, const QString& k, int v) { writeIntSetting(s, k, v); }
inline void writeSetting(QSettings& s, const QString& k, bool v) { writeBoolSetting(s, k, v); }

/// A persisted value: read (with its default) on construction, written back on destruction.
template <typename T>
struct StoredValue {
  StoredValue(const QString& key, const T& defaultValue)
      : key(key), value(readSetting<T>(modelSettings(), key, defaultValue)) {}
  ~StoredValue() { writeSetting(modelSettings(), key, value); }
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;

  QString key;
  T value;
};

namespace internal {
/// Writes pending changes and drops the settings object, so the next modelSettings call
/// places a new one from the current model file name (tests and a clean exit use it).
void releaseModelSettings();
/// The settings file's path for a model file name.
QString settingsFilePath(const QString& modelFile);
}  // namespace internal

}  // namespace plenaro
