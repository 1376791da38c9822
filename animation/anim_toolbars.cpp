/*
 * Builds the animation view's toolbar and keeps its file name box in agreement with the output
 * settings. The path helpers split and join names as plain text, without touching the disk. The
 * general bar class loads pictures and owns their bitmaps; the main bar adds the name box and the
 * round-up of bitmap buttons at its right end. A name travels from the settings to the box in
 * RefreshFileName and back in ApplyFileName, and both end in NormalizeOutputName, so the extension
 * follows the chosen format.
 */
#include "animation/anim_toolbars.h"

#include <algorithm>
#include <set>

#include "animation/anim_frame.h"
#include "animation/motiqa_app.h"
#include "platform/gdi/gdiplus.h"
#include "platform/kits/masked_bitmap.h"

namespace motiqa {

// ---- Paths ----

std::wstring PathFolder(const std::wstring& path) {
  // Both separators are accepted and the last one is dropped: "out/a.gif" gives "out", and a bare
  // "a.gif" gives an empty folder.
  const auto p = path.find_last_of(L"\\/");
  return p == std::wstring::npos ? std::wstring() : path.substr(0, p);
}

std::wstring PathFileName(const std::wstring& path) {
  const auto p = path.find_last_of(L"\\/");
  return p == std::wstring::npos ? path : path.substr(p + 1);
}

// The result includes the dot and starts at the last one, so "a.b.gif" gives ".gif". Dots in
// folder names do not count, because the file name is cut out first.
std::wstring PathExtension(const std::wstring& path) {
  const std::wstring name = PathFileName(path);
  if (name == L"." || name == L"..") return L"";
  const auto p = name.find_last_of(L'.');
  return p == std::wstring::npos ? std::wstring() : name.substr(p);
}

std::wstring PathStem(const std::wstring& path) {
  const std::wstring name = PathFileName(path);
  const std::wstring ext = PathExtension(name);
  return name.substr(0, name.size() - ext.size());
}

// An empty folder gives the bare name rather than a path starting at the root. A separator is
// added only when the folder does not already end in one.
std::wstring PathJoin(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  if (folder.back() == L'/' || folder.back() == L'\\') return folder + name;
  return folder + L"/" + name;
}

// Without a dot, which NormalizeOutputName adds. Any number not listed, 0 included, means bmp.
const wchar_t* FormatExtension(int format) {
  switch (format) {
    case 1: return L"jpg";
    case 2: return L"avi";
    case 3: return L"gif";
    case 4: return L"png";
    default: return L"bmp";
  }
}

// Rewrites both arguments: typed becomes the clean file name and path the same name in path's old
// folder. With an empty ext nothing is cleaned; an empty typed then takes the stem of path, and
// path stays as it is.
bool NormalizeOutputName(std::wstring& path, std::wstring& typed, const std::wstring& ext) {
  if (ext.empty()) {
    if (!typed.empty())
      path = PathJoin(PathFolder(path), typed);
    else
      typed = PathStem(PathFileName(path));
    return true;
  }
  const std::wstring dotExt = ext[0] == L'.' ? ext : L"." + ext;
  std::wstring name;
  // Separators are dropped along with the other characters, so typing cannot change the folder:
  // "a/b" becomes "ab".
  for (wchar_t c : typed)
    if (std::wstring_view(L"\\/*:'?\"<>|").find(c) == std::wstring_view::npos) name += c;
  if (name.empty()) name = PathStem(PathFileName(path));
  static const std::set<std::wstring> known{L".bmp", L".jpg", L".png", L".wrl", L".ktbx", L".hsf", L".oxuscene",
                                            L".jt",  L".avi", L".zmk", L".nas", L".gif", L".vtm"};
  const std::wstring e = PathExtension(name);
  // Adding the extension first protects dots that belong to the name when the stem is taken below.
  // With ext "gif", "clip.v2" becomes "clip.v2.gif" and its stem is "clip.v2", while "clip.avi"
  // has a known extension, is left alone and shrinks to "clip", ending as "clip.gif".
  if (e != dotExt && e != L"." && !known.count(e)) name += dotExt;
  name = PathStem(name);
  // A name that was nothing but a known extension, such as ".avi", is empty by now and falls back
  // to the old name.
  if (name.empty()) name = PathStem(PathFileName(path));
  typed = name + dotExt;
  path = PathJoin(PathFolder(path), typed);
  return true;
}

// ---- CAnimToolBarEx ----

CAnimToolBarEx::~CAnimToolBarEx() {
  // The bar owns each bitmap it has loaded, those shown by the child buttons included, so they
  // last as long as the bar and are freed here.
  for (HBITMAP b : kept_) ::DeleteObject(b);
  if (images_) ::ImageList_Destroy(images_);
}

BOOL CAnimToolBarEx::CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  const BOOL ok = mfc::CToolBar::CreateEx(parent, ctrlStyle | TBSTYLE_TOOLTIPS, style, id);
  if (ok) {
    // imageSize_ must be settled before the first AddButton, which creates the image list in that
    // size.
    if (auto look = GetProductUIStyle()) imageSize_ = look->GetButtonSize();
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(imageSize_.cx, imageSize_.cy));
  }
  return ok;
}

