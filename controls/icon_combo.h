// The icon combo box: an owner-drawn drop-down list whose items show a picture from an image
// file beside their text, with a tooltip over the box and a selection callback. The icon combo
// control is a shell around one; the edit-spin embeds one as its combo part.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/control_base.h"
#include "controls/part_tooltip.h"
#include "platform/winapi/types.h"

namespace widgora {

class IconComboBox {
 public:
  IconComboBox() = default;
  ~IconComboBox();
  IconComboBox(const IconComboBox&) = delete;
  IconComboBox& operator=(const IconComboBox&) = delete;

  /// Makes the box window as a child of parent (style adds to WS_CHILD and CBS_HASSTRINGS; the
  /// caller chooses the owner-draw kind); false when the window cannot be made.
  bool Create(HWND parent, int id, DWORD style, const RECT& rect);
  HWND hwnd() const { return box_; }
  int id() const { return id_; }

  /// Adds an item with its picture. An empty path adds the text alone; a picture that cannot be
  /// read or decoded adds nothing (false).
  bool AddItem(const std::wstring& text, const std::wstring& path);
  /// False for an index outside the items; else the item and its picture go.
  bool DeleteItem(int index);
  /// Keeps the text for the tooltip (made by the first mouse move over the box when the text
  /// is not empty) and updates the tool's text when the tooltip exists.
  void SetTipText(const std::wstring& text);
  void SetSelChangeCallback(std::function<void()> callback) { on_select_ = std::move(callback); }

  /// The box's notifications and drawing requests as its parent receives them; true when the
  /// message was the box's, with *result set.
  bool OnParentMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  const PartTooltip& tooltip() const { return tip_; }
  int largest_width() const { return largest_w_; }
  int largest_height() const { return largest_h_; }

 private:
  void OnMouseMove(WPARAM keys, POINT at);
  void UpdateItemHeights(int w, int h);
  void UpdateDroppedWidth();
  /// The text of an item of the box.
  std::wstring ItemText(int item) const;
  /// The widest item text in the font selected into dc; 0 without items.
  int WidestItemText(HDC dc) const;
  void DrawPictureAndText(HDC dc, int item, const RECT& rc) const;

  GdiplusUser gdiplus_;
  HWND box_ = nullptr;
  int id_ = 0;
  int largest_w_ = 23, largest_h_ = 15;  ///< only ever growing
  std::vector<HBITMAP> pictures_;        ///< one per item (null: text only)
  PartTooltip tip_;
  PartMouseMoves moves_;
  std::function<void()> on_select_;
};

}  // namespace widgora
