// The "control-gallery" scenario: every control of the module in one dialog-like window, each
// made by its class in the control container and given a little content, with a panel grid
// driven through the grid wrapper. The snapshot tool writes its picture; the presenter shows it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/flex_grid.h"
#include "controls/module_classes.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/container.h"
#include "platform/comctl/comctl.h"
#include "platform/present/scenarios.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

namespace {

constexpr const wchar_t* kGalleryClass = L"WidgoraControlGallery";

struct GalleryState {
  std::unique_ptr<platform::com::ControlContainer> container;
  boost::shared_ptr<FlexGrid::IFlexGrid> grid;
};
GalleryState& Gallery() {
  static GalleryState state;
  return state;
}

LRESULT CALLBACK GalleryProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    Gallery().grid.reset();
    if (Gallery().container)
      for (HWND s : Gallery().container->Sites()) Gallery().container->Close(s);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void Invoke(IDispatch* d, const wchar_t* name, std::vector<_variant_t> args) {
  if (!d) return;
  _variant_t r;
  platform::com::InvokeByName(d, name, DISPATCH_METHOD, args.data(), static_cast<UINT>(args.size()), &r);
}

void Label(HWND parent, const wchar_t* text, int x, int y) {
  CreateWindowExW(0, WC_STATICW, text, WS_CHILD | WS_VISIBLE, x, y, 200, 16, parent, nullptr, nullptr,
                  nullptr);
}

/// The module's class objects, known to this process by CLSID (nothing is written to the registry).
void RegisterClassObjects() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const auto& c : widgora::kModuleClasses) {
    IClassFactory* f = nullptr;
    if (FAILED(DllGetClassObject(c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&f))) || !f) continue;
    DWORD cookie = 0;
    CoRegisterClassObject(c.clsid, f, CLSCTX_INPROC_SERVER, 1, &cookie);
    f->Release();
  }
}

