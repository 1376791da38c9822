// Panelor's resource texts by id, and the product's sequence of plot colours.
#pragma once

#include <cstdint>

#include "platform/znq/znq_string.h"

namespace znq_res {
/// The text of a resource id; empty for an id without text.
CZNQString LoadResourceString(int id);
}  // namespace znq_res

namespace znq_controls {
/// The next plot colour (a BGR value 0x00BBGGRR); restart begins the sequence again.
std::uint32_t GetNewColor(bool restart);
}  // namespace znq_controls

namespace Panelor {
/// "#RRGGBB" of a BGR colour value.
CZNQString ColourText(std::uint32_t bgr);
/// The text of a monitor log code. The log view's codes are those of the solver-log table
/// (the reduced-order model panels call it GetSolverLogText; the monitor's status texts of the
/// same codes are the same resource ids), so Panelor uses that one table: code -> resource id.
CZNQString GetMonitorStatusText(int code);
}  // namespace Panelor
