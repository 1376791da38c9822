/*
 * Projects a view's scene straight down the z axis and paints it with QPainter, without a depth
 * buffer. RenderView first derives one scale from the visible line segments and takes the sun from
 * the first directional light. It then paints the visible objects in list order, so a later object
 * covers an earlier one whatever their heights; depth is sorted only among the triangles of one
 * mesh. Toolbars are painted last, in pixel coordinates that the scale does not affect.
 */
#include "orbit/render.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace orbitelle {
namespace {

// Red is the low byte, so 0x502828 becomes RGB (40, 40, 80). Shading truncates: 127 at 0.25 gives
// 31.
QColor ToQColor(Colour c, double shade = 1.0) {
  const auto ch = [&](int shift) { return std::clamp(static_cast<int>(((c >> shift) & 0xFF) * shade), 0, 255); };
  return QColor(ch(0), ch(8), ch(16));
}

// A raw image (B, G, R(, A) bytes) as a picture; null for depths other than 24 and 32 bits.
QImage ToQImage(const ZNQGraphics::IRawImage& raw) {
  const int w = raw.GetWidth(), h = raw.GetHeight(), bytes = raw.GetBitsPerPixel() / 8;
  if (w <= 0 || h <= 0 || (bytes != 3 && bytes != 4) || !raw.GetPixels()) return {};
  QImage out(w, h, QImage::Format_ARGB32);
  // Pixels are read in one run, so rows must follow each other without padding, top row first.
  const std::uint8_t* px = raw.GetPixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, px += bytes) out.setPixel(x, y, qRgba(px[2], px[1], px[0], bytes == 4 ? px[3] : 255));
  return out;
}

// A button: its face (sunken and lighter while checked) and its picture, 2 pixels inside.
void DrawButton(QPainter& painter, int x, int y, const ToolbarItem& item) {
  // The face takes its size from the picture, so an item without a usable one is not drawn at all.
  const QImage picture = item.image ? ToQImage(*item.image) : QImage();
  if (picture.isNull()) return;
  const QRect face(x, y, picture.width() + 4, picture.height() + 4);
  painter.setPen(item.checked ? QColor(90, 90, 90) : QColor(235, 235, 235));
  painter.setBrush(item.checked ? QColor(205, 215, 230) : QColor(225, 225, 225));
  // A one-pixel pen draws the right and bottom edges just outside the rectangle. Shrinking it by
  // one keeps the face for a 20-pixel picture exactly 24 pixels wide.
  painter.drawRect(face.adjusted(0, 0, -1, -1));
  painter.drawImage(x + 2, y + 2, picture);
}

// The show/hide column where each one-button toolbar stands; the view's own toolbar along the
// top right edge, the drop-down showing its checked item's picture.
void DrawToolbars(QPainter& painter, const VisuView& view, int width) {
  for (const auto& t : view.toolbars)
    if (t->IsVisible())
      for (const ToolbarItem& item : t->items) DrawButton(painter, t->x, t->y, item);
  if (!view.toolbar) return;
  std::vector<ToolbarItem> shown;
  for (const ToolbarItem& item : view.toolbar->items) {
    // Entries of a drop-down appear only through their parent, which borrows the checked entry's
    // picture below. Its own checked flag is cleared so that the face is drawn unpressed.
    if (item.parent != -1) continue;
    ToolbarItem face = item;
    if (!face.image)
      for (const ToolbarItem& sub : view.toolbar->items)
        if (sub.parent == item.id && sub.checked) face.image = sub.image, face.checked = false;
    if (face.image) shown.push_back(face);
  }
  // Placed from right to left, so the last item ends 10 pixels from the edge. With 20-pixel
  // pictures and width 400 the faces start at x = 366, 340, 314.
  int x = width - 10;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    x -= it->image->GetWidth() + 4;
    DrawButton(painter, x, 10, *it);
    x -= 2;
  }
}

}  // namespace

