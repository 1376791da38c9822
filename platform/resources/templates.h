// Dialog and menu templates as respack stores them (compact JSON with numeric styles), and the
// parsers that turn a payload into a template. Payloads are outside input: a malformed one gives
// a clear error, never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::resources {

/// One control of a dialog template; the rectangle is in dialog units.
struct ControlTemplate {
  int id = 0;
  std::wstring cls;   ///< window class, or "clsid:{...}" / "progid:..." for hosted controls
  std::wstring text;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t style = 0;
  std::uint32_t exstyle = 0;
  std::string props;  ///< persisted properties of a hosted control, as JSON text ("" when none)
};

/// A dialog template; the rectangle is in dialog units.
struct DialogTemplate {
  std::wstring caption;
  std::uint32_t style = 0;
  std::uint32_t exstyle = 0;
  std::wstring font_face;
  int font_size = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<ControlTemplate> controls;
};

/// One menu item: a command, a separator or a popup with items of its own.
struct MenuItemTemplate {
  int id = 0;
  std::wstring text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItemTemplate> items;  ///< non-empty or popup: a popup
  bool popup = false;
};

struct MenuTemplate {
  std::vector<MenuItemTemplate> items;
};

/// Parses a dialog payload; on failure nothing, with *error set.
std::optional<DialogTemplate> ParseDialog(std::span<const std::uint8_t> payload, std::string* error);
/// Parses a menu payload; on failure nothing, with *error set.
std::optional<MenuTemplate> ParseMenu(std::span<const std::uint8_t> payload, std::string* error);

}  // namespace platform::resources
