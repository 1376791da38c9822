// Creators of the module's classes (one per class object; see module_classes.h).
#pragma once

#include "platform/com/types.h"

namespace widgora {
// Declares the factories that build the module's controls and its property page. They share one
// signature, so a table of creators can hold them all: outer is the controlling unknown of an
// aggregate or null, riid names the interface wanted, and ppv receives it. The two defined in this
// document pass all three on to CreateControlObject with their own control class, so callers test
// the HRESULT before using *ppv.
HRESULT CreateAnimationShow(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreatePropertyPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateColorButton(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateEmptyActiveX(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateQJView(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateColorComboBox(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateCustomDrawSlider(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateDisplayChart(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateEditSpin(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateIconComboBox(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateImageList(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateListBox(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreatePaletteComboBox(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateProgressBar(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateThumbwheel(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateTree(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateXLParamChart(IUnknown* outer, REFIID riid, void** ppv);
}  // namespace widgora
