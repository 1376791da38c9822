// The stand-in core's picture and scene export, as the save panels drive it: a picture saved
// earlier in the folder stays what it was when a scene of the same name is written.
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
