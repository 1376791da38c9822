// The stand-in core's picture and scene export, as the save panels drive it: a picture saved
// earlier in the folder stays what it was when a scene of the same name is written.
#include <QImage>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "standin/scene_export.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SceneExport : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/scene-export-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SceneExport, AScenesPreviewNeverReplacesAPictureSavedInTheFolder) {
  auto exporter = standin::MakeSceneExporter(standin::PanelResults{}, dir, L"view");
  // A 640x480 PNG picture, as the save panel writes it first.
  exporter->SetFormat(5);
  ASSERT_EQ(exporter->Export(), 0);
  const fs::path picture = dir / "view.png";
  ASSERT_EQ(QImage(QString::fromStdString(picture.string())).size(), QSize(640, 480));
  const std::string pictureBytes = Bytes(picture);
  // Scenes of the same name in two formats.
  for (const char* ext : {"wrl", "stl"}) {
    SCOPED_TRACE(ext);
    exporter->SetFormat(std::string(ext) == "wrl" ? 2 : 3);
    exporter->SetFilePath({}, CZNQString((dir / (std::string("view.") + ext)).wstring()));
    ASSERT_EQ(exporter->Export(), 0);
    CZNQString saved, preview;
    exporter->GetSavedFilePath(saved);
    exporter->GetPictureFile(preview);
    EXPECT_EQ(fs::path(saved.str()), dir / (std::string("view.") + ext));
    EXPECT_NE(fs::path(preview.str()), picture);
    EXPECT_EQ(QImage(QString::fromStdString(fs::path(preview.str()).string())).size(), QSize(320, 240));
  }
  EXPECT_EQ(Bytes(picture), pictureBytes) << "the saved picture is untouched";
  EXPECT_NE(standin::ScenePreviewPath(dir / "view.wrl"), standin::ScenePreviewPath(dir / "view.stl"));
  // Nothing but the files saved and the previews' folder is in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 4);
}

// In the "C" locale the standard library's own wide conversions of paths throw on any
// character beyond ASCII; a picture and a scene are saved into such a folder all the same.
TEST_F(SceneExport, SavesIntoAFolderWithANonAsciiNameInTheCLocale) {
  const fs::path folder = dir / platform::PathFromWide(L"\u6e29\u5ea6 \u00dc");
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  const std::locale oldCpp = std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  int pictureResult = -1, sceneResult = -1;
  CZNQString picture, scene, preview;
  try {
    auto exporter = standin::MakeSceneExporter(standin::PanelResults{}, folder, L"\u00dcbersicht");
    exporter->SetFormat(5);
    pictureResult = exporter->Export();
    exporter->GetSavedFilePath(picture);
    exporter->SetFormat(2);
    exporter->SetFilePath({}, CZNQString(platform::WidePath(folder / "view.wrl")));
    sceneResult = exporter->Export();
    exporter->GetSavedFilePath(scene);
    exporter->GetPictureFile(preview);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the export threw: " << e.what();
  }
  std::setlocale(LC_ALL, oldC.c_str());
  std::locale::global(oldCpp);
  EXPECT_EQ(pictureResult, 0);
  EXPECT_EQ(platform::PathFromWide(picture.str()), folder / platform::PathFromWide(L"\u00dcbersicht.png"));
  EXPECT_EQ(QImage(QString::fromStdString(platform::PathFromWide(picture.str()).string())).size(), QSize(640, 480));
  EXPECT_EQ(sceneResult, 0);
  EXPECT_EQ(platform::PathFromWide(scene.str()), folder / "view.wrl");
  EXPECT_TRUE(fs::exists(folder / "view.wrl"));
  EXPECT_EQ(platform::PathFromWide(preview.str()), standin::ScenePreviewPath(folder / "view.wrl"));
  EXPECT_TRUE(fs::exists(standin::ScenePreviewPath(folder / "view.wrl")));
}

}  // namespace