// The handle stays owned by the bar through kept_; callers must not delete it. A failed load
// returns null and is not recorded.
HBITMAP CAnimToolBarEx::LoadNamedBitmap(const wchar_t* name) {
  HBITMAP b = motiqa::LoadNamedBitmap(name);
  if (b) kept_.push_back(b);
  return b;
}

// Style 1 is a separator and needs no picture. A button whose picture fails to load is reported in
// a message box and still added, so the positions of the buttons after it do not shift.
void CAnimToolBarEx::AddButton(int id, BYTE style, const wchar_t* bitmapName, const wchar_t* overlayName) {
  (void)overlayName;  // no button of this view carries an overlay
  // The image list is made with the first button, when the window exists and the size is known.
  if (!images_) {
    images_ = ::ImageList_Create(imageSize_.cx, imageSize_.cy, ILC_COLOR24 | ILC_MASK, 4, 0);
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  }
  TBBUTTON b{};
  b.iBitmap = -1;
  b.idCommand = id;
  b.fsState = TBSTATE_ENABLED;
  b.fsStyle = style == 1 ? BTNS_SEP : static_cast<BYTE>(style | BTNS_AUTOSIZE);
  if (style != 1) {
    // The picture on white, its faint edges cut at alpha 150 rather than blended: white is the
    // image list's mask, so a blended edge would show as a grey fringe.
    HBITMAP bmp = nullptr;
    const std::vector<std::uint8_t> png = LoadNamedPng(bitmapName, imageSize_.cy);
    if (!png.empty()) {
      Gdiplus::Bitmap picture(png.data(), png.size());
      bmp = ui::MakeMaskedBitmap(picture, RGB(255, 255, 255), 150);
    }
    if (bmp) {
      kept_.push_back(bmp);
      b.iBitmap = ::ImageList_AddMasked(images_, bmp, RGB(255, 255, 255));
    } else {
      ::MessageBoxW(nullptr, bitmapName ? bitmapName : L"", L"Can't load bitmap", MB_ICONERROR);
    }
  } else {
    // For a separator this field is a width rather than an image index, and 0 asks for the default
    // width.
    b.iBitmap = 0;
  }
  SendMessage(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
}

LRESULT CAnimToolBarEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The clicks of the bitmap buttons that live on the bar are its owner's commands.
  if (msg == WM_COMMAND && lp)
    if (HWND owner = ::GetParent(m_hWnd)) return ::SendMessageW(owner, WM_COMMAND, wp, lp);
  return mfc::CToolBar::WindowProc(msg, wp, lp);
}

// Command ids double as string ids: the text of a button is the module string of the same number.
BOOL CAnimToolBarEx::GetButtonText(int id, mfc::CString& text) {
  text = LoadModuleString(static_cast<UINT>(id));
  return TRUE;
}

// ---- CAnimToolBarMain ----

