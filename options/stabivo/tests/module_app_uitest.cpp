// The module's application object and control site: the resource library found through the
// product's module path (or the warning and the module's own resources), and grid controls
// made inside the module's activation context with a box for each failure.
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/ui/app.h"
#include "options/stabivo/ui/control_site.h"
#include "platform/base/build_dirs.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/host/button_pictures.h"
#include "platform/mfc/module_state.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"

namespace stabivo {
namespace module_app_test {

// Checks how the module takes up and gives back things that are global to the process: the
// resource handle, the activation context, the control factory and the installed product
// functions. The product side is a stub that answers with a path chosen by the test and logs which
// module was asked for. Message boxes are captured as texts, and controls are made by lambdas that
// note whether a context was active at that moment. Most tests compare the global state before,
// during and after the call. The last test compares a cell picture pixel by pixel with a button
// drawn by its own helpers.
struct Functions : public tarnwell_test::ProductFunctionsStub {
  std::wstring resourcePath;
  std::vector<std::wstring> asked;
  long GetModulePath(const std::wstring& module, std::wstring& path) override {
    asked.push_back(module);
    path = resourcePath;
    return 0;
  }
  std::wstring VersionText() override { return L"2026"; }
  std::wstring ProductName() override { return L"Flow Studio 1"; }
};

// Puts the stub in place as the product's functions for one test. The previous interface must come
// back in TearDown, because the stub is a member and is destroyed with the fixture.
class ModuleApp : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::core::SetProductDependentFunctionsInterface(&functions_); }
  void TearDown() override { platform::core::SetProductDependentFunctionsInterface(previous_); }
  Functions functions_;
  platform::core::IZNQProductDependentFunctions* previous_ = nullptr;
};

TEST_F(ModuleApp, TheResourceLibraryServesWhileTheModuleIsAttached) {
  // The path of a real resource library from the build, so loading it succeeds.
  functions_.resourcePath = platform::FromUtf8(STABIVO_RESOURCE_MODULE);
  stabivo_test::CapturedBoxes boxes;
  const HINSTANCE before = mfc::AfxGetResourceHandle();
  CQjConvergenceApp app;
  EXPECT_TRUE(app.InitInstance());
  // Asked exactly once, and by the bare file name; the product supplies the directory.
  EXPECT_EQ(functions_.asked, std::vector<std::wstring>{L"QjConvergenceRes.dll"});
  ASSERT_NE(app.resourceLibrary(), nullptr);
  // From here on, resource lookups through the module state go to the library and not to the
  // module.
  EXPECT_EQ(mfc::AfxGetResourceHandle(), app.resourceLibrary());
  // The library carries the module's dialogs and its manifest.
  EXPECT_NE(FindResourceW(app.resourceLibrary(), MAKEINTRESOURCEW(ocx_context::kManifestId), ocx_context::kManifestType),
            nullptr);
  EXPECT_TRUE(boxes.texts.empty());
  app.ExitInstance();
  // ExitInstance has to restore the old handle as well as unload the library; otherwise later
  // lookups would use a library that is gone.
  EXPECT_EQ(mfc::AfxGetResourceHandle(), before);
  EXPECT_EQ(app.resourceLibrary(), nullptr);
}

TEST_F(ModuleApp, AMissingResourceLibraryIsToldAndTheModulesOwnResourcesServe) {
  functions_.resourcePath = L"/nonexistent/QjConvergenceRes.dll";
  stabivo_test::CapturedBoxes boxes;
  const HINSTANCE before = mfc::AfxGetResourceHandle();
  CQjConvergenceApp app;
  // A missing library is no failure: start-up succeeds, with one warning and an unchanged resource
  // handle.
  EXPECT_TRUE(app.InitInstance());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"Resource *.dll is not loaded.Default resources will be used");
  EXPECT_EQ(mfc::AfxGetResourceHandle(), before);
  app.ExitInstance();
  EXPECT_EQ(mfc::AfxGetResourceHandle(), before);
}

// A plain test without the fixture, because it needs the interface to be null. With nobody to ask
// for a path, the application starts silently, unlike the case of a path that does not load.
TEST(ModuleAppAlone, WithoutTheProductsFunctionsNothingIsLoadedAndNothingTold) {
  auto* previous = platform::core::SetProductDependentFunctionsInterface(nullptr);
  stabivo_test::CapturedBoxes boxes;
  const HINSTANCE before = mfc::AfxGetResourceHandle();
  CQjConvergenceApp app;
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.resourceLibrary(), nullptr);
  EXPECT_EQ(mfc::AfxGetResourceHandle(), before);
  EXPECT_TRUE(boxes.texts.empty());
  app.ExitInstance();
  platform::core::SetProductDependentFunctionsInterface(previous);
}

TEST(ControlSite, ControlsAreMadeInsideTheModulesContext) {
  stabivo_test::CapturedBoxes boxes;
  ocx_context::COleControlSiteContextAware site;
  bool active = false;
  // An arbitrary value that is passed through and compared, not used as a window.
  const HWND made = reinterpret_cast<HWND>(0x1234);
  auto create = [&](HWND, const platform::resources::ControlTemplate&, RECT) {
    // Sampled within the callback, since the context exists only for the duration of
    // CreateControl.
    active = ocx_context::ActiveActCtx() != nullptr;
    return made;
  };
  EXPECT_EQ(site.CreateControl(create, nullptr, {}, RECT{}), made);
  EXPECT_TRUE(active) << "the module's manifest makes a context";
  EXPECT_EQ(ocx_context::ActiveActCtx(), nullptr) << "and it ends with the creation";
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(ControlSite, AModuleWithoutManifestWarnsOncePerControlAndStillCreates) {
  stabivo_test::CapturedBoxes boxes;
  ocx_context::COleControlSiteContextAware site;
  // Points the site at the module that contains FindResourceW, whose resources lack the manifest
  // looked for, so creating the context fails.
  site.module = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&FindResourceW));
  int created = 0;
  auto create = [&](HWND, const platform::resources::ControlTemplate&, RECT) {
    ++created;
    EXPECT_EQ(ocx_context::ActiveActCtx(), nullptr);
    return reinterpret_cast<HWND>(0x1);
  };
  site.CreateControl(create, nullptr, {}, RECT{});
  site.CreateControl(create, nullptr, {}, RECT{});
  // The context is optional: both controls are made without one, and each attempt brings its own
  // warning.
  EXPECT_EQ(created, 2);
  ASSERT_EQ(boxes.texts.size(), 2u);
  // The box joins the system's text for the error, the caller's phrase and the number; 1814 is the
  // system error for a resource name that is not found.
  EXPECT_EQ(boxes.texts[0], ocx_context::ErrorText(ocx_context::kErrorNameNotFound) +
                                L" context creation error. Error number 1814");
}

