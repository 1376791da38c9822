// The image-list control: a vertical strip of thumbnails of picture files that the host adds by
// path. Deleting pictures deletes their files, so the user confirms first; the reader is chosen
// by the file's content (JPEG, PNG, BMP, GIF), never by its name.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/control_base.h"
#include "controls/controls_internal.h"
#include "controls/internal/control_ids.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/winapi/modal.h"

namespace widgora {
namespace {

constexpr int kThumb = 82, kCell = 84;
constexpr UINT kMenuDelete = 226, kMenuDeleteAll = 227;

enum class PictureKind { kUnknown, kJpeg, kPng, kBmp, kGif };

PictureKind SniffPicture(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(platform::ToUtf8(path)), std::ios::binary);
  unsigned char b[8] = {};
  in.read(reinterpret_cast<char*>(b), 8);
  const auto n = in.gcount();
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureKind::kJpeg;
  if (n >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return PictureKind::kPng;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return PictureKind::kBmp;
  if (n >= 4 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') return PictureKind::kGif;
  return PictureKind::kUnknown;
}

}  // namespace

/// The fitted rectangle of a width x height picture inside the 82 x 82 thumbnail.
RECT FitThumbnail(int width, int height) {
  const float r = static_cast<float>(height) / static_cast<float>(width);
  if (width < height) {
    const int w = static_cast<int>(kThumb / r);
    const int x = (kThumb - w) / 2;
    return RECT{x, 1, x + w, 1 + kThumb};
  }
  const int h = static_cast<int>(kThumb * r);
  const int y = (kThumb - h) / 2;
  return RECT{1, y, 1 + kThumb, y + h};
}

namespace {

class ImageListCtrl final : public WidgoraControl {
 public:
  ImageListCtrl()
      : WidgoraControl({&clsid::kImageListCtrl, &iid::kImageListCtrlEvents, L"TEQImageList Control"}) {}
  GdiplusUser gdiplus_;
  ~ImageListCtrl() override {
    if (images_) ImageList_Destroy(images_);
  }
  const platform::com::DispatchTable* DispatchMembers() const override;

  HWND list_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::vector<std::wstring> paths_;
  std::wstring no_image_, delete_text_ = L"Delete", delete_all_text_ = L"Delete all";

  int Count() const { return list_ ? static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)) : 0; }

