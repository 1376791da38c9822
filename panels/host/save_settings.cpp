/*
 * Asks where and how to save an image, in two dialogs one after the other. CSaveSettingsDlg
 * numbers the supported formats, runs the file chooser, writes the chosen type into the caller's
 * ImageExportSettings and then opens SaveOptionsDialog, which offers the options of that type.
 * Both work on the caller's record by reference, so it must outlive them, and edits reach it as
 * they are made. CColorButton is the options dialog's colour control: it paints itself, runs the
 * colour chooser and reports a choice to its parent as a command.
 */
#include "panels/host/save_settings.h"

#include <algorithm>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "common/services/shared_constants.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/host/window_text.h"
#include "platform/comctl/comctl.h"

namespace {

// Guards g_support, which is shared by the whole process.
std::mutex g_support_mu;
CSaveSettingsDlg::FormatSupport g_support;

// With no callback set, every format counts as supported. The callback runs with the lock held, so
// it must not call SetFormatSupport, which takes the same non-recursive mutex.
bool FormatSupported(int format) {
  std::lock_guard lock(g_support_mu);
  return !g_support || g_support(format);
}

bool IsSceneFormat(int f) { return f == 2 || f == 3 || f == 4 || f == 7 || f == 9; }

// The options dialog of template 5147.
class SaveOptionsDialog : public mfc::CDialog {
 public:
  explicit SaveOptionsDialog(ImageExportSettings& s, mfc::CWnd* parent) : mfc::CDialog(5147, parent), s_(s) {}

