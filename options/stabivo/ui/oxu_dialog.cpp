// The module's dialog base.
#include "options/stabivo/ui/oxu_dialog.h"

#include "platform/core/core_interfaces.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

namespace stabivo {

int DialogIconSize(int smallIconWidth) {
  for (int size : {16, 18, 20, 24, 32, 40, 48, 64, 96, 128})
    if (size >= smallIconWidth) return size;
  return 128;  // wider than any picture kept: the largest
}

BOOL COXUDialog::OnInitDialog() {
  SetDialogIcon();
  return mfc::CDialog::OnInitDialog();
}

void COXUDialog::SetDialogIcon() {
  auto* system = platform::core::ZNQInstance();
  auto application = system ? system->GetApplication() : nullptr;
  auto host = application ? application->GetCADHost() : nullptr;
  if (!host) return;
  const int kind = host->GetCADKind();
  const wchar_t* name = application->GetProductCode() == 0 ? L"IDB_DB_ROOT" : L"IDB_DB_OXU";
  const int size = DialogIconSize(GetSystemMetrics(SM_CXSMICON));
  const std::wstring resource = znq_res::FindBitmapNameRC(name, kind, size);
  HMODULE library = znq_res::GetBitmapsResDLL();
  HRSRC found = library ? FindResourceW(library, resource.c_str(), L"PNG") : nullptr;
  const DWORD bytes = found ? SizeofResource(library, found) : 0;
  HGLOBAL loaded = bytes ? LoadResource(library, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return;
  // The imaging layer runs only while the picture is decoded.
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return;
  HICON made = nullptr;
  {
    Gdiplus::Bitmap bitmap(static_cast<const std::uint8_t*>(data), bytes);
    if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetHICON(&made) != Gdiplus::Ok) made = nullptr;
  }
  Gdiplus::GdiplusShutdown(token);
  if (!made) return;
  m_icon.reset(made, [](HICON icon) { DestroyIcon(icon); });
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
}

}  // namespace stabivo
