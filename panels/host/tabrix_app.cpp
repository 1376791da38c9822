#include "panels/host/tabrix_app.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "panels/host/hooks.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"

namespace {
CTabrixApp the_tabrix_app;
AFX_DLL_APP(the_tabrix_app)
}  // namespace

CTabrixApp& TabrixApp() { return the_tabrix_app; }

BOOL CTabrixApp::InitInstance() {
  const BOOL ok = mfc::CWinApp::InitInstance();
  if (!ok) return ok;
  // The panels' bars, buttons, combos and tips are common controls.
  InitCommonControls();
  SetUIResourceLibraryPath(services::GetPlatformModulePath(L"ZNQ_UI_res.dll").c_str());
  tabrix::CGlobalWindowHook<3>::Install(tabrix::GetMessageHookProc);
  if (auto* functions = platform::core::GetProductDependentFunctionsInterface()) {
    int variant = 0;
    if (functions->GetProductVariant(variant)) colourMode = variant;
  }
  tabrix::ManualOnSizeMessage();
  return ok;
}

int CTabrixApp::ExitInstance() {
  FreeUIResourceLibrary();
  if (tabrix::CGlobalWindowHook<3>::Installed()) tabrix::CGlobalWindowHook<3>::Release();
  return mfc::CWinApp::ExitInstance();
}

HBITMAP LoadLibraryBitmap(const wchar_t* bitmapName, int look, int size) {
  if (!bitmapName || !*bitmapName) return nullptr;
  HMODULE library = znq_res::GetBitmapsResDLL();
  if (!library) return nullptr;
  const std::wstring resource = znq_res::FindBitmapNameRC(bitmapName, look, size);
  HRSRC found = FindResourceW(library, resource.c_str(), L"PNG");
  if (!found) return nullptr;
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(library, found)));
  QImage image = QImage::fromData(
      QByteArray::fromRawData(bytes, static_cast<qsizetype>(SizeofResource(library, found))), "PNG");
  if (image.isNull()) return nullptr;
  if (size > 0 && (image.width() != size || image.height() != size))
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Mostly transparent pixels become the white that the image lists take as their mask.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      line[x] = qAlpha(line[x]) <= 150 ? 0xFFFFFFFFu : (line[x] | 0xFF000000u);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return gdi::BitmapFromPng(reinterpret_cast<const std::uint8_t*>(png.constData()),
                            static_cast<std::size_t>(png.size()), 0xFFFFFF);
}

boost::shared_ptr<IZNQProductUIStyle> GetProductUIStyle() { return platform::core::ProductUIStyle(); }

HBITMAP LoadNamedBitmap(const wchar_t* bitmapName, bool) {
  auto style = GetProductUIStyle();
  if (!style) return nullptr;
  int look = 0, a = 0, b = 0, width = 0, height = 0;
  style->GetCadLook(look, a, b);
  style->GetIconSize(width, height);
  // Opaque or not, the picture lies on white (the toolbars' and buttons' mask colour).
  if (HBITMAP bitmap = LoadLibraryBitmap(bitmapName, look, width > 0 ? width : 16)) return bitmap;
  ::MessageBoxW(nullptr, bitmapName ? bitmapName : L"", L"Can't load bitmap", 0x10);
  return nullptr;
}

bool CTabrixApp::GetStyleColors(int& first, int& second) {
  first = second = 0xFFFFFF;
  auto style = GetProductUIStyle();
  if (!style || colourMode != 2) return false;
  bool split = false;
  style->GetFlag(68, split);
  if (split) {
    style->GetColor(100, first);
    style->GetColor(101, second);
  } else {
    style->GetColor(99, first);
    second = first;
  }
  return true;
}

services::FontRecord CTabrixApp::GetDefaultFontSettings() {
  services::FontRecord record;
  record.faceName = CZNQString(L"Arial");
  record.size = 9;
  if (auto style = GetProductUIStyle()) {
    int colour = 0;
    if (style->GetColor(123, colour)) record.color = static_cast<std::uint32_t>(colour);
  }
  services::ReadResultsFont(record);
  return record;
}

extern "C" long CreateTabrixWith(host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                                 const char16_t* bitmapName, const ITabrixCtrl::InitializeData* data, HWND* panel,
                                 boost::shared_ptr<IZNQUnknown>* exposedObject) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (panel) *panel = nullptr;
  if (!container || !siteName || !bitmapName || !data || !data->hostObject) return znq_result::failed;
  // The host keeps its container alive for as long as its sites.
  boost::shared_ptr<Tabrix::Container> held(container, [](Tabrix::Container*) {});
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(siteName, bitmapName, held, *data, exposed);
  if (exposedObject) *exposedObject = exposed;
  auto control = Tabrix::FindTabrix(siteName, held);
  auto* window = dynamic_cast<CTabrixCtrl*>(control.get());
  if (!window) return znq_result::failed;
  if (panel) *panel = window->m_hWnd;
  return znq_result::ok;
}

extern "C" long CreateTabrixFor(host::IZNQModelViewControlContainerForActiveX* container,
                                const char16_t* siteName, const char16_t* bitmapName,
                                const boost::shared_ptr<IZNQUnknown>* hostObject, HWND* panel) {
  if (panel) *panel = nullptr;
  if (!hostObject || !*hostObject) return znq_result::failed;
  ITabrixCtrl::InitializeData data;
  data.hostObject = *hostObject;
  return CreateTabrixWith(container, siteName, bitmapName, &data, panel, nullptr);
}

extern "C" long CreateTabrix(host::IZNQModelViewControlContainerForActiveX* container,
                             const char16_t* siteName, HWND* panel) {
  // A bare request carries no object to show: no panel answers it.
  return CreateTabrixFor(container, siteName, u"IDB_TAB_STUDY", nullptr, panel);
}
