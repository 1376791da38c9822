// The coordinate-system picker: it lists the model's systems, tells its handlers of a pick the
// user makes (and no more after a handler's token is dropped), selects by name and leaves its
// parent as it found it.
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "platform/comctl/comctl.h"
#include "platform/host/coord_sys_picker.h"
#include "platform/uitest/uitest.h"

namespace {

class System : public IZNQCoordSys {
 public:
  explicit System(std::wstring n) : name(std::move(n)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  CZNQString GetName() override { return CZNQString(name.c_str()); }
  std::wstring name;
};

class Model : public IZNQCoordSysSource {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  std::vector<boost::shared_ptr<IZNQCoordSys>> GetCoordSystems() override { return systems; }
  std::vector<boost::shared_ptr<IZNQCoordSys>> systems{boost::make_shared<System>(L"Base"),
                                                       boost::make_shared<System>(L"Fan axis")};
};

class Picker : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    RegisterClass(L"PickerParent", DefWindowProcW);
    parent = ::CreateWindowExW(0, L"PickerParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(parent);
    Desktop::TearDown();
  }
  /// The user picks entry `at` of the list.
  static void PickEntry(HWND list, int at) {
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
  }
  HWND parent = nullptr;
};

TEST_F(Picker, ListsPicksAndSelectsByName) {
  auto model = boost::make_shared<Model>();
  auto picker = znq_controls::CreateCoordSysSelectionCtrl(boost::any(parent),
                                                          boost::any(boost::shared_ptr<IZNQCoordSysSource>(model)), {});
  ASSERT_TRUE(picker);
  HWND list = picker->GetWindow();
  ASSERT_EQ(::GetParent(list), parent);
  EXPECT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(picker->GetSelection());
  int calls = 0;
  auto token = picker->AddSelectionHandler([&] { ++calls; });
  PickEntry(list, 1);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(picker->GetSelection());
  EXPECT_EQ(picker->GetSelection()->GetName().str(), L"Fan axis");
  // Selecting by name is no pick of the user's: the handler hears nothing.
  picker->Select(boost::make_shared<System>(L"Base"));
  EXPECT_EQ(picker->GetSelection()->GetName().str(), L"Base");
  picker->Select(nullptr);
  EXPECT_FALSE(picker->GetSelection());
  EXPECT_EQ(calls, 1);
  // A dropped token ends the handler.
  token.reset();
  PickEntry(list, 0);
  EXPECT_EQ(calls, 1);
  // Placed and hidden as asked; gone with the picker, its parent's messages as before.
  picker->SetRect(RECT{10, 20, 110, 40});
  RECT r{};
  ::GetWindowRect(list, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  picker->Show(false);
  EXPECT_FALSE(::IsWindowVisible(list));
  picker.reset();
  EXPECT_FALSE(::IsWindow(list));
  EXPECT_EQ(::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(0x7C51, CBN_SELCHANGE), 0), 0);
}

TEST_F(Picker, NeedsAParentWindowAndListsNothingWithoutAModel) {
  EXPECT_FALSE(znq_controls::CreateCoordSysSelectionCtrl(boost::any(), {}, {}));
  auto picker = znq_controls::CreateCoordSysSelectionCtrl(boost::any(parent), boost::any(42), {});
  ASSERT_TRUE(picker);
  EXPECT_EQ(::SendMessageW(picker->GetWindow(), CB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(picker->GetSelection());
}

}  // namespace
