// The stand-in bitmap library as the panels reach it: through the bitmap-name lookup and the
// module's PNG resources.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

namespace {

// Checks that bitmap names lead to usable pictures in the loaded module. A name goes through
// FindBitmapNameRC to a resource name, and Picture then decodes that PNG resource into a QImage,
// or gives a null image when the resource is absent. The fixture starts the GUI application once
// for the suite, then reads the name map and fetches the module before each test. The tests look
// at size, number of colours, equality with the icon theme's files and the result for an unknown
// name.
QImage Picture(HMODULE library, const std::wstring& resource) {
  HRSRC found = FindResourceW(library, resource.c_str(), L"PNG");
  if (!found) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(library, found)));
  const QByteArray data(bytes, static_cast<qsizetype>(SizeofResource(library, found)));
  return QImage::fromData(data, "PNG");
}

// Distinct colours among the opaque pixels: a picture, not an empty or single-colour square.
std::size_t Colours(const QImage& image) {
  std::set<QRgb> seen;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // The alpha is part of the QRgb put in the set, so one colour at alpha 200 and at 255 counts
  // twice.
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) > 128) seen.insert(argb.pixel(x, y));
  return seen.size();
}

class BitmapLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gdi::EnsureGuiApp(); }
  void SetUp() override {
    std::ifstream in(PICTURES_JSON);
    map = platform::ParseJson<nlohmann::json>(in);
    library = znq_res::GetBitmapsResDLL();
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use library
    // without testing it again.
    ASSERT_NE(library, nullptr) << "ZNQ_Bitmaps_res.dll does not load";
  }
  nlohmann::json map;
  HMODULE library = nullptr;
};

TEST_F(BitmapLibrary, EveryNameResolvesToAPictureOfEverySize) {
  // Without this floor an empty name list would let the loops pass with nothing checked.
  ASSERT_GT(map.at("names").size(), 200u);
  for (const auto& n : map.at("names")) {
    const std::wstring name = platform::FromUtf8(n.get<std::string>());
    for (int size : znq_res::kBitmapSizes) {
      const std::wstring resource = znq_res::FindBitmapNameRC(name, 0, size);
      const QImage image = Picture(library, resource);
      // Fatal, because the width and colour checks that follow mean nothing for a null image.
      ASSERT_FALSE(image.isNull()) << n << " at " << size << " (" << platform::ToUtf8(resource) << ")";
      // The library keeps 16, 20 and 24 pixels; larger sizes take the 32-pixel picture.
      EXPECT_EQ(image.width(), std::min(size, 32)) << n << " at " << size;
      EXPECT_GE(Colours(image), 3u) << n << " at " << size << " is blank";
    }
  }
}

TEST_F(BitmapLibrary, NamesShowTheThemesPictureOfTheirMeaning) {
  const std::filesystem::path theme = map.value("theme", std::string());
  if (!std::filesystem::exists(theme / "16x16"))
    GTEST_SKIP() << "the icon theme is not installed (tools/install-deps.sh installs it); pictures are drawn";
  const struct {
    const char* name;
    const char* picture;
  } cases[] = {{"IDB_A_SAVE", "actions/document-save"},     {"IDB_A_OPEN_FOLDER", "status/folder-open"},
               {"IDB_DB_PLAY", "actions/media-playback-start"}, {"IDB_DB_STOP", "actions/media-playback-stop"},
               {"IDB_A_ADD", "actions/list-add"},           {"IDB_DB_REMOVE", "actions/list-remove"},
               {"IDB_A_COPY", "actions/edit-copy"},         {"IDB_DB_HELP", "apps/help-browser"},
               {"IDB_A_CANCEL", "actions/process-stop"},    {"IDB_A_REFRESH", "actions/view-refresh"},
               {"IDB_DB_EXCEL", "mimetypes/x-office-spreadsheet"}, {"IDB_A_EDIT_PARAM", "apps/accessories-text-editor"}};
  for (const auto& c : cases) {
    // IDB_A_SAVE, for example, is compared with 16x16/actions/document-save.png below the theme
    // folder.
    const QImage expected(QString::fromStdString((theme / "16x16" / (std::string(c.picture) + ".png")).string()));
    ASSERT_FALSE(expected.isNull()) << c.picture;
    const QImage got = Picture(library, znq_res::FindBitmapNameRC(platform::FromUtf8(c.name), 0, 16));
    // Both sides are brought to one pixel format because the comparison of two QImages also
    // depends on their formats.
    EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32)) << c.name;
  }
}

TEST_F(BitmapLibrary, UnknownNamesFindNothing) {
  // An unknown name comes back unchanged, so it is the resource lookup in Picture that reports the
  // miss.
  EXPECT_EQ(znq_res::FindBitmapNameRC(L"IDB_NO_SUCH_PICTURE", 0, 16), L"IDB_NO_SUCH_PICTURE");
  EXPECT_TRUE(Picture(library, L"IDB_NO_SUCH_PICTURE").isNull());
}

}  // namespace