present::Scene ControlGallery() {
  InitCommonControls();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  RegisterClassObjects();
  static bool class_done = false;
  if (!class_done) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &GalleryProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kGalleryClass;
    class_done = RegisterClassExW(&wc) != 0;
  }
  HWND win = CreateWindowExW(0, kGalleryClass, L"Widgora controls", WS_OVERLAPPEDWINDOW, 30, 30, 900, 640,
                             nullptr, nullptr, nullptr, nullptr);
  if (!win) return {};
  auto& g = Gallery();
  g.container = std::make_unique<platform::com::ControlContainer>();
  present::Scene scene{{win}, {}};

  struct Item {
    const CLSID* clsid;
    const wchar_t* label;
    RECT rect;
  };
  const Item items[] = {
      {&widgora::clsid::kEditSpinButtonCtrl, L"Edit-spin", {10, 30, 290, 52}},
      {&widgora::clsid::kListBoxCtrl, L"List box", {10, 80, 290, 170}},
      {&widgora::clsid::kTreeCtrl, L"Tree", {10, 200, 290, 300}},
      {&widgora::clsid::kProgressBarCtrl, L"Progress bar", {10, 330, 290, 350}},
      {&widgora::clsid::kThumbwheelCtrl, L"Thumb wheel", {10, 380, 290, 400}},
      {&widgora::clsid::kCustomDrawSliderCtrl, L"Custom-draw slider", {10, 430, 290, 470}},
      {&widgora::clsid::kColorButtonCtrl, L"Colour button", {310, 30, 360, 55}},
      {&widgora::clsid::kColorComboBoxCtrl, L"Colour box", {450, 30, 500, 55}},
      {&widgora::clsid::kIconComboBoxCtrl, L"Icon combo box", {310, 80, 590, 104}},
      {&widgora::clsid::kPaletteComboBoxCtrl, L"Palette combo box", {310, 130, 590, 154}},
      {&widgora::clsid::kImageListCtrl, L"Image list", {610, 30, 720, 300}},
      {&widgora::clsid::kAnimationShowCtrl, L"Animation show", {310, 180, 450, 230}},
      {&widgora::clsid::kQJViewCtrl, L"View", {470, 180, 590, 230}},
      {&widgora::clsid::kDisplayChartCtrl, L"Display chart", {740, 30, 880, 150}},
      {&widgora::clsid::kXLParamChartCtrl, L"Parameter chart", {740, 180, 880, 300}},
      {&widgora::clsid::kEmptyActiveX, L"Placeholder", {310, 260, 450, 300}},
  };
  int id = 2001;
  for (const Item& it : items) {
    Label(win, it.label, it.rect.left, it.rect.top - 18);
    HRESULT hr = S_OK;
    const std::wstring cls = L"clsid:" + platform::GuidToString(*it.clsid);
    HWND site = g.container->CreateControl(win, id++, cls, it.rect, {}, &hr);
    if (!site) {
      scene.notes.push_back("control not made: " + platform::ToUtf8(it.label));
      continue;
    }
    IDispatch* d = g.container->DispatchOf(site);
    if (d) d->Release();  // the container keeps it
    const int which = static_cast<int>(&it - items);
    switch (which) {
      case 0:
        Invoke(d, L"SetText", {_variant_t(L"0.25 m/s")});
        break;
      case 1:
        for (const wchar_t* s : {L"Inlet", L"Outlet", L"Walls", L"Symmetry"})
          Invoke(d, L"AddString", {_variant_t(s)});
        Invoke(d, L"PutCurrentSelection", {_variant_t(1L)});
        break;
      case 2: {
        _variant_t root;
        platform::com::InvokeByName(
            d, L"InsertItem", DISPATCH_METHOD,
            std::vector<_variant_t>{_variant_t(L"Pipe bend"), _variant_t(), _variant_t()}.data(), 3, &root);
        for (const wchar_t* s : {L"Fluid", L"Boundaries", L"Goals"})
          Invoke(d, L"InsertItem", {_variant_t(s), root, _variant_t()});
        break;
      }
      case 3:
        Invoke(d, L"SetPos", {_variant_t(60L)});
        break;
      case 5:
        Invoke(d, L"SetRange", {_variant_t(0L), _variant_t(10L)});
        {
          _variant_t pos(4L);
          platform::com::InvokeByName(d, L"Position", DISPATCH_PROPERTYPUT, &pos, 1, nullptr);
        }
        break;
      case 6:
        Invoke(d, L"SetColor", {_variant_t(static_cast<long>(0x0000C0))});
        break;
      case 7:
        Invoke(d, L"SetColor", {_variant_t(static_cast<long>(0xC08000))});
        break;
      case 8:
        for (const wchar_t* s : {L"Steady state", L"Transient"})
          Invoke(d, L"AddItem", {_variant_t(s), _variant_t(L"")});
        Invoke(d, L"SetCurSel", {_variant_t(0L)});
        break;
      case 9:
        Invoke(d, L"SetSelectedPaletteIndex", {_variant_t(36L)});
        break;
      case 10:
        Invoke(d, L"SetNoImageStr", {_variant_t(L"No pictures")});
        break;
      case 14: {
        // A heat-up curve over time, with its axes named.
        auto vector = [](const std::vector<double>& values) {
          SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
          for (LONG i = 0; a && i < static_cast<LONG>(values.size()); ++i) {
            double v = values[static_cast<std::size_t>(i)];
            SafeArrayPutElement(a, &i, &v);
          }
          _variant_t out;
          out.vt = VT_ARRAY | VT_R8;
          out.parray = a;
          return out;
        };
        std::vector<double> t, temperature;
        for (int k = 0; k <= 20; ++k) {
          t.push_back(k * 30.0);
          temperature.push_back(20.0 + 45.0 * (1.0 - std::exp(-k / 6.0)));
        }
        Invoke(d, L"SetData", {vector(t), _variant_t(0L), vector(temperature), _variant_t(0L)});
        Invoke(d, L"SetAxisNames", {_variant_t(L"Time (s)"), _variant_t(L"Temperature (\u00b0C)")});
        break;
      }
      default:
        break;
    }
  }
  // A panel grid through the grid wrapper.
  Label(win, L"Panel grid", 10, 500);
  g.grid = FlexGrid::CreateNew();
  if (g.grid->Create(win, nullptr)) {
    g.grid->Move(10, 518, 580, 110);
    g.grid->Setup(5, 4, 1, 1, true, false);
    const wchar_t* head[] = {L"Parameter", L"Value", L"Unit", L"Use"};
    for (int c = 0; c < 4; ++c) g.grid->SetTextMatrix(0, c, head[c]);
    const wchar_t* rows[][3] = {{L"Velocity", L"0.25", L"m/s"},
                                {L"Temperature", L"293.2", L"K"},
                                {L"Pressure", L"101325", L"Pa"},
                                {L"Heat flux", L"1200", L"W/m^2"}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) g.grid->SetTextMatrix(r + 1, c, rows[r][c]);
      g.grid->SetCellChecked(r + 1, 3, r % 2 == 0);
    }
    g.grid->AutoSize(true, false);
    g.grid->SelectRow(2);
  }
  ShowWindow(win, SW_SHOWNA);
  return scene;
}

// Joins the snapshot tool's and the presenter's scenarios when this file is linked in.
const bool kGalleryAdded = [] {
  present::AddScenario("control-gallery", &ControlGallery);
  return true;
}();

}  // namespace