TEST(ControlSite, AContextEndsAlsoWhenTheCreationThrows) {
  ocx_context::COleControlSiteContextAware site;
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto create = [](HWND, const platform::resources::ControlTemplate&, RECT) -> HWND {
    throw std::runtime_error("no control");
  };
  EXPECT_THROW(site.CreateControl(create, nullptr, {}, RECT{}), std::runtime_error);
  // The context must be left during unwinding too, or it would stay active for whatever runs next
  // on the thread.
  EXPECT_EQ(ocx_context::ActiveActCtx(), nullptr);
}

TEST(ControlSite, WhileADialogIsMadeItsHostedControlsGoThroughTheSite) {
  const auto before = platform::winapi::GetControlFactory();
  bool active = false;
  // Serves as the container's own factory. The scope below has to wrap it, so it is installed
  // first.
  platform::winapi::SetControlFactory([&](HWND, const platform::resources::ControlTemplate&, RECT) {
    active = ocx_context::ActiveActCtx() != nullptr;
    return reinterpret_cast<HWND>(0x2);
  });
  {
    ocx_context::ControlSiteScope scope;
    // The value 0x2 shows that the wrapped factory was still called, and the flag that it ran
    // inside the context.
    EXPECT_EQ(platform::winapi::GetControlFactory()(nullptr, {}, RECT{}), reinterpret_cast<HWND>(0x2));
    EXPECT_TRUE(active);
  }
  // Preset to true, so that the false expected below proves the factory ran again and found no
  // context.
  active = true;
  platform::winapi::GetControlFactory()(nullptr, {}, RECT{});
  EXPECT_FALSE(active) << "outside the dialog's creation the factory is the container's own again";
  // The installed lambda refers to the local flag and must be gone before the test returns.
  platform::winapi::SetControlFactory(before);
}

TEST(ControlSite, ErrorsWithoutSystemTextShowNothing) {
  stabivo_test::CapturedBoxes boxes;
  // The system has no message for this number, so there is no text to show and the box is left
  // out.
  ocx_context::ShowContextError(424242, L"context creation error");
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace module_app_test
}  // namespace stabivo

namespace {
// The picture's pixels, row by row.
std::vector<COLORREF> PixelsOf(IPictureDisp* picture, int width, int height) {
  // Stays empty on failure, so callers must check the size before they compare two results.
  std::vector<COLORREF> pixels;
  IPicture* pic = nullptr;
  if (!picture || FAILED(picture->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) || !pic)
    return pixels;
  OLE_HANDLE handle = 0;
  const HRESULT got = pic->get_Handle(&handle);
  // Releases only the reference taken by QueryInterface. The bitmap handle remains valid because
  // the caller still holds the picture.
  pic->Release();
  if (got != S_OK) return pixels;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HBITMAP>(handle));
  // Pixel (x, y) lands at index y * width + x; a picture of 21 by 20 gives 420 entries.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  // The bitmap belongs to the picture, so it is taken out of the device context before that is
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Draws the reference button with a font of the given height and weight and returns its pixels;
// the picture and the font are freed here.
std::vector<COLORREF> ButtonIn(HWND window, int width, int height, int fontHeight, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = fontHeight;
  lf.lfWeight = weight;
  lf.lfCharSet = 1;  // the default character set
  // The structure was zeroed and the name field has 32 characters, so copying at most 31 keeps the
  // terminator.
  wcsncpy(lf.lfFaceName, L"MS Shell Dlg", 31);
  HFONT font = CreateFontIndirectW(&lf);
  IPictureDisp* picture = CreateThemedButtonBitmap(window, width, height, false, CZNQString(L"..."), font);
  auto pixels = PixelsOf(picture, width, height);
  if (picture) picture->Release();
  DeleteObject(font);
  return pixels;
}
}  // namespace

// The "..." button of a cell is a push button with its dots in a light font of height 8.
TEST(CellPictures, TheEllipsisButtonDrawsItsDotsInALightFontOfHeightEight) {
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const int width = 21, height = 20;
  IPictureDisp* ellipsis = ocx_context::CreateEllipsisPicture(window, width, height);
  ASSERT_NE(ellipsis, nullptr);
  const auto shown = PixelsOf(ellipsis, width, height);
  ellipsis->Release();
  // Without this check two failed pictures, both empty, would count as equal below.
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(width * height));
  EXPECT_EQ(shown, ButtonIn(window, width, height, 8, 300));
  EXPECT_NE(shown, ButtonIn(window, width, height, 18, 700)) << "the font makes a difference to the dots";
  // Without a window to draw for, the result is null and there is nothing to release.
  EXPECT_EQ(ocx_context::CreateEllipsisPicture(nullptr, width, height), nullptr);
  DestroyWindow(window);
}