namespace {
int PlaceholderWidth() {
  // Scaled once, on first use, and kept for the life of the process.
  static const int width = ScaleForDpi(200);
  return width;
}
}  // namespace

CAnimToolBarMain::~CAnimToolBarMain() { settings_.reset(); }

bool CAnimToolBarMain::Create(CAnimationFrame* parent, const boost::shared_ptr<IAnimationOutputSettings>& settings,
                              bool plotMode) {
  // The fields are set before the window exists because messages sent during its creation already
  // reach this class. The child controls have no window at that point, and the layout methods skip
  // them.
  plotMode_ = plotMode;
  settings_ = settings;
  frame_ = parent;
  if (!CreateEx(parent, TBSTYLE_FLAT | TBSTYLE_LIST, WS_CHILD | WS_VISIBLE | CCS_TOP, mfc::AFX_IDW_TOOLBAR))
    return false;
  struct Button {
    int id;
    const wchar_t* bitmap;
  };
  const std::vector<Button> plot{{ID_PLAY, L"IDB_DB_PLAY"}, {ID_PAUSE, L"IDB_A_PAUSE"}, {ID_STOP, L"IDB_DB_STOP"},
                                 {ID_RECORD, L"IDB_A_REC"}, {ID_FILE_NAME, nullptr}, {ID_SAVE_SETTINGS, L"IDB_A_SAVE_SETTINGS"},
                                 {0, nullptr}, {ID_CAPTURE_RECT, L"IDB_A_CAPTURE_RECT"}, {0, nullptr},
                                 {ID_OPEN_FOLDER, L"IDB_A_OPEN_FOLDER"}};
  const std::vector<Button> record{{ID_RECORD, L"IDB_A_REC"}, {ID_STOP, L"IDB_DB_STOP"}, {ID_FILE_NAME, nullptr},
                                   {ID_SAVE_SETTINGS, L"IDB_A_SAVE_SETTINGS"}, {0, nullptr},
                                   {ID_OPEN_FOLDER, L"IDB_A_OPEN_FOLDER"}};
  for (const Button& b : plotMode ? plot : record) {
    if (b.id == ID_FILE_NAME) {
      TBBUTTON sep{};
      // The name box has no button of its own. A wide separator reserves its place, and its
      // command id lets PlaceFileNameEdit find it again.
      sep.iBitmap = PlaceholderWidth();
      sep.idCommand = ID_FILE_NAME;
      sep.fsStyle = BTNS_SEP;
      SendMessage(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&sep));
    } else {
      AddButton(b.id, b.bitmap ? 0 : 1, b.bitmap);
    }
  }
  // The position of ID_FILE_NAME in the list just added: fifth in plot, third in record. It must
  // follow any change to those lists.
  const int index = plotMode ? 4 : 2;
  RECT item{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  edit_.CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, item, this, ID_FILE_NAME);
  edit_.SetFont(GetFont());
  RECT client{};
  GetClientRect(&client);
  // The buttons at the right end are squares as high as the bar.
  const int side = client.bottom - client.top;
  auto make = [&](ui::BitmapButton& button, UINT id, const wchar_t* bitmap) {
    button.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, side, side}, this, id);
    if (bitmap)
      if (HBITMAP h = LoadNamedBitmap(bitmap)) button.SetBitmap(h, RGB(255, 255, 255));
  };
  make(cancel_, ID_CLOSE, L"IDB_A_CANCEL");
  if (plotMode) {
    minimize_ = LoadNamedBitmap(L"IDB_A_MINIMIZE");
    maximize_ = LoadNamedBitmap(L"IDB_A_MAXIMIZE");
    make(mode_, ID_MODE, nullptr);
    if (minimize_) mode_.SetBitmap(minimize_, RGB(255, 255, 255));
    make(ok_, ID_APPLY, L"IDB_DB_OK");
  }
  make(help_, ID_HELP_TOPIC, L"IDB_DB_HELP");
  for (ui::BitmapButton* b : {&cancel_, &mode_, &ok_, &help_}) {
    // mode_ and ok_ exist only in plot mode; in the other mode they have no window and are
    // skipped.
    if (!b->m_hWnd) continue;
    mfc::CString tip;
    GetButtonText(b->GetDlgCtrlID(), tip);
    b->SetBalloonTip(L"", tip.GetString());
  }
  // Fills the box and writes the normalized name back, so the settings carry the right extension
  // before the user types anything.
  RefreshFileName();
  RepositionButtons(false);
  return true;
}

