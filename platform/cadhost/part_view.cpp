// Building a part from a recipe, and drawing its facets with flat shading (painter's order).
#include "platform/cadhost/part_view.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/host_layouts.h"
#include "platform/com/comptr.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/fit_child.h"

namespace cadhost {

namespace {

namespace L = cadhost::layout;

// Reads one primitive from the stream, leaving it just before the next operator so that BuildPart
// can go on from there. The caller owns the returned reference; on null, `error` says why.
IBody2* Primitive(IModelerQOV* modeler, std::istringstream& in, std::string& error) {
  std::string kind;
  in >> kind;
  std::vector<double> v;
  // A count of 0 doubles as the mark of an unknown kind. An exhausted stream ends up there too,
  // since `kind` then stays empty, as with a recipe that ends in "+".
  const std::size_t need = kind == "box" ? 6 : kind == "cyl" ? 8 : kind == "sphere" ? 4 : 0;
  if (need == 0) {
    error = "unknown primitive \"" + kind + "\"";
    return nullptr;
  }
  for (std::size_t i = 0; i < need; ++i) {
    double x = 0;
    if (!(in >> x)) {
      error = kind + " needs " + std::to_string(need) + " numbers";
      return nullptr;
    }
    v.push_back(x);
  }
  IBody2* body = nullptr;
  if (kind == "box") {
    // The modeller wants an axis between base centre and extents, which the recipe leaves out.
    // "box 0 0 0 60 40 12" becomes 0 0 0, 0 0 1, 60 40 12.
    const double d[L::kBoxCount] = {v[0], v[1], v[2], 0, 0, 1, v[3], v[4], v[5]};
    modeler->ICreateBodyFromBox2(d, &body);
  } else if (kind == "cyl") {
    // The eight recipe numbers already stand in the order passed on, so they need no rearranging.
    modeler->ICreateBodyFromCyl2(v.data(), &body);
  } else {
    const double axis[3] = {0, 0, 1}, dir[3] = {1, 0, 0};
    ISurfaceQOV* s = nullptr;
    modeler->ICreateSphericalSurface2(v.data(), axis, dir, v[3], &s);
    // The false argument takes over the reference without adding one, so the surface is released
    // on leaving this block. The same form is used for the other raw pointers received here.
    _com_ptr_t<ISurfaceQOV> surface(s, false);
    double param[L::kParamCount] = {};
    IBody2* sheet = nullptr;
    if (surface && SUCCEEDED(surface->IParameterization(param)))
      modeler->ICreateSheetFromSurface2(surface, param, &sheet);
    _com_ptr_t<IBody2> hold(sheet, false);
    long count = 0, result = 0;
    // A sphere takes three steps: surface, sheet over the surface's own parameter range, then
    // sewing to a solid. If an earlier step gives nothing, `body` stays null and the check below
    // reports it.
    if (sheet) modeler->ICreateBodiesFromSheets2(1, &sheet, L::kSewToSolid, 1e-6, &count, &body, &result);
  }
  if (!body) error = kind + " could not be made";
  return body;
}

// What one view window draws. It is held as a window property from ShowPartView until WM_DESTROY,
// independent of the body it was taken from.
struct ViewData {
  std::vector<double> tri;  // nine coordinates per facet
  std::wstring caption;
};

/// The part views alive, drawn again when the host's view is asked to redraw.
std::vector<HWND>& Views() {
  static std::vector<HWND> views;
  return views;
}

const wchar_t kPartViewClass[] = L"TarnwellPartView";
const wchar_t kPartViewData[] = L"TarnwellPartViewData";

// Draws in three layers: shaded facets into a memory picture, that picture onto the window, then
// lines, points, labels and the caption directly on top. Facets and overlays share one projection,
// so a change to the scale or origin moves both together.
void Paint(HWND h, HDC dc, const ViewData& data) {
  RECT rc;
  GetClientRect(h, &rc);
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return;
  // Facets are drawn into a picture of our own with a depth buffer, so that near facets always
  // cover far ones, then copied to the window.
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top-down rows
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP picture = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!mem || !picture || !bits) {
    if (picture) DeleteObject(picture);
    if (mem) DeleteDC(mem);
    return;
  }
  auto* pixels = static_cast<std::uint32_t*>(bits);
  // Widening before the multiplication keeps the pixel count from being computed in int.
  std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, 0x00ECF0F5u);  // background, BGRA
  std::vector<double> depth(static_cast<std::size_t>(width) * height, -1e300);
  // Seen from the front-right-top: screen x, screen y up, and depth towards the viewer.
  const double r[3] = {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0};  // u x d: a right-handed view
  const double u[3] = {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
  const double d[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
  const double light[3] = {0.24, 0.46, 0.855};  // from above, a little from the front
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  // The part's facets, then the facets of bodies drawn over the model, each with its colour.
  std::vector<double> tri = data.tri;
  std::vector<DWORD> colours(tri.size() / 9, 0xFFFFFFFFu);  // all ones: the part's own shading
  // One list serves the whole paint: the bodies are taken from it here and the lines, points and
  // labels further down.
  const std::vector<Drawing> drawings = ViewDrawings();
  for (const Drawing& dr : drawings)
    if (dr.kind == Drawing::Body) {
      tri.insert(tri.end(), dr.coordinates.begin(), dr.coordinates.end());
      // resize gives the colour to the new entries alone, keeping one colour per facet. With 12
      // part facets and a body of 4, entries 12 to 15 get the body's colour. Coordinates must come
      // in whole facets of nine, or later facets would shift.
      colours.resize(tri.size() / 9, dr.colour);
    }
  const std::size_t n = tri.size() / 9;
  // The bounds come from facets, drawn bodies included, but not from lines, points or labels, so
  // adding a centre line does not change the zoom.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300, minD = 1e300, maxD = -1e300;
  for (std::size_t i = 0; i < n * 3; ++i) {
    const double* p = &tri[i * 3];
    minD = std::min(minD, dot(p, d));
    maxD = std::max(maxD, dot(p, d));
    minX = std::min(minX, dot(p, r));
    maxX = std::max(maxX, dot(p, r));
    minY = std::min(minY, dot(p, u));
    maxY = std::max(maxY, dot(p, u));
  }
  const int margin = 30, top = 28;
  const double w = width - 2 * margin, hgt = height - top - margin;
  // The tighter direction sets the scale, and the other is centred. In a 460 by 358 window, w is
  // 400 and hgt 300; a model 50 by 50 gets min(8, 6) = 6, ox = 80 and oy = 28. The 1e-9 floor
  // avoids dividing by zero for a model seen edge-on.
  const double scale = n == 0 ? 1 : std::min(w / std::max(maxX - minX, 1e-9), hgt / std::max(maxY - minY, 1e-9));
  const double ox = margin + (w - (maxX - minX) * scale) / 2, oy = top + (hgt - (maxY - minY) * scale) / 2;
  for (std::size_t f = 0; f < n; ++f) {
    const double* a = &tri[f * 9];
    const double e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]}, e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
    double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(dot(nrm, nrm));
    // A facet with no area has no normal to divide by.
    if (len <= 0) continue;
    for (double& c : nrm) c /= len;
    // This relies on corners running counter-clockwise seen from outside, which makes e1 x e2
    // point outwards. Reversed facets would vanish and show the far side of the part.
    if (dot(nrm, d) <= 0) continue;  // facing away
    // A quarter of the light is ambient, so faces turned from the light keep some colour. An
    // upward face has 0.25 + 0.75 * 0.855, about 0.89.
    const double shade = 0.25 + 0.75 * std::max(0.0, dot(nrm, light));
    double base[3] = {180 * shade + 30, 130 * shade + 20, 70 * shade + 20};  // blue, green, red
    if (colours[f] != 0xFFFFFFFFu) {  // a drawn body: its colour, shaded
      // The colour is a COLORREF with red in the low byte, while `base` runs blue, green, red to
      // match the picture's bytes.
      base[0] = ((colours[f] >> 16) & 0xFF) * shade;
      base[1] = ((colours[f] >> 8) & 0xFF) * shade;
      base[2] = (colours[f] & 0xFF) * shade;
    }
    double x[3], y[3], z[3];
    for (int k = 0; k < 3; ++k) {
      const double* p = a + 3 * k;
      x[k] = ox + (dot(p, r) - minX) * scale;
      // Window rows grow downwards, so the highest point, maxY, lands on oy.
      y[k] = oy + (maxY - dot(p, u)) * scale;
      z[k] = dot(p, d);
    }
    // Twice the signed area. The weights below are divided by it with its sign, so inside points
    // get positive weights for either direction of the corners on screen.
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::abs(area) < 1e-12) continue;
    // Clamping the facet's box to the picture keeps the writes to `depth` and `pixels` within
    // their arrays.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) {
        const double cx = px + 0.5, cy = py + 0.5;
        // Weights of the three corners at the pixel's centre, summing to 1. For corners (0,0),
        // (4,0), (0,4) and pixel (0,0), the area is 16 and the weights are 0.75, 0.125 and 0.125.
        const double w0 = ((x[1] - cx) * (y[2] - cy) - (x[2] - cx) * (y[1] - cy)) / area;
        const double w1 = ((x[2] - cx) * (y[0] - cy) - (x[0] - cx) * (y[2] - cy)) / area;
        const double w2 = 1 - w0 - w1;
        // The small tolerance lets both neighbours claim a centre lying on their shared edge, so
        // rounding leaves no gap there.
        if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
        const double zz = w0 * z[0] + w1 * z[1] + w2 * z[2];
        const std::size_t at = static_cast<std::size_t>(py) * width + px;
        // On an exact tie the earlier facet stays, so the part wins over a drawn body at equal
        // depth.
        if (zz <= depth[at]) continue;
        depth[at] = zz;
        // Far points fade a little towards the background, so that faces of one direction at
        // different heights stay apart.
        const double fade = maxD > minD ? 0.4 * (maxD - zz) / (maxD - minD) : 0;
        // The same colour as the fill above, in blue, green, red order; change both together or
        // far faces fade towards a different tint.
        const double bg[3] = {245, 240, 236};
        std::uint32_t colour = 0;
        for (int k = 0; k < 3; ++k)
          colour |= static_cast<std::uint32_t>(std::clamp(base[k] * (1 - fade) + bg[k] * fade, 0.0, 255.0)) << (8 * k);
        pixels[at] = colour;
      }
  }
  HGDIOBJ old = SelectObject(mem, picture);
  BitBlt(dc, rc.left, rc.top, width, height, mem, 0, 0, SRCCOPY);
  // The bitmap has to be out of the device context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(picture);
  DeleteDC(mem);
  // Lines, points and labels over everything.
  auto screen = [&](const double* p) {
    // Depth is not consulted here, so overlays stay visible even where the part would hide them.
    return POINT{static_cast<LONG>(std::lround(ox + (dot(p, r) - minX) * scale)),
                 static_cast<LONG>(std::lround(oy + (maxY - dot(p, u)) * scale))};
  };
  SetBkMode(dc, TRANSPARENT);
  for (const Drawing& dr : drawings) {
    const std::size_t count = dr.coordinates.size() / 3;
    if (dr.kind == Drawing::Polyline && count >= 2) {
      HPEN pen = CreatePen(PS_SOLID, 2, dr.colour);
      HGDIOBJ old = SelectObject(dc, pen);
      std::vector<POINT> pts;
      for (std::size_t i = 0; i < count; ++i) pts.push_back(screen(&dr.coordinates[i * 3]));
      Polyline(dc, pts.data(), static_cast<int>(pts.size()));
      SelectObject(dc, old);
      DeleteObject(pen);
    } else if (dr.kind == Drawing::Points) {
      HBRUSH brush = CreateSolidBrush(dr.colour);
      for (std::size_t i = 0; i < count; ++i) {
        const POINT c = screen(&dr.coordinates[i * 3]);
        // FillRect leaves out the right and bottom edges, so this is a 7 by 7 square centred on
        // the point.
        const RECT dot{c.x - 3, c.y - 3, c.x + 4, c.y + 4};
        FillRect(dc, &dot, brush);
      }
      DeleteObject(brush);
    } else if (dr.kind == Drawing::Label && count >= 1) {
      const POINT c = screen(dr.coordinates.data());
      SetTextColor(dc, RGB(20, 20, 20));
      TextOutW(dc, c.x + 5, c.y - 8, dr.text.c_str(), static_cast<int>(dr.text.size()));
    }
  }
  SetTextColor(dc, RGB(40, 40, 40));
  TextOutW(dc, rc.left + 8, rc.top + 6, data.caption.c_str(), static_cast<int>(data.caption.size()));
}

