// Wrappers of the tree and list views and image lists, and owning wrappers of GDI objects.
#pragma once

#include <string>

#include "platform/mfc/ctrls.h"

namespace mfc {

/// An owned GDI object, deleted with the wrapper (unless detached).
class CGdiObject {
 public:
  // Starts without an object; a later Create, Load or Attach call supplies one.
  CGdiObject() = default;
  virtual ~CGdiObject() { DeleteObject(); }
  // Copying is ruled out because two wrappers of one handle would both delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  HGDIOBJ m_hObject = nullptr;
  // Lends the handle for a call such as SelectObject; the wrapper still owns it, so the handle is
  // good only while the wrapper lives and holds it.
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of the handle after deleting the object held so far. A null handle leaves the
  // wrapper empty and returns FALSE, which is how the Create functions below report failure.
  BOOL Attach(HGDIOBJ h) {
    DeleteObject();
    m_hObject = h;
    return h != nullptr;
  }
  // Hands the object to the caller, who must delete it from now on; the destructor then finds
  // nothing to do.
  HGDIOBJ Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
  }
  // Returns FALSE when the wrapper is empty. The handle is cleared whatever the system answers, so
  // it is never deleted twice. The object should be selected out of its device context first,
  // since GDI does not delete a pen or brush in use.
  BOOL DeleteObject() {
    if (!m_hObject) return FALSE;
    const BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
  }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot return the result, so a failed creation shows only as a null handle.
  CPen(int style, int width, COLORREF c) { CreatePen(style, width, c); }
  // The new pen exists before Attach deletes the old one, so this can be called again on a pen in
  // use by the wrapper. The brush, font, bitmap and region functions work the same way.
  BOOL CreatePen(int style, int width, COLORREF c) { return Attach(::CreatePen(style, width, c)); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF c) { CreateSolidBrush(c); }
  BOOL CreateSolidBrush(COLORREF c) { return Attach(::CreateSolidBrush(c)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
  /// A font of the face at tenths of a point (at the screen's pixels per inch).
  BOOL CreatePointFont(int tenths, const wchar_t* face);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
 public:
  // Looks the id up in the resources AfxGetResourceHandle gives, which depends on the module state
  // in effect at the call.
  BOOL LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }
  BOOL CreateCompatibleBitmap(CDC* dc, int w, int h) {
    // The colour format follows the bitmap selected in dc, so a fresh memory context gives a
    // monochrome bitmap; pass the screen or window context for colours.
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, w, h));
  }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  // Right and bottom edges are outside: a region from 0,0 to 10,10 contains 9,9 but not 10,10.
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  // Not copyable, for the same reason as CGdiObject: the destructor destroys the list.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  // Any earlier list is destroyed first, so its images are lost even if the new creation fails.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    m_hImageList = ::ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
  }
  // Pixels of the mask colour become transparent. Returns the index of the first new image, or -1
  // on failure. The images are copied into the list, so the bitmap can be deleted afterwards;
  // image must not be null.
  int Add(CBitmap* image, COLORREF mask) {
    return ::ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(image->m_hObject), mask);
  }
  int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
  BOOL Draw(CDC* dc, int i, POINT pt, UINT style) { return ::ImageList_Draw(m_hImageList, i, dc->m_hDC, pt.x, pt.y, style); }
  // As with GDI objects, the handle is cleared even if the call fails, and an empty wrapper
  // returns FALSE.
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    const BOOL ok = ::ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return ok;
  }
  // The caller becomes the owner and must destroy the list.
  HIMAGELIST Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
  }
};

class CTreeCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_TREEVIEWW)
  HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW is;
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT;
    // The structure serves reading and writing alike, so its text pointer is not const; the insert
    // message only reads it.
    is.item.pszText = const_cast<wchar_t*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  }
  BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // Deleting TVI_ROOT removes the whole tree.
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
  // The code chooses the relation (root, child, next sibling, selection); the functions below only
  // fill it in. For the root and the selection the item is not used, so they pass null. A null
  // result means there is no such item.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  // A null item clears the selection.
  BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
  BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
  CString GetItemText(HTREEITEM item) const {
    // The zeroed buffer gives an empty string if the control does not fill it. It holds 511
    // characters and the terminator, so a longer text is cut.
    wchar_t buf[512] = {};
    TVITEMW it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = 512;
    SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return CString(buf);
  }
  // A null list removes the current one. The tree does not take ownership: the CImageList must
  // outlive its use here, and the previous list is returned rather than destroyed.
  HIMAGELIST SetImageList(CImageList* list, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                                    reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
  }
};

class CListCtrl : public CWnd {
 public:
  MFC_CONTROL_CREATE(WC_LISTVIEWW)
  int InsertColumn(int i, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1) {
    LVCOLUMNW c;
    // A negative width leaves LVCF_WIDTH out of the mask, so the -1 stored in cx is ignored and
    // the control chooses the width.
    c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
    c.fmt = format;
    c.cx = width;
    c.pszText = const_cast<wchar_t*>(heading);
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)));
  }
  int InsertItem(int i, const wchar_t* text) {
    LVITEMW it;
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<wchar_t*>(text);
    // The result is the index the item really got, which can differ from i in a sorted list, or -1
    // on failure.
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  }
  // The row travels in wParam and only the column in the structure; column 0 is the item's own
  // label.
  BOOL SetItemText(int item, int sub, const wchar_t* text) {
    LVITEMW it;
    it.iSubItem = sub;
    it.pszText = const_cast<wchar_t*>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
  }
  CString GetItemText(int item, int sub) const {
    // Same limit as in the tree: 511 characters, and an empty string when nothing is written.
    wchar_t buf[512] = {};
    LVITEMW it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 512;
    SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return CString(buf);
  }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  // The search starts after the given item and leaves it out, so -1 begins at the first one.
  // Passing each result back in walks through the matches, for example the selected items, until
  // -1 comes back.
  int GetNextItem(int after, UINT flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(after), static_cast<LPARAM>(flags)));
  }
  // Only the bits in mask change; state gives their new values. Item -1 applies the change to the
  // whole list.
  BOOL SetItemState(int item, UINT state, UINT mask) {
    LVITEMW it;
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
  }
  DWORD SetExtendedStyle(DWORD style) {
    // A zero mask in wParam means the whole set is replaced, so styles missing from the argument
    // are switched off. The previous set is returned.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
  }
};

}  // namespace mfc
