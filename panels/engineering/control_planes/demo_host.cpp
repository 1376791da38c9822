// A product core's control planes in memory.
#include "panels/engineering/control_planes/demo_host.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "panels/host/host_services.h"
#include "platform/base/text.h"

namespace engineering::control_planes {

// Keeps a list of plane records per axis and answers the panel's calls from it. The first and last
// record of a list stand for the domain's bounds. A change goes through the log and the list, then
// Changed() calls the subscribers before the setter returns; SetCellCount and Seed give no such
// notice. A write to the domain object comes back through FollowDomain, which moves the bounds.
// The host object at the end passes queries on to a planes host.
DemoPlanesHost::DemoPlanesHost(Box b, int cells, int kind)
    : box(b), planarKind(kind), view(std::make_shared<DemoManipulatorView>(b)) {
  for (std::size_t a = 0; a < 3; ++a) {
    ControlPlaneRecord lo, hi;
    lo.position = box.min[a];
    hi.position = box.max[a];
    lo.cells = cells;
    lo.kind = kAutomatic;
    // Cells and size describe the interval that starts at a record, so only the lower bound gets
    // them here: bounds 0 and 0.5 with 20 cells give 0.025.
    lo.size = (hi.position - lo.position) / cells;
    lo.id = platform::NewGuid();
    hi.id = platform::NewGuid();
    planes[a] = {lo, hi};
    cellTotals[a] = cells;
  }
  domain = boost::make_shared<standin::ComputationalDomain>(
      std::array<double, 6>{box.min[0], box.max[0], box.min[1], box.max[1], box.min[2], box.max[2]});
  // The callback holds a bare this; the scoped connection cuts it when the host is destroyed.
  domainWritten_ = domain->ConnectWritten([this](const standin::ComputationalDomainRecord& r) { FollowDomain(r); });
}

void DemoPlanesHost::FollowDomain(const standin::ComputationalDomainRecord& record) {
  log.push_back("DomainWritten");
  for (std::size_t a = 0; a < 3; ++a) {
    auto& list = planes[a];
    // With fewer than two records there is no separate lower and upper bound to move, so the axis
    // and its part of the box stay as they are.
    if (list.size() < 2) continue;
    list.front().position = record.bounds[2 * a];
    list.back().position = record.bounds[2 * a + 1];
    box.min[a] = record.bounds[2 * a];
    box.max[a] = record.bounds[2 * a + 1];
  }
  Changed();
}

long DemoPlanesHost::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQControlPlanesHost, IZNQControlPlanesView>(request);
}

void DemoPlanesHost::GetPlanes(int axis, PlaneRecords& out) {
  // Cleared before the axis check, so a bad axis yields an empty list and not the caller's old
  // contents.
  out.clear();
  if (axis < 0 || axis > 2) return;
  for (const auto& r : planes[static_cast<std::size_t>(axis)]) out.push_back(r);
}

void DemoPlanesHost::SetPlanes(int axis, const PlaneRecords& records) {
  if (axis < 0 || axis > 2) return;
  log.push_back("SetPlanes " + std::to_string(axis));
  ++writes[static_cast<std::size_t>(axis)];
  auto& list = planes[static_cast<std::size_t>(axis)];
  // Replaces the whole axis in the order given, without sorting. The loop then sizes each
  // automatic interval: records at 0.2 and 0.5 with 3 cells give 0.1. The last record starts no
  // interval and keeps its size.
  list.assign(records.begin(), records.end());
  // The core keeps an automatic interval's cell size as what its share of the cells gives.
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i].kind == kAutomatic && list[i].cells >= 1)
      list[i].size = std::abs(list[i + 1].position - list[i].position) / list[i].cells;
  Changed();
}

void DemoPlanesHost::RemovePlane(int code, const CZNQString& id) {
  // Codes 14, 15 and 16 address axes 0, 1 and 2; other codes return before anything is logged.
  const int axis = code - 14;
  if (axis < 0 || axis > 2) return;
  log.push_back("RemovePlane " + std::to_string(code) + " " + platform::ToUtf8(id.str()));
  auto& list = planes[static_cast<std::size_t>(axis)];
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const ControlPlaneRecord& r) { return platform::GuidToString(r.id) == id.str(); }),
             list.end());
  Changed();
}