LRESULT CALLBACK PartViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until ShowPartView has attached the data; a paint arriving before that still runs
  // BeginPaint and EndPaint, which validates the window.
  auto* data = static_cast<ViewData*>(GetPropW(h, kPartViewData));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (data) Paint(h, dc, *data);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing as done, because Paint copies a full-size picture over the client area;
      // erasing first would flicker.
      return 1;
    case WM_DESTROY:
      if (HWND parent = GetParent(h)) platform::winapi::KeepChildFitted(parent, h, h, false);
      // The window owns its data, so it is freed here. The handle must also leave Views, or the
      // redraw handler would go on invalidating a dead window.
      delete static_cast<ViewData*>(RemovePropW(h, kPartViewData));
      Views().erase(std::remove(Views().begin(), Views().end(), h), Views().end());
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

bool RegisterPartView() {
  // Runs once, on the first call, and keeps its result, so a failed registration is not tried
  // again.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PartViewProc;
    wc.lpszClassName = kPartViewClass;
    SetRedrawHandler([] {
      for (HWND v : Views()) InvalidateRect(v, nullptr, TRUE);
    });
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

// Applies the operators strictly left to right with no precedence: "a + b - c" cuts c from the
// union of a and b. Each early return releases the bodies made so far.
IBody2* BuildPart(IKdMill* application, const std::string& recipe, std::string& error) {
  if (!application) {
    error = "no host application";
    return nullptr;
  }
  IModelerQOV* m = nullptr;
  application->IGetModeler(&m);
  _com_ptr_t<IModelerQOV> modeler(m, false);
  if (!modeler) {
    error = "the host has no modeller";
    return nullptr;
  }
  std::istringstream in(recipe);
  _com_ptr_t<IBody2> part(Primitive(modeler, in, error), false);
  if (!part) return nullptr;
  // Tokens are split at white space, so "- cyl" is read as intended while "-cyl" is rejected as an
  // unknown operator.
  for (std::string op; in >> op;) {
    // 0 marks an unknown operator, which requires that none of the operation constants is 0.
    const long kind = op == "+" ? L::kOpUnion : op == "-" ? L::kOpSubtract : op == "*" ? L::kOpIntersect : 0;
    if (kind == 0) {
      error = "expected +, - or *, not \"" + op + "\"";
      return nullptr;
    }
    _com_ptr_t<IBody2> tool(Primitive(modeler, in, error), false);
    if (!tool) return nullptr;
    long err = 0;
    IEnumBodies2* results = nullptr;
    part->IOperations(kind, tool, &err, &results);
    _com_ptr_t<IEnumBodies2> hold(results, false);
    IBody2* first = nullptr;
    if (err != L::kOpErrNone || !hold || hold->Next(1, &first, nullptr) != S_OK || !first) {
      if (first) first->Release();
      error = "the boolean \"" + op + "\" gave no body (error " + std::to_string(err) + ")";
      return nullptr;
    }
    // Attach releases the previous part and takes over the reference that Next gave.
    part.Attach(first);  // a boolean that splits the part keeps its first piece
  }
  return part.Detach();
}

HWND ShowPartView(HWND parent, IBody2* body, const std::wstring& caption) {
  if (!parent || !body || !RegisterPartView()) return nullptr;
  ITessellation* t = nullptr;
  body->GetTessellation(0, nullptr, &t);
  _com_ptr_t<ITessellation> tess(t, false);
  VARIANT_BOOL done = VARIANT_FALSE;
  if (!tess || FAILED(tess->Tessellate(&done)) || !done) return nullptr;
  auto data = std::make_unique<ViewData>();
  data->caption = caption;
  long facets = 0;
  tess->GetFacetCount(&facets);
  for (long f = 0; f < facets; ++f) {
    long fins[3] = {};
    if (FAILED(tess->IGetFacetFins(f, fins))) continue;
    // Each of the three fins gives its first vertex, and their order becomes the corner order from
    // which Paint works out the outward side.
    for (long fin : fins) {
      long v[2] = {};
      double p[3] = {};
      tess->IGetFinVertices(fin, v);
      tess->IGetVertexPoint(v[0], p);
      data->tri.insert(data->tri.end(), p, p + 3);
    }
  }
  RECT rc;
  GetClientRect(parent, &rc);
  HWND h = CreateWindowExW(0, kPartViewClass, L"part", WS_CHILD | WS_VISIBLE, 0, 0, rc.right - rc.left,
                           rc.bottom - rc.top, parent, nullptr, nullptr, nullptr);
  if (!h) return nullptr;
  // Ownership passes from the unique_ptr to the window; until this point a failed creation frees
  // the data by itself.
  SetPropW(h, kPartViewData, data.release());
  Views().push_back(h);
  // The view fills the host's view area at every size it is given (a pane dragged narrower
  // widens the area), not only the size it had when the part was shown.
  platform::winapi::KeepChildFitted(parent, h, h, true);
  // The window was created visible before it had data, so a paint is requested now that there is
  // something to draw.
  InvalidateRect(h, nullptr, TRUE);
  return h;
}

}  // namespace cadhost
