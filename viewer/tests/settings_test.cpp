// The per-model settings store: where the file goes, and values read from it are checked.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <QDir>
#include <QSettings>

#include "viewer/core/command_line.h"
#include "viewer/core/plot_settings.h"
#include "viewer/core/settings_store.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

// The settings store and modelFileName() are shared by the whole process and outlive a test.
// Releasing the store before the file name changes makes the next modelSettings() start on this
// test's folder instead of the one before.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    internal::releaseModelSettings();
    dir_ = testing::freshFolder("settings");
    modelFileName() = (dir_ / "rsmresults.dat").wstring();
    file_ = QString::fromStdString((dir_ / "rsoviewerresults.dat").string());
  }
  void TearDown() override {
    internal::releaseModelSettings();
    modelFileName().clear();
  }
  std::filesystem::path dir_;
  QString file_;
};

TEST_F(SettingsTest, TheFileLiesBesideTheModelFile) {
  EXPECT_EQ(modelSettings().fileName(), file_);
  // The last path component is replaced and the folder is kept as given, so a relative model path
  // yields a relative settings path.
  EXPECT_EQ(internal::settingsFilePath("sub/dir/model.dat"), "sub/dir/rsoviewerresults.dat");
  EXPECT_EQ(internal::settingsFilePath("/w/rsmresults.dat"), "/w/rsoviewerresults.dat");
  // Without a model file: one level above the working folder.
  QDir above = QDir::current();
  ASSERT_TRUE(above.cdUp());
  EXPECT_EQ(internal::settingsFilePath(QString()), "../rsoviewerresults.dat");
  EXPECT_EQ(QFileInfo(internal::settingsFilePath(QString())).absoluteFilePath(),
            above.filePath("rsoviewerresults.dat"));
}

TEST_F(SettingsTest, ValuesWriteThemselvesBackWhenTheirOwnerGoes) {
  {
    // A second response with another count shows that the two objects write under their own names:
    // Pressure keeps 7 while Temperature starts from the default 40.
    Settings3D before("Pressure");
    before.setSampleCountOnX(7);
  }
  {
    Settings3D s("Temperature");
    EXPECT_EQ(s.sampleCountOnX(), 40);
    EXPECT_EQ(s.designOnX(), "");
    EXPECT_FALSE(s.autoscale());
    s.setDesignOnX("Q");
    s.setSampleCountOnY(12);
    s.setAutoscale(true);
  }
  // Both Settings3D objects have gone out of scope by now and handed their values to the store, so
  // releasing it here comes after the last write.
  internal::releaseModelSettings();
  QSettings file(file_, QSettings::IniFormat);
  EXPECT_EQ(file.value("3D/Temperature/DesignOnX").toString(), "Q");
  EXPECT_EQ(file.value("3D/Temperature/SampleCountOnY").toInt(), 12);
  // LineType was never set above, so finding 1 here shows that untouched defaults are written as
  // well as changed values.
  EXPECT_EQ(file.value("3D/Temperature/LineType").toInt(), 1);
  EXPECT_TRUE(file.value("3D/Temperature/Autoscale").toBool());
  EXPECT_EQ(file.value("3D/Pressure/SampleCountOnX").toInt(), 7) << "whether or not a model opened";
}

TEST_F(SettingsTest, BadValuesInTheFileFallBackToTheDefaults) {
  struct Case {
    const char* count;
    int expected;
  };
  // The counts 3 and 100 are kept, while 1 and 101 give 40: a value out of range is replaced by
  // the default, not moved to the nearer bound.
  const Case cases[] = {{"0", 40},   {"1", 40}, {"-7", 40}, {"2147483647", 40}, {"101", 40},
                        {"abc", 40}, {"", 40},  {"3", 3},   {"100", 100},       {"57", 57}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    internal::releaseModelSettings();
    {
      QSettings file(file_, QSettings::IniFormat);
      // The Settings3D of the previous round wrote its values to this same file when it went, so
      // they are cleared before the next case is stored.
      file.clear();
      file.setValue("3D/R/SampleCountOnX", QString::fromLatin1(c.count));
      file.setValue("3D/R/SampleCountOnY", QString::fromLatin1(c.count));
      file.setValue("3D/R/Autoscale", "perhaps");
    }
    Settings3D s("R");
    EXPECT_EQ(s.sampleCountOnX(), c.expected);
    EXPECT_EQ(s.sampleCountOnY(), c.expected);
    EXPECT_TRUE(s.autoscale());  // any text but "", "0" and "false" is true
    // The setter falls back in the same way as the reader: after the case "57" a count of 0 gives
    // 40 and does not leave 57 standing.
    s.setSampleCountOnX(0);
    EXPECT_EQ(s.sampleCountOnX(), 40);
  }
}

// The typed readers convert as the stored value converts: no check of their own.
TEST_F(SettingsTest, ReadersConvertTheStoredTextAsItConverts) {
  struct Case {
    const char* text;
    int number;
    bool flag;
  };
  const Case cases[] = {{"12", 12, true}, {"abc", 0, true},    {"", 0, false},    {"0", 0, false},
                        {"false", 0, false}, {"FALSE", 0, false}, {"true", 0, true}, {"-3", -3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QSettings file(file_, QSettings::IniFormat);
    file.setValue("k", QString::fromLatin1(c.text));
    EXPECT_EQ(readIntSetting(file, "k", 40), c.number);
    // The default passed in is the opposite of the expected flag, so a reader that wrongly
    // returned its default would fail.
    EXPECT_EQ(readBoolSetting(file, "k", !c.flag), c.flag);
    EXPECT_EQ(readStringSetting(file, "k", "d"), QString::fromLatin1(c.text));
  }
  QSettings file(file_, QSettings::IniFormat);
  // The default is for a missing key. Text that is present but no number, such as "abc" above,
  // reads as 0 and not as 40; the range check belongs to Settings3D.
  EXPECT_EQ(readIntSetting(file, "missing", 40), 40);
  EXPECT_TRUE(readBoolSetting(file, "missing", true));
  EXPECT_EQ(readStringSetting(file, "missing", "d"), "d");
}

}  // namespace
}  // namespace plenaro
