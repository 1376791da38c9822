#include "panels/flyout/grid_paste.h"

namespace ParametricStudy::Flyout {
namespace {

/// Text with every line end (CR LF, LF or CR) made a lone CR.
std::wstring LinesToCr(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    out.push_back(text[i] == L'\n' ? L'\r' : text[i]);
  }
  return out;
}

std::wstring Trimmed(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

bool Read(const std::wstring& text, GridPaste kind, services::TextTable& cells) {
  switch (kind) {
    case GridPaste::kListKeys:
      if (!services::ParseTabSeparatedText(text.c_str(), cells, 0)) return false;
      return cells.shape()[0] >= 1 && cells.shape()[1] == 1;
    case GridPaste::kListMenu: {
      // Lines end in CR in the menu's form; LF and CR LF ends are taken the same way, so that
      // text copied on this system is not read as one value.
      services::TextTable table;
      if (!services::ParseTabSeparatedText(LinesToCr(text).c_str(), table, L'\r')) return false;
      if (table.shape()[0] < 1 || table.shape()[1] < 1) return false;
      cells.resize(boost::extents[table.shape()[0]][1]);
      for (std::size_t r = 0; r < table.shape()[0]; ++r) cells[r][0] = CZNQString(Trimmed(table[r][0].str()).c_str());
      return true;
    }
    case GridPaste::kTable:
      return !text.empty() && services::ParseTabSeparatedText(text.c_str(), cells, 0);
  }
  return false;
}

}  // namespace

bool ReadGridPaste(const std::wstring& text, GridPaste kind, services::TextTable& cells) {
  cells.resize(boost::extents[0][0]);
  if (Read(text, kind, cells)) return true;
  // A paste that does nothing offers no part of what it read.
  cells.resize(boost::extents[0][0]);
  return false;
}

}  // namespace ParametricStudy::Flyout
