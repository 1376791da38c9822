// The study module: its application object, started when the library loads and ended when it
// is unloaded, and its one export, ZNQ_UI::DisplayParametricStudyDlg (defined with the
// controller and exported from here).
#include "study/controller/module_app.h"
#include "study/controller/parametric_study_dlg.h"

namespace {
CApp theApp;
AFX_DLL_APP(theApp)

// The export lives in the controller's library; naming it here links it into the module.
[[maybe_unused]] auto* const kExport = &ZNQ_UI::DisplayParametricStudyDlg;
}  // namespace
