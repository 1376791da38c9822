// The draggable planes of one axis.
#include "panels/engineering/control_planes/manipulators.h"

#include <algorithm>
#include <cmath>

#include "platform/base/guid.h"

namespace engineering::control_planes {
namespace {

// Draws one axis's planes as manipulators kept in a table by key, and turns their drags into calls
// on the owner's callbacks. ShowOne and ShowSet decide what is visible, and Create builds and
// registers each manipulator. Creating the axis manipulator records its origin and offset, which
// later turn absolute positions into offsets from the box minimum, so it has to come before the
// planes. View events pass through a Handler to OnMoving and OnMoved; the latter ends a drag by
// adding or moving a plane.
constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
constexpr double kPositionZero = 2.220446049250313e-16;  // 2^-52
// Key of an extra manipulator at the last plane's position, drawn when all planes are shown; it is
// not GUID text, so it cannot match a generated identifier.
constexpr wchar_t kLastPlaneKey[] = L"last_plane_uuid";

}  // namespace

// Reaches its axis weakly: an event after the axis is gone, or after this handler was detached,
// does nothing.
class PlaneManipulators::Handler : public IPlaneManipulatorEvents {
 public:
  Handler(std::wstring key, std::weak_ptr<PlaneManipulators> owner) : key_(std::move(key)), owner_(std::move(owner)) {}
  void OnPlaneMoving(double x, double y, double z) override {
    if (auto o = owner_.lock()) o->OnMoving(key_, x, y, z);
  }
  void OnPlaneMoved(double x, double y, double z) override {
    if (auto o = owner_.lock()) o->OnMoved(key_, x, y, z);
  }
  // Someone else may still hold the handler after its table entry is gone; without an owner it
  // stays inert.
  void Detach() { owner_.reset(); }

