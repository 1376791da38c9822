// The flyout grids' pastes read as tables: the clipboard text in, the cells a paste offers out.
// Kept apart from the controls so that the reading can be tried on any text without a window.
#pragma once

#include <string>

#include "common/services/text_helpers.h"

namespace ParametricStudy::Flyout {

enum class GridPaste {
  /// The list edit's Ctrl+V: lines end at LF, the text must read as exactly one column.
  kListKeys,
  /// The list edit's menu paste: lines end at CR, LF or CR LF; the first column, each cell
  /// trimmed of blanks, tabs, CR and LF around it.
  kListMenu,
  /// The table edit's pastes (Ctrl+V and the menu): lines end at LF, the table as read; an
  /// empty text offers nothing.
  kTable,
};

/// Reads a pasted text as `kind` reads it. False when that paste does nothing whatever the grid
/// holds (the text does not read as a table of the shape the paste takes); otherwise `cells` has
/// the rows and columns offered (a list paste: one column). A table paste may offer no row.
bool ReadGridPaste(const std::wstring& text, GridPaste kind, services::TextTable& cells);

}  // namespace ParametricStudy::Flyout