  bool AddImage(const std::wstring& path) {
    if (SniffPicture(path) == PictureKind::kUnknown) return false;
    Gdiplus::Bitmap picture(path.c_str());
    if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0 || picture.GetHeight() == 0)
      return false;
    HBITMAP source = nullptr;
    if (picture.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &source) != Gdiplus::Ok || !source)
      return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kCell;
    bmi.bmiHeader.biHeight = kCell;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dst = CreateCompatibleDC(screen), src = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HBITMAP cell = CreateDIBSection(dst, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = cell != nullptr;
    if (ok) {
      HGDIOBJ od = SelectObject(dst, cell), os = SelectObject(src, source);
      RECT area{0, 0, kThumb, kThumb};
      FillRect(dst, &area, GetSysColorBrush(COLOR_WINDOW));
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
      HGDIOBJ op = SelectObject(dst, pen);
      HGDIOBJ ob = SelectObject(dst, GetStockObject(WHITE_BRUSH));
      Rectangle(dst, 0, 0, kCell, kCell);
      SelectObject(dst, ob);
      SelectObject(dst, op);
      DeleteObject(pen);
      last_fit_ = FitThumbnail(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()));
      ok = StretchBlt(dst, last_fit_.left, last_fit_.top, last_fit_.right - last_fit_.left,
                      last_fit_.bottom - last_fit_.top, src, 0, 0, static_cast<int>(picture.GetWidth()),
                      static_cast<int>(picture.GetHeight()), SRCCOPY) != FALSE;
      SelectObject(src, os);
      SelectObject(dst, od);
    }
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(source);
    if (!ok) {
      if (cell) DeleteObject(cell);
      return false;
    }
    if (!images_) {
      images_ = ImageList_Create(kCell, kCell, ILC_COLOR24, 0, 1);
      if (!images_) {
        DeleteObject(cell);
        return false;
      }
      ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
    }
    ImageList_AddMasked(images_, cell, RGB(0, 0, 0));
    DeleteObject(cell);
    const int k = Count();
    LVITEMW item{};
    item.mask = LVIF_IMAGE | LVIF_TEXT;
    item.iItem = k;
    item.iImage = k;
    item.pszText = const_cast<LPWSTR>(L"");
    ::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    paths_.push_back(path);
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, k, TRUE);
    ArrangeIcons();
    return true;
  }

  void ArrangeIcons() {
    int y = 5;
    for (int i = 0; i < Count(); ++i) {
      ::SendMessageW(list_, LVM_SETITEMPOSITION, i, MAKELPARAM(0, y));
      y += kCell + 5;
    }
    ::InvalidateRect(list_, nullptr, TRUE);
  }

  void RemoveLast(int image) {
    if (images_) ImageList_Remove(images_, image);
    ::SendMessageW(list_, LVM_DELETEITEM, Count() - 1, 0);
  }

  bool RemoveMissing() {
    if (paths_.empty()) return false;
    for (int i = static_cast<int>(paths_.size()) - 1; i >= 0; --i) {
      std::error_code ec;
      if (!std::filesystem::exists(
              std::filesystem::path(platform::ToUtf8(paths_[static_cast<std::size_t>(i)])), ec)) {
        RemoveLast(i);
        paths_.erase(paths_.begin() + i);
      }
    }
    if (paths_.empty()) ClearAll(false);
    return true;
  }

  /// Empties the list; with deleteFiles the files go from disk too.
  void ClearAll(bool deleteFiles) {
    if (deleteFiles)
      for (const auto& p : paths_) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(platform::ToUtf8(p)), ec);
      }
    paths_.clear();
    ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    if (images_) {
      ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
      ImageList_Destroy(images_);
      images_ = nullptr;
    }
    ::InvalidateRect(list_, nullptr, TRUE);
  }

  /// Asks before files are deleted from disk.
  bool ConfirmDelete(bool all) {
    const wchar_t* text = all ? L"Delete all pictures of the list from the disk?"
                              : L"Delete the selected pictures from the disk?";
    return MessageBoxW(m_hWnd, text, L"Pictures", MB_YESNO | MB_ICONQUESTION) == IDYES;
  }

  void DeleteSelected() {
    if (Count() == 0) return;
    std::vector<int> selected;
    for (int i = 0; i < Count(); ++i)
      if (::SendMessageW(list_, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED) selected.push_back(i);
    if (selected.empty() || !ConfirmDelete(false)) return;
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      const int i = *it;
      RemoveLast(i);
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(platform::ToUtf8(paths_[static_cast<std::size_t>(i)])),
                              ec);
      paths_.erase(paths_.begin() + i);
    }
    RemoveMissing();
    ArrangeIcons();
    if (paths_.empty()) ClearAll(false);
  }

  void DeleteAll() {
    if (paths_.empty() || !ConfirmDelete(true)) return;
    ClearAll(true);
  }

  RECT last_fit_{};

 protected:
  bool CreateParts() override {
    static const bool controls = [] {
      const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
      return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)controls;
    list_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"ImageListDlg",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS, 20, 20,
                              90, 150, m_hWnd, reinterpret_cast<HMENU>(12), nullptr, nullptr);
    if (!list_) return false;
    SetWindowSubclass(list_, &ImageListCtrl::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
    return true;
  }
  void LayoutParts(int w, int h) override {
    if (list_) ::MoveWindow(list_, 0, 0, w, h, TRUE);
  }
  bool OnChildMessage(UINT msg, WPARAM, LPARAM lp, LRESULT* result) override {
    if (msg == WM_WINDOWPOSCHANGING) {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
      if (!(wp->flags & SWP_NOSIZE) && wp->cy > 0 && wp->cy < 60) wp->cy = 60;
      *result = 0;
      return false;  // the framework still sees it
    }
    return false;
  }

 private:
  static LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* c = reinterpret_cast<ImageListCtrl*>(ref);
    switch (msg) {
      case WM_KEYDOWN:
        if (wp == VK_DELETE) c->DeleteSelected();
        return 0;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK: {
        if (c->Count() == 0) return 0;
        // The list's own right-button handling waits for the button to come up; the menu opens
        // on the press instead.
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kMenuDelete, c->delete_text_.c_str());
        AppendMenuW(menu, MF_STRING, kMenuDeleteAll, c->delete_all_text_.c_str());
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ::ClientToScreen(h, &p);
        const UINT cmd =
            static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x, p.y, 0, h, nullptr));
        DestroyMenu(menu);
        if (cmd == kMenuDelete)
          c->DeleteSelected();
        else if (cmd == kMenuDeleteAll)
          c->DeleteAll();
        return 0;
      }
      case WM_KILLFOCUS:
        return 0;
      case WM_ERASEBKGND: {
        const LRESULT r = DefSubclassProc(h, msg, wp, lp);
        if (c->Count() == 0 && !c->no_image_.empty()) {
          RECT rc;
          ::GetClientRect(h, &rc);
          SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
          DrawTextW(reinterpret_cast<HDC>(wp), c->no_image_.c_str(), -1, &rc,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return r;
      }
      case WM_NCDESTROY:
        RemoveWindowSubclass(h, &ImageListCtrl::ListProc, 1);
        c->list_ = nullptr;
        break;
      default:
        break;
    }
    return DefSubclassProc(h, msg, wp, lp);
  }
};

