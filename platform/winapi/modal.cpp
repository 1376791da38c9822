// The modal driver registry, the headless and interactive drivers, the message-box sink and
// the chooser entry points.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/winapi/internal/driver.h"

namespace platform::winapi {

// Routes modal requests to one replaceable driver and supplies two of them: Headless answers at
// once with a default or a cancel and logs it, while Interactive shows real windows and falls back
// to Headless for menus. Each entry point packs its Win32 structure into a request, asks
// internal::Driver() for the current driver and copies an answer back only if there is one.
// SetModalDriver swaps the driver under a lock, and with none installed the headless one serves.
// Message boxes arrive by another way, through a sink registered with the base library during
// static initialisation.
IModalDriver::~IModalDriver() = default;

namespace {

// The low four bits of the style choose the row and the MB_DEFBUTTON bits the column. MB_YESNO |
// MB_DEFBUTTON2 is 0x104, so row 4, column 1: IDNO. Sets with fewer than three buttons repeat the
// last one, so a default beyond the set still names a real button.
int DefaultButton(UINT style) {
  static const int buttons[][3] = {{IDOK, IDOK, IDOK},    {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
                                   {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},      {IDRETRY, IDCANCEL, IDCANCEL}};
  const UINT kind = style & 0xF;
  const int which = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
  // Kinds past the table answer IDOK, which also keeps the index in range.
  return kind < 6 ? buttons[kind][which] : IDOK;
}

class Headless : public IModalDriver {
 public:
  int MessageBox(const platform::MessageBoxRequest& r) override {
    const int answer = DefaultButton(r.style);
    platform::WriteProductLog(platform::kLogProblem, L"message box \"" + r.caption + L"\": " + r.text +
                                                         L" (answered " + std::to_wstring(answer) + L")");
    return answer;
  }
  UINT Menu(const MenuRequest&) override {
    platform::WriteProductLog(platform::kLogProgress, "popup menu dismissed: no display");
    return 0;
  }
  void Dialog(const DialogRequest& r) override {
    platform::WriteProductLog(platform::kLogProblem, L"dialog \"" + r.caption + L"\" cancelled: no display");
    // The driver has to end the dialog itself, since no loop runs here in which a user could.
    EndDialog(r.dialog, IDCANCEL);
  }
  std::optional<FileAnswer> File(const FileRequest&) override {
    platform::WriteProductLog(platform::kLogProblem, "file chooser cancelled: no display");
    return std::nullopt;
  }
  std::optional<COLORREF> Color(const ColorRequest&) override {
    platform::WriteProductLog(platform::kLogProblem, "colour chooser cancelled: no display");
    return std::nullopt;
  }
  std::optional<std::wstring> Folder(const FolderRequest&) override {
    platform::WriteProductLog(platform::kLogProblem, "folder chooser cancelled: no display");
    return std::nullopt;
  }
};

class Interactive : public Headless {
 public:
  int MessageBox(const platform::MessageBoxRequest& r) override { return internal::InteractiveMessageBox(r); }
  UINT Menu(const MenuRequest& r) override {
    // An empty optional means no menu could be shown, and the headless answer is used. A contained
    // 0 is a real dismissal and is returned as it is.
    if (auto chosen = internal::InteractiveMenu(r)) return *chosen;
    return Headless::Menu(r);
  }
  std::optional<FileAnswer> File(const FileRequest& r) override { return internal::InteractiveFile(r); }
  std::optional<COLORREF> Color(const ColorRequest& r) override { return internal::InteractiveColor(r); }
  std::optional<std::wstring> Folder(const FolderRequest& r) override { return internal::InteractiveFolder(r); }
  void Dialog(const DialogRequest& r) override {
    // A real modal loop; it also ends when the dialog disappears with its owner.
    MSG m;
    while (IsWindow(r.dialog) && !DialogEnded(r.dialog)) {
      if (!GetMessageW(&m, nullptr, 0, 0)) {
        // GetMessageW has taken WM_QUIT off the queue, so it is posted again for the outer loop,
        // which would otherwise keep running. The exit code travels along in wParam.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      // The dialog can vanish while GetMessageW waits, so it is checked again. Messages that
      // dialog navigation does not take are dispatched as usual, those of other windows included.
      if (!IsWindow(r.dialog) || !IsDialogMessageW(r.dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
  }
};

std::mutex g_mu;
std::shared_ptr<IModalDriver> g_driver;

// Message boxes of every module reach the driver through the base library's sink.
const bool g_sink_installed = [] {
  // The driver is looked up for each box, so one installed later gets the boxes that follow.
  platform::SetMessageBoxSink([](const platform::MessageBoxRequest& r) { return internal::Driver()->MessageBox(r); });
  return true;
}();

}  // namespace

std::shared_ptr<IModalDriver> HeadlessDriver() {
  static auto d = std::make_shared<Headless>();
  return d;
}

std::shared_ptr<IModalDriver> InteractiveDriver() {
  static auto d = std::make_shared<Interactive>();
  return d;
}

// Hands back the driver that was installed, so a caller can put it back afterwards. That is null
// if the default was in use, and passing null restores the default.
std::shared_ptr<IModalDriver> SetModalDriver(std::shared_ptr<IModalDriver> driver) {
  std::lock_guard lock(g_mu);
  (void)g_sink_installed;
  return std::exchange(g_driver, std::move(driver));
}

namespace internal {
// Returns a shared_ptr copy and releases the lock before the caller uses it. The driver therefore
// survives being replaced during its own modal call, and a request made from inside that call does
// not block on this lock.
std::shared_ptr<IModalDriver> Driver() {
  std::lock_guard lock(g_mu);
  return g_driver ? g_driver : HeadlessDriver();
}
}  // namespace internal

}  // namespace platform::winapi

namespace {

std::wstring Filter(LPCWSTR f) {
  // Pairs of NUL-terminated texts ending in an empty text; kept with '|' between parts.
  std::wstring out;
  if (!f) return out;
  while (*f) {
    std::wstring part(f);
    out += part + L'|';
    // Steps over the text and its terminator. "Text\0*.txt\0\0" becomes "Text|*.txt|".
    f += part.size() + 1;
  }
  return out;
}

// FALSE covers bad arguments, a cancel and a path that does not fit. In each case the caller's
// structure is left unchanged.
BOOL RunFile(OPENFILENAMEW* ofn, bool save) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  platform::winapi::FileRequest r;
  r.save = save;
  r.owner = ofn->hwndOwner;
  r.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
  r.filter = Filter(ofn->lpstrFilter);
  r.initial_dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
  r.default_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
  r.file = ofn->lpstrFile;
  r.flags = ofn->Flags;
  r.filter_index = static_cast<int>(ofn->nFilterIndex);
  if (ofn->lpCheckBoxes) r.checks.assign(ofn->lpCheckBoxes, ofn->lpCheckBoxes + ofn->nCheckBoxes);
  auto a = platform::winapi::internal::Driver()->File(r);
  if (!a) return FALSE;
  // The terminator needs room too: a path of 10 characters needs nMaxFile of at least 11.
  if (a->path.size() + 1 > ofn->nMaxFile) return FALSE;
  std::wmemcpy(ofn->lpstrFile, a->path.c_str(), a->path.size() + 1);
  ofn->nFilterIndex = static_cast<DWORD>(a->filter_index);
  // Answers are matched by id, not by position, so a driver may return them in another order or
  // leave some out; boxes without an answer keep their state.
  for (const auto& answered : a->checks)
    for (UINT i = 0; ofn->lpCheckBoxes && i < ofn->nCheckBoxes; ++i)
      if (ofn->lpCheckBoxes[i].id == answered.id) ofn->lpCheckBoxes[i].checked = answered.checked;
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return RunFile(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return RunFile(ofn, true); }
DWORD CommDlgExtendedError() { return 0; }

// rgbResult works both ways: it is the initial colour going in and is overwritten only when a
// colour was chosen.
BOOL ChooseColorW(CHOOSECOLORW* cc) {
  if (!cc) return FALSE;
  platform::winapi::ColorRequest r{cc->hwndOwner, cc->rgbResult, cc->Flags};
  auto a = platform::winapi::internal::Driver()->Color(r);
  if (!a) return FALSE;
  cc->rgbResult = *a;
  return TRUE;
}

// A flat block from the C heap, the allocator behind CoTaskMemAlloc, so the caller gives it
// back with CoTaskMemFree like any task memory.
struct ITEMIDLIST_ {
  std::size_t length;
  // Declared with one element, but the allocation extends it to hold the whole path and its
  // terminator. length does not count the terminator.
  wchar_t path[1];
};

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* bi) {
  if (!bi) return nullptr;
  platform::winapi::FolderRequest r{bi->hwndOwner, bi->lpszTitle ? bi->lpszTitle : L"", L""};
  auto a = platform::winapi::internal::Driver()->Folder(r);
  if (!a) return nullptr;
  if (bi->pszDisplayName) {
    // Keeps what follows the last slash: "/home/docs" gives "docs", and a path without a slash is
    // used whole.
    std::wstring name = a->substr(a->find_last_of(L'/') == std::wstring::npos ? 0 : a->find_last_of(L'/') + 1);
    // 259 characters and the terminator fill the MAX_PATH buffer of 260 that the caller provides.
    name.resize(std::min<std::size_t>(name.size(), 259));
    std::wmemcpy(bi->pszDisplayName, name.c_str(), name.size() + 1);
  }
  // The size is the header up to path plus length + 1 characters, so the later copy brings its
  // terminator along.
  auto* pidl = static_cast<ITEMIDLIST_*>(std::malloc(offsetof(ITEMIDLIST_, path) + (a->size() + 1) * sizeof(wchar_t)));
  if (!pidl) return nullptr;
  pidl->length = a->size();
  std::wmemcpy(pidl->path, a->c_str(), a->size() + 1);
  return pidl;
}

namespace platform::winapi {
std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
  return internal::Driver()->Folder(FolderRequest{owner, title, start});
}
}  // namespace platform::winapi

BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE pidl, LPWSTR path) {
  // The output buffer is taken to hold 260 characters, so 259 is the longest path that fits; a
  // longer one is refused, not cut.
  if (!pidl || !path || pidl->length >= 260) return FALSE;
  std::wmemcpy(path, pidl->path, pidl->length + 1);
  return TRUE;
}

