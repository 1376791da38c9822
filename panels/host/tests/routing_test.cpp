// The keyboard hook base's shortcut forwarding through injected keys, the UI resource switch's
// nesting, and the refresh state a data-source change gives the toolbar.
#include <gtest/gtest.h>

#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "panels/host/hooks.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/parameters_plot.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "platform/uitest/uitest.h"

namespace {

constexpr UINT kKeyF5 = 0x74;

class Recorder : public tabrix::KeystrokeWindowBase {
 public:
  Recorder() : tabrix::KeystrokeWindowBase(Options{true}) {}
  std::vector<WPARAM> forwarded;
  LRESULT ForwardToFocus(UINT message, WPARAM wp, LPARAM) override {
    if (message == WM_KEYDOWN) forwarded.push_back(wp);
    return 0;
  }
};

class KeyRouting : public ui::test::Desktop {};

TEST_F(KeyRouting, ShortcutsReachTheFocusedWindow) {
  RegisterClass(L"TabrixKeyTarget", DefWindowProcW);
  HWND target = CreateWindowExW(0, L"TabrixKeyTarget", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
  SetFocus(target);
  {
    Recorder recorder;
    ASSERT_TRUE(tabrix::CGlobalWindowHook<2>::Installed());
    auto press = [](std::initializer_list<UINT> held, UINT key, bool repeat = false) {
      for (UINT k : held) platform::winapi::InjectKey(k, true);
      platform::winapi::InjectKey(key, true, repeat);
      platform::winapi::InjectKey(key, false);
      for (UINT k : held) platform::winapi::InjectKey(k, false);
      ui::test::Pump();
    };
    press({VK_CONTROL, VK_SHIFT}, 'C');
    EXPECT_EQ(recorder.forwarded, (std::vector<WPARAM>{'C'})) << "Ctrl+Shift+C: the Ctrl rule";
    recorder.forwarded.clear();
    press({VK_CONTROL}, 'B');
    EXPECT_TRUE(recorder.forwarded.empty()) << "Ctrl+B: not handled, the Shift rule not tried";
    press({VK_SHIFT}, kKeyF5);
    EXPECT_FALSE(recorder.forwarded.empty());
    EXPECT_EQ(recorder.forwarded.front(), static_cast<WPARAM>(kKeyF5));
    recorder.forwarded.clear();
    press({}, 'A');
    EXPECT_TRUE(recorder.forwarded.empty()) << "no modifier: nothing";
  }
  EXPECT_FALSE(tabrix::CGlobalWindowHook<2>::Installed()) << "the last window's going removes the hook";
  DestroyWindow(target);
}

TEST(UIResources, OnlyTheOutermostLeaveRestores) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  LeaveUIResources();  // without an enter: nothing changes
  EXPECT_EQ(UIResourceDepth(), 0);
  SetUIResourceLibraryPath(L"Pathora.dll");
  const HINSTANCE own = mfc::AfxGetModuleState()->m_hCurrentResourceHandle;
  ASSERT_TRUE(EnterUIResources());
  const HINSTANCE library = GetUIResourceLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(mfc::AfxGetModuleState()->m_hCurrentResourceHandle, library);
  {
    UIResourceScope inner;
    EXPECT_EQ(UIResourceDepth(), 2);
  }
  EXPECT_EQ(mfc::AfxGetModuleState()->m_hCurrentResourceHandle, library) << "an inner leave keeps the switch";
  LeaveUIResources();
  EXPECT_EQ(mfc::AfxGetModuleState()->m_hCurrentResourceHandle, own);
  // The library has none of the panel host's strings: its own pack stands in.
  EXPECT_EQ(std::wstring(LoadModuleString(5128).GetString()), L"Stop the calculation?");
  FreeUIResourceLibrary();
  SetUIResourceLibraryPath(L"");
}

TEST(RefreshToolbar, DataChangesEnableRefreshUntilContentUpdates) {
  CMVToolBarRefresh bar(0);
  mfc::CCmdUI ui;
  ui.m_nID = 16045;
  bar.UpdateCommandUI(&ui);
  bar.OnDataChanged();
  EXPECT_TRUE(bar.refreshNeeded);
  bar.OnContentUpdated();
  EXPECT_FALSE(bar.refreshNeeded);
  mfc::CString text;
  ASSERT_TRUE(bar.GetButtonText(16045, text));
  EXPECT_EQ(std::wstring(text.GetString()), L"Refresh\nRead the results again");
}

/// A host object that is a parameters plot whose cursor stands at 2.5 s.
class CursorPlot : public IZNQParametersPlot,
                   public CZNQAPIBaseClass<CursorPlot>,
                   public boost::enable_shared_from_this<CursorPlot> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQParametersPlot>(request); }
  void FormatValue(double value, int mode, CZNQString& unitText, CZNQString& valueText) override {
    formatted = value;
    modes.push_back(mode);
    unitText = L"s";
    valueText = value == 2.5 ? L"t = 2.5 s" : L"?";
  }
  double GetCurrentValue() override { return 2.5; }
  double formatted = 0;
  std::vector<int> modes;
};

/// A host object that is no plot.
class NoPlot : public IZNQUnknown {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
};

// The time-history button names the plot's current value as the plot formats it; over any other
// host object, and without a frame, only its own text.
TEST(ParamsToolbar, TheTimeHistoryButtonCarriesThePlotsCurrentValue) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  const std::wstring own = LoadModuleString(5059).GetString();
  ASSERT_FALSE(own.empty());
  auto plot = boost::make_shared<CursorPlot>();
  struct Case {
    const char* what;
    boost::shared_ptr<IZNQUnknown> host;
    bool framed;
    std::wstring text;
  } cases[] = {{"a parameters plot", plot, true, own + L"t = 2.5 s"},
               {"another host object", boost::make_shared<NoPlot>(), true, own},
               {"no frame", plot, false, own}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ITabrixCtrl::InitializeData record;
    record.hostObject = c.host;
    CTabrixFrame frame(nullptr, PanelRecord{}, nullptr, record);
    CMVParamsToolBar bar;
    if (c.framed) bar.owner = &frame;
    mfc::CString text;
    ASSERT_TRUE(bar.GetButtonText(5059, text));
    EXPECT_EQ(std::wstring(text.GetString()), c.text);
  }
  EXPECT_EQ(plot->formatted, 2.5);
  EXPECT_EQ(plot->modes, std::vector<int>{1});
}

}  // namespace
