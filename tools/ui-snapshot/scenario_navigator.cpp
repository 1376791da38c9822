// The "navigator" scenario: the wizard step navigator control in a host window, made by the
// control container from its class object, with a title and six steps: two finished, the
// current one, and three still to do, the next of them lit as if the mouse were over it.
#include <memory>
#include <string>

#include "navigator/wayfold.h"
#include "platform/com/com.h"
#include "platform/com/container.h"
#include "platform/comctl/comctl.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/module.h"

namespace present {
namespace {

LRESULT CALLBACK NavigatorScenarioHostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(h, msg, wp, lp);
}

// Inserts one step through IDispatch. The argument array runs backwards, from the method's last
// parameter to its first, so the step's number sits in args[6], its title in args[5], and the
// closing -1 in args[0]. The four pictures fill args[1] to args[4], which the method therefore
// receives as done, current, hot, to do.
HRESULT NavigatorScenarioInsert(IDispatch* d, long step, const wchar_t* text) {
  BSTR title = SysAllocString(text);
  VARIANT args[7];
  for (auto& v : args) VariantInit(&v);
  args[0].vt = VT_I4;
  args[0].lVal = -1;
  const wchar_t* pictures[4] = {L"STEP_TODO", L"STEP_HOT", L"STEP_CURRENT", L"STEP_DONE"};
  for (int i = 0; i < 4; ++i) {
    args[i + 1].vt = VT_BSTR;
    args[i + 1].bstrVal = SysAllocString(pictures[i]);
  }
  // The title goes by reference: the VARIANT holds the address of the local BSTR, not the string
  // itself. That is why the clearing loop stops at args[4] and the title is freed separately,
  // through the local, after the call.
  args[5].vt = VT_BSTR | VT_BYREF;
  args[5].pbstrVal = &title;
  args[6].vt = VT_I4;
  args[6].lVal = step;
  const HRESULT hr = platform::com::InvokeByDispid(d, wayfold::kDispInsert, DISPATCH_METHOD, args, 7, nullptr);
  for (int i = 1; i < 5; ++i) VariantClear(&args[i]);
  SysFreeString(title);
  return hr;
}

// Calls a method that takes two longs. The array is reversed here too, so b is the method's first
// argument and a its last. In the calls below, a is the step's position from zero and b its state.
void NavigatorScenarioCall(IDispatch* d, DISPID id, long a, long b) {
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = args[1].vt = VT_I4;
  args[0].lVal = a;
  args[1].lVal = b;
  platform::com::InvokeByDispid(d, id, DISPATCH_METHOD, args, 2, nullptr);
}

Scene NavigatorScenario() {
  InitCommonControls();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Scene scene;
  HMODULE module = LoadLibraryW(L"Wayfold.dll");
  HMODULE steps = LoadLibraryW(L"WayfoldSteps_res.dll");
  if (!module) {
    scene.notes.push_back("libWayfold.so not made: build the Wayfold target");
    return scene;
  }
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  auto set_bitmaps = reinterpret_cast<void (*)(HMODULE)>(GetProcAddress(module, wayfold::kSetBitmapsModuleExport));
  // The picture module is handed over before the control is created. Without it the scene still
  // goes on, with a note.
  if (set_bitmaps && steps) set_bitmaps(steps);
  if (!steps) scene.notes.push_back("libWayfoldSteps_res.so not made: the rows show no pictures");
  // The control's class object is registered for this process only: nothing goes to the registry.
  static IClassFactory* factory = nullptr;
  // The factory is static so that a second run of the scenario does not register the class object
  // again. It has to be registered before CreateControl asks for the control by its class id.
  if (!factory && get) {
    get(wayfold::kClsid, IClassFactory::kIid, reinterpret_cast<void**>(&factory));
    DWORD cookie = 0;
    if (factory) CoRegisterClassObject(wayfold::kClsid, factory, CLSCTX_INPROC_SERVER, 1, &cookie);
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = NavigatorScenarioHostProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = L"NavigatorScenarioHost";
  RegisterClassExW(&wc);
  HWND host = CreateWindowExW(0, L"NavigatorScenarioHost", L"Study wizard", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                              60, 60, 240, 330, nullptr, nullptr, nullptr, nullptr);
  static std::unique_ptr<platform::com::ControlContainer> container;
  // The container must outlive this function, because the control's window is part of the scene
  // being returned. On a repeated run the new container is built first, and the assignment then
  // destroys the previous one.
  container = std::make_unique<platform::com::ControlContainer>();
  HRESULT hr = S_OK;
  RECT client;
  GetClientRect(host, &client);
  HWND site = container->CreateControl(host, 1, L"clsid:{966026AE-93AE-4C50-84D6-D768AD94A614}", client, {}, &hr);
  if (!site) {
    // A failed creation still gives a picture, of the bare host window, and the note carries the
    // HRESULT as a signed decimal number.
    scene.notes.push_back("the navigator control was not made: " + std::to_string(static_cast<long>(hr)));
    scene.windows.push_back(host);
    return scene;
  }
  IDispatch* d = container->DispatchOf(site);
  VARIANT title;
  VariantInit(&title);
  title.vt = VT_BSTR;
  title.bstrVal = SysAllocString(L"Parametric study");
  platform::com::InvokeByDispid(d, wayfold::kDispSetTitle, DISPATCH_METHOD, &title, 1, nullptr);
  VariantClear(&title);
  const wchar_t* names[] = {L"Choose the model", L"Parameters", L"Design of experiments", L"Solver settings",
                            L"Run the study", L"Results"};
  for (long i = 0; i < 6; ++i) NavigatorScenarioInsert(d, 100 + i, names[i]);
  // State numbers follow the order of the picture names in NavigatorScenarioInsert: 3 is done, 2
  // current, 1 hot. Steps are addressed here by position, not by the numbers 100 to 105 given at
  // insertion. Positions 4 and 5 get no call and keep the state they were inserted with.
  NavigatorScenarioCall(d, wayfold::kDispSetState, 0, 3);
  NavigatorScenarioCall(d, wayfold::kDispSetState, 1, 3);
  NavigatorScenarioCall(d, wayfold::kDispSetState, 2, 2);
  NavigatorScenarioCall(d, wayfold::kDispSetState, 3, 1);
  d->Release();
  scene.windows.push_back(host);
  return scene;
}

// Joins the registry when the tool starts.
const bool kNavigatorScenarioAdded = [] {
  AddScenario("navigator", NavigatorScenario);
  return true;
}();

}  // namespace
}  // namespace present
