// The CAD-to-1D panel through the panel host's factory in a recording CAD host.
#include "panels/engineering/cad_to_1d/tests/factory_host.h"

#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"

namespace engineering::cad_to_1d::testing {
namespace {

// The host object of a CAD-to-1D request: it only answers the probe.
class CadTo1DHostObject : public IZNQUICadTo1D,
                          public boost::enable_shared_from_this<CadTo1DHostObject>,
                          public CZNQAPIBaseClass<CadTo1DHostObject> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQUICadTo1D>(request); }
};

}  // namespace

// What must outlive the open panel: the services, the container with the host window, and a plain
// pointer to the control, which the session does not delete.
struct FactorySession::Impl {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<host::RecordingContainer> container{new host::RecordingContainer};
  CTabrixCtrl* control = nullptr;
};

// The order matters: the panel's entry is registered and the data filled before the factory is
// asked, and the final pump lets pending messages run before a test looks at the panel.
FactorySession::FactorySession(boost::shared_ptr<IZNQCadTo1DProvider> provider, bool withFirstObject)
    : impl_(std::make_unique<Impl>()) {
  RegisterCadTo1DTabrixEntry();
  auto hostObject = boost::make_shared<CadTo1DHostObject>();
  ITabrixCtrl::InitializeData data;
  data.hostObject = hostObject;
  data.viewService = impl_->services.view_service;
  data.hostApplication = impl_->services.host_application;
  if (withFirstObject) impl_->services.host_application->first_object = hostObject;
  impl_->services.host_application->second_object = provider;
  ::MoveWindow(impl_->container->HostWindow(), 0, 0, 1300, 800, TRUE);
  ::ShowWindow(impl_->container->HostWindow(), SW_SHOW);
  impl_->control = tabrix_test::OpenPanel(impl_->container, u"cad1d", data);
  ui::test::Pump();
}

// Closes the site and pumps while the container still exists, then lets the container go, and
// takes back the entry last.
FactorySession::~FactorySession() {
  tabrix_test::CloseSite(impl_->container, L"cad1d");
  ui::test::Pump();
  impl_->container.reset();
  UnregisterCadTo1DTabrixEntry();
}

bool FactorySession::HasControl() const { return impl_->control && impl_->control->Frame(); }

// The CAD-to-1D panel is expected first in the frame's stack. A panel of another type makes the
// cast null, so callers see the same null as when there is no control.
CCadTo1DFrame* FactorySession::Frame() const {
  if (!HasControl()) return nullptr;
  return dynamic_cast<CCadTo1DFrame*>(impl_->control->Frame()->Stack()->GetPanel(0));
}

// False means either that there is no frame or that ShowHelp itself returned false.
bool FactorySession::Help() const {
  CCadTo1DFrame* frame = Frame();
  return frame && frame->ShowHelp();
}

void FactorySession::ResizeHost(int width, int height) const {
  ::MoveWindow(impl_->container->HostWindow(), 0, 0, width, height, TRUE);
  ui::test::Pump();
}

// Repeats the session's set-up without registering an entry here, because the library's own
// factory must supply the panel. error is written only when the result is false.
bool OpenFromLibrary(boost::shared_ptr<IZNQCadTo1DProvider> provider, std::string& error) {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<host::RecordingContainer> container(new host::RecordingContainer);
  auto hostObject = boost::make_shared<CadTo1DHostObject>();
  ITabrixCtrl::InitializeData data;
  data.hostObject = hostObject;
  data.viewService = services.view_service;
  data.hostApplication = services.host_application;
  services.host_application->first_object = hostObject;
  services.host_application->second_object = provider;
  ::MoveWindow(container->HostWindow(), 0, 0, 1300, 800, TRUE);
  HMODULE module = LoadLibraryW(L"Tabrix.dll");
  if (!module) {
    error = "cannot load Tabrix.dll";
    return false;
  }
  using CreateWith = long (*)(host::IZNQModelViewControlContainerForActiveX*, const char16_t*, const char16_t*,
                              const ITabrixCtrl::InitializeData*, HWND*, boost::shared_ptr<IZNQUnknown>*);
  // GetProcAddress gives an untyped address, so CreateWith must match the exported function
  // exactly; the compiler cannot notice a difference.
  auto entry = reinterpret_cast<CreateWith>(GetProcAddress(module, "CreateTabrixWith"));
  if (!entry) {
    error = "Tabrix.dll has no CreateTabrixWith entry";
    return false;
  }
  HWND panel = nullptr;
  boost::shared_ptr<IZNQUnknown> exposed;
  const long result = entry(container.get(), u"cad1d-library", u"bmp", &data, &panel, &exposed);
  ui::test::Pump();
  // The site is closed before the result is judged, so a failed creation is cleaned up too. After
  // this, panel is only compared with null, not used as a window.
  tabrix_test::CloseSite(container, L"cad1d-library");
  ui::test::Pump();
  // Both must hold: a result of 0 without a window still counts as no control.
  if (result != 0 || !panel) {
    error = "the library made no control";
    return false;
  }
  return true;
}

}  // namespace engineering::cad_to_1d::testing
