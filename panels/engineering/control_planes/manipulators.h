// The draggable planes of one axis in the host's 3D view: a manipulator per shown plane and one
// axis manipulator waiting before the domain. Dragging a plane moves it (Ctrl copies it);
// dropping the axis manipulator inside the domain makes a plane there. The manipulators belong
// to the host's view; each has an events handler that reaches its axis only weakly and is
// detached as soon as its manipulator is replaced or dropped, so neither handlers pile up nor
// a late event reaches a table that is gone.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/znq/znq_unknown.h"

namespace engineering::control_planes {

class IPlaneManipulatorEvents {
 public:
  virtual ~IPlaneManipulatorEvents() = default;
  virtual void OnPlaneMoving(double x, double y, double z) = 0;
  virtual void OnPlaneMoved(double x, double y, double z) = 0;
};

/// A plane manipulator of the host's view.
class IPlaneManipulator {
 public:
  virtual ~IPlaneManipulator() = default;
  virtual void SetOrigin(double x, double y, double z) = 0;
  virtual void SetNormal(double x, double y, double z) = 0;
  virtual void SetInPlaneDirection(double x, double y, double z) = 0;
  virtual void SetTravelRange(double from, double to) = 0;
  /// (xmin, xmax, ymin, ymax, zmin, zmax).
  virtual void SetBounds(const std::array<double, 6>& box) = 0;
  /// Null detaches the handler.
  virtual void SetEventsHandler(std::shared_ptr<IPlaneManipulatorEvents> handler) = 0;
  virtual void SetColors(unsigned axis, unsigned second, unsigned third) = 0;
  virtual void SetDraggable(bool draggable) = 0;
  virtual void SetHighlighted(bool highlighted) = 0;
  virtual void SetLabel(const std::wstring& text, double value) = 0;
  virtual void SetPlaneShown(bool shown) = 0;
  virtual void SetSnapStep(double step) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

/// The point the user clicks in the view to place a plane (the click-to-screen mode).
class IPointManipulator {
 public:
  virtual ~IPointManipulator() = default;
  /// (xmin, xmax, ymin, ymax, zmin, zmax).
  virtual void SetBox(const std::array<double, 6>& box) = 0;
  virtual void SetColor(unsigned colour) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetOrigin(double x, double y, double z) = 0;
  virtual void SetAxis(int axis) = 0;
  /// Called with the clicked point; an empty function detaches it.
  virtual void SetPointMoved(std::function<void(double x, double y, double z)> handler) = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
};

/// The host's view as the manipulators need it.
class IManipulatorView {
 public:
  virtual ~IManipulatorView() = default;
  /// (xmin, xmax, ymin, ymax, zmin, zmax).
  virtual std::array<double, 6> GetSceneBox() = 0;
  /// Null when the view cannot make one.
  virtual std::shared_ptr<IPlaneManipulator> CreatePlaneManipulator(const std::wstring& key) = 0;
  virtual bool IsCtrlDown() = 0;
  /// Null when the view has no point manipulator.
  virtual std::shared_ptr<IPointManipulator> CreatePointManipulator() { return nullptr; }
};

/// The host object's source of its view, for the panel's manipulators.
class IZNQControlPlanesView : public virtual IZNQUnknown {
 public:
  /// Empty when the host has no 3D view.
  virtual std::shared_ptr<IManipulatorView> GetManipulatorView() = 0;
};

/// What the manipulators ask of their axis's table.
struct ManipulatorOwner {
  std::function<void(double x)> addPlaneAt;
  std::function<void(const std::wstring& id, double x)> movePlane;
  std::function<bool()> clickToScreen;
  std::function<bool()> domainMode;
  /// The axis's planes: identifier text and position, domain minimum first.
  std::function<std::vector<std::pair<std::wstring, double>>()> planes;
  std::function<bool()> allPlanesShown;
};

class PlaneManipulators : public std::enable_shared_from_this<PlaneManipulators> {
 public:
  struct Entry {
    double position = 0;
    bool movable = false;
    bool highlighted = false;
  };

  /// Made shared only: handlers hold it weakly.
  static std::shared_ptr<PlaneManipulators> Make(int axis, std::weak_ptr<IManipulatorView> view, ManipulatorOwner owner);
  ~PlaneManipulators();

  /// "X Axis", "Y Axis" or "Z Axis".
  std::wstring AxisKey() const;
  /// x: the offset from the box minimum for a plane; ignored for the axis manipulator.
  void Create(const std::wstring& key, double x, bool isAxis, bool movable, bool highlighted);
  void Update(const std::wstring& key, double x, bool movable, bool selected);
  void ShowOne(const std::wstring& key, double x, bool movable);
  void ShowSet(const std::map<std::wstring, Entry>& set);
  /// all: every manipulator goes; else all but the axis manipulator (which is made when none
  /// is left). `highlightAxis` styles a new axis manipulator.
  void Clear(bool all, bool highlightAxis = false);
  void OnMoving(const std::wstring& key, double x, double y, double z);
  void OnMoved(const std::wstring& key, double x, double y, double z);
  double ToAxisOffset(double x) const;
  /// The manipulator under the key leaves the view and lets go of its handler.
  void Drop(const std::wstring& key);

  bool Has(const std::wstring& key) const { return map_.count(key) != 0; }
  std::size_t Count() const { return map_.size(); }
  /// Handlers attached now (one per manipulator).
  std::size_t Handlers() const;

  /// The drag step for a box: max(0.001, 10^(ceil(log10((dx dy dz)^0.33) - 0.5) - 2)).
  static double SnapStep(const std::array<double, 6>& box);
  /// The box widened by (dx + dy + dz) / 300 across the axis and by t + 1e-7 along it.
  static std::array<double, 6> ManipulatorBox(const std::array<double, 6>& box, int axis, double t);

 private:
  class Handler;
  PlaneManipulators(int axis, std::weak_ptr<IManipulatorView> view, ManipulatorOwner owner);
  void Put(const std::wstring& key, std::shared_ptr<IPlaneManipulator> m, std::shared_ptr<Handler> h);

  int axis_;
  std::weak_ptr<IManipulatorView> view_;
  ManipulatorOwner owner_;
  struct Held {
    std::shared_ptr<IPlaneManipulator> manipulator;
    std::shared_ptr<Handler> handler;
  };
  std::map<std::wstring, Held> map_;
  std::array<double, 3> axisOrigin_{};
  double axisOffset_ = 0;
  bool ctrlCopy_ = false;
};

}  // namespace engineering::control_planes
