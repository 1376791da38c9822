// The toolbar bases of the panels: CToolBarEx (own tooltip with a title line), CMVToolBarEx
// (buttons, system buttons at the right edge, an optional progress control, and the operations
// the outer frame routes to it), CMVToolBarRefresh and CMVParamsToolBar.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/comctl/comctl.h"
#include "platform/host/progress_strip.h"
#include "platform/mfc/afx.h"

class CTabrixFrame;

/// A two-part tip: the text before the first line feed is the title, the rest the body.
struct TooltipParts {
  std::wstring title;
  std::wstring body;
};
TooltipParts SplitTooltipText(const std::wstring& text);
/// (major << 16) | minor of the loaded "ComCtl32.dll" (DllGetVersion); 0 when the module or
/// its export is missing or the call fails.
int GetComCtl32Version();
/// Whether the common controls are version 6 or later (asked once per process).
bool CommonControlsSixOrLater();
/// The tip as a version shows it: version 6 sets the title apart; an older one gets no title
/// and the title, an empty line and the body as its text.
TooltipParts TipForVersion(const TooltipParts& parts, bool sixOrLater);

/// The button images of a toolbar: the image size the product UI style asks for (20 x 20
/// without a style), a hold on GDI+ for the cache's life, and the bitmaps handed to the
/// toolbar's image list, kept until the cache goes.
class CBitmapCache {
 public:
  CBitmapCache();
  ~CBitmapCache();
  CBitmapCache(const CBitmapCache&) = delete;
  CBitmapCache& operator=(const CBitmapCache&) = delete;
  SIZE ImageSize() const { return size_; }
  /// The named bitmap, opaque on white, kept by the cache; null when it cannot be loaded (the
  /// loader has then told the user which one).
  HBITMAP Load(const wchar_t* bitmapName);
  std::size_t Count() const { return bitmaps_.size(); }

 private:
  SIZE size_{20, 20};
  std::vector<std::shared_ptr<void>> bitmaps_;
};

class CToolBarEx : public mfc::CToolBar {
 public:
  /// Makes the toolbar window with its tip window, which shows the buttons' tips.
  BOOL CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  /// The text of a button's tip; FALSE leaves the tip request unanswered.
  virtual BOOL GetButtonText(UINT id, mfc::CString& text) = 0;
  /// Answers a tip request: sets the tip's title from the first line and returns the body.
  bool AnswerTipRequest(NMTTDISPINFOW& info);
  HWND TipWindow() const { return tip_; }
  /// Command-UI updates: while the target frame or any window above it is disabled (a modal
  /// box owns the host), every button is disabled; otherwise the usual handlers decide.
  void OnUpdateCmdUI(mfc::CFrameWnd* target, BOOL disableIfNoHandler) override;
  /// The title the last answered tip got (empty when it has none).
  const std::wstring& LastTipTitle() const { return last_title_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  /// Idle updates reach OnUpdateCmdUI also while the target is disabled, so the buttons follow.
  void OnIdleUpdateCmdUI(BOOL disableIfNoHandler) override;
  void MakeTipWindow();
  HWND tip_ = nullptr;
  std::wstring last_title_;
};

class CMVToolBarEx : public CToolBarEx {
 public:
  explicit CMVToolBarEx(int systemButtonMask);
  ~CMVToolBarEx() override;
  BOOL CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, const RECT& borders, UINT id);
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  virtual bool OwnsWindow(const HWND& window);
  virtual SIZE& GetRequiredSize(SIZE& size);
  virtual void OnActivate(bool) {}
  virtual void OnCreated() {}
  virtual void RepositionControls();
  virtual void AddSystemButtons();
  virtual void UpdateMaximizeButton();
  virtual void OnCommand(const int&) {}
  virtual void UpdateCommandUI(mfc::CCmdUI*) {}
  virtual bool ShowHelp() { return false; }
  virtual void OnDataChanged() {}
  virtual void OnContentUpdated() {}
  virtual void OnDropDown(NMTOOLBARW&) {}
  virtual void InitButtons(const bool& withSystemButtons);
  virtual void UpdatePinButton(bool pinned);

  /// Appends a button (style 1: a separator with the next separator id).
  void AddButton(int id, int style, const wchar_t* bitmapName, const wchar_t* overlayName);
  /// With a window: appends a button with image 0 (a 16 x 16 image list made first when there
  /// is none), or a separator for style 1.
  void InsertButton(int id, int style);
  /// With a window: appends a button that shows no image (its text, once it has one).
  void AddTextButton(int id, int style);
  /// The button's image becomes the named bitmap's.
  void SetButtonBitmap(int id, const wchar_t* bitmapName);
  /// The button of command id shows the text beside its image; nothing for an unknown command.
  /// (A number that is no command but a button's place, as the control bar's own form takes,
  /// names the button at that place.)
  void SetButtonText(int id, const wchar_t* text);
  /// Repaints the toolbar at once.
  void Redraw();
  /// Hides separators with no visible button between them and the previous separator.
  void UpdateSeparators();
  /// The image index of a named bitmap (with an overlay); -1 when it cannot be found.
  int AddBitmap(const wchar_t* bitmapName, const wchar_t* overlayName);
  int SystemButtonCount() const { return static_cast<int>(buttons_.size()); }
  /// The width the progress control keeps beside the buttons, enough for a status text such
  /// as "Finished with warnings" (scaled for the screen); 0 without the control.
  int ProgressMinWidth() const;
  /// The right edge of the buttons the bar shows, its overflow button included (buttons behind
  /// the overflow button take no room).
  int ShownButtonsRight();
  static constexpr int kProgressMinWidth = 124;
  HWND SystemButton(int id) const;
  HWND ProgressWindow() const { return progress_; }
  /// The progress control of mask bit 0x10 (text, position and a secondary position); null
  /// without it.
  znq_controls::IZNQProgressCtrl* GetProgressCtrl() const { return progressCtrl_.get(); }

  CTabrixFrame* owner = nullptr;
  bool buttonUp = true;

 protected:
  // The message form stays the window's own; the bar's OnCommand takes a command id.
  using CToolBarEx::OnCommand;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateSystemButton(int type);
  int mask_;
  std::map<int, HWND> buttons_;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progressCtrl_;
  HWND progress_ = nullptr;  // the control's window
  std::map<int, int> separators_;
  std::map<std::pair<std::wstring, std::wstring>, int> image_cache_;
  // The button pictures: the image list (made on first need at the style's icon size) and the
  // bitmaps it was made from.
  std::unique_ptr<CBitmapCache> pictures_;
  HIMAGELIST images_ = nullptr;
  std::map<int, HBITMAP> system_pictures_;
  void SetSystemButtonPicture(int id, const wchar_t* bitmapName, const wchar_t* glyph);
  void ShowTextOf(int id);
};

class CMVToolBarRefresh : public CMVToolBarEx {
 public:
  explicit CMVToolBarRefresh(int systemButtonMask) : CMVToolBarEx(systemButtonMask) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void OnCommand(const int& id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnDataChanged() override { refreshNeeded = true; }
  void OnContentUpdated() override { refreshNeeded = false; }
  void InitButtons(const bool& withSystemButtons) override;
  bool refreshNeeded = false;
};

class CMVParamsToolBar : public CMVToolBarRefresh {
 public:
  CMVParamsToolBar() : CMVToolBarRefresh(7) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void OnCommand(const int& id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;
};
