// The panel frame bases: CMVFrame, the base of every panel frame stacked in a control, with the
// operations the outer frame calls; and CMVFrameEx, the pane window of splitter panes that fits
// its first child and reports resizes.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/mfc/afx.h"
#include "platform/znq/znq_unknown.h"

class CTabrixFrame;

namespace Gdiplus {
class Graphics;
}

class CMVFrame : public mfc::CFrameWnd {
 public:
  CMVFrame();
  ~CMVFrame() override;
  /// Stores the owner, then creates the frame window (control-parent added to the ex-style).
  virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, CTabrixFrame* owner, DWORD style,
                      const RECT& rect, mfc::CWnd* parent, const wchar_t* menuName, DWORD exStyle,
                      mfc::CCreateContext* context);
  virtual void UpdateContent() = 0;
  virtual bool CanCopy() = 0;
  virtual bool IsDoubleBuffered() { return false; }
  virtual bool ShowHelp() = 0;
  /// 5091 closes the panel; other ids do nothing.
  virtual void OnCommand(int id);
  virtual void UpdateCommandUI(mfc::CCmdUI*) {}
  virtual void OnLayout(bool flag) = 0;
  /// Draws a double-buffered panel onto the off-screen surface (nothing by default).
  virtual void Paint(Gdiplus::Graphics& graphics);
  virtual void OnActivate(bool) {}
  virtual bool OwnsWindow(const HWND&) { return false; }
  virtual bool WantsIdleUpdate() { return true; }
  virtual boost::shared_ptr<IZNQUnknown> GetPanelObject() { return {}; }
  /// The panel's OK (5502): true when the panel took it (it may have closed itself); false lets
  /// the host route it on as any command.
  virtual bool OnOk() { return false; }
  /// The size of the panel's picture tiles; only a frame that shows pictures has any to size.
  virtual void SetTileSize(int /*width*/, int /*height*/) {}
  /// SW_SHOW (5) marks the panel shown, anything else hidden.
  void ActivateFrame(int cmdShow);
  bool IsShown() const { return shown_; }
  CTabrixFrame* Owner() const { return owner_; }
  /// Clears the current table and asks the host to close the control's site.
  void ClosePanel();

 protected:
  // The message form stays the window's own; a panel's OnCommand takes a command id.
  using mfc::CFrameWnd::OnCommand;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CTabrixFrame* owner_ = nullptr;
  bool shown_ = false;
};

/// A splitter pane: fits its first child to its client area and reports each resize.
class CMVFrameEx : public mfc::CFrameWnd {
  DECLARE_DYNCREATE(CMVFrameEx)

 public:
  bool fitChild = true;
  /// Called with false after each resize, once the child is fitted.
  void SetResizeCallback(const std::function<void(bool)>& callback) { resize_ = callback; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  std::function<void(bool)> resize_;
};

/// A panel frame without content of its own: the stand-in of a panel whose frame class lives
/// in another deliverable that has not registered it.
class CEmptyPanelFrame : public CMVFrame {
 public:
  explicit CEmptyPanelFrame(const wchar_t* title) : title_(title ? title : L"") {}
  void UpdateContent() override { ++contentUpdates; }
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
  void OnLayout(bool) override { ++layouts; }
  int contentUpdates = 0;
  int layouts = 0;
  const std::wstring& Title() const { return title_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  std::wstring title_;
};
