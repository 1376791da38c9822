/*
 * Finds the DemoField, DemoButton and DemoLabel windows below a root by a recursive walk and
 * subclasses them to give them their behaviour. A button's click goes to its parent as WM_COMMAND;
 * where that parent is the subclassed #32770 root, IDOK or IDCANCEL destroys it. A field's text
 * lives in the window itself and is read afresh for each character.
 */
#include "tools/ui-present/text_input.h"

#include <cstring>
#include <cwchar>
#include <iostream>

#include "platform/base/text.h"
#include "platform/winapi/modal.h"

namespace uipresent {

namespace {

constexpr UINT kBmClick = 0x00F5;

std::wstring Text(HWND h) {
  // The extra character takes the null GetWindowTextW writes; the resize then cuts the string to
  // the count it returns.
  std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(static_cast<std::size_t>(GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
  return t;
}

LRESULT CALLBACK FieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_GETDLGCODE:
      // Without DLGC_WANTCHARS the dialog's keyboard handling could take a typed letter as a
      // mnemonic.
      return DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lp)) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      break;
    case WM_CHAR: {
      std::wstring t = Text(h);
      const auto ch = static_cast<wchar_t>(wp);
      if (ch == 3) {  // Ctrl+C
        SetLayerClipboardText(t);
        return 0;
      }
      // Edits happen at the end of the text: pasting "cd" into "ab" gives "abcd". Backspace in an
      // empty field falls through to the last branch and changes nothing.
      if (ch == 22)  // Ctrl+V
        t += LayerClipboardText();
      else if (ch == 8 && !t.empty())
        t.pop_back();
      else if (ch >= 32)
        t += ch;
      else
        return 0;
      SetWindowTextW(h, t.c_str());
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

LRESULT CALLBACK LabelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;  // a mnemonic on a label focuses the next control
  return DefSubclassProc(h, msg, wp, lp);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_LBUTTONUP:
    case kBmClick:
      // The send is synchronous, and the parent may destroy this button while handling it, so h is
      // not used afterwards.
      SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(h));
      return 0;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

LRESULT CALLBACK DialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    std::cout << "ui-present: dialog ended with " << LOWORD(wp) << std::endl;
    DestroyWindow(h);
    return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

void Walk(HWND parent) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[64];
    GetClassNameW(c, cls, 64);
    // Subclassing again with the same procedure and id replaces the entry, so a repeated walk does
    // not stack handlers.
    if (std::wcscmp(cls, L"DemoField") == 0) SetWindowSubclass(c, FieldProc, 1, 0);
    if (std::wcscmp(cls, L"DemoButton") == 0) SetWindowSubclass(c, ButtonProc, 1, 0);
    if (std::wcscmp(cls, L"DemoLabel") == 0) SetWindowSubclass(c, LabelProc, 1, 0);
    Walk(c);
  }
}

}  // namespace

void MakeInteractive(HWND root) {
  wchar_t cls[64];
  GetClassNameW(root, cls, 64);
  // Walk starts at the children, so the root's own class is checked here; a dialog nested below
  // gets no DialogProc.
  if (std::wcscmp(cls, L"#32770") == 0) SetWindowSubclass(root, DialogProc, 1, 0);
  Walk(root);
}

void SetLayerClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
  std::wmemcpy(static_cast<wchar_t*>(GlobalLock(block)), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::wstring LayerClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) text = static_cast<const wchar_t*>(GlobalLock(h));
  CloseClipboard();
  return text;
}

}  // namespace uipresent
