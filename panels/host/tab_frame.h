// A panel frame whose client area is a tab control in the product's tab look, one page window
// per item. Items may be added before the tab control exists; they get their tabs when it is
// created.
#pragma once

#include <list>

#include "panels/host/mv_frame.h"
#include "panels/host/tab_look.h"

class CMVTabFrameItem : public mfc::CWnd {
 public:
  CMVTabFrameItem(const mfc::CString& title, const wchar_t* bitmapName);
  virtual bool CreateContent() = 0;
  virtual void OnLayout(bool flag) = 0;
  virtual void OnTabSelected() = 0;
  const mfc::CString& Title() const { return title_; }
  bool HasTab() const { return hasTab_; }
  /// The item's image in the tab's image list (its list position), -1 while it has no tab.
  int imageIndex = -1;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class CMVTabFrame;
  mfc::CString title_;
  std::wstring bitmapName_;
  bool hasTab_ = false;
};

class CMVTabFrame : public CMVFrame, public ui::TabCtrlNotify {
 public:
  void AddTab(CMVTabFrameItem* item);
  bool CreateTabCtrl();
  void InsertTabBefore(CMVTabFrameItem* item, CMVTabFrameItem* reference);
  void InsertTabAfter(CMVTabFrameItem* item, CMVTabFrameItem* reference);
  void RemoveTab(CMVTabFrameItem* item);
  void EnableTab(CMVTabFrameItem* item, bool enable);
  void ActivateTab(CMVTabFrameItem* item);
  void OnLayout(bool flag) override;
  void OnTabSelected(int index) override;
  ui::TabCtrlEx<TabCtrlStyleOXU>& Tabs() { return tabs_; }
  const std::list<CMVTabFrameItem*>& Items() const { return items_; }
  /// The kit's index of an item's tab; -1 without a tab.
  int TabIndex(const CMVTabFrameItem* item) const;
  /// The strip's title font: the tab control's own face and size in bold; null before the tab
  /// control exists.
  HFONT TitleFont() const { return static_cast<HFONT>(titleFont_.m_hObject); }

 private:
  void CreatePendingTabs();
  bool EnsureItemWindow(CMVTabFrameItem* item);
  void RebuildTabImages();
  static LRESULT CALLBACK PaintTabs(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  static LRESULT CALLBACK PaintArrows(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  HWND arrows_ = nullptr;  // the strip's scroll arrows once the control made them
  HFONT normalFont_ = nullptr;  // the control's own font, for the tabs that are not selected
  // Before the tab control, which draws with it until its window goes.
  mfc::CFont titleFont_;
  ui::TabCtrlEx<TabCtrlStyleOXU> tabs_;
  std::list<CMVTabFrameItem*> items_;
};
