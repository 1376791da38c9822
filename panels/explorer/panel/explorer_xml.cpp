/*
 * Converts the explorer's trees between XML text and property trees, writes them to files, finds
 * the folder for journal files and fits grid cells to their contents. Writing a file builds on
 * writing text: the tree becomes wide text, the text becomes UTF-8, and the file is then replaced
 * as a whole. Failures in reading and writing come back as false with a message. The functions
 * keep no state between calls.
 */
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/explorer/panel/explorer_host.h"
#include "platform/base/bounded_xml.h"
#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/files/atomic_file.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/members.h"

namespace component_explorer_panel {

bool ReadXmlText(const std::wstring& text, wptree& tree, std::wstring& error) {
  std::wistringstream in(text);
  try {
    // Only the parser's own error becomes a message; any other exception goes on to the caller.
    platform::ReadXmlBounded(in, tree);
  } catch (const boost::property_tree::xml_parser_error& e) {
    const std::string what = e.what();
    error = platform::FromUtf8(what);
    return false;
  }
  return true;
}

std::wstring WriteXmlText(const wptree& tree) {
  std::wostringstream out;
  // The declaration names utf-8 although the result is wide text. It becomes true when
  // WriteXmlFile converts the text with ToUtf8, so another writer of this text has to convert it
  // the same way.
  boost::property_tree::write_xml(out, tree, boost::property_tree::xml_writer_make_settings<std::wstring>(L'\t', 1, L"utf-8"));
  return out.str();
}

bool WriteXmlFile(const std::wstring& path, const wptree& tree, std::wstring& error) {
  const std::filesystem::path file = platform::PathFromWide(path);
  std::error_code ec;
  // A bare file name such as "a.xml" has an empty parent path, which is no directory, so it is
  // refused here as well.
  if (!std::filesystem::is_directory(file.parent_path(), ec)) {
    error = L"The folder " + platform::WidePath(file.parent_path()) + L" does not exist.";
    return false;
  }
  platform::files::ReplaceOptions options;
  options.sync = false;
  if (!platform::files::ReplaceFileAtomically(file, platform::ToUtf8(WriteXmlText(tree)), options, &ec)) {
    const std::string what = ec.message();
    error = L"The file " + path + L" cannot be written: " + platform::FromUtf8(what);
    return false;
  }
  return true;
}

namespace {
long GetLong(gridkit::IGridControl* g, DISPID id) { return gridkit::GetMember(g, id); }
void PutLong(gridkit::IGridControl* g, DISPID id, long value) { gridkit::PutMember(g, id, value); }
}  // namespace

void AutoSizeGrid(FlexGrid::IFlexGrid* grid, bool columnWidths, bool rowHeights) {
  gridkit::IGridControl* g = grid ? grid->GetGrid() : nullptr;
  if (!g) return;
  long cols = 0, rows = 0;
  g->get_Cols(&cols);
  if (cols < 1) return;
  g->get_Rows(&rows);
  if (rows < 1) return;
  // The sizing mode belongs to the grid and decides what AutoSize fits: 0 the widths, 1 the
  // heights. It is read first and put back at the end so that the grid's later sizing is not
  // changed.
  const long mode = GetLong(g, gridkit::member::kAutoSizeMode);
  if (columnWidths) {
    PutLong(g, gridkit::member::kAutoSizeMode, 0);
    // Column numbers start at 0 and the last one is included: a grid of 3 columns is sized from 0
    // to 2.
    g->AutoSize(0, cols - 1, VARIANT_FALSE, 90);
  }
  if (rowHeights) {
    PutLong(g, gridkit::member::kAutoSizeMode, 1);
    g->AutoSize(0, cols - 1, VARIANT_FALSE, 90);
  }
  PutLong(g, gridkit::member::kAutoSizeMode, mode);
}

std::wstring JournalFolder() {
  // Set with any value (empty included), the variable switches the files on; where they go is
  // the panel's setting.
  if (!std::getenv("QVD_CREATE_CE_XML")) return {};
  std::wstring stored;
  // A stored folder is returned as it stands and is not created here.
  if (services::ReadProductString(kJournalFolderSetting, kExplorerSettingsKey, stored) && !stored.empty())
    return stored;
  std::filesystem::path base;
  // A variable that is set but empty counts as missing. With only HOME=/home/u the base becomes
  // /home/u/.local/state.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "state";
  else
    base = std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / "Tarnwell" / "component-explorer";
  std::error_code ec;
  // A failure to create the folder is not reported here; the path is returned all the same, and
  // WriteXmlFile refuses a folder that does not exist.
  std::filesystem::create_directories(folder, ec);
  return platform::WidePath(folder);
}

}  // namespace component_explorer_panel
