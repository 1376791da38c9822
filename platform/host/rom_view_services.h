// The CAD host's selection in the 3D view and the GUI project's services that the PDoF-ROM and
// network panels use: the view-selection object (filter, selection, owner lookup), host
// entities and their topology, and the project's units, persistent ids and naming. The
// stand-in core implements them (standin/rom_objects); the panels reach them by querying the
// GUI project.
#pragma once

#include <boost/shared_ptr.hpp>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// Host selection kinds the panels use.
namespace selection_kinds {
inline constexpr int kFace = 2;
inline constexpr int kPart = 20;
inline constexpr int kBody = 76;
}  // namespace selection_kinds

// The host-side body as the panels see it; the kernel's own body (platform/cadhost) is another
// interface, so this one lives in a namespace of its own.
namespace host_view {
class IZNQTopolBody;
}
class IZNQUIExcelParam;
class IZNQHostFeatureBase;

/// A picked thing of the CAD model.
class IZNQHostEntity : public virtual IZNQUnknown {
 public:
  virtual int GetKind() = 0;
  /// The owner object's name (kind 20); empty for others.
  virtual CZNQString GetOwnerName() = 0;
  /// The owning body (faces) or the body itself (kind 76); empty for others.
  virtual boost::shared_ptr<host_view::IZNQTopolBody> GetBody() = 0;
  /// The part this face belongs to: its owner object when it has one, else its body.
  virtual boost::shared_ptr<IZNQHostEntity> GetOwner() = 0;
  virtual bool IsSame(const boost::shared_ptr<IZNQHostEntity>& other) = 0;
  /// Marks the entity in the view, or takes the mark off.
  virtual void Highlight(bool on) = 0;
};

namespace host_view {
class IZNQTopolBody : public virtual IZNQUnknown {
 public:
  /// 0 with the body's selection id; 15 when the host gives none.
  virtual long GetSelectionId(CZNQString& id) = 0;
};
}  // namespace host_view

/// The CAD view's selection as the panels see it.
class IZNQViewSelection : public virtual IZNQUnknown {
 public:
  virtual void SetMode(int mode) = 0;
  /// The current selection, items in pick order.
  virtual std::vector<boost::shared_ptr<IZNQHostEntity>> GetSelection() = 0;
  virtual void Select(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) = 0;
  virtual void ClearSelection() = 0;
  virtual void Close() = 0;
  virtual boost::signals2::connection ConnectSelectionChanged(std::function<void()> handler) = 0;
  /// The owner's accepted kinds; an empty list removes its filter.
  virtual void SetSelectionFilter(const wchar_t* owner, const znq_shared_array<int>& kinds) = 0;
};

/// The GUI project's services of the ROM panels.
/// A goal that a dependency may name (the product core's goal record).
struct ZNQGoalInfo {
  int type = 0;
  int second = 0;
  CZNQString name;
  int index = 0;
  CZNQString text;
  int a = 0, b = 0, c = 0;
  bool isMaximum = false;
};

class IZNQRomProjectServices : public virtual IZNQUnknown {
 public:
  /// A value in base units as the display text of its unit kind (value and unit).
  virtual CZNQString FormatValue(double value, int unitKind) = 0;
  /// A typed text in the display unit of the kind into base units; false when unreadable.
  virtual bool ParseValue(const CZNQString& text, int unitKind, double& value) = 0;
  /// The entity's persistent id; false when it has none.
  virtual bool GetPersistentId(const boost::shared_ptr<IZNQHostEntity>& entity, CZNQString& id) = 0;
  virtual boost::shared_ptr<IZNQHostEntity> FindEntity(const CZNQString& id) = 0;
  /// The names the naming service gives a face (may be none).
  virtual znq_shared_array<CZNQString> GetFaceNames(const boost::shared_ptr<IZNQHostEntity>& face) = 0;
  /// The display name of a goal type of the PDoF-ROM.
  virtual CZNQString GetGoalTypeName(int type) = 0;
  /// The view's selection object; empty when the project has no view.
  virtual boost::shared_ptr<IZNQViewSelection> GetViewSelection() = 0;
  /// The project's document notification that carries two texts (the project changed under an
  /// open panel). An empty connection when the project has no document or no notifier.
  using ProjectNotification = std::function<void(const CZNQString&, const CZNQString&)>;
  virtual boost::signals2::connection ConnectProjectNotification(ProjectNotification handler) = 0;
  /// The display text of a goal record for the dependency editor; `a` and `b` select the form.
  virtual CZNQString GetGoalRecordText(const ZNQGoalInfo& record, int a, int b,
                                       const boost::shared_ptr<IZNQHostFeatureBase>& feature) = 0;
  /// The dependency editor on a parameter: the user gives it a formula (which may name the
  /// goals offered) or takes its dependency away. The editor changes the parameter only through
  /// setFormula, which answers false for a formula the parameter refuses.
  using DependencySetter = std::function<bool(const CZNQString&)>;
  virtual void EditDependency(const boost::shared_ptr<IZNQUIExcelParam>& param,
                              const std::vector<boost::shared_ptr<IZNQHostFeatureBase>>& features,
                              const std::optional<std::vector<ZNQGoalInfo>>& goals,
                              const DependencySetter& setFormula) = 0;
};