const platform::com::DispatchTable* ImageListCtrl::DispatchMembers() const {
  using C = ImageListCtrl;
  static const platform::com::DispatchTable table{
      {1, L"AddImageFromFile", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         std::wstring path;
         if (!DispText(p, 0, &path)) return DISP_E_BADPARAMCOUNT;
         if (!c->list_) return RetBool(r, false), S_OK;
         c->AddImage(path);
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL, {{VT_BSTR, L"filename"}}}},
      {2, L"ReturnFileName", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         long i = 0;
         if (!DispLong(p, 0, &i)) return DISP_E_BADPARAMCOUNT;
         if (i < 0) return E_INVALIDARG;
         if (r) VariantInit(r);
         if (static_cast<std::size_t>(i) >= c->paths_.size()) {
           if (r) {
             r->vt = VT_BSTR;
             r->bstrVal = nullptr;
           }
           return S_OK;
         }
         return RetText(r, c->paths_[static_cast<std::size_t>(i)]), S_OK;
       },
       {VT_BSTR, {{VT_I4, L"NameIndex"}}}},
      {3, L"ReturnItemCount", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         return RetLong(r, ControlOf<C>(self)->Count()), S_OK;
       },
       {VT_I4}},
      {4, L"SetNewNames", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (!c->list_) return RetBool(r, false), S_OK;
         VARIANT* out = nullptr;
         if (p->cArgs > 0 && (p->rgvarg[p->cArgs - 1].vt & VT_BYREF)) out = p->rgvarg[p->cArgs - 1].pvarVal;
         if (out && !c->paths_.empty()) {
           SAFEARRAYBOUND b{static_cast<ULONG>(c->paths_.size()), 0};
           SAFEARRAY* a = SafeArrayCreate(VT_BSTR, 1, &b);
           for (LONG i = 0; i < static_cast<LONG>(c->paths_.size()); ++i) {
             BSTR s = SysAllocString(c->paths_[static_cast<std::size_t>(i)].c_str());
             SafeArrayPutElement(a, &i, s);
             SysFreeString(s);
           }
           out->vt = VT_ARRAY | VT_BSTR;
           out->parray = a;
         }
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL, {{VT_VARIANT | VT_BYREF, L"names"}}}},
      {5, L"RefreshImageList", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         return RetBool(r, c->list_ && c->RemoveMissing()), S_OK;
       },
       {VT_BOOL}},
      {6, L"CleanImageList", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (!c->list_) return RetBool(r, false), S_OK;
         c->ClearAll(false);
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL}},
      {7, L"SetNoImageStr", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         DispText(p, 0, &ControlOf<C>(self)->no_image_);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}}}},
      {8, L"SetDeleteStr", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         DispText(p, 0, &ControlOf<C>(self)->delete_text_);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}}}},
      {9, L"SetDeleteAllStr", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         DispText(p, 0, &ControlOf<C>(self)->delete_all_text_);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}}}},
      // For tests: the list window and the fitted rectangle of the last picture added.
      {100, L"ListWindow", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<C>(self)->list_);
         }
         return S_OK;
       }},
      {101, L"LastFit", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         const RECT f = ControlOf<C>(self)->last_fit_;
         return RetText(r, std::to_wstring(f.left) + L"," + std::to_wstring(f.top) + L"," +
                               std::to_wstring(f.right - f.left) + L"," + std::to_wstring(f.bottom - f.top)),
                S_OK;
       }},
  };
  return &table;
}

}  // namespace

HRESULT CreateImageList(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ImageListCtrl>(outer, riid, ppv);
}

}  // namespace widgora
