// The tab-control kit: TabCtrlEx<Style>, a tab control whose items can be disabled (a click
// on one is refused, Left and Right pass over it) and marked, that tells a TabCtrlNotify sink about every change, lets a
// Style measure its items and colour their labels (a disabled one grey), and hides its strip
// while it holds a single tab (the page then takes the whole control rectangle).
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/ctrls.h"

namespace ui {

/// Told about every change of a tab control's items.
class TabCtrlNotify {
 public:
  virtual ~TabCtrlNotify() = default;
  virtual void OnTabAdded(int index) { (void)index; }
  virtual void OnTabInserted(int index) { (void)index; }
  virtual void OnTabDeleted(int index) { (void)index; }
  virtual void OnTabEnabled(int index, bool enabled) { (void)index, (void)enabled; }
  virtual void OnTabSelected(int index) { (void)index; }
  virtual void OnTabMarked(int index, bool marked) { (void)index, (void)marked; }
};

/// The look of a tab control: how tall the strip's items are and how wide each one is.
class ITabCtrlStyle {
 public:
  virtual ~ITabCtrlStyle() = default;
  /// Item size for a text (0 keeps the control's own measure).
  virtual SIZE ItemSize(const std::wstring& text) const = 0;
  /// Text drawn for an item: marked items get a trailing asterisk by default.
  virtual std::wstring ItemText(const std::wstring& text, bool marked) const { return marked ? text + L" *" : text; }
  /// Colour of an item's label; a disabled item's is grey by default.
  virtual COLORREF LabelColor(bool disabled) const;
};

/// The control's own measure.
class TabStyleDefault : public ITabCtrlStyle {
 public:
  SIZE ItemSize(const std::wstring&) const override { return {0, 0}; }
};

class TabCtrlBase : public mfc::CTabCtrl {
 public:
  explicit TabCtrlBase(const ITabCtrlStyle& style) : style_(style) {}
  BOOL Create(DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id);
  int AddTab(const std::wstring& text);
  int InsertTab(int index, const std::wstring& text);
  bool DeleteTab(int index);
  bool EnableTab(int index, bool enabled);
  bool IsTabEnabled(int index) const;
  bool MarkTab(int index, bool marked);
  bool IsTabMarked(int index) const;
  /// Selects a tab (refused for a disabled one); the sink hears it.
  bool SelectTab(int index);
  int TabCount() const { return static_cast<int>(items_.size()); }
  void SetNotify(TabCtrlNotify* sink) { sink_ = sink; }
  bool IsStripVisible() const;
  /// Where the pages go, in the parent's coordinates: the whole control rectangle while the
  /// strip is hidden, else the area below the strip.
  RECT PageRect() const;

 protected:
  void OnLButtonDown(UINT flags, mfc::CPoint p);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  /// The control leaves the labels to the kit (owner drawn), which draws a disabled one grey.
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  BOOL OnSelChange(NMHDR*, LRESULT*);
  void UpdateStrip();
  void Retext(int index);
  struct Item {
    std::wstring text;
    bool enabled = true;
    bool marked = false;
  };
  std::vector<Item> items_;
  const ITabCtrlStyle& style_;
  TabCtrlNotify* sink_ = nullptr;
  RECT full_{};  // the control's rectangle in the parent, kept while the strip is hidden
  DECLARE_MESSAGE_MAP()
};

template <class Style = TabStyleDefault>
class TabCtrlEx : public TabCtrlBase {
 public:
  TabCtrlEx() : TabCtrlBase(style_object_) {}
  Style& GetStyle() { return style_object_; }

 private:
  Style style_object_;
};

}  // namespace ui
