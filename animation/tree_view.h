// The feature tree on the left of the animation editor: one node per item, icons with overlays,
// hover selection that makes the node's item the timeline's hot item, the model's lock command,
// a feature's edit command and the set-up wizard. It draws its unselected texts in a colour
// chosen for contrast against the view background.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "animation/anim_item.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationTreeView : public mfc::CWnd {
 public:
  CAnimationTreeView() = default;
  ~CAnimationTreeView() override;
  BOOL CreateTree(const RECT& rect, mfc::CWnd* parent, UINT id);
  void SetAnimationPlot(const boost::shared_ptr<IZNQAnimationPlot>& plot);
  HTREEITEM InsertItem(CAnimationItem* item, CAnimationItem* parent);
  /// The image-list index of a bitmap and overlay pair, loaded once; -1 when no picture loads
  /// (a failed pair is remembered too and not loaded again).
  int GetImageIndex(const wchar_t* bitmapName, const wchar_t* overlayName);
  void ClearNodes();
  CAnimationItem* ItemOf(HTREEITEM node) const;
  HTREEITEM HotNode() const { return hot_; }
  /// The tree layer's device context (null before the first paint or after a resize), for tests.
  HDC TreeLayer() const { return treeLayer_.dc; }
  COLORREF TextColour() const { return textColour_; }
  int ImageCount() const;
  /// The menu the last right click offered (text, icon, command), for tests.
  struct Entry {
    mfc::CString text;
    std::wstring icon;
    UINT command;
    bool checked;
  };
  const std::vector<Entry>& LastMenu() const { return lastMenu_; }
  void RunWizard();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void PostNcDestroy() override;

 private:
  void OnMouseMoveTree(POINT p);
  void ShowMenu(POINT p);
  /// Opens the hot feature's editor (command 1235 or a double click on its node).
  void EditFeature(bool doubleClick);
  void PaintBackground(HDC dc, const RECT& r);
  /// The off-screen picture: the control paints into the tree layer; the unselected texts are
  /// redrawn in the chosen colour over the view background in the text layer and ORed into
  /// black holes of the tree layer; the view background goes onto `real`.
  void ComposeLayers(HDC real);
  void MakeLayers();
  void DropLayers();
  struct Layer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
  };
  Layer treeLayer_, textLayer_;
  RECT client_{};
  bool composed_ = false;  // the erase of the current paint built the layers
  HIMAGELIST images_ = nullptr;
  std::map<std::wstring, int> indexCache_;
  std::vector<HBITMAP> kept_;
  std::map<HTREEITEM, CAnimationItem*> nodes_;
  COLORREF textColour_ = 0;
  HTREEITEM hot_ = nullptr;
  boost::shared_ptr<IZNQPostDoc> doc_;
  boost::shared_ptr<IZNQAnimationPlot> plot_;
  std::vector<Entry> lastMenu_;
};

}  // namespace motiqa
