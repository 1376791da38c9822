// The image export settings: the record the product core's exporter fills and reads, and the
// save-settings dialog edits.
#pragma once

#include <array>
#include <cstdint>

#include "platform/winapi/types.h"
#include "platform/znq/znq_string.h"

/// The image export settings, member by member in the core's layout, with the defaults a save
/// starts from. Members the panels only pass through carry their place's default.
struct ImageExportSettings {
  using Transform = std::array<double, 16>;
  static constexpr Transform kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  std::int32_t format = 5;  ///< 0 BMP, 1 JPEG, 2 VRML, 3 assembly viewer, 4 HSF, 5 PNG, 6 GIF, 7 scene, 9 JT
  std::int32_t value2 = 2;
  std::int32_t width = 1024;             ///< width, pixels, 50 .. 5000
  std::int32_t height = 768;             ///< height
  std::int32_t quality = 100;            ///< 10 .. 100 in steps of 10
  std::int32_t imageOption = 2;          ///< 2 when check box 60002 is checked, else 0
  bool useBackgroundColour = false;      ///< save on a plain background colour
  COLORREF backgroundColour = 0xFE01FE;  ///< that colour (0x00BBGGRR)
  CZNQString fileName;                   ///< the dialog's initial file name
  CZNQString text10;
  std::int32_t renderOption = 0;  ///< combo 60003
  std::int32_t value12 = 7;
  Transform firstTransform = kIdentity;
  std::array<double, 6> firstBox{};
  std::array<double, 2> firstScale{1.0, 1.0};
  std::array<double, 2> firstOffset{};
  double firstFactor = 1.0;
  CZNQString text18;
  Transform secondTransform = kIdentity;
  std::array<double, 6> secondBox{};
  std::array<double, 2> secondScale{1.0, 1.0};
  bool flag22 = false;
  std::int32_t sizeMode = 2;     ///< 0..4 presets, 5 screen size, 6 custom size
  std::int32_t captureCode = 4;  ///< set by the dialog
  COLORREF colour25 = 0xFFFFFF;
  COLORREF colour26 = 0xFFFFFF;
  bool sceneOption = false;  ///< a check box of the dialog
  std::int32_t value28 = -1;
};
