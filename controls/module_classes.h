// The module's class objects in construction order: CLSIDs, ProgIDs, registered type names,
// toolbox bitmaps and misc-status words. Property pages register as pages; three controls have
// class objects but write nothing in the registry.
#pragma once

#include "platform/com/types.h"

namespace widgora {

// Decides what a row causes: RegisterFactories skips kUnregistered, RegistrationOf adds the
// control keys for kControl only, and the type library search passes over kPropertyPage.
// DllGetClassObject ignores the kind and serves all three.
enum class ClassKind { kControl, kPropertyPage, kUnregistered };

// One row of the class table. RegistrationOf copies the texts into the registry keys, so a changed
// text leaves keys written under the old one behind unless they are removed first.
struct ModuleClass {
  // Not part of the registration, which takes prog_id and type_name instead.
  const char* name;
  CLSID clsid;
  // For a control, a last part that starts with a digit is the version and is cut off to form the
  // version-independent ProgID. An unregistered class's ProgID is never written.
  const wchar_t* prog_id;
  const wchar_t* type_name;
  int bitmap;  ///< toolbox bitmap resource id; 0: none
  // OLEMISC bits, registered for controls only. Among the control rows 0x20191 is the usual word;
  // 0x30191 adds 0x10000 (OLEMISC_SIMPLEFRAME) and 0x20091 lacks 0x100
  // (OLEMISC_ACTIVATEWHENVISIBLE).
  DWORD misc_status;
  ClassKind kind;
};

namespace clsid {
// Registry keys and saved documents refer to a class by this value, so it has to stay fixed. In
// text the first two of the eight bytes form the fourth group:
// {C229849D-7D79-49EE-A6D6-06D17FAC2ADE}. Values must also be unique, because DllGetClassObject
// takes the first row that matches.
inline constexpr CLSID kAnimationShowCtrl = {
    0xC229849D, 0x7D79, 0x49EE, {0xA6, 0xD6, 0x06, 0xD1, 0x7F, 0xAC, 0x2A, 0xDE}};
// A property page is a class of its own, with its own factory and registry keys, and is created
// separately from its control.
inline constexpr CLSID kAnimationShowPropPage = {
    0xC7372D3E, 0x21CB, 0x4599, {0xBD, 0xAB, 0x2B, 0xE8, 0xA1, 0x2F, 0x59, 0x5D}};
inline constexpr CLSID kColorButtonCtrl = {
    0x26FE0F83, 0x3ABF, 0x4F00, {0xB2, 0x0A, 0x03, 0x0C, 0x6C, 0x0B, 0x62, 0xD0}};
// Can be created through DllGetClassObject by a caller that knows the CLSID, but has no registry
// entry through which to be found.
inline constexpr CLSID kEmptyActiveX = {
    0xB826AEBD, 0x1DB0, 0x483A, {0x8D, 0x93, 0xE3, 0x9C, 0x1D, 0x83, 0x7A, 0x6A}};
inline constexpr CLSID kQJViewCtrl = {
    0xB084A74E, 0x444B, 0x413A, {0x85, 0x9B, 0x03, 0xED, 0x09, 0xD2, 0x35, 0xDC}};
inline constexpr CLSID kQJViewPropPage = {
    0x57B98522, 0x4D58, 0x4F4F, {0x86, 0x69, 0x49, 0x90, 0xD3, 0xA5, 0x99, 0xC1}};
inline constexpr CLSID kColorComboBoxCtrl = {
    0xE14E50D1, 0xFA50, 0x4FEC, {0x99, 0x05, 0x41, 0xBD, 0xAD, 0xD1, 0x05, 0x1C}};
inline constexpr CLSID kCustomDrawSliderCtrl = {
    0x711B2640, 0x1DA3, 0x4965, {0x9A, 0x54, 0xF9, 0x6A, 0x94, 0x4F, 0xC6, 0x2A}};
// Served but unregistered, like kEmptyActiveX; its row still carries a versioned ProgID, which is
// not written.
inline constexpr CLSID kDisplayChartCtrl = {
    0x28FDE5C0, 0x16A7, 0x4064, {0xB5, 0x0F, 0xCB, 0x3C, 0x44, 0x9E, 0xF9, 0x0D}};
inline constexpr CLSID kEditSpinButtonCtrl = {
    0x18B43052, 0x9AF1, 0x4E62, {0xAF, 0xB7, 0x2E, 0x9D, 0xB2, 0xD1, 0xB2, 0xE2}};
inline constexpr CLSID kEditSpinButtonPropPage = {
    0x0A9AEA31, 0x3084, 0x45CF, {0xAA, 0x62, 0x13, 0xBA, 0x48, 0x94, 0x23, 0xE7}};
inline constexpr CLSID kIconComboBoxCtrl = {
    0x013F6787, 0x4BE9, 0x4D44, {0xA1, 0xF5, 0xCF, 0xE9, 0xD7, 0xCA, 0xFD, 0x10}};
inline constexpr CLSID kImageListCtrl = {
    0x54BE6A30, 0x8C81, 0x44A9, {0x91, 0x07, 0x92, 0x69, 0x53, 0x85, 0x5D, 0x08}};
inline constexpr CLSID kListBoxCtrl = {
    0xAB04C46E, 0xA8CD, 0x4715, {0x9D, 0xB9, 0xEA, 0x20, 0xFB, 0x7E, 0xC4, 0xFD}};
inline constexpr CLSID kListBoxPropPage = {
    0x016C4410, 0x09E0, 0x4ED0, {0xAD, 0xEE, 0x90, 0xCA, 0x7B, 0x76, 0x7D, 0xE3}};
// Its ProgID says "PaletteCombo" where the type name says "PaletteComboBox", so neither text can
// be derived from the other.
inline constexpr CLSID kPaletteComboBoxCtrl = {
    0x1C8B9E03, 0x10FB, 0x4016, {0x8A, 0x81, 0x1A, 0xC2, 0xCB, 0x92, 0xA2, 0x45}};
inline constexpr CLSID kProgressBarCtrl = {
    0xD467BE13, 0x4234, 0x4B4D, {0xB9, 0x1C, 0xEA, 0xE8, 0xAF, 0x92, 0xA3, 0x9E}};
inline constexpr CLSID kProgressBarPropPage = {
    0x1C76558C, 0x2E2A, 0x4598, {0xAC, 0x7C, 0xB7, 0x73, 0x88, 0x16, 0x96, 0xDA}};
inline constexpr CLSID kThumbwheelCtrl = {
    0x28E351AF, 0xD8BA, 0x49F7, {0x87, 0x82, 0x26, 0xA6, 0x65, 0x71, 0x2A, 0xDB}};
inline constexpr CLSID kThumbwheelPropPage = {
    0xC6DB8881, 0xC895, 0x4C34, {0x89, 0x15, 0x3F, 0x58, 0xF2, 0x22, 0xC1, 0x89}};
// The registered ProgID ends in "TreeCtrlCtrl.1", with "Ctrl" twice; clients that create the
// control by ProgID depend on that spelling.
inline constexpr CLSID kTreeCtrl = {
    0x4D488D75, 0x5101, 0x4183, {0x93, 0x71, 0x82, 0xA7, 0x91, 0x44, 0x59, 0x20}};
inline constexpr CLSID kTreeCtrlPropPage = {
    0xC3517CD0, 0xB29D, 0x485A, {0x9E, 0xA8, 0x35, 0xD4, 0xD2, 0xF3, 0x85, 0xE9}};
// The third class that is served without registration; bitmap and misc status are 0 in its row
// because nothing would write them.
inline constexpr CLSID kXLParamChartCtrl = {
    0xD0C126D1, 0xAABF, 0x4319, {0x8B, 0x42, 0x1A, 0x1F, 0x4F, 0xE5, 0x6E, 0x8B}};
}  // namespace clsid

// The index of a row is also the argument of CreatorOf, so inserting or moving a row without the
// same change to the creators would build the wrong class under a CLSID. Registration follows this
// order too. As an example, the QJViewCtrl row gives the ProgIDs "WIDGORA.QJViewCtrl.1" and
// "WIDGORA.QJViewCtrl", the toolbox bitmap "<module path>, 3" and misc status 0x20191.
inline constexpr ModuleClass kModuleClasses[] = {
    {"AnimationShowCtrl", clsid::kAnimationShowCtrl, L"WIDGORA.TEQAnimationShowCtrl.1",
     L"TEQAnimationShow Control", 213, 0x30191, ClassKind::kControl},
    {"AnimationShowPropPage", clsid::kAnimationShowPropPage, L"WIDGORA.AnimationShowPropPage.1",
     L"TEQAnimationShow Property Page", 0, 0x0, ClassKind::kPropertyPage},
    {"ColorButtonCtrl", clsid::kColorButtonCtrl, L"COLORBUTTON.ColorButtonCtrl.1", L"ColorButton Control", 16,
     0x20091, ClassKind::kControl},
    {"EmptyActiveX", clsid::kEmptyActiveX, L"EmptyActiveX", L"EmptyActiveX", 0, 0x0,
     ClassKind::kUnregistered},
    {"QJViewCtrl", clsid::kQJViewCtrl, L"WIDGORA.QJViewCtrl.1", L"QJView Control", 3, 0x20191,
     ClassKind::kControl},
    {"QJViewPropPage", clsid::kQJViewPropPage, L"QJVIEW.QJViewPropPage.1", L"QJView Property Page", 0, 0x0,
     ClassKind::kPropertyPage},
    {"ColorComboBoxCtrl", clsid::kColorComboBoxCtrl, L"TEQCOLORCOMBOBOX.TEQColorComboBoxCtrl.1",
     L"TEQColorComboBox Control", 228, 0x20191, ClassKind::kControl},
    {"CustomDrawSliderCtrl", clsid::kCustomDrawSliderCtrl, L"TEQCUSTOMDRAWSLIDER.TEQCustomDrawSliderCtrl.1",
     L"TEQCustomDrawSlider Control", 239, 0x20191, ClassKind::kControl},
    {"DisplayChartCtrl", clsid::kDisplayChartCtrl, L"TEQDisplayCHART.TEQDisplayChartCtrl.1",
     L"TEQDisplayChart Control", 0, 0x0, ClassKind::kUnregistered},
    {"EditSpinButtonCtrl", clsid::kEditSpinButtonCtrl, L"TEQEDITSPINBUTTON.TEQEditSpinButtonCtrl.1",
     L"TEQEditSpinButton Control", 4, 0x20191, ClassKind::kControl},
    {"EditSpinButtonPropPage", clsid::kEditSpinButtonPropPage,
     L"TEQEDITSPINBUTTON.TEQEditSpinButtonPropPage.1", L"TEQEditSpinButton Property Page", 0, 0x0,
     ClassKind::kPropertyPage},
    {"IconComboBoxCtrl", clsid::kIconComboBoxCtrl, L"TEQICONCOMBOBOX.TEQICONComboBoxCtrl.1",
     L"TEQIconComboBox Control", 230, 0x20191, ClassKind::kControl},
    {"ImageListCtrl", clsid::kImageListCtrl, L"TEQIMAGELIST.TEQImageListCtrl.1", L"TEQImageList Control", 219,
     0x20191, ClassKind::kControl},
    {"ListBoxCtrl", clsid::kListBoxCtrl, L"WIDGORA.TEQListBoxCtrl.1", L"TEQListBox Control", 1, 0x20191,
     ClassKind::kControl},
    {"ListBoxPropPage", clsid::kListBoxPropPage, L"WIDGORA.TEQListBoxPropPage.1", L"TEQListBox Property Page",
     0, 0x0, ClassKind::kPropertyPage},
    {"PaletteComboBoxCtrl", clsid::kPaletteComboBoxCtrl, L"CTEQPALETTECOMBO.CTEQPaletteComboCtrl.1",
     L"TEQPaletteComboBox Control", 232, 0x20191, ClassKind::kControl},
    {"ProgressBarCtrl", clsid::kProgressBarCtrl, L"WIDGORA5.TEQProgressBarCtrl.1", L"TEQProgressBar Control",
     218, 0x20191, ClassKind::kControl},
    {"ProgressBarPropPage", clsid::kProgressBarPropPage, L"WIDGORA5.TEQProgressBarPropPage.1",
     L"TEQProgressBar Property Page", 0, 0x0, ClassKind::kPropertyPage},
    {"ThumbwheelCtrl", clsid::kThumbwheelCtrl, L"THUMBWHEEL.TeqThumbwheelCtrl.1", L"TeqThumbwheel Control",
     220, 0x20191, ClassKind::kControl},
    {"ThumbwheelPropPage", clsid::kThumbwheelPropPage, L"THUMBWHEEL.TeqThumbwheelPropPage.1",
     L"TeqThumbwheel Property Page", 0, 0x0, ClassKind::kPropertyPage},
    {"TreeCtrl", clsid::kTreeCtrl, L"WIDGORA.TEQTreeCtrlCtrl.1", L"TEQTreeCtrl Control", 2, 0x20191,
     ClassKind::kControl},
    {"TreeCtrlPropPage", clsid::kTreeCtrlPropPage, L"WIDGORA.TEQTreeCtrlPropPage.1",
     L"TEQTreeCtrl Property Page", 0, 0x0, ClassKind::kPropertyPage},
    {"XLParamChartCtrl", clsid::kXLParamChartCtrl, L"TEQXLPARAMCHART.TEQXLParamChartCtrl.1",
     L"TEQXLParamChart Control", 0, 0x0, ClassKind::kUnregistered},
};

/// The type library WIDGORALib 1.0; its GUID is also the module's APPID.
inline constexpr GUID kWidgoraLibId = {
    0x42425F1E, 0xA846, 0x49D1, {0xBD, 0xA9, 0xCD, 0x8A, 0x28, 0x20, 0x94, 0x07}};
// Text form of kWidgoraLibId; the two must change together, and so must the TypeLib value inside
// the grid's registration script.
inline constexpr const wchar_t* kWidgoraAppId = L"{42425F1E-A846-49D1-BDA9-CD8A28209407}";
/// The grid class of the module's object map.
inline constexpr CLSID kModuleGridClsid = {
    0x3EC94FE2, 0x1859, 0x4D1B, {0x94, 0x08, 0xF0, 0x9B, 0x5D, 0x38, 0x65, 0x70}};
// The versioned ProgID that the grid's registration script writes as literal text. The script does
// not read this constant, so a change here has to be made there as well.
inline constexpr const wchar_t* kModuleGridProgId = L"TEQFlexGrid8.TEQFlexGridL.1";

}  // namespace widgora
