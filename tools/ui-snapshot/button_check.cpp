// The button check of the snapshot tool: every toolbar button and push button a scene shows has
// a picture or shows its whole text, and a toolbar button that shows only a picture names
// itself in a tip.
#include "tools/ui-snapshot/button_check.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"

namespace present {
namespace {

std::wstring ClassOf(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  return cls;
}

std::wstring TextOf(HWND h) {
  wchar_t text[512] = {};
  GetWindowTextW(h, text, 512);
  return text;
}

// Where a window is, for a report: its top-level window's caption and its own id path.
std::string Where(HWND h) {
  std::string path;
  for (HWND w = h; w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w))
    path = "/" + std::to_string(GetDlgCtrlID(w)) + path;
  return "\"" + platform::ToUtf8(TextOf(GetAncestor(h, GA_ROOT))) + "\"" + path;
}

int TextWidth(HWND h, const std::wstring& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return extent.cx;
}

// The text without access-key ampersands (what is drawn).
std::wstring Drawn(std::wstring text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out.substr(0, out.find(L'\t'));
}

// The tip a toolbar gives for a button, as its tip control would ask for it.
std::wstring TipOf(HWND bar, int command) {
  HWND tips = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
  if (!tips) return {};
  NMTTDISPINFOW info;
  info.hdr.hwndFrom = tips;
  info.hdr.idFrom = static_cast<UINT_PTR>(command);
  info.hdr.code = TTN_NEEDTEXTW;
  SendMessageW(bar, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText)) return info.lpszText;
  return info.szText;
}

void CheckToolbar(HWND bar, std::vector<std::string>& faults) {
  RECT client;
  GetClientRect(bar, &client);
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
  const int image_count = images ? ImageList_GetImageCount(images) : 0;
  const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    if ((b.fsStyle & BTNS_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
    RECT r{};
    if (!SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    const std::string what = Where(bar) + " button " + std::to_string(b.idCommand);
    const bool picture = b.iBitmap >= 0 && b.iBitmap < image_count;
    wchar_t buffer[256] = {};
    SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(buffer));
    const std::wstring text = Drawn(buffer);
    const int room = (r.right - r.left) - (picture ? 16 : 0);
    const bool whole_text = !text.empty() && TextWidth(bar, text) <= room;
    if (!picture && !whole_text) {
      faults.push_back(what + (text.empty() ? " shows neither a picture nor a text"
                                            : " shows no picture and only part of \"" + platform::ToUtf8(text) + "\""));
      continue;
    }
    if (picture && text.empty() && TipOf(bar, b.idCommand).empty())
      faults.push_back(what + " shows a picture without a tip naming it");
  }
}

void CheckPushButton(HWND button, std::vector<std::string>& faults) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
  const DWORD type = style & 0x0F;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return;
  if (style & (BS_BITMAP | BS_ICON)) {
    if (SendMessageW(button, BM_GETIMAGE, (style & BS_BITMAP) ? IMAGE_BITMAP : IMAGE_ICON, 0)) return;
  }
  const std::wstring text = Drawn(TextOf(button));
  RECT r;
  GetClientRect(button, &r);
  if (text.empty()) {
    faults.push_back(Where(button) + " push button shows neither a picture nor a text");
  } else if (TextWidth(button, text) > r.right - r.left - 2) {
    faults.push_back(Where(button) + " push button shows only part of \"" + platform::ToUtf8(text) + "\"");
  }
}

}  // namespace

std::vector<std::string> CheckButtons(const std::vector<HWND>& windows) {
  std::vector<std::string> faults;
  std::vector<HWND> all;
  for (HWND top : windows) {
    if (!IsWindow(top) || !IsWindowVisible(top)) continue;
    all.push_back(top);
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) -> BOOL {
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
  }
  for (HWND h : all) {
    if (!IsWindowVisible(h)) continue;
    RECT r;
    GetClientRect(h, &r);
    if (r.right <= 0 || r.bottom <= 0) continue;  // laid out to nothing: not shown
    const std::wstring cls = ClassOf(h);
    if (cls == L"ToolbarWindow32")
      CheckToolbar(h, faults);
    else if (cls == L"Button")
      CheckPushButton(h, faults);
  }
  return faults;
}