QImage RenderView(const VisuView& view, int width, int height, bool buttons) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ToQColor(view.backgroundTop));
  if (width <= 0 || height <= 0) return image;

  // Fit every drawn point into the picture with a margin.
  double extent = 1.0;
  // Only line ends of visible objects set the scale, so hiding the widest line enlarges the rest.
  // Starting at 1.0 keeps the divisor below from being zero.
  for (const auto& o : view.objects) {
    if (!o->IsVisible()) continue;
    for (std::size_t i = 0; i + 2 < o->segments.size(); i += 3)
      extent = std::max({extent, std::abs(double(o->segments[i])), std::abs(double(o->segments[i + 1]))});
  }
  // 0.45 of the shorter side leaves a 5% margin: 400 pixels and an extent of 3.047 give about 59
  // pixels per unit.
  const double scale = 0.45 * std::min(width, height) / extent;
  const QPointF centre(width / 2.0, height / 2.0);
  // Image rows grow downwards, hence the minus for y.
  const auto project = [&](double x, double y) { return QPointF(centre.x() + x * scale, centre.y() - y * scale); };

  // Light falls from the viewer's side if there is no directional light or the first one has zero
  // length.
  Vec3 sun{0, 0, 1};
  for (const auto& l : view.lights)
    if (l.directional) {
      const double n = std::sqrt(double(l.x) * l.x + double(l.y) * l.y + double(l.z) * l.z);
      if (n > 0) sun = {l.x / n, l.y / n, l.z / n};
      break;
    }

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& o : view.objects) {
    if (!o->IsVisible()) continue;
    if (o->mesh) {
      // Faces towards the viewer, far ones first.
      const auto& m = *o->mesh;
      std::vector<std::size_t> order;
      for (std::size_t t = 0; t < m.TriangleCount(); ++t)
        if (m.normals[t * 9 + 2] > 0) order.push_back(t);
      // Front faces of a convex mesh do not overlap in this projection, so comparing the first
      // corner's z is enough there.
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m.positions[a * 9 + 2] < m.positions[b * 9 + 2];
      });
      painter.setPen(Qt::NoPen);
      const bool textured = !o->texture.empty() && !m.texCoords.empty();
      for (std::size_t t : order) {
        const float* p = &m.positions[t * 9];
        const float* n = &m.normals[t * 9];
        // Faces turned away from the sun keep a quarter of their colour.
        const double light = 0.25 + 0.75 * std::max(0.0, n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2]);
        Colour c = o->colour;
        if (textured) {
          // One texel, taken at the first corner, colours the whole triangle. The floor brings
          // back u values that BuildSphere moved past 0 or 1 at the seam. Texture row 0 belongs to
          // v = 1, and min keeps v = 0 inside the last row.
          const double u = m.texCoords[t * 6] - std::floor(m.texCoords[t * 6]);
          const double v = std::clamp(double(m.texCoords[t * 6 + 1]), 0.0, 1.0);
          const int x = std::min(o->textureWidth - 1, static_cast<int>(u * o->textureWidth));
          const int y = std::min(o->textureHeight - 1, static_cast<int>((1.0 - v) * o->textureHeight));
          const std::uint8_t* px = &o->texture[(static_cast<std::size_t>(y) * o->textureWidth + x) * 4];
          c = px[0] | (px[1] << 8) | (px[2] << 16);
        }
        painter.setBrush(ToQColor(c, light));
        const QPointF tri[] = {project(p[0], p[1]), project(p[3], p[4]), project(p[6], p[7])};
        painter.drawPolygon(tri, 3);
      }
    }
    if (!o->segments.empty()) {
      painter.setPen(QPen(ToQColor(o->colour), 2));
      // Six floats make a segment, x, y, z for each end; the z values are dropped.
      for (std::size_t i = 0; i + 5 < o->segments.size(); i += 6)
        painter.drawLine(project(o->segments[i], o->segments[i + 1]), project(o->segments[i + 3], o->segments[i + 4]));
    }
    for (const auto& a : o->arrows) {
      painter.setPen(QPen(ToQColor(a.colour), 2));
      painter.drawLine(project(a.origin[0], a.origin[1]),
                       project(a.origin[0] + a.direction[0] * a.length, a.origin[1] + a.direction[1] * a.length));
    }
    if (o->Kind() == VisuKind::Label && !o->text.empty()) {
      painter.setPen(ToQColor(0xC8C8C8));
      painter.drawText(project(o->anchor[0], o->anchor[1]), QString::fromStdString(o->text));
    }
    if (!o->lines.empty()) {
      painter.setPen(ToQColor(o->colour));
      // y is raised before each line is drawn, so the last baseline lies 10 pixels above the
      // bottom: for height 400 and three lines, 358, 374 and 390.
      int y = height - 10 - static_cast<int>(o->lines.size()) * 16;
      for (const auto& line : o->lines) painter.drawText(10, y += 16, QString::fromStdString(line));
    }
  }
  if (buttons) DrawToolbars(painter, view, width);
  return image;
}

}  // namespace orbitelle
