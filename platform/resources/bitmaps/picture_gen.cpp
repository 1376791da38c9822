// picture-gen: makes the pictures of the stand-in bitmap library. For every bitmap name of
// pictures.json it writes NAME.png (32 pixels) and NAME_<size>.png for each size, and the
// resource.json that packs them as "PNG" resources of those names.
//
// A name gets its picture by meaning: the first rule whose words stand in the name (whole words
// between underscores) names a picture of the free icon theme installed on the system (taken at
// the theme's own size where it has one, else scaled from its largest). A name listed under
// "drawn", a name no rule fits, and every name when the theme is not installed get a picture
// drawn here: a small chart, a pin, or a short label on a tile coloured by the name's family.
//
//   picture-gen pictures.json OUTDIR
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "platform/base/json_text.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string w; std::getline(in, w, '_');)
    if (!w.empty()) out.push_back(w);
  return out;
}

// Whether the words of `rule` stand, in order and together, among the words of the name.
bool StandsIn(const std::vector<std::string>& name, const std::string& rule) {
  const std::vector<std::string> r = Words(rule);
  if (r.empty() || r.size() > name.size()) return false;
  for (std::size_t at = 0; at + r.size() <= name.size(); ++at) {
    bool all = true;
    for (std::size_t k = 0; k < r.size() && all; ++k) all = name[at + k] == r[k];
    if (all) return true;
  }
  return false;
}

// The name without IDB_ and its family word (A, DB, PM, PIC, ZNQ).
std::string Key(const std::string& name) {
  std::string key = name.rfind("IDB_", 0) == 0 ? name.substr(4) : name;
  for (const char* family : {"A_", "DB_", "PM_", "PIC_", "ZNQ_"})
    if (key.rfind(family, 0) == 0) return key.substr(std::string(family).size());
  return key;
}

QColor FamilyColour(const std::string& name) {
  if (name.rfind("IDB_DB_", 0) == 0) return QColor(0x4e, 0x9a, 0x06);   // the product's objects: green
  if (name.rfind("IDB_PM_", 0) == 0) return QColor(0xce, 0x5c, 0x00);   // property pages: orange
  if (name.rfind("IDB_PIC_", 0) == 0) return QColor(0x75, 0x50, 0x7b);  // pictures: plum
  return QColor(0x34, 0x65, 0xa4);                                       // actions: blue
}

// A tile: a rounded square in the family's colour, lighter at the top.
void Tile(QPainter& p, int s, const QColor& c) {
  QLinearGradient g(0, 0, 0, s);
  g.setColorAt(0, c.lighter(135));
  g.setColorAt(1, c);
  p.setPen(QPen(c.darker(140), std::max(1.0, s / 24.0)));
  p.setBrush(g);
  const double m = s / 16.0;
  p.drawRoundedRect(QRectF(m, m, s - 2 * m, s - 2 * m), s / 6.0, s / 6.0);
}

void Label(QPainter& p, int s, const QString& text) {
  QFont f("DejaVu Sans");
  f.setBold(true);
  // The largest size at which the text fits the tile's inside.
  const double inside = s * 0.78;
  for (double px = s * 0.62; px >= 4; px -= 0.5) {
    f.setPixelSize(static_cast<int>(px));
    const QFontMetricsF fm(f);
    if (fm.horizontalAdvance(text) <= inside && fm.height() <= inside * 1.15) break;
  }
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
}

void Chart(QPainter& p, int s, const std::string& kind) {
  p.setPen(QPen(QColor(0x55, 0x57, 0x53), std::max(1.0, s / 32.0)));
  p.setBrush(Qt::white);
  const double m = s / 16.0;
  p.drawRect(QRectF(m, m, s - 2 * m, s - 2 * m));
  const QRectF in(3 * m, 3 * m, s - 6 * m, s - 6 * m);
  const auto at = [&](double fx, double fy) { return QPointF(in.left() + fx * in.width(), in.bottom() - fy * in.height()); };
  if (kind == "bars") {
    const QColor colours[] = {QColor(0x34, 0x65, 0xa4), QColor(0x4e, 0x9a, 0x06), QColor(0xcc, 0x00, 0x00)};
    const double heights[] = {0.55, 0.9, 0.35};
    for (int i = 0; i < 3; ++i) {
      p.setPen(Qt::NoPen);
      p.setBrush(colours[i]);
      p.drawRect(QRectF(at(i / 3.0 + 0.04, heights[i]), at((i + 1) / 3.0 - 0.04, 0)));
    }
  } else if (kind == "pie") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x34, 0x65, 0xa4));
    p.drawPie(in, 90 * 16, 250 * 16);
    p.setBrush(QColor(0xf5, 0x79, 0x00));
    p.drawPie(in, 340 * 16, 110 * 16);
  } else if (kind == "points") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x34, 0x65, 0xa4));
    const double r = std::max(1.0, s / 14.0);
    for (double fx : {0.1, 0.5, 0.9})
      for (double fy : {0.1, 0.5, 0.9}) p.drawEllipse(at(fx, fy), r, r);
  } else if (kind == "band") {
    QPainterPath band(at(0, 0.2));
    band.cubicTo(at(0.3, 0.9), at(0.6, 0.1), at(1, 0.7));
    band.lineTo(at(1, 0.35));
    band.cubicTo(at(0.6, -0.2), at(0.3, 0.55), at(0, -0.1));
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x72, 0x9f, 0xcf));
    p.drawPath(band.intersected([&] {
      QPainterPath clip;
      clip.addRect(in);
      return clip;
    }()));
  } else {  // lines
    p.setPen(QPen(QColor(0xcc, 0x00, 0x00), std::max(1.0, s / 16.0)));
    p.drawPolyline(QPolygonF({at(0, 0.1), at(0.3, 0.6), at(0.55, 0.4), at(1, 0.9)}));
    p.setPen(QPen(QColor(0x34, 0x65, 0xa4), std::max(1.0, s / 16.0)));
    p.drawPolyline(QPolygonF({at(0, 0.5), at(0.4, 0.3), at(0.7, 0.7), at(1, 0.45)}));
  }
}

