// The animation view's module: the application object with its resource scope, the two hooks
// that let keyboard and mouse input reach the panel while the CAD host runs the message loop,
// the active frame and the timeline window, bitmaps by name, the user-interface look object,
// and the small drawing helpers the view's windows share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"
#include "platform/winapi/iwinapi.h"

namespace motiqa {

class CAnimationFrame;

/// The product's user-interface look: colours and flags by id, the CAD look and button size.
class ILookObject {
 public:
  virtual ~ILookObject() = default;
  virtual bool GetColor(int id, COLORREF& colour) = 0;  // 13
  virtual bool GetFlag(int id, bool& flag) = 0;         // 15
  virtual int GetCadType() = 0;                         // 21
  virtual SIZE GetButtonSize() = 0;                     // 25
};
/// Installs where the look comes from (the host or a test); none by default.
void SetLookProvider(std::function<boost::shared_ptr<ILookObject>()> provider);
/// The look object; empty when there is none.
boost::shared_ptr<ILookObject> GetProductUIStyle();

class CMotiqaApp : public mfc::CWinApp {
 public:
  CMotiqaApp();
  ~CMotiqaApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  /// Selects the resource library (loaded by the first scope) until the matching end.
  bool BeginResourceScope();
  bool EndResourceScope();
  int ScopeDepth() const { return depth_; }
  HINSTANCE ResourceLibrary() const { return resources_; }
  /// The full path the resource library is loaded from (settable, for a library elsewhere).
  std::wstring ResourceLibraryPath() const;
  void SetResourceLibraryPath(std::wstring path) { resourcePath_ = std::move(path); }

  CAnimationFrame* activeFrame = nullptr;
  HWND timelineWindow = nullptr;

  /// The module's application object (the module's own one, or the test's).
  static CMotiqaApp& Get();

 private:
  HINSTANCE saved_ = nullptr;
  HINSTANCE resources_ = nullptr;
  int depth_ = 0;
  std::wstring resourcePath_;
  HHOOK messageHook_ = nullptr;
};

bool BeginResourceScope();
bool EndResourceScope();
/// A resource scope for a block.
class ResourceScope {
 public:
  ResourceScope() { BeginResourceScope(); }
  ~ResourceScope() { EndResourceScope(); }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;
};
/// A string of the resource library.
mfc::CString LoadModuleString(UINT id);
/// A cursor of the resource library by number (inside the resource scope); null when missing.
HCURSOR LoadModuleCursor(UINT id);
/// The vertical split-bar cursor of the resource chain.
constexpr UINT kCursorSplitBar = 30981;

/// A bitmap of the product's look by name, on a white background; null (after one "Can't load
/// bitmap" message for the name) when it cannot be loaded, null silently without a look.
HBITMAP LoadNamedBitmap(const wchar_t* name);
/// The same picture's bytes for GDI+ (empty when missing).
std::vector<std::uint8_t> LoadNamedPng(const wchar_t* name, int size);

/// The idle command-update of the module's active frame's windows, 400 ms from now, and of the
/// issuing frame's (the panel whose command ran) when that is another frame.
void ScheduleCommandUIUpdate(CAnimationFrame* issuer = nullptr);

/// Opens a help topic (its number and name) through the product's help; logged when the product
/// offers none.
void ShowHelpTopic(std::uint64_t id, const std::wstring& topic);

/// Installs the keyboard hook through the platform's window-API object; true with a holder.
bool InstallKeyboardHook();
void ReleaseKeyboardHook();

/// A pixel length scaled from 96 to the screen's logical pixels per inch in a DPI-aware
/// process (the product's shared DPI rule); unchanged otherwise.
int ScaleForDpi(int length);

/// The taskbar's window rectangle (the top-level window of class "Shell_TrayWnd"); empty when
/// there is none.
RECT GetTaskbarRect();
/// The screen's width and height; leaving out the taskbar, less its width when it is under
/// 150 pixels wide and less its height when it is under 150 pixels high.
SIZE GetUsableScreenSize(bool leaveOutTaskbar);

// Drawing helpers.
BOOL DrawSelectionHighlight(HDC dc, const RECT& r);
BOOL FillGradient(HDC dc, const RECT& r, COLORREF a, COLORREF b, int mode);
BOOL DrawTransparent(HDC dst, const RECT& dr, HDC src, const RECT& sr, COLORREF colour);
std::wstring FileNameOfPath(const std::wstring& text);

/// Collects GDI handles and deletes them all when it goes.
class GdiHandleKeeper {
 public:
  GdiHandleKeeper() = default;
  ~GdiHandleKeeper();
  GdiHandleKeeper(const GdiHandleKeeper&) = delete;
  GdiHandleKeeper& operator=(const GdiHandleKeeper&) = delete;
  template <class H>
  H Add(H h) {
    if (h) handles_.push_back(reinterpret_cast<HGDIOBJ>(h));
    return h;
  }

 private:
  std::vector<HGDIOBJ> handles_;
};

/// Starts a program by argv (no shell): the file manager at a folder or on a file. The
/// program is TARNWELL_FILE_MANAGER when set, else "xdg-open". Returns the child's id, or -1.
int SpawnFileManager(const std::wstring& target);

}  // namespace motiqa
