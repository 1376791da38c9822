// A product core's control planes in memory: the planes of three axes of a box-shaped domain,
// their cell totals, and the planes-changed notification after every change, with a log of the
// calls. The panel's scenario, its tests and its benchmark run over it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/engineering/control_planes/manipulators.h"
#include "panels/engineering/control_planes/planes_host.h"

namespace engineering::control_planes {

/// A host view that keeps the manipulators it made (the last one under each key).
class DemoManipulatorView : public IManipulatorView {
 public:
  struct Manipulator : IPlaneManipulator {
    std::array<double, 3> origin{};
    std::shared_ptr<IPlaneManipulatorEvents> handler;
    bool draggable = false, highlighted = false, shown = false;
    void SetOrigin(double x, double y, double z) override { origin = {x, y, z}; }
    void SetNormal(double, double, double) override {}
    void SetInPlaneDirection(double, double, double) override {}
    void SetTravelRange(double, double) override {}
    void SetBounds(const std::array<double, 6>&) override {}
    void SetEventsHandler(std::shared_ptr<IPlaneManipulatorEvents> h) override { handler = std::move(h); }
    void SetColors(unsigned, unsigned, unsigned) override {}
    void SetDraggable(bool d) override { draggable = d; }
    void SetHighlighted(bool h) override { highlighted = h; }
    void SetLabel(const std::wstring&, double) override {}
    void SetPlaneShown(bool) override {}
    void SetSnapStep(double) override {}
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
  };
  explicit DemoManipulatorView(const Box& box) : box_(box) {}
  std::array<double, 6> GetSceneBox() override {
    return {box_.min[0], box_.max[0], box_.min[1], box_.max[1], box_.min[2], box_.max[2]};
  }
  std::shared_ptr<IPlaneManipulator> CreatePlaneManipulator(const std::wstring& key) override {
    auto m = std::make_shared<Manipulator>();
    made[key] = m;
    return m;
  }
  bool IsCtrlDown() override { return ctrl; }
  /// The view's clicking point, with what it was told.
  struct Point : IPointManipulator {
    std::function<void(double, double, double)> moved;
    int axis = -1;
    bool active = false;
    void SetBox(const std::array<double, 6>&) override {}
    void SetColor(unsigned) override {}
    void SetEnabled(bool) override {}
    void SetOrigin(double, double, double) override {}
    void SetAxis(int a) override { axis = a; }
    void SetPointMoved(std::function<void(double, double, double)> h) override { moved = std::move(h); }
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
  };
  std::shared_ptr<IPointManipulator> CreatePointManipulator() override {
    point = std::make_shared<Point>();
    return point;
  }
  std::shared_ptr<Point> point;
  bool ctrl = false;
  std::map<std::wstring, std::shared_ptr<Manipulator>> made;

 private:
  Box box_;
};

class DemoPlanesHost : public IZNQControlPlanesHost,
                       public IZNQControlPlanesView,
                       public boost::enable_shared_from_this<DemoPlanesHost>,
                       public CZNQAPIBaseClass<DemoPlanesHost> {
 public:
  /// A domain over the box with only its bounds on every axis, `cells` cells each (automatic).
  explicit DemoPlanesHost(Box box = {{0, 0, 0}, {1, 0.5, 0.2}}, int cells = 20, int planarKind = 0);
  long QueryInterface(boost::any& request) override;

  void GetPlanes(int axis, PlaneRecords& out) override;
  void SetPlanes(int axis, const PlaneRecords& records) override;
  void RemovePlane(int code, const CZNQString& id) override;
  void SetPlane(int code, const CZNQString& id, double position) override;
  void GetCellCount(int axis, int& out) override;
  void SetCellCount(int axis, int cells) override;
  void PlanesShown() override { log.push_back("PlanesShown"); }
  void Cancel() override { log.push_back("Cancel"); }
  boost::signals2::connection ConnectPlanesChanged(std::function<void()> callback) override;
  int GetPlanarKind() override { return planarKind; }
  Box GetBoundingBox() override { return box; }
  std::shared_ptr<IManipulatorView> GetManipulatorView() override { return view; }
  boost::signals2::connection ConnectSelectionHandler(std::function<long()> callback) override {
    return selectionChanged_.connect(std::move(callback));
  }
  std::optional<SelectedObject> GetLastSelected() override { return selected; }
  boost::shared_ptr<standin::IZNQComputationalDomain> GetComputationalDomain() override { return domain; }
  void SetComputationalDomainMode(bool on) override { log.push_back(on ? "DomainMode 1" : "DomainMode 0"); }
  void ClearSelection() override {
    log.push_back("ClearSelection");
    selected.reset();
  }
  /// Selects the object in the CAD view: the panel hears of it; its answer is returned (-1
  /// when nobody listens).
  long Select(const SelectedObject& object) {
    selected = object;
    const auto answer = selectionChanged_();
    return answer ? *answer : -1;
  }

  /// Adds planes at the positions, in one go and without notice (a project as loaded).
  void Seed(int axis, const std::vector<double>& positions);
  /// Whether a record with that identifier text is on the axis.
  bool Has(int axis, const std::wstring& id) const;

  Box box;
  int planarKind = 0;
  std::shared_ptr<DemoManipulatorView> view;
  std::optional<SelectedObject> selected;
  std::array<std::vector<ControlPlaneRecord>, 3> planes;
  std::array<int, 3> cellTotals{};
  std::vector<std::string> log;
  /// SetPlanes calls per axis.
  std::array<int, 3> writes{};
  /// The domain over the box; a written record moves the bound planes of every axis to it.
  boost::shared_ptr<standin::ComputationalDomain> domain;

 private:
  void Changed();
  void FollowDomain(const standin::ComputationalDomainRecord& record);
  boost::signals2::signal<void()> changed_;
  boost::signals2::scoped_connection domainWritten_;
  boost::signals2::signal<long()> selectionChanged_;
};

/// A host object for the panel's request: it answers the panel host's probe and, through the
/// planes host, the panel's own questions.
boost::shared_ptr<IZNQUnknown> MakeControlPlanesHostObject(boost::shared_ptr<IZNQControlPlanesHost> host);

}  // namespace engineering::control_planes
