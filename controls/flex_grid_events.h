// The direct event interface of the grid control as Widgora builds it in: after the grid's COM
// clients have had an event, one attached object gets it here with the event's parameters,
// and out-values written through the pointers go back to the grid.
#pragma once

#include "platform/winapi/types.h"

struct IFlexGridDlgEvents {
  virtual void MouseDown(short button, short shift, float x, float y) = 0;  // 0
  virtual void KeyDown(short* keyCode, short shift) = 0;                    // 1
  virtual void SelChange() = 0;                                             // 2
  virtual void Resize() = 0;                                                // 3
  virtual void RowColChange() = 0;                                          // 4
  virtual void ChangeEdit() = 0;                                            // 5
  virtual void AfterEdit(int row, int col) = 0;                             // 6
  virtual void BeforeEdit(int row, int col, short* cancel) = 0;             // 7
  virtual void DrawCell(HDC hdc, int row, int col, int left, int top, int right, int bottom,
                        short* done) = 0;  // 8
  virtual void ComboDrawItem(int col, int row, int itemID, int itemAction, int itemState, HDC hdc, int left,
                             int right, int top, int bottom, short* done) = 0;  // 9
  virtual void BeforeSelChange(int oldRowSel, int oldColSel, int newRowSel, int newColSel,
                               short* cancel) = 0;                                                     // 10
  virtual void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, short* cancel) = 0;  // 11
  virtual void StartEdit(int row, int col, short* cancel) = 0;                                         // 12
  virtual void DblClick() = 0;                                                                         // 13
  virtual void AfterCollapse(int row, short state) = 0;                                                // 14
  virtual void MouseMove(short button, short shift, float x, float y) = 0;                             // 15
  virtual void KillFocus() = 0;                                                                        // 16
  virtual void SetFocus() = 0;                                                                         // 17
  virtual void SetupEditWindow(int row, int col, HWND editWindow, short isCombo) = 0;                  // 18
  virtual void AfterSelChange(int oldRowSel, int oldColSel, int newRowSel, int newColSel) = 0;         // 19
  virtual void BeforeMouseDown(short button, short shift, float x, float y, short* cancel) = 0;        // 20
  virtual void ComboCloseUp(int row, int col, short* finishEdit) = 0;                                  // 21
  virtual void KeyPressEdit(int row, int col, short* keyAscii) = 0;                                    // 22
  virtual void KeyUp(short* keyCode, short shift) = 0;                                                 // 23
  virtual void ValidateEdit(int row, int col, short* cancel) = 0;                                      // 24
  virtual void CellButtonClick(int row, int col) = 0;                                                  // 25
  virtual ~IFlexGridDlgEvents() = default;                                                             // 26
};

namespace gridkit {
struct IGridControl;
}

namespace widgora {
/// Attaches events to the grid (null detaches): every grid event with an operation above is
/// passed on after the grid's COM clients.
void AttachGridEvents(gridkit::IGridControl* grid, IFlexGridDlgEvents* events);
}  // namespace widgora