namespace {

// A window that holds others for layout only: a dialog, a frame or pane of a panel, the host's.
bool IsContainer(HWND h) {
  const std::wstring cls = ClassOf(h);
  return cls == L"#32770" || cls.rfind(L"Afx:", 0) == 0 || cls == L"TarnwellFakeCadHost" ||
         (cls == L"Static" && GetWindow(h, GW_CHILD) != nullptr);
}

bool IsGroupBox(HWND h) { return ClassOf(h) == L"Button" && (GetWindowLongPtrW(h, GWL_STYLE) & 0xF) == 7; }

// A control as a fault names it: its class and id, and the text of a label or button.
std::string Name(HWND h) {
  const std::wstring cls = ClassOf(h);
  std::string name = platform::ToUtf8(cls) + "#" + std::to_string(GetDlgCtrlID(h));
  std::wstring text = cls == L"Static" || cls == L"Button" ? TextOf(h) : std::wstring();
  // A text that shows a value (digits) changes from run to run: not part of the name.
  if (text.find_first_of(L"0123456789") != std::wstring::npos) text.clear();
  {
    if (text.size() > 24) text = text.substr(0, 24) + L"...";
    if (!text.empty()) name += " \"" + platform::ToUtf8(text) + "\"";
  }
  return name;
}

std::string Rect(const RECT& r) {
  return std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top) + " at " +
         std::to_string(r.left) + "," + std::to_string(r.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT ClientOnScreen(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  OffsetRect(&c, o.x, o.y);
  return c;
}

int TextWidthIn(HWND h, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font)
                                      : reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return extent.cx;
}

std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> out;
  std::wstring w;
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\n' || c == L'\r' || c == L'\t') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// The columns of a list view in report view, as the grid's are seen.
bool ViewListColumns(HWND list, gridkit::GridColumnsView& view) {
  if ((GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return false;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!header) return false;
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int c = 0; c < count; ++c) {
    wchar_t text[256] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = 256;
    SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    view.widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
    view.headers.push_back(text);
  }
  return count > 0;
}

// What a person sees of a grid or a list in a narrow pane: narrower than its fixed columns and
// its first column (the rest of it out of reach but for scrolling), and columns narrower than
// the longest word of their header: a column on its own width, and the first column after the
// fixed ones also as far as the edge shows it (a person reads at least the first column whole).
void CheckColumns(HWND grid, const std::string& where, const std::string& name, std::vector<LayoutFault>& out) {
  gridkit::GridColumnsView view;
  if (!gridkit::ViewGridColumns(grid, view) && !ViewListColumns(grid, view)) return;
  RECT client{};
  GetClientRect(grid, &client);
  int fixed = 0;
  for (long c = 0; c < view.fixed_cols && c < static_cast<long>(view.widths.size()); ++c) fixed += view.widths[c];
  std::size_t first = static_cast<std::size_t>(std::max(0L, view.fixed_cols));
  while (first < view.widths.size() && view.widths[first] <= 0) ++first;
  if (first < view.widths.size() && client.right < fixed + view.widths[first])
    out.push_back({where + "grid narrower than its first column: " + name,
                   std::to_string(client.right) + " px, the column " + std::to_string(view.widths[first]) + " px" +
                       (fixed ? " after " + std::to_string(fixed) + " px fixed" : "")});
  int left = 0;
  for (std::size_t c = 0; c < view.widths.size(); ++c) {
    if (view.widths[c] <= 0) continue;
    const int edge = static_cast<int>(client.right) - left;
    left += view.widths[c];
    // Past the first column a column the edge cuts is the scroll bar's to show.
    const int shown = c == first + 1 || c <= first ? std::min(view.widths[c], edge) : view.widths[c];
    if (shown < 4 && c > first) continue;
    std::wstring longest;
    int longestWidth = 0;
    for (const auto& word : Words(Drawn(view.headers[c]))) {
      const int w = TextWidthIn(grid, view.font, word);
      if (w > longestWidth) longestWidth = w, longest = word;
    }
    // The cell's text keeps 2 pixels from each edge, and the grid line takes one.
    if (!longest.empty() && longestWidth + 5 > shown)
      out.push_back({where + "column narrower than its header's longest word: " + name + " column " +
                         std::to_string(c) + " \"" + platform::ToUtf8(longest) + "\"",
                     std::to_string(std::max(shown, 0)) + " px, the word " + std::to_string(longestWidth) + " px"});
  }
  // A cell's picture the row or the column cuts, once a grid (the first such cell named).
  if (!view.cut_pictures.empty()) {
    const auto& p = view.cut_pictures.front();
    out.push_back({where + "picture cut by its cell: " + name,
                   "row " + std::to_string(p.row) + " column " + std::to_string(p.col) + ": the picture " +
                       std::to_string(p.width) + " x " + std::to_string(p.height) + ", the cell " +
                       std::to_string(p.cell_width) + " x " + std::to_string(p.cell_height) + " (" +
                       std::to_string(view.cut_pictures.size()) + " cells)"});
  }
  if (view.font) DeleteObject(view.font);
}

// A toolbar's pictures cut by their buttons.
void CheckToolbarPictures(HWND bar, const std::string& where, const std::string& name, std::vector<LayoutFault>& out) {
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
  int iw = 0, ih = 0;
  if (!images || !ImageList_GetIconSize(images, &iw, &ih)) return;
  const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  RECT bar_client{};
  GetClientRect(bar, &bar_client);
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    if ((b.fsStyle & BTNS_SEP) || (b.fsState & TBSTATE_HIDDEN) || b.iBitmap < 0) continue;
    if (SendMessageW(bar, TB_ISOVERFLOWED, static_cast<WPARAM>(b.idCommand), 0)) continue;
    RECT r{};
    if (!SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    RECT seen{};
    IntersectRect(&seen, &r, &bar_client);
    if (seen.right - seen.left < iw || seen.bottom - seen.top < ih)
      out.push_back({where + "picture cut by its button: " + name + " button " + std::to_string(b.idCommand),
                     Rect(seen) + ", the picture " + std::to_string(iw) + " x " + std::to_string(ih)});
  }
}

// A push button's picture (BS_BITMAP) cut by the button.
void CheckButtonPicture(HWND button, const std::string& where, const std::string& name, std::vector<LayoutFault>& out) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
  if (!(style & BS_BITMAP)) return;
  const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return;
  RECT r{};
  GetClientRect(button, &r);
  if (r.right < info.bmWidth || r.bottom < info.bmHeight)
    out.push_back({where + "picture cut by its button: " + name,
                   Rect(r) + ", the picture " + std::to_string(info.bmWidth) + " x " + std::to_string(info.bmHeight)});
}