void Pin(QPainter& p, int s, bool pinned) {
  p.translate(s / 2.0, s / 2.0);
  if (!pinned) p.rotate(-90);
  p.setPen(QPen(QColor(0x55, 0x57, 0x53), std::max(1.0, s / 16.0)));
  p.drawLine(QPointF(0, s * 0.05), QPointF(0, s * 0.45));
  p.setBrush(QColor(0xcc, 0x00, 0x00));
  p.drawRect(QRectF(-s * 0.18, -s * 0.42, s * 0.36, s * 0.32));
  p.drawRect(QRectF(-s * 0.3, -s * 0.1, s * 0.6, s * 0.14));
}

QImage Drawn(const std::string& name, const std::string& how, int s) {
  QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (how.rfind("chart:", 0) == 0) {
    Chart(p, s, how.substr(6));
  } else if (how == "pin" || how == "unpin") {
    Pin(p, s, how == "pin");
  } else {
    Tile(p, s, FamilyColour(name));
    std::string text = how.rfind("label:", 0) == 0 ? how.substr(6) : std::string();
    if (text.empty()) {
      // Initials of the name's words, at most three.
      for (const std::string& w : Words(Key(name)))
        if (text.size() < 3 && w != "PS" && w != "SHOW" && w != "HIDE") text += w[0];
    }
    Label(p, s, QString::fromStdString(text));
  }
  return image;
}

// The theme's picture at size s: the theme's own size when it has it, else its nearest larger
// (or its largest) scaled.
QImage FromTheme(const fs::path& theme, const std::string& icon, int s) {
  const int own[] = {16, 22, 24, 32};
  int pick = 32;
  for (int o : own)
    if (o == s) pick = o;
  if (pick != s)
    for (int o : own)
      if (o >= s) {
        pick = o;
        break;
      }
  QImage image(QString::fromStdString((theme / (std::to_string(pick) + "x" + std::to_string(pick)) / (icon + ".png")).string()));
  if (image.isNull()) return image;
  if (image.width() != s) image = image.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: picture-gen pictures.json OUTDIR\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts
  json doc;
  try {
    std::ifstream in(argv[1]);
    doc = platform::ParseJson<json>(in);
  } catch (const std::exception& e) {
    std::cerr << "picture-gen: " << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  const fs::path out = argv[2], theme = doc.value("theme", std::string());
  fs::create_directories(out);
  const bool themed = !theme.empty() && fs::exists(theme / "32x32");
  json entries = json::array();
  int from_theme = 0, drawn = 0;
  for (const auto& n : doc.at("names")) {
    const std::string name = n.get<std::string>();
    const std::vector<std::string> words = Words(Key(name));
    std::string how, icon;
    for (const auto& [word, kind] : doc.at("drawn").items())
      if (Words(word) == words) how = kind.get<std::string>();
    if (how.empty() && themed)
      for (const auto& rule : doc.at("rules"))
        if (StandsIn(words, rule.at(0).get<std::string>())) {
          icon = rule.at(1).get<std::string>();
          break;
        }
    std::vector<std::pair<std::string, int>> files = {{name, 32}};
    for (const auto& size : doc.at("sizes")) files.emplace_back(name + "_" + std::to_string(size.get<int>()), size.get<int>());
    bool themed_ok = !icon.empty();
    for (const auto& [file, s] : files) {
      QImage image = themed_ok ? FromTheme(theme, icon, s) : QImage();
      if (image.isNull()) {
        themed_ok = false;
        image = Drawn(name, how, s);
      }
      const fs::path png = out / (file + ".png");
      if (!image.save(QString::fromStdString(png.string()), "PNG")) {
        std::cerr << "picture-gen: cannot write " << png << '\n';
        return 1;
      }
      entries.push_back({{"name", file}, {"type", "PNG"}, {"png", file + ".png"}});
    }
    ++(themed_ok ? from_theme : drawn);
  }
  std::ofstream(out / "resource.json") << platform::DumpJson(json{{"bitmaps", entries}}, 1);
  std::cout << "picture-gen: " << from_theme << " pictures from the icon theme, " << drawn << " drawn\n";
  return 0;
}
