// Two layout helpers for the options dialog's smaller dialogs. CResizeDlg is a dialog base whose
// registered controls follow a rule per window edge while the user drags a border; it adds a size
// grip and never shrinks below its initial size. CResizableWndBase is a lighter helper a dialog
// calls from its own size handler, with four anchor flags per control.
#pragma once

#include <vector>

#include "platform/mfc/afx.h"

namespace stabivo {

/// Edge modes of CResizeDlg::AddControl.
enum EdgeMode : unsigned {
  kStay = 0,      ///< nothing moves
  kStretch = 1,   ///< the far side follows the window
  kMove = 2,      ///< moves with the window's edge
  kCentre = 3,    ///< kept centred at a fixed fraction of the client size
  kScale = 4,     ///< position and size scale with the client size
  kFraction = 5,  ///< moves and grows by fractions of the total size change
};

class CResizeDlg : public mfc::CDialog {
 public:
  CResizeDlg(UINT templateId, mfc::CWnd* parent);
  BOOL OnInitDialog() override;

  /// Registers (or re-registers) a control with a mode per edge; flags bit 0 keeps it out of
  /// the background erase, bit 1 repaints it when it moves. An id without control does nothing.
  void AddControl(int id, unsigned left, unsigned right, unsigned top, unsigned bottom, unsigned flags,
                  double xPos = 0, double xGrow = 0, double yPos = 0, double yGrow = 0);

  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  BOOL OnEraseBkgnd(HDC dc);
  LRESULT OnSizing(WPARAM edge, LPARAM rect);

  /// The size grip (id 50).
  mfc::CStatic m_sizeGrip;
  int m_allowHorizontal = 1;
  int m_allowVertical = 1;
  SIZE m_minTrackSize{32, 32};

 protected:
  struct Record {
    int id = 0;
    unsigned left = 0, right = 0, top = 0, bottom = 0;
    bool clip = false, redraw = false;
    RECT rect{};
    double xPos = 0, xGrow = 0, yPos = 0, yGrow = 0;
  };
  void Apply(Record& r, unsigned moved, const RECT& now);
  std::vector<Record> m_controls;
  RECT m_lastClientRect{};
  RECT m_initialClientRect{};
  int m_sizingEdge = 0;
  DECLARE_MESSAGE_MAP()
};

/// Anchors controls to the owner's edges; the owner calls Reposition from its size handler.
class CResizableWndBase {
 public:
  void SetOwner(HWND owner) { m_owner = owner; }
  void AddControl(HWND control, bool keepLeft, bool keepTop, bool anchorRight, bool anchorBottom);
  void Reposition(int cx, int cy);

 private:
  struct TResizableCtrl {
    HWND hwnd = nullptr;
    bool keepLeft = false, keepTop = false, anchorRight = false, anchorBottom = false;
    int left = 0, top = 0, rightMargin = 0, bottomMargin = 0, width = 0, height = 0;
  };
  HWND m_owner = nullptr;
  std::vector<TResizableCtrl> m_controls;
};

}  // namespace stabivo