 private:
  std::wstring key_;
  std::weak_ptr<PlaneManipulators> owner_;
};

std::shared_ptr<PlaneManipulators> PlaneManipulators::Make(int axis, std::weak_ptr<IManipulatorView> view,
                                                           ManipulatorOwner owner) {
  // The constructor is private, so make_shared cannot reach it. Shared ownership is required
  // because Create hands out weak_from_this().
  return std::shared_ptr<PlaneManipulators>(new PlaneManipulators(axis, std::move(view), std::move(owner)));
}

// An axis outside 0 to 2 becomes 0, which keeps every later index into the box and key arrays in
// range.
PlaneManipulators::PlaneManipulators(int axis, std::weak_ptr<IManipulatorView> view, ManipulatorOwner owner)
    : axis_(axis < 0 || axis > 2 ? 0 : axis), view_(std::move(view)), owner_(std::move(owner)) {}

PlaneManipulators::~PlaneManipulators() {
  for (auto& [key, held] : map_) {
    if (held.handler) held.handler->Detach();
    if (held.manipulator) held.manipulator->SetEventsHandler(nullptr);
  }
}

std::wstring PlaneManipulators::AxisKey() const {
  static const wchar_t* keys[] = {L"X Axis", L"Y Axis", L"Z Axis"};
  return keys[axis_];
}

std::size_t PlaneManipulators::Handlers() const {
  std::size_t n = 0;
  for (const auto& [key, held] : map_) n += held.handler != nullptr;
  return n;
}

double PlaneManipulators::SnapStep(const std::array<double, 6>& b) {
  const double size = std::pow((b[1] - b[0]) * (b[3] - b[2]) * (b[5] - b[4]), 0.33);
  // A flat box gives 0 and a negative volume gives NaN; both fall back to the smallest step. A box
  // of 1 x 0.5 x 0.2 gives about 0.47, so the step is 10^(0 - 2) = 0.01.
  if (!std::isfinite(size) || size <= 0) return 0.001;
  return std::max(0.001, std::pow(10.0, std::ceil(std::log10(size) - 0.5) - 2));
}

std::array<double, 6> PlaneManipulators::ManipulatorBox(const std::array<double, 6>& box, int axis, double t) {
  const double b = ((box[1] - box[0]) + (box[3] - box[2]) + (box[5] - box[4])) / 300;
  std::array<double, 6> out = box;
  for (int a = 0; a < 3; ++a) {
    const double grow = a == axis ? t + 1e-7 : b;
    out[static_cast<std::size_t>(2 * a)] -= grow;
    out[static_cast<std::size_t>(2 * a + 1)] += grow;
  }
  return out;
}

void PlaneManipulators::Drop(const std::wstring& key) {
  const auto it = map_.find(key);
  if (it == map_.end()) return;
  // Detached before the view is called, so an event raised by the calls below no longer reaches
  // this table.
  if (it->second.handler) it->second.handler->Detach();
  if (it->second.manipulator) {
    it->second.manipulator->SetEventsHandler(nullptr);
    it->second.manipulator->Hide();
  }
  map_.erase(it);
}

void PlaneManipulators::Put(const std::wstring& key, std::shared_ptr<IPlaneManipulator> m, std::shared_ptr<Handler> h) {
  Drop(key);  // the one it replaces lets go of its handler
  map_[key] = Held{std::move(m), std::move(h)};
}

void PlaneManipulators::Create(const std::wstring& key, double x, bool isAxis, bool movable, bool highlighted) {
  if (owner_.domainMode && owner_.domainMode()) return;
  const auto view = view_.lock();
  if (!view) return;
  const std::array<double, 6> box = view->GetSceneBox();
  // A thirtieth of the summed edges is the gap between the axis manipulator and the domain: about
  // 0.057 for a box of 1 x 0.5 x 0.2.
  const double l = ((box[1] - box[0]) + (box[3] - box[2]) + (box[5] - box[4])) / 30;
  const std::size_t a = static_cast<std::size_t>(axis_);
  const double minimum = box[2 * a], extent = box[2 * a + 1] - box[2 * a];
  const double p = isAxis ? minimum - l : minimum + x;
  const double t = isAxis ? l : x;
  std::array<double, 3> origin;
  for (std::size_t k = 0; k < 3; ++k) origin[k] = k == a ? p : (box[2 * k] + box[2 * k + 1]) / 2;
  auto m = view->CreatePlaneManipulator(key);
  if (!m) return;
  auto handler = std::make_shared<Handler>(key, weak_from_this());
  m->SetEventsHandler(handler);
  m->SetOrigin(origin[0], origin[1], origin[2]);
  m->SetNormal(a == 0, a == 1, a == 2);
  // The next axis in the cycle X, Y, Z, which is always perpendicular to the normal.
  m->SetInPlaneDirection(a == 2, a == 0, a == 1);
  if (isAxis) {
    m->SetTravelRange(0, extent + t);
    // Origin plus offset equals the box minimum along this axis; ToAxisOffset and the drop test in
    // OnMoved rely on that.
    axisOrigin_ = origin;
    axisOffset_ = t;
    m->SetPlaneShown(false);
  } else {
    // The range is relative to the plane's own place: at offset 0.3 in an extent of 1 it runs from
    // -0.3 to 0.7, which ends exactly at the domain's bounds.
    m->SetTravelRange(-t, extent - t);
  }
  const wchar_t letter[] = {L' ', static_cast<wchar_t>(L'X' + axis_), L' ', 0};
  m->SetLabel(letter, p);
  m->SetBounds(ManipulatorBox(box, axis_, t));
  if (highlighted) m->SetHighlighted(true);
  // Rgb puts red in the lowest byte, so the orange below is 0x00A5FF.
  static const unsigned colours[] = {Rgb(255, 0, 0), Rgb(0, 230, 0), Rgb(0, 0, 255)};
  m->SetColors(colours[a], Rgb(255, 165, 0), Rgb(66, 170, 255));
  m->SetSnapStep(SnapStep(box));
  // In click-to-screen mode nothing can be dragged, not even the axis manipulator.
  const bool clickToScreen = owner_.clickToScreen && owner_.clickToScreen();
  m->SetDraggable(!clickToScreen && (isAxis || movable));
  m->Show();
  Put(key, std::move(m), std::move(handler));
}

// The position counts only when a manipulator has to be made; an existing one is restyled where it
// stands. An empty key creates nothing.
void PlaneManipulators::Update(const std::wstring& key, double x, bool movable, bool selected) {
  if (const auto it = map_.find(key); it != map_.end()) {
    // Never null here, because Create registers a manipulator only after checking it.
    auto& m = *it->second.manipulator;
    m.Hide();
    m.SetPlaneShown(movable);
    m.SetHighlighted(selected);
    m.SetDraggable(movable && !(owner_.clickToScreen && owner_.clickToScreen()));
    m.Show();
  } else if (!key.empty()) {
    Create(key, ToAxisOffset(x), false, movable, selected);
  }
}

void PlaneManipulators::ShowOne(const std::wstring& key, double x, bool movable) {
  if (owner_.allPlanesShown && owner_.allPlanesShown() && owner_.planes) {
    const auto planes = owner_.planes();
    for (const auto& [id, position] : planes)
      if (id != key) Update(id, position, false, false);
    if (!planes.empty()) Update(kLastPlaneKey, planes.back().second, false, false);
  } else {
    Clear(false);
  }
  // Comes last, so the chosen plane's styling is applied after the others were made passive.
  if (!key.empty()) Update(key, x, movable, true);
}

void PlaneManipulators::ShowSet(const std::map<std::wstring, Entry>& set) {
  if (owner_.allPlanesShown && owner_.allPlanesShown() && owner_.planes) {
    const auto planes = owner_.planes();
    for (const auto& [id, position] : planes)
      if (!set.count(id)) Update(id, position, false, false);
    if (!planes.empty() && !set.count(kLastPlaneKey)) Update(kLastPlaneKey, planes.back().second, false, false);
    for (const auto& [key, e] : set) Update(key, e.position, e.movable, true);
  } else {
    // Clearing first also makes sure the axis manipulator exists, so the offsets in the next loop
    // have their reference point.
    Clear(false);
    for (const auto& [key, e] : set) Create(key, ToAxisOffset(e.position), false, e.movable, e.highlighted);
  }
}

void PlaneManipulators::Clear(bool all, bool highlightAxis) {
  if (all) {
    // The keys are copied first because Drop erases from the map, which would break a loop running
    // over it.
    std::vector<std::wstring> keys;
    for (const auto& [key, held] : map_) keys.push_back(key);
    for (const auto& key : keys) Drop(key);
    return;
  }
  if (!map_.empty()) {
    std::vector<std::wstring> keys;
    for (const auto& [key, held] : map_)
      if (key != AxisKey()) keys.push_back(key);
    for (const auto& key : keys) Drop(key);
  }
  // If anything is left, it is the axis manipulator, which is kept as it is. In domain mode Create
  // declines and the table stays empty.
  if (map_.empty()) Create(AxisKey(), 0, true, false, highlightAxis);
}

void PlaneManipulators::OnMoving(const std::wstring& key, double x, double y, double z) {
  const auto view = view_.lock();
  if (!view) return;
  // Latched: Ctrl pressed at any moving event makes the drag a copy, even if it is released before
  // the drop.
  ctrlCopy_ = ctrlCopy_ || view->IsCtrlDown();
  if (key != AxisKey()) return;
  const auto it = map_.find(key);
  if (it == map_.end()) return;
  const double c = axis_ == 0 ? x : axis_ == 1 ? y : z;
  // The axis manipulator shows its plane only once it has passed the domain minimum.
  it->second.manipulator->SetPlaneShown(c > view->GetSceneBox()[static_cast<std::size_t>(2 * axis_)]);
}

void PlaneManipulators::OnMoved(const std::wstring& key, double x, double y, double z) {
  const auto view = view_.lock();
  const bool ctrl = ctrlCopy_ || (view && view->IsCtrlDown());
  ctrlCopy_ = false;
  if (!map_.count(key)) return;
  double c = axis_ == 0 ? x : axis_ == 1 ? y : z;
  if (std::fabs(c) < kPositionZero) c = 0;
  // Keep this object alive through the table's refills, which may redraw the manipulators.
  const auto self = shared_from_this();
  if (key == AxisKey()) {
    // True only beyond the box minimum. With origin -0.05 and offset 0.05, a drop at 0.3 gives
    // 0.35 and counts; a drop at 0 does not.
    const bool inside = c - axisOrigin_[static_cast<std::size_t>(axis_)] > axisOffset_;
    // The key may be a reference into the handler released here, so it is not read again below.
    Drop(key);
    if (inside && owner_.addPlaneAt) owner_.addPlaneAt(c);
    if (!Has(AxisKey())) Create(AxisKey(), 0, true, false, true);  // back before the domain
    return;
  }
  // A copy of the key, since movePlane may redraw and release the handler that holds it. With Ctrl
  // a new identifier is passed, so the dragged plane's own entry is not the one addressed.
  const std::wstring id = ctrl ? platform::GuidToString(platform::NewGuid()) : key;
  if (owner_.movePlane) owner_.movePlane(id, c);
}

double PlaneManipulators::ToAxisOffset(double x) const {
  // With the box minimum at 2, origin 1.9 and offset 0.1, position 2.5 becomes 0.5. Before any
  // axis manipulator was made both terms are 0 and the position comes back unchanged.
  return x - axisOrigin_[static_cast<std::size_t>(axis_)] - axisOffset_;
}

}  // namespace engineering::control_planes
