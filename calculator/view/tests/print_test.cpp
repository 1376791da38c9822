// Printing the sheet to page pictures, read back and probed by pixels.
#include "calculator/view/print.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "calculator/view/numaro_window.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

class PrintedSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("numaro-print-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    units_.LoadUnitSystems();
    window_ = CreateCalculatorWindow(doc_, units_);
    ASSERT_NE(window_.frame, nullptr);
    FillSampleSheet(*window_.view);
  }
  void TearDown() override {
    if (window_.frame != nullptr) DestroyWindow(window_.frame);
    std::filesystem::remove_all(dir_);
  }
  int RowPixels(long r) const {
    long tw = 0;
    window_.grid->get_RowHeight(r, &tw);
    return static_cast<int>(gridkit::TwipsToPixels(tw, 96));
  }
  // Pixels of one colour, and dark ones, in a band of rows of the page.
  static int Count(const QImage& page, int y0, int y1, QRgb colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < page.width(); ++x) n += (page.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
  static int Dark(const QImage& page, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < page.width(); ++x) n += qGray(page.pixel(x, y)) < 100;
    return n;
  }

  std::filesystem::path dir_;
  CNumaroDoc doc_;
  CUnitMain units_;
  CalculatorWindow window_;
};

TEST_F(PrintedSheet, OnePageShowsTheHeadingTheBlocksColoursAndTheTexts) {
  const auto pages = PrintSheet(window_.grid, "sample.qjc", dir_ / "sheet");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], dir_ / "sheet-1.png");
  QImage page(QString::fromStdString(pages[0].string()));
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), print_page_width);
  EXPECT_EQ(page.height(), print_page_height);
  // The margins are blank paper.
  EXPECT_EQ(Dark(page, 0, print_margin), 0);
  EXPECT_EQ(page.pixel(10, print_page_height - 10) & 0xFFFFFF, 0xFFFFFFu);
  // The heading's band has text.
  const int table_top = print_margin + 36;
  EXPECT_GT(Dark(page, print_margin, table_top), 50);
  // Row 2 is the first formula's header: its parameters' cells carry the header colour
  // (red 230, green 230, blue 255); its value row the unknown column's green.
  const int row2 = table_top + RowPixels(0) + RowPixels(1);
  EXPECT_GT(Count(page, row2 + 2, row2 + RowPixels(2) - 2, qRgb(230, 230, 255)), 100);
  const int row3 = row2 + RowPixels(2);
  EXPECT_GT(Count(page, row3 + 2, row3 + RowPixels(3) - 2, qRgb(230, 255, 230)), 50);
  // The free text of row 9, with no block colour around it.
  int row9 = table_top;
  for (long r = 0; r < 9; ++r) row9 += RowPixels(r);
  EXPECT_GT(Dark(page, row9 + 1, row9 + RowPixels(9) - 1), 30);
  EXPECT_EQ(Count(page, row9 + 2, row9 + RowPixels(9) - 2, qRgb(230, 230, 255)), 0);
  // Below the last used row the page is blank.
  EXPECT_EQ(Dark(page, row9 + RowPixels(9) + 2, print_page_height), 0);
}

TEST_F(PrintedSheet, LongSheetsGoOnOnFurtherPagesWithTheHeadingRowsAgain) {
  const long last = window_.view->Rows() - 1;
  window_.view->Type(last, 3, "the last line");
  int used = print_margin + 36;
  for (long r = 0; r <= last; ++r) used += RowPixels(r);
  const auto pages = PrintSheet(window_.grid, "long", dir_ / "long");
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(static_cast<int>(pages.size()), 1 + (used - 1) / (print_page_height - 2 * print_margin - 36));
  QImage second(QString::fromStdString(pages[1].string()));
  ASSERT_FALSE(second.isNull());
  const int table_top = print_margin + 36;
  // The column letters of row 1 again at the top of the table.
  EXPECT_GT(Dark(second, table_top + RowPixels(0), table_top + RowPixels(0) + RowPixels(1)), 10);
  // The last page ends with the last line's text.
  QImage end(QString::fromStdString(pages.back().string()));
  EXPECT_GT(Dark(end, table_top, print_page_height - print_margin), 10);
}

TEST_F(PrintedSheet, AnUnwritablePlaceWritesNothing) {
  EXPECT_TRUE(PrintSheet(window_.grid, "x", dir_ / "missing" / "sheet").empty());
  EXPECT_TRUE(PrintSheet(nullptr, "x", dir_ / "sheet").empty());
}

TEST_F(PrintedSheet, PreviewShowsTheFirstPageAtHalfSize) {
  const long last = window_.view->Rows() - 1;
  window_.view->Type(last, 3, "the last line");  // more than one page
  SendMessageW(window_.frame, WM_COMMAND, MAKEWPARAM(57609, 0), 0);
  HWND preview = FindWindowW(L"NumaroPrintPreview", nullptr);
  ASSERT_NE(preview, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(preview, caption, 64);
  EXPECT_EQ(std::wstring(caption).rfind(L"Print preview: page 1 of ", 0), 0u);
  EXPECT_NE(std::wstring(caption), L"Print preview: page 1 of 1");
  auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(GetDlgItem(preview, 1006), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(bitmap, nullptr);
  const QImage page = gdi::ImageOf(bitmap);
  EXPECT_EQ(page.width(), print_page_width / 2);
  EXPECT_EQ(page.height(), print_page_height / 2);
  EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);  // the margin
  // The blocks' header colour survives the halving somewhere on the page.
  int tinted = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      tinted += qBlue(p) > 245 && qRed(p) > 215 && qRed(p) < 240 && qGreen(p) > 215 && qGreen(p) < 240;
    }
  EXPECT_GT(tinted, 50);
  SendMessageW(preview, WM_COMMAND, MAKEWPARAM(2, 0), 0);
  EXPECT_FALSE(IsWindow(preview));
}

}  // namespace
}  // namespace numaro