// A label whose text wraps about one word a line: its lines, broken at its width as a person
// sees them, hold no more than one and a half words on average, and the width broke some of
// them (a list of single words, one a line by its own line breaks, is not wrapped).
void CheckWrapped(HWND label, const std::string& where, const std::string& name, std::vector<LayoutFault>& out) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE));
  const DWORD type = style & 0x1F;
  // Only the kinds that wrap: left, centred and right texts (not "simple", not pictures).
  if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return;
  RECT r{};
  GetClientRect(label, &r);
  const std::wstring text = Drawn(TextOf(label));
  int words = 0, lines = 0, given = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find(L'\n', from), text.size());
    int filled = -1;  // the width of the visual line so far; -1: none begun
    const auto inLine = Words(text.substr(from, end - from));
    if (!inLine.empty()) ++given;
    for (const auto& word : inLine) {
      ++words;
      const int w = TextWidthIn(label, nullptr, filled < 0 ? word : L" " + word);
      if (filled < 0 || filled + w > r.right) {
        ++lines;
        filled = TextWidthIn(label, nullptr, word);
      } else {
        filled += w;
      }
    }
    from = end + 1;
  }
  if (words >= 3 && lines >= 2 && lines > given && 2 * words <= 3 * lines)
    out.push_back({where + "text wrapped one word a line: " + name,
                   std::to_string(words) + " words on " + std::to_string(lines) + " lines " +
                       std::to_string(r.right) + " px wide"});
}

