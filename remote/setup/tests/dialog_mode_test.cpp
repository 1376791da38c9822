// Dialog mode on a display (Qt's offscreen platform): the setup dialog is a desktop window, a
// person's clicks and keys reach its grid and buttons, the box it opens is a desktop window too,
// and it ends by OK, by Cancel or by its close button.
#include <QGuiApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/flexgrid/grid.h"
#include "platform/present/desktop.h"
#include "remote/setup/setup_window.h"
#include "remote/setup/strings.h"
#include "remote/setup/tests/setup_fixture.h"

using namespace remsetta;

namespace {

std::wstring ClassOf(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

std::wstring TextOf(HWND h) {
  wchar_t text[512] = {};
  GetWindowTextW(h, text, 512);
  return text;
}

// The desktop window showing a top-level window of that class, other than `besides`.
present::DesktopWindow* Shown(const std::wstring& cls, HWND besides = nullptr) {
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* d = dynamic_cast<present::DesktopWindow*>(w))
      if (d->isVisible() && d->hwnd() != besides && ClassOf(d->hwnd()) == cls) return d;
  return nullptr;
}

// The first child of that class (and text, when given) below a window.
HWND Child(HWND top, const std::wstring& cls, int id = 0) {
  struct Search {
    std::wstring cls;
    int id;
    HWND found = nullptr;
  } s{cls, id};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lp);
        if (ClassOf(h) != s.cls || (s.id && GetDlgCtrlID(h) != s.id)) return TRUE;
        s.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A left click at a point of a window below the desktop window's top-level window.
void ClickAt(present::DesktopWindow* on, HWND target, POINT in_target) {
  RECT r, top;
  GetWindowRect(target, &r);
  GetWindowRect(on->hwnd(), &top);
  QTest::mouseClick(on, Qt::LeftButton, {},
                    QPoint(r.left - top.left + in_target.x, r.top - top.top + in_target.y));
}

void ClickMiddle(present::DesktopWindow* on, HWND target) {
  RECT r;
  GetWindowRect(target, &r);
  ClickAt(on, target, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
}

// The middle of the grid's cell (row, col), in the grid window's pixels.
POINT CellMiddle(gridkit::IGridControl* grid, long row, long col) {
  const int dpi = platform::winapi::LogPixels();
  long x = 0, y = 0, w = 0, h = 0;
  for (long c = 0; c < col; ++c) {
    grid->get_ColWidth(c, &w);
    x += gridkit::TwipsToPixels(w, dpi);
  }
  for (long r = 0; r < row; ++r) {
    grid->get_RowHeight(r, &h);
    y += gridkit::TwipsToPixels(h, dpi);
  }
  grid->get_ColWidth(col, &w);
  grid->get_RowHeight(row, &h);
  // A little way into the cell: the last column reaches the grid's right edge.
  return POINT{static_cast<LONG>(x + std::min(gridkit::TwipsToPixels(w, dpi), 60L) / 2),
               static_cast<LONG>(y + gridkit::TwipsToPixels(h, dpi) / 2)};
}

// What a person does, one step at a time from Qt's loop while the dialog runs: a step that is
// not ready yet (its window not shown) is looked at again on the next turn.
class Person {
 public:
  explicit Person(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
    QTimer::singleShot(0, &turns_, [this] { Turn(); });
  }
  bool done() const { return next_ == steps_.size(); }

 private:
  void Turn() {
    if (done()) return;
    if (steps_[next_]() && ++next_ == steps_.size()) return;
    // A dialog that never shows what a step waits for is closed, and the test fails on it.
    if (std::chrono::steady_clock::now() > deadline_) {
      if (present::DesktopWindow* d = Shown(L"RemsettaSetupDialog")) d->close();
      return;
    }
    QTimer::singleShot(10, &turns_, [this] { Turn(); });
  }
  QObject turns_;  // the pending turn goes with the person
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
};

// Steps that type a port into the grid's port cell and commit it with Enter.
std::vector<std::function<bool()>> TypePort(const std::string& port) {
  std::vector<std::function<bool()>> steps{
      [] { return Shown(L"RemsettaSetupDialog") != nullptr; },
      [] {
        present::DesktopWindow* d = Shown(L"RemsettaSetupDialog");
        HWND grid = GetDlgItem(d->hwnd(), kSetupGridId);
        gridkit::IGridControl* control = setup_window::of(d->hwnd())->grid();
        ClickAt(d, grid, CellMiddle(control, 2, 1));
        return true;
      },
  };
  // One key a turn, as a hand types: each goes to the window that has the focus when it is
  // pressed (the cell's editor from the first key on).
  for (char c : port)
    steps.push_back([c] {
      QTest::keyClick(Shown(L"RemsettaSetupDialog"), c);
      return true;
    });
  steps.push_back([] {
    QTest::keyClick(Shown(L"RemsettaSetupDialog"), Qt::Key_Return);
    return true;
  });
  return steps;
}

}  // namespace

// The service is not installed here, so it cannot restart: as on the command line, the typed
// port stays written, the box says so and the program ends with 3.
TEST(SetupDialogMode, ATypedPortStaysWrittenWhenTheServiceDoesNotRestartAndTheBoxItOpensIsAWindowOfItsOwn) {
  remsetta_test::SetupFolders folders(false);
  const std::string port = std::to_string(remsetta_test::FreePort());
  std::wstring box_caption, box_text;
  std::vector<std::function<bool()>> steps = TypePort(port);
  steps.push_back([] {
    present::DesktopWindow* d = Shown(L"RemsettaSetupDialog");
    ClickMiddle(d, GetDlgItem(d->hwnd(), IDOK));
    return true;
  });
  // The service is not installed here: OK says so in a box, which a click on its OK answers.
  steps.push_back([&] {
    present::DesktopWindow* box = Shown(L"#32770");
    if (!box) return false;
    box_caption = TextOf(box->hwnd());
    box_text = TextOf(Child(box->hwnd(), L"Static"));
    ClickMiddle(box, Child(box->hwnd(), L"Button", IDOK));
    return true;
  });
  Person person(steps);
  EXPECT_EQ(run_setup_dialog(remsetta_test::Identity()), kExitRestartFailed);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(remsetta_test::Read(L"PortForStandAloneSolver"), platform::FromUtf8(port)) << "the settings stay written";
  EXPECT_EQ(box_caption, load_string(kTitleString));
  EXPECT_EQ(box_text, format_string(153, remsetta_test::Identity().service_name));
  EXPECT_EQ(Shown(L"RemsettaSetupDialog"), nullptr) << "the dialog's window is gone";
}

TEST(SetupDialogMode, TheResultsFolderIsChosenInTheFolderChooserItsCellsButtonOpens) {
  remsetta_test::SetupFolders folders(false);
  // No dispatcher answers on the port as loaded: the chosen folder is checked here.
  ASSERT_TRUE(write_registry_string(create_registry_key(remsetta_test::kProductKey),
                                    L"PortForStandAloneSolver", std::to_wstring(remsetta_test::FreePort())));
  // The chooser opens on the working folder; its OK with nothing typed chooses that folder.
  const std::filesystem::path chosen = folders.root() / "results", previous = std::filesystem::current_path();
  std::filesystem::current_path(chosen);
  std::wstring chooser_caption, cell_text;
  auto click_cell = [] {
    present::DesktopWindow* d = Shown(L"RemsettaSetupDialog");
    ClickAt(d, GetDlgItem(d->hwnd(), kSetupGridId), CellMiddle(setup_window::of(d->hwnd())->grid(), 1, 1));
    return true;
  };
  auto click_ok_of = [](const wchar_t* cls, std::wstring* caption) {
    return [cls, caption] {
      present::DesktopWindow* d = Shown(cls);
      if (!d) return false;
      if (caption) *caption = TextOf(d->hwnd());
      ClickMiddle(d, Child(d->hwnd(), L"Button", IDOK));
      return true;
    };
  };
  // The cell is made current, then edited; F4 is its button's key.
  Person person({[] { return Shown(L"RemsettaSetupDialog") != nullptr; }, click_cell, click_cell,
                 [] {
                   QTest::keyClick(Shown(L"RemsettaSetupDialog"), Qt::Key_F4);
                   return true;
                 },
                 click_ok_of(L"#32770", &chooser_caption),
                 [&] {
                   present::DesktopWindow* d = Shown(L"RemsettaSetupDialog");
                   cell_text = setup_window::of(d->hwnd())->dialog().grid().Text(1, 1);
                   return true;
                 },
                 click_ok_of(L"RemsettaSetupDialog", nullptr),
                 // The service is not installed here: the box that says so.
                 click_ok_of(L"#32770", nullptr)});
  const int code = run_setup_dialog(remsetta_test::Identity());
  std::filesystem::current_path(previous);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(chooser_caption, load_string(130));
  EXPECT_EQ(cell_text, platform::FromUtf8(chosen.string()));
  // OK wrote it, and it stays written though the service did not restart.
  EXPECT_EQ(code, kExitRestartFailed);
  EXPECT_EQ(remsetta_test::Read(L"PathForStandAloneResults"), platform::FromUtf8(chosen.string()));
}

TEST(SetupDialogMode, CancelAndTheCloseButtonEndItWithoutWriting) {
  struct Case {
    const char* how;
    std::function<void(present::DesktopWindow*)> end;
  } cases[] = {
      {"Cancel", [](present::DesktopWindow* d) { ClickMiddle(d, GetDlgItem(d->hwnd(), IDCANCEL)); }},
      {"the close button", [](present::DesktopWindow* d) { d->close(); }},
  };
  for (const auto& c : cases) {
    remsetta_test::SetupFolders folders(false);
    std::vector<std::function<bool()>> steps = TypePort(std::to_string(remsetta_test::FreePort()));
    steps.push_back([&] {
      c.end(Shown(L"RemsettaSetupDialog"));
      return true;
    });
    Person person(steps);
    EXPECT_EQ(run_setup_dialog(remsetta_test::Identity()), 0) << c.how;
    EXPECT_TRUE(person.done()) << c.how;
    EXPECT_EQ(remsetta_test::Read(L"PortForStandAloneSolver"), L"") << c.how;
  }
}