void CAnimToolBarMain::RepositionButtons(bool) {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int side = client.bottom - client.top;
  // Cancel sits at the right edge and the others line up to its left. In a bar 600 wide and 24
  // high, cancel covers 576 to 600 and mode 552 to 576. A button without a window takes no place,
  // so help then moves up next to cancel.
  RECT square{client.right - side, client.top, client.right, client.bottom};
  if (cancel_.m_hWnd) cancel_.MoveWindow(square);
  for (ui::BitmapButton* b : {&mode_, &help_, &ok_}) {
    if (!b->m_hWnd) continue;
    ::OffsetRect(&square, -side, 0);
    b->MoveWindow(square);
  }
  PlaceFileNameEdit();
}

void CAnimToolBarMain::PlaceFileNameEdit() {
  if (!edit_.m_hWnd) return;
  RECT item{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(CommandToIndex(ID_FILE_NAME)), reinterpret_cast<LPARAM>(&item));
  RECT moved = item;
  // The box is first placed one pixel wider and then exactly. The second move is thus a real
  // change of size even when the rectangle is the old one, which Windows would otherwise treat as
  // nothing to do.
  moved.left -= 1;
  edit_.MoveWindow(moved);
  edit_.MoveWindow(item);
}

SIZE CAnimToolBarMain::CalcSize() {
  SIZE size{0, 0};
  SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  const int buttonHeight = HIWORD(static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)));
  for (ui::BitmapButton* b : {&help_, &cancel_, &mode_, &ok_}) {
    if (!b->m_hWnd) continue;
    RECT r{};
    b->GetWindowRect(&r);
    // A button not yet laid out has an empty rectangle and is counted as a square of the toolbar's
    // button height.
    size.cx += ::IsRectEmpty(&r) ? buttonHeight : r.right - r.left;
  }
  // The sum is widened by 40 percent: 300 for the bar and four buttons of 24 make 396, and the
  // result is 554.
  size.cx = static_cast<LONG>(size.cx * 1.4);
  return size;
}

void CAnimToolBarMain::ShowMinimizeImage() {
  if (mode_.m_hWnd && minimize_) mode_.SetBitmap(minimize_, RGB(255, 255, 255));
}

void CAnimToolBarMain::ShowMaximizeImage() {
  if (mode_.m_hWnd && maximize_) mode_.SetBitmap(maximize_, RGB(255, 255, 255));
}

bool CAnimToolBarMain::IsOwnWindow(HWND h) const {
  // The test for null comes first because a button that was not created has a null handle, which
  // would match a null h.
  return h && (h == edit_.m_hWnd || h == help_.m_hWnd || h == cancel_.m_hWnd || h == mode_.m_hWnd || h == ok_.m_hWnd);
}

// Combines the stored folder with the text now in the box, so a name not yet applied shows up in
// the tool tips.
std::wstring CAnimToolBarMain::GetOutputPath() {
  if (!settings_) return L"";
  const std::wstring folder = settings_->UsesFilePath() ? PathFolder(settings_->GetOutputFilePath().str())
                                                        : settings_->GetOutputFolder().str();
  return PathJoin(folder, edit_.m_hWnd ? edit_.GetWindowText().GetString() : L"");
}

void CAnimToolBarMain::RefreshFileName() {
  if (!settings_ || !edit_.m_hWnd) return;
  const std::wstring text = settings_->UsesFilePath() ? FileNameOfPath(settings_->GetOutputFilePath().str())
                                                      : settings_->GetOutputName().str();
  edit_.SetWindowText(text.c_str());
  // The settings may hold a name without extension or with that of another format. Applying it at
  // once corrects the box and the settings together: "clip" with format 3 becomes "clip.gif".
  ApplyFileName();
}