void DemoPlanesHost::SetPlane(int code, const CZNQString& id, double position) {
  const int axis = code - 14;
  if (axis < 0 || axis > 2) return;
  log.push_back("SetPlane " + std::to_string(code));
  auto& list = planes[static_cast<std::size_t>(axis)];
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const ControlPlaneRecord& r) { return platform::GuidToString(r.id) == id.str(); });
  if (it != list.end()) {
    it->position = position;
  } else {
    const auto guid = platform::GuidFromString(id.str());
    // Text that does not parse as an identifier adds no plane and raises no notice, though the
    // call is already logged.
    if (!guid) return;
    ControlPlaneRecord r;
    r.position = position;
    r.kind = kAutomatic;
    r.id = *guid;
    list.push_back(r);
  }
  // A moved or appended record may be out of place; planes at equal positions keep their relative
  // order.
  std::stable_sort(list.begin(), list.end(),
                   [](const ControlPlaneRecord& a, const ControlPlaneRecord& b) { return a.position < b.position; });
  Changed();
}

void DemoPlanesHost::GetCellCount(int axis, int& out) {
  out = axis >= 0 && axis <= 2 ? cellTotals[static_cast<std::size_t>(axis)] : 0;
}

void DemoPlanesHost::SetCellCount(int axis, int cells) {
  if (axis < 0 || axis > 2) return;
  log.push_back("SetCellCount " + std::to_string(axis) + " " + std::to_string(cells));
  // This total is separate from the cells in the plane records, which stay unchanged.
  cellTotals[static_cast<std::size_t>(axis)] = cells;
}

boost::signals2::connection DemoPlanesHost::ConnectPlanesChanged(std::function<void()> callback) {
  return changed_.connect(std::move(callback));
}

// Adds to the records already there: 0.7 and 0.2 on an axis from 0 to 1 give 0, 0.2, 0.7, 1.
void DemoPlanesHost::Seed(int axis, const std::vector<double>& positions) {
  if (axis < 0 || axis > 2) return;
  auto& list = planes[static_cast<std::size_t>(axis)];
  for (double p : positions) {
    ControlPlaneRecord r;
    r.position = p;
    r.kind = kAutomatic;
    r.id = platform::NewGuid();
    list.push_back(r);
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const ControlPlaneRecord& a, const ControlPlaneRecord& b) { return a.position < b.position; });
}

bool DemoPlanesHost::Has(int axis, const std::wstring& id) const {
  if (axis < 0 || axis > 2) return false;
  for (const auto& r : planes[static_cast<std::size_t>(axis)])
    if (platform::GuidToString(r.id) == id) return true;
  return false;
}

void DemoPlanesHost::Changed() { changed_(); }

namespace {

class ControlPlanesHostObject : public IZNQUIControlPlanes,
                                public boost::enable_shared_from_this<ControlPlanesHostObject>,
                                public CZNQAPIBaseClass<ControlPlanesHostObject> {
 public:
  explicit ControlPlanesHostObject(boost::shared_ptr<IZNQControlPlanesHost> host) : host_(std::move(host)) {}
  long QueryInterface(boost::any& request) override {
    // Its own interface is tried first; other requests go to the planes host, or fail as not
    // supported when there is none.
    if (AnswerQuery<IZNQUIControlPlanes>(request) == znq_result::ok) return znq_result::ok;
    return host_ ? host_->QueryInterface(request) : znq_result::not_supported;
  }

 private:
  boost::shared_ptr<IZNQControlPlanesHost> host_;
};

}  // namespace

boost::shared_ptr<IZNQUnknown> MakeControlPlanesHostObject(boost::shared_ptr<IZNQControlPlanesHost> host) {
  return boost::make_shared<ControlPlanesHostObject>(std::move(host));
}

}  // namespace engineering::control_planes