  BOOL OnInitDialog() override {
    mfc::CDialog::OnInitDialog();
    // Whatever the template calls it, the button that saves reads "OK".
    ::SetDlgItemTextW(m_hWnd, IDOK, L"OK");
    ShareFont();
    struct Capture {
      UINT text;
      int data;
    };
    HWND capture = Item(5288);
    // Stays false when there is no current panel or no view service, and the additional capture
    // entry is then left out.
    bool extra = false;
    if (auto* frame = tabrix::CurrentTable(); frame && frame->GetViewService())
      frame->GetViewService()->GetExtraTimeFrames(extra);
    for (const Capture& c :
         {Capture{5148, 4}, Capture{5149, 5}, Capture{5150, 0}, Capture{5151, 1}, Capture{5152, 2}}) {
      AddEntry(capture, LoadModuleString(c.text), c.data);
    }
    // Code 3 comes last and only sometimes, and the list is not in code order anyway, so the code
    // travels as item data and not as the list position.
    if (extra) AddEntry(capture, LoadModuleString(5177), 3);
    // The stored capture code is looked up by item data. If its entry is not offered, as code 3
    // without extra time frames, no selection is made here.
    const int n = static_cast<int>(::SendMessageW(capture, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (static_cast<int>(::SendMessageW(capture, CB_GETITEMDATA, i, 0)) == s_.captureCode)
        ::SendMessageW(capture, CB_SETCURSEL, i, 0);
    ::SendMessageW(Item(5284), TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
    ::SendMessageW(Item(5284), TBM_SETPOS, TRUE, s_.quality / 10);
    // The colour comes from the current panel's project, when it tells one.
    if (auto* frame = tabrix::CurrentTable(); frame && frame->GetViewService()) {
      boost::shared_ptr<IZNQGUIProject> project;
      frame->GetViewService()->GetGUIProject(project);
      COLORREF colour = 0;
      // A project without this interface, or one that reports no colour, leaves the record's own
      // colour standing.
      if (auto picture = QueryZNQInterface<IZNQProjectPictureColor>(project); picture && picture->GetPictureColor(colour))
        s_.backgroundColour = colour;
    }
    // The dialog always starts with the colour off; the colour button shows the record's colour.
    s_.useBackgroundColour = false;
    // Subclassing comes before SetColor so that the button has its window and repaints with the
    // colour at once.
    colour_.SubclassDlgItem(5291, this);
    colour_.SetColor(s_.backgroundColour);
    ::EnableWindow(Item(5291), FALSE);
    ::SendMessageW(Item(5290), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(Item(5282), BM_SETCHECK, s_.sceneOption ? BST_CHECKED : BST_UNCHECKED, 0);
    // The record's sizeMode is the position in this list: 0 to 4 are the fixed sizes, and the two
    // entries added after them are 5 and 6, the values ShowForType tests. A new entry before them
    // would shift both.
    HWND sizes = Item(60000);
    for (const wchar_t* t : {L"640x480", L"800x600", L"1024x768", L"1280x1024", L"1600x1200"})
      ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    AddEntry(sizes, LoadModuleString(12417), 0);
    AddEntry(sizes, LoadModuleString(11072), 0);
    ::SendMessageW(sizes, CB_SETCURSEL, s_.sizeMode, 0);
    ::SetDlgItemTextW(m_hWnd, 16955, std::to_wstring(s_.width).c_str());
    ::SetDlgItemTextW(m_hWnd, 16953, std::to_wstring(s_.height).c_str());
    ::SendMessageW(Item(60002), BM_SETCHECK, s_.imageOption == 2 ? BST_CHECKED : BST_UNCHECKED, 0);
    for (UINT id : {60005u, 16454u, 16456u, 12404u}) AddEntry(Item(60003), LoadModuleString(id), 0);
    ::SendMessageW(Item(60003), CB_SETCURSEL, s_.renderOption, 0);
    // The scene formats' check box lines up with the capture list above it.
    RECT box, list;
    // Both rectangles are turned from screen into client coordinates, which MoveWindow expects for
    // a child window. Only the left edge changes.
    if (::GetWindowRect(Item(5282), &box) && ::GetWindowRect(Item(5288), &list)) {
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
      ::MoveWindow(Item(5282), list.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
    }
    // Where every control stands with all shown: the bands of the hidden ones close up from it.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT r;
      if (!::GetWindowRect(child, &r)) continue;
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      // Recorded in client coordinates, after the check box was moved and before anything is
      // hidden, so that CloseUp can work from the full layout.
      placed_.push_back({child, r});
    }
    ::GetWindowRect(m_hWnd, &window_);
    // Has to come last: it reads the record's format and size mode, and its CloseUp needs the
    // recorded positions and the window's full size.
    ShowForType();
    return TRUE;
  }

  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    if (code == EN_KILLFOCUS && (id == 16955 || id == 16953)) {
      int& field = id == 16955 ? s_.width : s_.height;
      wchar_t text[64] = {};
      ::GetDlgItemTextW(m_hWnd, id, text, 64);
      // Text that is not a whole number gives back the old value, so the box is rewritten with a
      // valid size either way.
      field = ClampCustomSize(text, field);
      ::SetDlgItemTextW(m_hWnd, id, std::to_wstring(field).c_str());
      return TRUE;
    }
    // Taken before the click branch below, because the button's report carries the same code as a
    // click. Notifying() tells the two apart.
    if (id == 5291 && colour_.Notifying()) {
      s_.backgroundColour = colour_.color;  // the colour button chose a colour
      return TRUE;
    }
    if (code == CBN_SELCHANGE) {
      const int sel = static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
      // The list position can be -1 when nothing is selected; there is no item data to read then.
      if (id == 5288 && sel >= 0)
        s_.captureCode = static_cast<int>(::SendMessageW(Item(id), CB_GETITEMDATA, sel, 0));
      if (id == 60000) {
        s_.sizeMode = sel;
        // Modes 5 and 6 show other controls than the fixed sizes, so the layout is worked out
        // again.
        ShowForType();
      }
      if (id == 60003) s_.renderOption = sel;
      return TRUE;
    }
    if (code == BN_CLICKED) {
      const bool checked = ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (id == 5290) {
        // The colour button can be used only while the box is checked; its colour is copied to the
        // record on either change.
        s_.useBackgroundColour = checked;
        ::EnableWindow(Item(5291), checked);
        s_.backgroundColour = colour_.color;
      } else if (id == 5282) {
        s_.sceneOption = checked;
      } else if (id == 60002) {
        // The option is kept as 2 or 0, matching the test for 2 when the dialog opens.
        s_.imageOption = checked ? 2 : 0;
      }
    }
    // Clicks go on to the base class too, which handles OK and Cancel.
    return mfc::CDialog::OnCommand(wp, lp);
  }

 private:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // The slider runs from 1 to 10 for qualities 10 to 100. A stored 85 shows at 8 and stays 85
    // until the slider is moved; back at 8 it becomes 80.
    if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lp) == Item(5284))
      s_.quality = static_cast<int>(::SendMessageW(Item(5284), TBM_GETPOS, 0, 0)) * 10;
    return mfc::CDialog::WindowProc(msg, wp, lp);
  }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // Every control of the template in one font: the file-type label's of the owning chooser when
  // there is one, else the dialog's own, else the system's message font (a template from the
  // UI library may name none).
  void ShareFont() {
    HFONT font = nullptr;
    if (HWND owner = ::GetParent(m_hWnd))
      if (HWND label = ::GetDlgItem(owner, 1089)) font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
    if (!font) font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // The font is a member because the controls go on using its handle after this method returns.
    if (!font && CreateSystemUIFont(font_)) font = static_cast<HFONT>(font_.m_hObject);
    if (!font) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  static void AddEntry(HWND combo, const mfc::CString& text, int data) {
    // The data is attached at the index the list returns, which also holds for a combo box that
    // sorts its entries.
    const auto i = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
  }
  void Show(int id, bool on) const { ::ShowWindow(Item(id), on ? SW_SHOW : SW_HIDE); }
  // What the record's format offers.
  void ShowForType() {
    const int f = s_.format;
    for (int id : {5283, 5285, 5286, 5284}) Show(id, f == 1);
    for (int id : {5290, 5291}) Show(id, f == 6);
    Show(5282, f == 7 || f == 9);
    const bool image = !IsSceneFormat(f);
    Show(60001, image);
    Show(60000, image);
    // The width and height boxes and their companions belong to size mode 6 alone.
    for (int id : {16954, 16955, 16965, 16953}) Show(id, image && s_.sizeMode == 6);
    for (int id : {60002, 60004, 60003}) Show(id, image && s_.sizeMode != 5);
    // Runs after the last Show, since it reads which controls are now visible.
    CloseUp();
  }
  // The template's rows (controls whose heights overlap) of which every control is hidden give
  // up their height: the rows below move up and the dialog shortens by as much, where the
  // hidden controls left empty bands.
  void CloseUp() {
    if (placed_.empty()) return;
    std::vector<std::size_t> order(placed_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ordering by top edge lets the bands be built in one pass, each control joining the last band
    // or opening a new one.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return placed_[a].rect.top < placed_[b].rect.top;
    });
    struct Band {
      LONG top, bottom;
      bool shown;
    };
    std::vector<Band> bands;
    std::vector<std::size_t> bandOf(placed_.size());
    for (std::size_t i : order) {
      const RECT& r = placed_[i].rect;
      // The control's own style bit is read because IsWindowVisible also asks about the parent,
      // and the dialog is not yet on screen during its initialisation.
      const bool shown = (::GetWindowLongPtrW(placed_[i].window, GWL_STYLE) & WS_VISIBLE) != 0;
      // A control opens a new band when it starts at or below the last one's bottom. Spans 10 to
      // 30 and 25 to 45 share the band 10 to 45; a control at 45 begins the next. One shown
      // control keeps the whole band.
      if (bands.empty() || r.top >= bands.back().bottom) bands.push_back({r.top, r.bottom, false});
      bands.back().bottom = std::max(bands.back().bottom, r.bottom);
      bands.back().shown = bands.back().shown || shown;
      bandOf[i] = bands.size() - 1;
    }
    std::vector<LONG> shift(bands.size(), 0);
    LONG removed = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      // The shift is taken before this band's own height is added, so a hidden band moves only
      // what lies below it.
      shift[b] = removed;
      // Measured from top to top, so the gap goes with the band: with bands at 10, 40 and 70 and
      // the middle one hidden, the third moves up by 30 and the dialog shrinks by 30. A hidden
      // last band has nothing below it and keeps its space.
      if (!bands[b].shown && b + 1 < bands.size()) removed += bands[b + 1].top - bands[b].top;
    }
    for (std::size_t i = 0; i < placed_.size(); ++i) {
      // Positions start from the recorded layout and not from the present one, so repeated calls
      // do not add up and bands that reappear return to their places.
      const RECT& r = placed_[i].rect;
      ::SetWindowPos(placed_[i].window, nullptr, r.left, r.top - shift[bandOf[i]], 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window_.right - window_.left, window_.bottom - window_.top - removed,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  struct Placed {
    HWND window;
    RECT rect;
  };
  std::vector<Placed> placed_;
  RECT window_{};
  ImageExportSettings& s_;
  CColorButton colour_;
  mfc::CFont font_;  // the message font, when the dialog had none to share
};

}  // namespace

// The chooser's default extension for a format code. Codes without a case of their own, such as 8,
// get bmp.
const wchar_t* DefaultImageExtension(int format) {
  switch (format) {
    case 1:
      return L"jpg";
    case 2:
      return L"wrl";
    case 3:
      return L"vist";
    case 4:
      return L"hsf";
    case 5:
      return L"png";
    case 6:
      return L"gif";
    case 7:
      return L"oxuscene";
    case 9:
      return L"jt";
    default:
      return L"bmp";
  }
}

// Reads a typed image size and brings it into 50 to 5000: "20" gives 50, "9000" gives 5000. Empty
// text, "12a", a number out of range for int and text that begins with a space keep the stored
// value.
int ClampCustomSize(const std::wstring& text, int stored) {
  if (text.empty()) return stored;
  // wcstol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != L'\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX ||
      std::iswspace(text[0]))
    return stored;
  return static_cast<int>(std::clamp<long>(v, 50, 5000));
}

// Affects dialogs constructed afterwards; an existing one has already numbered its formats.
void CSaveSettingsDlg::SetFormatSupport(FormatSupport support) {
  std::lock_guard lock(g_support_mu);
  g_support = std::move(support);
}

CSaveSettingsDlg::CSaveSettingsDlg(ImageExportSettings& settings, const mfc::CString& filter,
                                   mfc::CWnd* parent)
    : settings_(settings), filter_(filter), parent_(parent) {
  // Filter indices count from 1 and skip unsupported formats: if the second format of the order is
  // unsupported, the third gets index 2. The caller's filter text must list the same formats in
  // the same order, or a choice maps to the wrong one.
  int index = 0;
  for (int format : services::kImageFormatOrder)
    if (FormatSupported(format)) formats_.emplace_back(format, ++index);
  for (const auto& [format, i] : formats_)
    if (format == settings_.format) initialIndex_ = i;
}

// Translates the chooser's filter index back into a format code; an index that is not in the list
// leaves the format as it was.
void CSaveSettingsDlg::OnTypeChange(int filterIndex) {
  for (const auto& [format, i] : formats_)
    if (i == filterIndex) settings_.format = format;
}

// The file chooser first: the type the user picks there decides which options the options
// dialog then offers (the chooser takes no template of its own on this platform). Cancelling
// either saves nothing.
INT_PTR CSaveSettingsDlg::DoModal() {
  mfc::CFileDialog chooser(FALSE, DefaultImageExtension(settings_.format), settings_.fileName.c_str(),
                           0x80C40, filter_.GetString(), parent_);
  chooser.m_ofn.nFilterIndex = static_cast<DWORD>(initialIndex_);
  chooser.m_ofn.lpstrTitle = nullptr;
  if (chooser.DoModal() != IDOK) return IDCANCEL;
  // Must precede the options dialog, which decides from the record's format what to show.
  OnTypeChange(static_cast<int>(chooser.m_ofn.nFilterIndex));
  // The UI resource library's template when it has one; the module's own otherwise (the
  // library may be present without the export dialogs).
  HINSTANCE ui = GetUIResourceLibrary();
  const bool from_ui = ui && ::FindResourceW(ui, MAKEINTRESOURCEW(5147), RT_DIALOG);
  // Kept outside the condition so that the scope, once entered, lasts through the options dialog's
  // DoModal.
  std::optional<UIResourceScope> scope;
  if (from_ui) scope.emplace();
  SaveOptionsDialog options(settings_, parent_);
  if (options.DoModal() != IDOK) return IDCANCEL;
  // The path is set only once both dialogs were accepted.
  path_ = chooser.GetPathName();
  return IDOK;
}

CColorButton::CColorButton() : color(::GetSysColor(12 /* the application workspace */)) {}

void CColorButton::SetColor(COLORREF c) {
  color = c;
  // Before the button has a window the colour is just stored, to be used at the first paint.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorButton::Choose() {
  mfc::CColorDialog dialog(color, CC_ANYCOLOR, GetParent());
  if (dialog.DoModal() != IDOK) return;
  SetColor(dialog.GetColor());
  // The parent hears of the colour with notification 0, the code of a click: while it does,
  // the button leaves that command to the parent instead of opening the chooser again.
  if (HWND parent = ::GetParent(m_hWnd)) {
    // The message is sent, not posted, so the flag covers exactly the time in which the parent
    // handles it.
    notifying_ = true;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
    notifying_ = false;
  }
}

// The button type from the template is replaced by owner-draw, without which Windows would not ask
// for DrawItem. The other style bits stay.
void CColorButton::PreSubclassWindow() {
  const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The parent's WM_COMMAND is reflected here first. A real click opens the chooser and is used up;
// a command sent by Choose passes through to the parent.
BOOL CColorButton::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && !notifying_) {
    Choose();
    return TRUE;
  }
  return mfc::CButton::OnChildNotify(msg, wp, lp, result);
}