// An empty box is not an error: the normalization falls back to the name already in the settings.
void CAnimToolBarMain::ApplyFileName() {
  if (!settings_ || !edit_.m_hWnd) return;
  std::wstring typed = edit_.GetWindowText().GetString();
  std::wstring path = settings_->UsesFilePath() ? settings_->GetOutputFilePath().str()
                                                : PathJoin(settings_->GetOutputFolder().str(), settings_->GetOutputName().str());
  NormalizeOutputName(path, typed, FormatExtension(settings_->GetFormat()));
  edit_.SetWindowText(typed.c_str());
  // Settings based on a file path keep the extension; the others store folder and name apart,
  // without it. "out/clip.gif" is stored as "out" and "clip".
  if (settings_->UsesFilePath()) {
    settings_->SetOutputFilePath(path.c_str());
  } else {
    settings_->SetOutputFolder(PathFolder(path).c_str());
    settings_->SetOutputName(PathStem(path).c_str());
  }
}

// The text is put together on each call, so the path and values in it are current. The save
// settings text lists the compression only for format 2, and the quality only when compression is
// 1.
BOOL CAnimToolBarMain::GetButtonText(int id, mfc::CString& text) {
  ResourceScope scope;
  auto s = [](UINT sid) { return LoadModuleString(sid); };
  switch (id) {
    case ID_STOP: text = s(plotMode_ ? 32821 : 32822); break;
    case ID_CLOSE: text = s(plotMode_ ? 32829 : 32830); break;
    case ID_SAVE_SETTINGS: {
      text = s(32818);
      text += L"\n";
      text += s(32824);
      text += L": ";
      text += GetOutputPath().c_str();
      const int format = settings_ ? settings_->GetFormat() : 0;
      mfc::CString line;
      if (format == 0 || format == 1 || format == 4) {
        line.Format(L"\n%ls: %d", s(32820).GetString(), settings_->GetActiveValue());
        text += line;
      } else if (format == 2 || format == 3) {
        if (format == 2) {
          const int c = settings_->GetCompression();
          line.Format(L"\n%ls: %ls", s(32837).GetString(), c == 0 ? s(32835).GetString() : c == 1 ? s(32836).GetString() : L"");
          text += line;
          if (c == 1) {
            line.Format(L"\n%ls: %i", s(32831).GetString(), settings_->GetQuality());
            text += line;
          }
        }
        if (settings_->IsAnimationValueUsed()) {
          line.Format(L"\n%ls: %d", s(32820).GetString(), settings_->GetActiveValue());
          text += line;
        }
      }
      break;
    }
    case ID_FILE_NAME:
      text = s(32823);
      text += L"\n";
      text += GetOutputPath().c_str();
      break;
    case ID_MODE:
      // The caption depends on the frame's mode, so without a frame text is left as the caller
      // passed it.
      if (!frame_) return TRUE;
      text = s(frame_->IsFullMode() ? 32826 : 32825);
      break;
    default: text = s(static_cast<UINT>(id));
  }
  return TRUE;
}

LRESULT CAnimToolBarMain::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A typed name takes effect when the box loses the focus, not with each key.
  if (msg == WM_COMMAND && LOWORD(wp) == ID_FILE_NAME && HIWORD(wp) == EN_KILLFOCUS) {
    ApplyFileName();
    return 0;
  }
  // Other notifications of the box skip the class in between, which would pass them on to the
  // owner as commands.
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(lp) == edit_.m_hWnd) return mfc::CToolBar::WindowProc(msg, wp, lp);
  if (msg == WM_SIZE) {
    // The toolbar handles its new size first, since the button squares and the box are placed from
    // the resulting layout.
    const LRESULT r = CAnimToolBarEx::WindowProc(msg, wp, lp);
    RepositionButtons(false);
    return r;
  }
  return CAnimToolBarEx::WindowProc(msg, wp, lp);
}

}  // namespace motiqa
