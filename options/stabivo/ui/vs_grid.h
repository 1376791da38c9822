// IVSFlexGrid as the options dialogs drive it: the grid kit's members under their own names.
// Every failing call raises _com_error with the call's result; calls on a missing grid raise it
// with E_POINTER.
#pragma once

#include <string>

#include "platform/com/comptr.h"
#include "platform/flexgrid/grid.h"

namespace stabivo {

class IVSFlexGrid {
 public:
  IVSFlexGrid() = default;
  /// Takes the grid interface of a hosted control (none: an empty wrapper).
  explicit IVSFlexGrid(IUnknown* control);
  IVSFlexGrid(const IVSFlexGrid& o);
  IVSFlexGrid& operator=(const IVSFlexGrid& o);
  ~IVSFlexGrid();
  explicit operator bool() const { return grid_ != nullptr; }
  gridkit::IGridControl* get() const { return grid_; }

  long Rows() const;
  void Rows(long v);
  long Cols() const;
  void Cols(long v);
  void FixedRows(long v);
  void FixedCols(long v);
  void AddItem(const std::wstring& text, long row = -1);
  void RemoveItem(long row);
  std::wstring TextMatrix(long row, long col) const;
  void TextMatrix(long row, long col, const std::wstring& text);
  long CellLong(long setting, long r1, long c1) const;
  void Cell(long setting, long r1, long c1, long r2, long c2, const VARIANT& v);
  long Row() const;
  void Row(long v);
  long Col() const;
  void Col(long v);
  void Select(long r1, long c1, long r2, long c2);
  long ColWidth(long col) const;
  void ColWidth(long col, long v);
  void EditCell();
  void FinishEditing(bool cancel);
  HWND EditWindow() const;
  void Sort(long order);
  HWND hWnd() const;
  /// Members reached by name through the dispatch side.
  long GetLong(const wchar_t* name) const;
  void PutLong(const wchar_t* name, long v);
  long GetIndexedLong(const wchar_t* name, long index) const;
  void PutIndexedLong(const wchar_t* name, long index, long v);
  void PutIndexedBool(const wchar_t* name, long index, bool v);
  bool GetIndexedBool(const wchar_t* name, long index) const;
  std::wstring GetText(const wchar_t* name) const;
  void PutText(const wchar_t* name, const std::wstring& v);
  /// OutlineBar = flexOutlineBarSymbolsLeaf (6); a kit without that mode gets its plain bar.
  void OutlineBarSymbolsLeaf();

 private:
  gridkit::IGridControl* Checked() const;
  gridkit::IGridControl* grid_ = nullptr;
};

}  // namespace stabivo
