// The options window's icon: the product's picture for the CAD host the core's application
// runs in, at the first picture size that fits the system's small icons; none without an
// application or a CAD host, and the window opens all the same.
#include <gtest/gtest.h>

#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/ui/entry.h"
#include "options/stabivo/ui/options_dlg.h"
#include "options/stabivo/ui/oxu_dialog.h"
#include "platform/comctl/comctl.h"
#include "platform/core/core_interfaces.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace dialog_icon_test {

using ui::test::DialogDriver;
using ui::test::Modal;

// Puts a fake system object in place of the global one and reads the icons off the options window
// while it is open. The icon depends on a chain: the system gives the application, and the
// application gives the CAD host and the product code. The tests vary the code and break the chain
// at the system and at the host. The system object found at the start is kept by the fixture and
// put back in TearDown.
struct Host : platform::core::IZNQCADHostObject {
  int GetCADKind() override { return 0; }
};

struct Application : platform::core::IZNQApplication {
  bool with_host = true;
  int code = 1;
  std::shared_ptr<platform::core::IZNQCADHostObject> GetCADHost() override {
    // Clearing with_host plays an application that runs in no CAD host.
    return with_host ? std::make_shared<Host>() : nullptr;
  }
  int GetProductCode() override { return code; }
};

struct System : platform::core::IZNQSystem {
  std::shared_ptr<Application> application = std::make_shared<Application>();
  int StartPreparedCalculation(const std::wstring&, int, const GUID&, int&,
                               std::shared_ptr<platform::core::IZNQCalculation>&) override {
    return 1;
  }
  std::shared_ptr<platform::core::IZNQApplication> GetApplication() override { return application; }
};

TEST(DialogIcon, SizesFollowTheSmallIconWidth) {
  // The answer is the first picture size not below the width: 17 gives 18 and 25 gives 32. A width
  // of 0 gives the smallest, 16, and anything above 128 stays at 128.
  const std::pair<int, int> cases[] = {{0, 16}, {16, 16}, {17, 18}, {19, 20}, {25, 32}, {33, 40},
                                       {49, 64}, {65, 96}, {97, 128}, {128, 128}, {300, 128}};
  for (const auto& [width, size] : cases) EXPECT_EQ(DialogIconSize(width), size) << width;
}

class OptionsWindowIcon : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    SCoreData::Destroy();
  }
  void TearDown() override {
    // The global pointer is put back before the fixture goes, because it may point at system_,
    // which is a member of the fixture.
    platform::core::SetZNQInstance(previous_);
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  // The icons the window had while it was open (small, big).
  std::pair<HICON, HICON> IconsWhileOpen() {
    // The handles are read inside the script because the window is gone once the modal call
    // returns. Afterwards they serve only to be compared with each other and with null, not to
    // draw with.
    std::pair<HICON, HICON> icons{};
    Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
      icons.first = reinterpret_cast<HICON>(SendMessageW(d.hwnd(), WM_GETICON, ICON_SMALL, 0));
      icons.second = reinterpret_cast<HICON>(SendMessageW(d.hwnd(), WM_GETICON, ICON_BIG, 0));
      d.Click(IDCANCEL);
    });
    // The script cancels the dialog, hence the expected false.
    EXPECT_FALSE(RunConvOptionsDlgModal(std::make_shared<stabivo_test::FakeProject>(), false, {}));
    Modal().VerifyAndReset();
    return icons;
  }
  DWORD cookie_ = 0;
  System system_;
  // Taken when the fixture is built, before a test body can set a system of its own.
  platform::core::IZNQSystem* previous_ = platform::core::ZNQInstance();
};

TEST_F(OptionsWindowIcon, TheProductsPictureBecomesTheSmallAndLargeIcon) {
  platform::core::SetZNQInstance(&system_);
  // Each code gets a newly opened window, so the icon of the first pass cannot stand in for that
  // of the second.
  for (int code : {0, 1}) {
    system_.application->code = code;
    const auto [small, big] = IconsWhileOpen();
    EXPECT_NE(small, nullptr) << "product code " << code;
    EXPECT_EQ(small, big) << "one icon for both";
  }
}

TEST_F(OptionsWindowIcon, WithoutAnApplicationOrACadHostTheWindowHasNoIconOfItsOwn) {
  platform::core::SetZNQInstance(nullptr);
  EXPECT_EQ(IconsWhileOpen().first, nullptr);
  platform::core::SetZNQInstance(&system_);
  // The system and its application are back, so the missing host alone must be enough to leave the
  // window without an icon.
  system_.application->with_host = false;
  EXPECT_EQ(IconsWhileOpen().first, nullptr);
}

}  // namespace dialog_icon_test
}  // namespace stabivo