void Walk(HWND parent, const RECT& pane, const std::string& where, std::vector<LayoutFault>& out) {
  std::vector<HWND> shown;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) shown.push_back(c);
  const RECT room = ClientOnScreen(parent);
  std::vector<std::pair<HWND, RECT>> controls;
  for (HWND c : shown) {
    RECT r{};
    GetWindowRect(c, &r);
    if (IsContainer(c)) {
      Walk(c, pane, where, out);
      continue;
    }
    // A tab strip holds its pages: what they show is walked too.
    if (ClassOf(c) == L"SysTabControl32") Walk(c, pane, where, out);
    const std::string name = Name(c);
    if (r.right <= r.left || r.bottom <= r.top) {
      out.push_back({where + "has no area: " + name, Rect(r)});
      continue;
    }
    if (!Inside(r, room)) out.push_back({where + "cut by its parent: " + name, Rect(r) + " in " + Rect(room)});
    else if (!Inside(r, pane)) out.push_back({where + "cut by the pane: " + name, Rect(r) + " in " + Rect(pane)});
    if (!IsGroupBox(c)) controls.push_back({c, r});
    const std::wstring cls = ClassOf(c);
    if (cls == gridkit::kGridWindowClass || cls == L"SysListView32")
      CheckColumns(c, where, name, out);
    else if (cls == L"ToolbarWindow32")
      CheckToolbarPictures(c, where, name, out);
    else if (cls == L"Button")
      CheckButtonPicture(c, where, name, out);
    else if (cls == L"Static")
      CheckWrapped(c, where, name, out);
  }
  for (std::size_t a = 0; a < controls.size(); ++a)
    for (std::size_t b = a + 1; b < controls.size(); ++b) {
      RECT both{};
      if (IntersectRect(&both, &controls[a].second, &controls[b].second))
        out.push_back({where + "overlaps: " + Name(controls[a].first) + " and " + Name(controls[b].first),
                       Rect(controls[a].second) + " and " + Rect(controls[b].second)});
    }
}

}  // namespace

std::vector<LayoutFault> CheckLayout(HWND top, HWND pane) {
  std::vector<LayoutFault> out;
  if (!pane || !IsWindow(pane)) return out;
  RECT r{};
  GetWindowRect(pane, &r);
  Walk(pane, r, "", out);
  // Texts wider than their labels, without the pixels (the key stays when the layout moves).
  for (const std::string& w : TextOverflows(top)) {
    const auto needs = w.find(" needs ");
    out.push_back({"text does not fit: " + w.substr(0, needs), needs == std::string::npos ? "" : w.substr(needs + 1)});
  }
  // One line a fault: a text's line breaks are shown as " / ".
  for (auto& fault : out) {
    std::string key;
    for (std::size_t i = 0; i < fault.key.size(); ++i) {
      if (fault.key[i] == '\r') continue;
      if (fault.key[i] == '\n') {
        if (i + 1 < fault.key.size()) key += " / ";
        continue;
      }
      key += fault.key[i];
    }
    fault.key = key;
  }
  return out;
}

}  // namespace present