BOOL CColorButton::PreTranslateMessage(MSG* msg) {
  // Enter on the focused button opens the chooser; otherwise the dialog would take the key for its
  // default button.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd) {
    Choose();
    return TRUE;
  }
  return mfc::CButton::PreTranslateMessage(msg);
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  ::DrawFrameControl(
      dc, &r, DFC_BUTTON,
      DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (selected ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
  // The frame call has already shrunk the rectangle to the button's inside, so the contents alone
  // move by a pixel to look pressed.
  if (selected) ::OffsetRect(&r, 1, 1);
  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  // The arrow at the right, an etched line, then the swatch.
  const int arrow_right = r.right - edge / 2 - edge;
  const int mid = (r.top + r.bottom) / 2;
  HBRUSH arrow = ::CreateSolidBrush(disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  // Two rows form a small downward arrow. With the right edge at 50 and the middle at 10, columns
  // 46 to 49 are filled on row 9 and 47 to 48 on row 10, as FillRect leaves out the right and
  // bottom edges.
  RECT row1{arrow_right - 4, mid - 1, arrow_right, mid};
  RECT row2{arrow_right - 3, mid, arrow_right - 1, mid + 1};
  ::FillRect(dc, &row1, arrow);
  ::FillRect(dc, &row2, arrow);
  ::DeleteObject(arrow);
  // Only the right side of this rectangle is drawn, which makes the separator; the swatch then
  // takes its own right edge from it.
  RECT line{r.left, r.top + edge, arrow_right - 4 - edge / 2, r.bottom - edge};
  ::DrawEdge(dc, &line, EDGE_ETCHED, BF_RIGHT);
  // A disabled button shows no colour, just the greyed arrow and the line.
  if (!disabled) {
    RECT swatch{r.left + edge + 1, r.top + edge + 1, line.right - 2 * edge - 1, r.bottom - edge - 1};
    HBRUSH fill = ::CreateSolidBrush(color);
    ::FillRect(dc, &swatch, fill);
    ::DeleteObject(fill);
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(dc, &swatch, black);
    ::DeleteObject(black);
  }
}
