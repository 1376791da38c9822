#pragma once
// The planet picture as tightly packed RGBA bytes for the texture.
#include "orbit/export.h"
#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace orbitelle {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom
};

// Any picture QImage holds (1-, 8-, 16-, 24-, 32-bit, indexed or not) becomes RGBA through
// QImage's own conversion, so no pixel is read past the source's rows.
ORBITELLE_API RgbaPicture ConvertToRgba(const QImage& image);

// Reads a picture file; an unreadable or empty file gives an empty picture.
ORBITELLE_API RgbaPicture LoadRgba(const std::string& path);

}  // namespace orbitelle
