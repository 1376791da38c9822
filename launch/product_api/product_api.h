// The product's API as the batch study starter reaches it: the base API object (created by
// its class id, served by a running product), its CAD connection, the active document, its
// configuration and project, and the project's study control. Each interface's operations are
// called by number (the number is the DISPID). The server side builds the objects from handlers.
#pragma once

#include <functional>
#include <string>

#include "platform/com/dispatch.h"

namespace launch::product_api {

inline constexpr CLSID kBaseApiClsid{
    0xB6A3B81B, 0xD40F, 0x42DD, {0x9F, 0xD6, 0x6B, 0xC7, 0x64, 0x6C, 0x51, 0x71}};
inline constexpr IID kBaseApiIid{
    0x348A5F8C, 0x07C2, 0x4FA6, {0x81, 0xAD, 0x67, 0x65, 0xC3, 0x11, 0xBC, 0xE1}};
inline constexpr IID kCadConnectionIid{
    0xEF80008B, 0xD426, 0x4C92, {0xBB, 0xF2, 0x78, 0xFC, 0x0A, 0x0C, 0xD1, 0x63}};
inline constexpr IID kDocumentIid{
    0x1B0FCA3B, 0xAFC0, 0x4134, {0x91, 0xFD, 0x77, 0x4C, 0xDC, 0x52, 0xD2, 0xC8}};
inline constexpr IID kProjectIid{
    0x112F014D, 0xD6A4, 0x4119, {0x8A, 0x14, 0xF9, 0x73, 0x1F, 0x7F, 0xD4, 0x01}};
inline constexpr IID kStudyControlIid{
    0xC2D1E28A, 0x8253, 0x42B3, {0x93, 0x14, 0xAE, 0x2D, 0xDA, 0xAE, 0x06, 0x9F}};

// Operation numbers.
inline constexpr DISPID kLoadApi = 1;              ///< base: (key) -> bool
inline constexpr DISPID kCadConnection = 10;       ///< base: (0) -> CAD connection
inline constexpr DISPID kActiveDocument = 2;       ///< CAD connection: -> document
inline constexpr DISPID kActiveConfiguration = 2;  ///< document: -> configuration
inline constexpr DISPID kActiveProject = 7;        ///< document: -> project
inline constexpr DISPID kSetIOFolder = 38;         ///< project: (folder)
inline constexpr DISPID kStartCalculation = 30;    ///< project: -> bool, true when it started
inline constexpr DISPID kEraseAllDesigns = 5;      ///< study control
inline constexpr DISPID kStopCalculation = 6;      ///< study control: (1 or 0)

/// What a serving product does for each operation; the flags leave objects out.
struct Handlers {
  std::function<bool(const std::wstring& key)> load_api;
  std::function<void(const std::wstring& folder)> set_io_folder;
  std::function<bool()> start;
  std::function<void()> erase;
  std::function<void(int wait)> stop;
  bool has_cad_connection = true;
  bool has_document = true;
  bool has_configuration = true;
  bool has_project = true;
  bool has_study_control = true;
};

/// The base API object over the handlers (one reference, the caller's).
IDispatch* MakeBaseApi(Handlers handlers);

}  // namespace launch::product_api
