/*
 * Fills three process-wide settings, held in function-local statics, from the argument list.
 * parseCommandLine stores the model file name and hands the entry after it to readParameterValues,
 * which fills the two maps and uses parsePlotAxes for the axes lines. Entries are found by fixed
 * position, so takeGeometryOption has to strip its option from the list before parseCommandLine
 * reads it.
 */
#include "viewer/core/command_line.h"

#include <QRegularExpression>
#include <cctype>
#include <stdexcept>

#include "viewer/core/zor_reader.h"

namespace plenaro {

std::wstring& modelFileName() {
  static std::wstring name;
  return name;
}

QMap<QString, double>& initialDesignValues() {
  static QMap<QString, double> values;
  return values;
}

QMap<QString, PlotAxes>& plotAxesByResponse() {
  static QMap<QString, PlotAxes> axes;
  return axes;
}

std::optional<WindowGeometry> takeGeometryOption(QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments.at(i) != QLatin1String("-geometry") && arguments.at(i) != QLatin1String("--geometry"))
      continue;
    const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    // The entries go before the value is checked. When the option stands last there is no value to
    // remove, and the empty string then fails the pattern.
    arguments.remove(i, i + 1 < arguments.size() ? 2 : 1);
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?:([+-]\\d+)([+-]\\d+))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) return std::nullopt;
    WindowGeometry g;
    bool ok = true;
    g.width = m.captured(1).toInt(&ok);
    // Each conversion runs only while the earlier ones succeeded, because toInt overwrites ok and
    // a later good number would hide an overflow such as the width in 99999999999x600.
    if (ok) g.height = m.captured(2).toInt(&ok);
    if (ok && m.hasCaptured(3)) g.x = m.captured(3).toInt(&ok);
    if (ok && m.hasCaptured(4)) g.y = m.captured(4).toInt(&ok);
    if (!ok || g.width <= 0 || g.height <= 0) return std::nullopt;
    return g;
  }
  return std::nullopt;
}

void parseCommandLine(const QStringList& arguments) {
  if (arguments.size() <= 2) return;
  QString name = arguments.at(2);
  int next = 3;
  if (!name.isEmpty() && name.front() == QLatin1Char('"')) {
    // The opening quote goes first, or the loop would take it for the closing one in an entry that
    // is a quote alone.
    name.remove(0, 1);
    while (!(name.endsWith(QLatin1Char('"')) || next >= arguments.size())) name += arguments.at(next++);
    if (name.endsWith(QLatin1Char('"'))) name.chop(1);
  }
  modelFileName() = name.toStdWString();
  if (next < arguments.size()) readParameterValues(arguments.at(next).toStdWString());
}

bool readParameterValues(const std::wstring& fileName) {
  try {
    ViewerReader reader(fileName, true, ';');
    long previousLine = 0;
    bool axesSection = true;
    while (reader.nextLine()) {
      if (reader.lineNumber() > previousLine + 1) axesSection = false;
      previousLine = reader.lineNumber();
      if (axesSection) {
        PlotAxes axes;
        if (parsePlotAxes(reader.readString(), axes) && !plotAxesByResponse().contains(axes.responseName)) {
          plotAxesByResponse().insert(axes.responseName, axes);
        }
      } else {
        reader.setSeparator(' ');
        const std::string name = reader.readString();
        reader.setSeparator('\0');
        const double value = reader.readDouble();
        // A repeated name overwrites its value, whereas the axes map keeps the first entry.
        initialDesignValues()[QString::fromStdString(name)] = value;
        reader.setSeparator(';');
      }
    }
    return true;
  } catch (const ZORException&) {
    return false;
  } catch (const std::range_error&) {
    return false;  // a name without a UTF-8 form: no file to read
  }
}

// One pass over the characters: "drag:alpha,mach(12)" gives DRAG, ALPHA and MACH, while the digits
// are checked and dropped. axes is written only after every check, so it is untouched when the
// answer is false.
bool parsePlotAxes(std::string_view text, PlotAxes& axes) {
  enum State { kName, kX, kY, kNumber } state = kName;
  bool inParentheses = false;
  bool closed = true;
  std::string name, x, y;
  for (char ch : text) {
    if (ch == ':' && state == kName) {
      state = kX;
    } else if (ch == ',' && state == kX) {
      state = kY;
    } else if (ch == '(' && state == kY) {
      state = kNumber;
      inParentheses = true;
      closed = false;
    } else if (ch == ')' && inParentheses) {
      inParentheses = false;
      closed = true;
    } else if (ch == ':' || ch == ',' || ch == '(' || ch == ')') {
      return false;  // a marker out of place
    } else if (state == kName) {
      name += ch;
    } else if (state == kX) {
      x += ch;
    } else if (state == kY) {
      y += ch;
    } else if (!std::isdigit(static_cast<unsigned char>(ch))) {
      return false;
    }
  }
  if (!closed || name.empty() || x.empty() || y.empty()) return false;
  axes.responseName = QString::fromStdString(name).toUpper();
  axes.xName = QString::fromStdString(x).toUpper();
  axes.yName = QString::fromStdString(y).toUpper();
  return true;
}

}  // namespace plenaro
