// The study panel's main toolbar in a narrow task pane: what does not fit goes behind the
// overflow button, the study name stays on the bar.
#include <gtest/gtest.h>

#include "panels/study/study_toolbars.h"
#include "panels/study/tests/panel_fixture.h"
#include "platform/uitest/uitest.h"

using namespace ParametricStudy;

namespace {

// In a 320-pixel task pane the buttons that do not fit go behind the overflow button, and the
// study name stays on the bar, whole, left of it and of the system buttons: laid out, not cut.
TEST_F(StudyPanelTest, InANarrowPaneTheStudyNameStaysReadableBesideTheOverflowButton) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy());
  MainToolbar& bar = frame->MainBar();
  struct Case {
    int width;
    bool whole;  // the name box at its full width
  };
  for (const Case& c : {Case{320, false}, Case{1000, true}, Case{320, false}}) {
    SCOPED_TRACE(c.width);
    frame->Layout(c.width, 480, false);
    ui::test::Pump();
    RECT box;
    GetWindowRect(bar.NameBox(), &box);
    MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_TRUE(IsWindowVisible(bar.NameBox()));
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.right - box.left, 96) << "room for a name";
    if (c.whole) {
      EXPECT_EQ(box.right - box.left, MainToolbar::NameBoxWidth());
    }
    // Left of the overflow button (14 pixels) and of the system buttons.
    RECT close;
    GetWindowRect(bar.SystemButton(5091), &close);
    MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&close), 2);
    EXPECT_LE(box.right + 2 + (c.whole ? 0 : 14), close.left) << "the name is not under the overflow or system buttons";
    // No button shown on the bar lies under the name: a press there finds none but its
    // placeholder.
    const int place = bar.CommandToIndex(41702);
    for (int x = box.left; x < box.right; x += 4) {
      POINT at{x, (box.top + box.bottom) / 2};
      const int hit = static_cast<int>(bar.SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
      if (hit >= 0 && hit != place) {
        ADD_FAILURE() << "a button lies under the name at x " << x;
        break;
      }
    }
  }
}

}  // namespace
