// The navigator control's public identities: its class, type library, dispatch and event
// interfaces, the DISPIDs of its methods and events, and the module's extra entry point that
// names the bitmap resource library its rows take their pictures from.
#pragma once

#include "platform/com/types.h"

namespace wayfold {

inline constexpr GUID kLibId{0x2999E08C, 0x6A5A, 0x4F84, {0xB8, 0xD9, 0xEA, 0x90, 0x10, 0xF4, 0x15, 0x83}};
inline constexpr IID kDispIid{0xC8092CAE, 0xF933, 0x4675, {0xA9, 0x8C, 0x3F, 0x67, 0x36, 0x6A, 0x61, 0x47}};
inline constexpr IID kEventsIid{0x4888030A, 0x6BF1, 0x4607, {0x94, 0x59, 0xF7, 0xD7, 0x91, 0xF0, 0xEE, 0x32}};
inline constexpr CLSID kClsid{0x966026AE, 0x93AE, 0x4C50, {0x84, 0xD6, 0xD7, 0x68, 0xAD, 0x94, 0xA6, 0x14}};
inline constexpr CLSID kPageClsid{0xC86E7457, 0x6107, 0x402A, {0xA4, 0xFD, 0x01, 0x66, 0x3D, 0x6A, 0x36, 0xD6}};
inline constexpr const wchar_t* kProgId = L"WAYFOLD.WayfoldCtrl.1";
inline constexpr const wchar_t* kPageProgId = L"WAYFOLD.WayfoldPropPage.1";
/// The type library's help file.
inline constexpr const wchar_t* kHelpFile = L"Wayfold.hlp";
/// The module's pointing hand, shown over the step rows.
inline constexpr int kHandCursorId = 10057;

// Methods of _DWayfold.
inline constexpr DISPID kDispInsert = 1;
inline constexpr DISPID kDispDelete = 2;
inline constexpr DISPID kDispSetState = 3;
inline constexpr DISPID kDispSetText = 4;
inline constexpr DISPID kDispSetEnable = 5;
inline constexpr DISPID kDispStepToRow = 6;
inline constexpr DISPID kDispSetTitle = 7;
inline constexpr DISPID kDispSetCAD = 8;
inline constexpr DISPID kDispAboutBox = -552;

// Events of _DWayfoldEvents.
inline constexpr DISPID kEventSelectStep = 1;
inline constexpr DISPID kEventKnobButton = 2;
inline constexpr DISPID kEventShowHelp = 3;

/// The name of the module's export that sets the bitmap resource library of the step pictures:
/// void (HMODULE). Null goes back to the platform's library ("ZNQ_Bitmaps_res.dll"), when present.
inline constexpr const char* kSetBitmapsModuleExport = "WayfoldSetBitmapsModule";

}  // namespace wayfold
