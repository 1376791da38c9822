// Command line of the viewer: the model file, and an optional parameter-value file that
// presets plot axes per response and start values of design parameters.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

namespace plenaro {

/// The design parameters on the axes of one response's plot (all upper-cased).
struct PlotAxes {
  QString responseName;
  QString xName;
  QString yName;
};

/// The model file given on the command line; empty when none was given.
std::wstring& modelFileName();
/// Start values by design-parameter name (exact, case-sensitive).
QMap<QString, double>& initialDesignValues();
/// Plot axes by upper-cased response name; the first entry for a response counts.
QMap<QString, PlotAxes>& plotAxesByResponse();

/// A window placement "WxH+X+Y" (the offsets may be negative; "WxH" alone leaves them 0).
struct WindowGeometry {
  int width = 0, height = 0, x = 0, y = 0;
  bool operator==(const WindowGeometry&) const = default;
};

/// Removes the window-system option "-geometry" (or "--geometry") with its value from the line,
/// wherever it stands, and answers its placement; nothing when the line holds none or its value
/// is no placement (the option goes all the same). Qt takes the option itself only on X11, so a
/// starter that places the viewer must not leave the viewer reading the value as its model file.
std::optional<WindowGeometry> takeGeometryOption(QStringList& arguments);

/// Takes the model file from entry 2 (joining entries of a quoted name) and reads the
/// parameter-value file when one follows it.
void parseCommandLine(const QStringList& arguments);
/// Reads a parameter-value file; false when reading stopped at an error (what was read stays).
bool readParameterValues(const std::wstring& fileName);
/// Parses "response:x,y" with optional digits in parentheses; true when axes was filled.
bool parsePlotAxes(std::string_view text, PlotAxes& axes);

}  // namespace plenaro
