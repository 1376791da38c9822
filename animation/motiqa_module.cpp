// The Motiqa module: its application object (started when the library loads) and its exports.
#include "animation/motiqa_ctrl.h"
#include "animation/motiqa_app.h"
#include "platform/winapi/module.h"

#define MOTIQA_EXPORT __attribute__((visibility("default")))

namespace {
motiqa::CMotiqaApp theApp;
AFX_DLL_APP(theApp)
}  // namespace

namespace Motiqa {

/// Opens the animation editor (a document that answers the animation plot) or the recorder (a
/// results document) in a new panel of the host's container.
MOTIQA_EXPORT void ShowAnimationDialog(const wchar_t* name, const boost::shared_ptr<IZNQUnknown>& document,
                                       bool animationMode, bool autoPlay, bool openFull,
                                       const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  motiqa::ShowAnimationDialog(name, document, animationMode, autoPlay, openFull, container);
}

}  // namespace Motiqa

extern "C" MOTIQA_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return motiqa::GetPropPageClassObject(clsid, riid, ppv);
}
