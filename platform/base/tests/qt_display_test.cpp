/*
 * Checks which Qt platform choice is left in the environment, and what goes to stderr, for a table
 * of display settings. Each case saves the real variables, sets its own, calls PrepareQtDisplay
 * with stderr captured, and compares the result, the variable and the message. The variables are
 * process-wide state, so they are put back before the next case starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/qt_display.h"

namespace {

// The display variables as a case sets them, put back afterwards.
class DisplayEnv {
 public:
  DisplayEnv() {
    // saved_ runs parallel to kNames, and the destructor pairs them by index. A variable that a
    // case sets must be listed there to be restored.
    for (const char* n : kNames) saved_.push_back(Get(n));
  }
  ~DisplayEnv() {
    for (std::size_t i = 0; i < saved_.size(); ++i) Put(kNames[i], saved_[i]);
  }
  static void Put(const char* name, const std::optional<std::string>& v) {
    // An empty optional removes the variable, while an empty string sets it to "". The "empty
    // DISPLAY" case needs the two kept apart.
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  }
  static std::optional<std::string> Get(const char* name) {
    // The text is copied at once because a later setenv or unsetenv may invalidate the pointer
    // getenv returned.
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

struct DisplayCase {
  const char* what;
  platform::QtDisplayUse use;
  std::optional<std::string> qpa, display, wayland;
  bool ok;
  // Expected QT_QPA_PLATFORM after the call; none means still unset.
  std::optional<std::string> qpaAfter;
  bool message;
};

TEST(PrepareQtDisplay, OffscreenForFilesAMessageForWindows) {
  using U = platform::QtDisplayUse;
  const std::optional<std::string> none;
  const DisplayCase cases[] = {
      {"files, nothing set", U::kDrawsIntoFiles, none, none, none, true, "offscreen", false},
      {"files, a display", U::kDrawsIntoFiles, none, ":5", none, true, "offscreen", false},
      {"files, the user's platform", U::kDrawsIntoFiles, "xcb", ":5", none, true, "xcb", false},
      {"windows, nothing set", U::kInteractive, none, none, none, false, none, true},
      {"windows, empty DISPLAY", U::kInteractive, none, "", "", false, none, true},
      {"windows, X", U::kInteractive, none, ":5", none, true, none, false},
      {"windows, Wayland", U::kInteractive, none, none, "wayland-0", true, none, false},
      {"windows, offscreen asked", U::kInteractive, "offscreen", none, none, true, "offscreen", false},
  };
  for (const DisplayCase& c : cases) {
    // Must come before the Put calls, so that it saves the values from outside the case.
    DisplayEnv keep;
    DisplayEnv::Put("QT_QPA_PLATFORM", c.qpa);
    DisplayEnv::Put("DISPLAY", c.display);
    DisplayEnv::Put("WAYLAND_DISPLAY", c.wayland);
    testing::internal::CaptureStderr();
    const bool ok = platform::PrepareQtDisplay(c.use, "prog");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(DisplayEnv::Get("QT_QPA_PLATFORM"), c.qpaAfter) << c.what;
    if (c.message)
      EXPECT_EQ(err, "prog: no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to draw off screen\n") << c.what;
    else
      EXPECT_EQ(err, "") << c.what;
  }
}

}  // namespace
