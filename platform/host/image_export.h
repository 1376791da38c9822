// The image export settings: the record the product core's exporter fills and reads, and the
// save-settings dialog edits.
#pragma once

#include "platform/winapi/types.h"
#include "platform/znq/znq_string.h"

/// The image export settings the dialog reads and writes.
struct ImageExportSettings {
  int format = 0;         ///< 0 BMP, 1 JPEG, 2 VRML, 3 assembly viewer, 4 HSF, 5 PNG, 6 GIF, 7 scene, 9 JT
  int customSize1 = 800;  ///< pixels, 50 .. 5000
  int customSize2 = 600;
  int jpegQuality = 80;  ///< 10 .. 100 in steps of 10
  int imageOption = 0;   ///< 2 when check box 60002 is checked
  bool useColor = false;
  COLORREF color = 0;
  CZNQString fileName;
  int renderOption = 0;  ///< combo 60003
  int sizeMode = 0;      ///< 0..4 presets, 5 screen size, 6 custom size
  int captureCode = 4;
  bool sceneOption = false;
};
