/*
 * Turns an image, given directly or read from a file, into tightly packed RGBA bytes; LoadRgba
 * leaves the null check to ConvertToRgba, so a failed load comes back as an empty picture.
 */
#include "orbit/texture.h"

#include <QImage>
#include <QString>
#include <cstring>

namespace orbitelle {

RgbaPicture ConvertToRgba(const QImage& image) {
  RgbaPicture out;
  if (image.isNull()) return out;
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  // The conversion can itself yield a null image, for example when memory runs out.
  if (rgba.isNull()) return out;
  out.width = rgba.width();
  out.height = rgba.height();
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  out.pixels.resize(row * static_cast<std::size_t>(out.height));
  // Rows of a QImage are padded to 32 bits; copy row by row.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + row * static_cast<std::size_t>(y), rgba.constScanLine(y), row);
  return out;
}

RgbaPicture LoadRgba(const std::string& path) {
  return ConvertToRgba(QImage(QString::fromStdString(path)));
}

}  // namespace orbitelle
