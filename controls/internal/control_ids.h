// The dispatch and event interfaces of the module's controls and their type-library coclasses.
#pragma once

#include <span>

#include "controls/module_classes.h"
#include "platform/com/dispatch.h"

namespace widgora {

/// One event a control fires: its DISPID, its name and its parameters in the caller's order.
struct ControlEvent {
  DISPID id;
  const wchar_t* name;
  platform::com::DispatchParam params[2] = {platform::com::DispatchParam{}, platform::com::DispatchParam{}};
};

// The events' DISPIDs, named once: the controls fire them by these names and the type library
// describes them from the tables below.
inline constexpr DISPID kAnimationShowOnEnable = 5;  ///< a picture starts playing
inline constexpr DISPID kColorButtonOnColorChange = 1;
inline constexpr DISPID kColorBoxOnSelectChanged = 10;
inline constexpr DISPID kCustomSliderOnPositionChanged = 1;
inline constexpr DISPID kCustomSliderOnTrackingCompleted = 2;
inline constexpr DISPID kEditSpinOnChange = 1;
inline constexpr DISPID kEditSpinOnSpinnerUp = 2;
inline constexpr DISPID kEditSpinOnSpinnerDown = 3;
inline constexpr DISPID kEditSpinOnButtonClick = 4;
inline constexpr DISPID kEditSpinOnSetFocus = 5;
inline constexpr DISPID kEditSpinOnKillFocus = 6;
inline constexpr DISPID kEditSpinOnHelp = 7;
inline constexpr DISPID kEditSpinOnComboSelectChange = 8;
inline constexpr DISPID kEditSpinOnSliderPositionChanged = 9;
inline constexpr DISPID kEditSpinOnSliderTrackingCompleted = 10;
inline constexpr DISPID kEditSpinOnThumbwheelPositionChanged = 11;
inline constexpr DISPID kEditSpinOnThumbwheelTrackingCompleted = 12;
inline constexpr DISPID kEditSpinOnKeyDown = DISPID_KEYDOWN;
inline constexpr DISPID kListBoxOnSetFocus = 1;
inline constexpr DISPID kListBoxOnHelp = 2;
inline constexpr DISPID kListBoxOnSelChangeList = 3;
inline constexpr DISPID kListBoxOnDelete = 4;
inline constexpr DISPID kListBoxOnDeleteAll = 5;
inline constexpr DISPID kListBoxKeyDown = DISPID_KEYDOWN;
inline constexpr DISPID kPaletteOnSelChange = 5;
inline constexpr DISPID kThumbwheelOnChange = 1;
inline constexpr DISPID kThumbwheelOnTrackingCompleted = 2;
inline constexpr DISPID kTreeOnSelchanged = 1;
inline constexpr DISPID kTreeOnHelp = 2;
inline constexpr DISPID kTreeOnDblClick = 3;

// The key code travels by value: the controls never read a changed one back.
inline constexpr platform::com::DispatchParam kKeyDownParams[2] = {{VT_I2, L"keyCode"}, {VT_I2, L"shift"}};

inline constexpr ControlEvent kAnimationShowEvents[] = {{kAnimationShowOnEnable, L"OnEnable"}};
inline constexpr ControlEvent kColorButtonEvents[] = {{kColorButtonOnColorChange, L"OnColorChange"}};
inline constexpr ControlEvent kColorBoxEvents[] = {
    {kColorBoxOnSelectChanged, L"FireOnColorComboBoxSelectChanged"}};
inline constexpr ControlEvent kCustomSliderEvents[] = {
    {kCustomSliderOnPositionChanged, L"FireOnPositionChanged"},
    {kCustomSliderOnTrackingCompleted, L"FireOnTrackingCompleted"}};
inline constexpr ControlEvent kEditSpinEvents[] = {
    {kEditSpinOnChange, L"OnChange"},
    {kEditSpinOnSpinnerUp, L"OnSpinnerUp"},
    {kEditSpinOnSpinnerDown, L"OnSpinnerDown"},
    {kEditSpinOnButtonClick, L"OnButtonClick"},
    {kEditSpinOnSetFocus, L"OnSetFocus"},
    {kEditSpinOnKillFocus, L"OnKillFocus"},
    {kEditSpinOnHelp, L"OnHelp"},
    {kEditSpinOnKeyDown, L"OnKeyDown", {kKeyDownParams[0], kKeyDownParams[1]}},
    {kEditSpinOnComboSelectChange, L"OnComboSelectChange"},
    {kEditSpinOnSliderPositionChanged, L"OnSliderPositionChanged"},
    {kEditSpinOnSliderTrackingCompleted, L"OnSliderTrackingCompleted"},
    {kEditSpinOnThumbwheelPositionChanged, L"OnThumbwheelPositionChanged"},
    {kEditSpinOnThumbwheelTrackingCompleted, L"OnThumbwheelTrackingCompleted"}};
inline constexpr ControlEvent kListBoxEvents[] = {
    {kListBoxOnSetFocus, L"OnSetFocus"},
    {kListBoxOnHelp, L"OnHelp"},
    {kListBoxOnSelChangeList, L"OnSelChangeList"},
    {kListBoxOnDelete, L"OnDelete"},
    {kListBoxOnDeleteAll, L"OnDeleteAll"},
    {kListBoxKeyDown, L"KeyDown", {kKeyDownParams[0], kKeyDownParams[1]}}};
inline constexpr ControlEvent kPaletteEvents[] = {{kPaletteOnSelChange, L"OnSelChange"}};
inline constexpr ControlEvent kThumbwheelEvents[] = {
    {kThumbwheelOnChange, L"OnChange"}, {kThumbwheelOnTrackingCompleted, L"OnTrackingCompleted"}};
inline constexpr ControlEvent kTreeEvents[] = {
    {kTreeOnSelchanged, L"OnSelchanged", {{VT_VARIANT, L"varNewItem"}, {VT_VARIANT, L"varOldItem"}}},
    {kTreeOnHelp, L"OnHelp"},
    {kTreeOnDblClick, L"OnDblClick"}};

/// A coclass of the type library: its control's interfaces and the events the control fires.
struct ControlInterfaces {
  const wchar_t* coclass;
  CLSID coclass_id;
  IID dispatch;
  IID events;
  std::span<const ControlEvent> fired = {};
};

namespace iid {
inline constexpr IID kAnimationShowCtrlDispatch = {
    0xA5D60DD4, 0xF35B, 0x43C8, {0xA5, 0xED, 0x16, 0x35, 0x4F, 0xE7, 0xC7, 0x06}};
inline constexpr IID kAnimationShowCtrlEvents = {
    0x9E24C2E0, 0xCFAB, 0x4462, {0x98, 0x15, 0xB2, 0x3E, 0x54, 0xD7, 0xD2, 0x7C}};
inline constexpr IID kColorButtonCtrlDispatch = {
    0x6CB61518, 0x8EC1, 0x43B6, {0x80, 0x6F, 0x59, 0xD7, 0x3E, 0x8B, 0x67, 0x8D}};
inline constexpr IID kColorButtonCtrlEvents = {
    0xB7CE492F, 0xFC95, 0x4496, {0x88, 0x5C, 0xEC, 0x71, 0x30, 0x3F, 0xDE, 0x70}};
inline constexpr IID kEmptyActiveXDispatch = {
    0x07A78650, 0xCC66, 0x4F3D, {0x90, 0x44, 0x7B, 0x48, 0x94, 0x41, 0x3F, 0x67}};
inline constexpr IID kEmptyActiveXEvents = {
    0x16673F47, 0x679F, 0x41EA, {0xAD, 0xD4, 0x17, 0x27, 0x6E, 0xFA, 0xF8, 0x3F}};
inline constexpr IID kQJViewCtrlDispatch = {
    0x0703E690, 0xE9B2, 0x4C94, {0x9C, 0x04, 0x12, 0x88, 0x88, 0x31, 0x34, 0x5D}};
inline constexpr IID kQJViewCtrlEvents = {
    0x76EA953A, 0x76E2, 0x4F22, {0x8C, 0x71, 0x11, 0x08, 0x7D, 0x1A, 0xDA, 0x21}};
inline constexpr IID kColorComboBoxCtrlDispatch = {
    0x97E8745A, 0x3C24, 0x49FB, {0xAA, 0xBA, 0x61, 0xD3, 0xD1, 0x9C, 0x91, 0xF5}};
inline constexpr IID kColorComboBoxCtrlEvents = {
    0x84AE3603, 0xBD0F, 0x4CCA, {0xA7, 0x4D, 0xCB, 0xAD, 0x24, 0xC9, 0xB0, 0xF3}};
inline constexpr IID kCustomDrawSliderCtrlDispatch = {
    0x71D49566, 0x69B8, 0x417F, {0xAA, 0xD4, 0xFE, 0xF1, 0x70, 0x47, 0x8D, 0x35}};
inline constexpr IID kCustomDrawSliderCtrlEvents = {
    0x85790E48, 0x9F92, 0x4F19, {0xA8, 0x7A, 0x3B, 0x8E, 0x1B, 0x73, 0x5C, 0xFB}};
inline constexpr IID kDisplayChartCtrlDispatch = {
    0x4C15DE34, 0xC3CC, 0x42EF, {0xB8, 0x6C, 0x94, 0x95, 0xD8, 0x32, 0x97, 0x56}};
inline constexpr IID kDisplayChartCtrlEvents = {
    0x90CC6BA7, 0xD63B, 0x40A4, {0xA5, 0xB5, 0xF5, 0x14, 0xD7, 0x39, 0x53, 0x89}};
inline constexpr IID kEditSpinButtonCtrlDispatch = {
    0xDAAD138F, 0xD6A7, 0x48DD, {0x8D, 0xF5, 0x84, 0x9C, 0x40, 0x2A, 0x53, 0xD5}};
inline constexpr IID kEditSpinButtonCtrlEvents = {
    0xC0F9B065, 0x4050, 0x4906, {0xA1, 0x17, 0x52, 0xEA, 0x0C, 0xAC, 0xE0, 0xDD}};
inline constexpr IID kIconComboBoxCtrlDispatch = {
    0x7EB9BB3D, 0x8B48, 0x443B, {0x96, 0x4A, 0xE4, 0xBF, 0xE7, 0x27, 0xFB, 0xD1}};
inline constexpr IID kIconComboBoxCtrlEvents = {
    0xFCE4DDE7, 0x1DE5, 0x434B, {0xA9, 0x95, 0x62, 0xB6, 0x45, 0xA6, 0xE6, 0x2B}};
inline constexpr IID kImageListCtrlDispatch = {
    0x882FC0CC, 0xF7B6, 0x4F19, {0x81, 0x72, 0x53, 0x81, 0xA6, 0x92, 0xE9, 0x15}};
inline constexpr IID kImageListCtrlEvents = {
    0x8640676C, 0x390B, 0x46B8, {0x84, 0x9C, 0x6E, 0xB4, 0x89, 0xF2, 0xA2, 0xBD}};
inline constexpr IID kListBoxCtrlDispatch = {
    0x8150B649, 0x1427, 0x45B4, {0x96, 0x16, 0xD3, 0xA0, 0x65, 0x7B, 0x70, 0x91}};
inline constexpr IID kListBoxCtrlEvents = {
    0x7F1611B3, 0x0EA1, 0x400D, {0xB8, 0x83, 0xC4, 0x16, 0x18, 0xA5, 0x67, 0x09}};
inline constexpr IID kPaletteComboBoxCtrlDispatch = {
    0x12B0D606, 0x6BB6, 0x4FCE, {0x95, 0x2E, 0xE5, 0x6A, 0x10, 0xBB, 0x49, 0x97}};
inline constexpr IID kPaletteComboBoxCtrlEvents = {
    0x176BF428, 0x39EF, 0x413E, {0x99, 0xF9, 0x42, 0x2A, 0xAD, 0x78, 0x50, 0x0F}};
inline constexpr IID kProgressBarCtrlDispatch = {
    0x03AFAE90, 0x7C34, 0x4759, {0xAC, 0x3A, 0x6C, 0x04, 0xF1, 0x24, 0xFA, 0x11}};
inline constexpr IID kProgressBarCtrlEvents = {
    0x779FE642, 0xA199, 0x48CC, {0x9E, 0x55, 0x60, 0xE0, 0x85, 0xC3, 0xE1, 0x48}};
inline constexpr IID kThumbwheelCtrlDispatch = {
    0x7F73ADA3, 0x42A0, 0x4DD4, {0x9E, 0x04, 0xEC, 0x3C, 0xE3, 0x40, 0x79, 0xBE}};
inline constexpr IID kThumbwheelCtrlEvents = {
    0x2EAD8C78, 0x7778, 0x4BFF, {0xAA, 0x2E, 0x4D, 0x93, 0x13, 0x35, 0xFE, 0xCF}};
inline constexpr IID kTreeCtrlDispatch = {
    0xFB1058E1, 0xB185, 0x4C84, {0x8D, 0x94, 0x86, 0x73, 0xF6, 0x34, 0x5B, 0x75}};
inline constexpr IID kTreeCtrlEvents = {
    0x6CEDB4D8, 0xEA80, 0x4413, {0x97, 0xB0, 0xBD, 0x29, 0xAF, 0x6F, 0x78, 0x85}};
inline constexpr IID kXLParamChartCtrlDispatch = {
    0x6F1D8DB2, 0xAD6E, 0x4BA2, {0x82, 0x05, 0x73, 0x20, 0x01, 0xCF, 0x4E, 0xB3}};
inline constexpr IID kXLParamChartCtrlEvents = {
    0x20AEB60D, 0x961F, 0x4BC9, {0x93, 0x03, 0xC7, 0xAA, 0xF8, 0xD0, 0x5B, 0xC3}};
}  // namespace iid

inline constexpr ControlInterfaces kControlInterfaces[] = {
    {L"AnimationShow", clsid::kAnimationShowCtrl, iid::kAnimationShowCtrlDispatch,
     iid::kAnimationShowCtrlEvents, kAnimationShowEvents},
    {L"ColorButton", clsid::kColorButtonCtrl, iid::kColorButtonCtrlDispatch, iid::kColorButtonCtrlEvents,
     kColorButtonEvents},
    {L"EmptyActiveX", clsid::kEmptyActiveX, iid::kEmptyActiveXDispatch, iid::kEmptyActiveXEvents},
    {L"QJView", clsid::kQJViewCtrl, iid::kQJViewCtrlDispatch, iid::kQJViewCtrlEvents},
    {L"TEQColorComboBox", clsid::kColorComboBoxCtrl, iid::kColorComboBoxCtrlDispatch,
     iid::kColorComboBoxCtrlEvents, kColorBoxEvents},
    {L"TEQCustomDrawSlider", clsid::kCustomDrawSliderCtrl, iid::kCustomDrawSliderCtrlDispatch,
     iid::kCustomDrawSliderCtrlEvents, kCustomSliderEvents},
    {L"TEQDisplayChart", clsid::kDisplayChartCtrl, iid::kDisplayChartCtrlDispatch,
     iid::kDisplayChartCtrlEvents},
    {L"TEQEditSpinButton", clsid::kEditSpinButtonCtrl, iid::kEditSpinButtonCtrlDispatch,
     iid::kEditSpinButtonCtrlEvents, kEditSpinEvents},
    {L"TEQIconComboBox",
     {0x66CF4D93, 0x1E3D, 0x42D8, {0x93, 0x20, 0x60, 0xEC, 0x52, 0x42, 0xDF, 0xA2}},
     iid::kIconComboBoxCtrlDispatch,
     iid::kIconComboBoxCtrlEvents},
    {L"TEQImageList", clsid::kImageListCtrl, iid::kImageListCtrlDispatch, iid::kImageListCtrlEvents},
    {L"TEQListBox", clsid::kListBoxCtrl, iid::kListBoxCtrlDispatch, iid::kListBoxCtrlEvents, kListBoxEvents},
    {L"CTEQPaletteComboBox", clsid::kPaletteComboBoxCtrl, iid::kPaletteComboBoxCtrlDispatch,
     iid::kPaletteComboBoxCtrlEvents, kPaletteEvents},
    {L"TEQProgressBar", clsid::kProgressBarCtrl, iid::kProgressBarCtrlDispatch, iid::kProgressBarCtrlEvents},
    {L"ThumbWheel", clsid::kThumbwheelCtrl, iid::kThumbwheelCtrlDispatch, iid::kThumbwheelCtrlEvents,
     kThumbwheelEvents},
    {L"TEQTreeCtrl", clsid::kTreeCtrl, iid::kTreeCtrlDispatch, iid::kTreeCtrlEvents, kTreeEvents},
    {L"TEQXLParamChart", clsid::kXLParamChartCtrl, iid::kXLParamChartCtrlDispatch,
     iid::kXLParamChartCtrlEvents},
};

inline constexpr GUID kDisplayStyleEnum = {
    0x1E917B44, 0x66F2, 0x4A4D, {0x94, 0x44, 0x9C, 0x7D, 0x7A, 0xAA, 0xE9, 0xBA}};

}  // namespace widgora
