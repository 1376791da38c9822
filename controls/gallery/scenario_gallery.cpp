// The "control-gallery" scenario: every control of the module in one dialog-like window, each
// made by its class in the control container and given a little content, with a panel grid
// driven through the grid wrapper. The snapshot tool writes its picture; the presenter shows it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "controls/chart_host.h"
#include "controls/flex_grid.h"
#include "controls/module_classes.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/container.h"
#include "platform/comctl/comctl.h"
#include "platform/files/atomic_file.h"
#include "platform/files/work_folder.h"
#include "platform/gdi/gdiplus.h"
#include "platform/present/scenarios.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

namespace {

constexpr const wchar_t* kGalleryClass = L"WidgoraControlGallery";

struct GalleryState {
  std::unique_ptr<platform::com::ControlContainer> container;
  boost::shared_ptr<FlexGrid::IFlexGrid> grid;
  // The pictures the icon combo box and the image list show, gone with the process.
  std::optional<platform::files::WorkFolder> pictures;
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

// A caption over a control, as wide as the control (a narrow one's caption gets 120 pixels), so
// that it reaches over no neighbour.
void Label(HWND parent, const wchar_t* text, int x, int y, int width = 200) {
  CreateWindowExW(0, WC_STATICW, text, WS_CHILD | WS_VISIBLE, x, y, std::max(width, 120), 16, parent, nullptr,
                  nullptr, nullptr);
}

// A picture of a disc of the colour on white (a ring when hollow), written as a PNG file into
// the gallery's own folder; empty when it cannot be written.
std::wstring DiscPicture(const char* name, int size, COLORREF colour, bool hollow) {
  auto& g = Gallery();
  if (!g.pictures) g.pictures = platform::files::WorkFolder::Make("tarnwell-gallery-");
  if (!g.pictures) return {};
  struct Started {
    ULONG_PTR token = 0;
    Started() {
      Gdiplus::GdiplusStartupInput input;
      Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~Started() { Gdiplus::GdiplusShutdown(token); }
  } started;
  CLSID png{};
  if (!gdi::FindImageEncoder(L"image/png", &png)) return {};
  Gdiplus::Bitmap picture(size, size);
  if (picture.GetLastStatus() != Gdiplus::Ok) return {};
  const double middle = (size - 1) / 2.0, outer = size / 2.0 - 0.5, inner = hollow ? outer * 0.55 : -1;
  const Gdiplus::Color ink(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)), paper(255, 255, 255, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x - middle, y - middle);
      picture.SetPixel(x, y, d <= outer && d >= inner ? ink : paper);
    }
  const auto path = g.pictures->path() / name;
  const bool written = platform::files::ReplaceFileWith(path, [&](const std::filesystem::path& temporary) {
    return picture.Save(platform::WidePath(temporary).c_str(), &png) == Gdiplus::Ok;
  });
  return written ? platform::WidePath(path) : std::wstring();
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
    Label(win, it.label, it.rect.left, it.rect.top - 18, it.rect.right - it.rect.left);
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
      case 8: {
        // Each entry with its picture: the pictures give the entries their height.
        const struct {
          const wchar_t* text;
          const char* file;
          COLORREF colour;
          bool hollow;
        } entries[] = {{L"Steady state", "steady.png", 0x00A05000, false},
                       {L"Transient", "transient.png", 0x000070E0, true}};
        for (const auto& e : entries) {
          const std::wstring picture = DiscPicture(e.file, 16, e.colour, e.hollow);
          if (picture.empty()) scene.notes.push_back(std::string("picture not made: ") + e.file);
          Invoke(d, L"AddItem", {_variant_t(e.text), _variant_t(picture.c_str())});
        }
        Invoke(d, L"SetCurSel", {_variant_t(0L)});
        break;
      }
      case 9:
        Invoke(d, L"SetSelectedPaletteIndex", {_variant_t(36L)});
        break;
      case 10:
        Invoke(d, L"SetNoImageStr", {_variant_t(L"No pictures")});
        for (const auto& [file, colour, hollow] : {std::tuple{"inlet.png", 0x00C06000, false},
                                                   std::tuple{"outlet.png", 0x002020D0, true}}) {
          _variant_t added;
          const std::wstring picture = DiscPicture(file, 64, static_cast<COLORREF>(colour), hollow);
          std::vector<_variant_t> args{_variant_t(picture.c_str())};
          platform::com::InvokeByName(d, L"AddImageFromFile", DISPATCH_METHOD, args.data(), 1, &added);
          if (added.vt != VT_BOOL || added.boolVal == VARIANT_FALSE)
            scene.notes.push_back(std::string("image list picture not made: ") + file);
        }
        break;
      case 11: {
        // A one-frame picture: the control shows it still (only more frames would play).
        const std::wstring picture = DiscPicture("frame.png", 44, 0x0000A000, true);
        std::vector<_variant_t> args{_variant_t(picture.c_str())};
        _variant_t loaded;
        platform::com::InvokeByName(d, L"LoadImage2", DISPATCH_METHOD, args.data(), 1, &loaded);
        if (loaded.vt != VT_BOOL || loaded.boolVal == VARIANT_FALSE)
          scene.notes.push_back("animation picture not loaded");
        break;
      }
      case 15: {
        // The placeholder holds a window of its host's: here a text saying what it is for.
        VARIANT out;
        VariantInit(&out);
        platform::com::InvokeWithOut(d, L"GetHWND", &out, nullptr);
        HWND frame = out.vt == VT_UI8 ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(out.ullVal)) : nullptr;
        if (!frame) {
          scene.notes.push_back("placeholder window not handed out");
          break;
        }
        RECT r{};
        ::GetClientRect(frame, &r);
        CreateWindowExW(0, WC_STATICW, L"The host's own window", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER,
                        0, 0, r.right, r.bottom, frame, nullptr, nullptr, nullptr);
        break;
      }
      case 13: {
        // The container fills the display chart itself, through the chart the control hands out.
        VARIANT chart;
        VariantInit(&chart);
        platform::com::InvokeWithOut(d, L"GetChart", &chart, nullptr);
        widgora::IWidgoraChartHandle* handle = nullptr;
        if (chart.vt == VT_UNKNOWN && chart.punkVal)
          chart.punkVal->QueryInterface(widgora::IWidgoraChartHandle::kIid, reinterpret_cast<void**>(&handle));
        VariantClear(&chart);
        if (!handle) {
          scene.notes.push_back("display chart curve not made: the control handed out no chart");
          break;
        }
        // A damped pressure swing over time.
        std::vector<double> t, p;
        for (int k = 0; k <= 40; ++k) {
          t.push_back(k * 0.05);
          p.push_back(std::exp(-k / 15.0) * std::cos(k / 2.5));
        }
        if (const auto chart = handle->Chart()) {
          znq_controls::ChartSeries curve;
          curve.name = L"Pressure";
          curve.x = t;
          curve.y = p;
          chart->SetCharts({curve});
          chart->SetTitles(L"Time (s)", L"Pressure (Pa)");
        }
        handle->Release();
        break;
      }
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
