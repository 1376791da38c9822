#include "viewer/core/settings_store.h"

#include <QDir>
#include <memory>

#include "viewer/core/command_line.h"

namespace plenaro {
namespace {

std::unique_ptr<QSettings>& settingsObject() {
  static std::unique_ptr<QSettings> settings;
  return settings;
}


}  // namespace

namespace internal {

QString settingsFilePath(const QString& modelFile) {
  // The model file name taken as a folder and gone up one level: the model's own folder, or,
  // without a model file, the folder above the working one.
  // Gone up by name: this file system does not go up from a file as a folder.
  const QString name = modelFile.isEmpty() ? QStringLiteral(".") : modelFile;
  return QDir(QDir::cleanPath(name + QStringLiteral("/.."))).filePath(QStringLiteral("rsoviewerresults.dat"));
}

void releaseModelSettings() {
  if (settingsObject()) settingsObject()->sync();
  settingsObject().reset();
}

}  // namespace internal

QSettings& modelSettings() {
  std::unique_ptr<QSettings>& settings = settingsObject();
  if (!settings) {
    const QString path = internal::settingsFilePath(QString::fromStdWString(modelFileName()));
    settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  }
  return *settings;
}

QString readStringSetting(QSettings& settings, const QString& key, const QString& defaultValue) {
  return settings.value(key, defaultValue).toString();
}

int readIntSetting(QSettings& settings, const QString& key, int defaultValue) {
  return settings.value(key, defaultValue).toInt();
}

bool readBoolSetting(QSettings& settings, const QString& key, bool defaultValue) {
  return settings.value(key, defaultValue).toBool();
}

void writeStringSetting(QSettings& settings, const QString& key, const QString& value) {
  settings.setValue(key, value);
}
void writeIntSetting(QSettings& settings, const QString& key, int value) { settings.setValue(key, value); }
void writeBoolSetting(QSettings& settings, const QString& key, bool value) { settings.setValue(key, value); }

}  // namespace plenaro
