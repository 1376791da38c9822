// The product core's objects of the equation-goal panel: the goal being written
// (IZNQUIEquationGoalUserInterface), the project's goals, the CAD host's selection of the panel
// with its events, picked items and entities, and the project's analysis switches and body
// classifier. The stand-in core implements them (standin/equation_goals); the panel reaches the
// project's side through IZNQGUIProject (platform/host/host_services.h).
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/host/rom_view_services.h"  // IZNQTopolBody
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// A goal of the project.
class IZNQUIGoal : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;
  virtual CZNQString GetId() = 0;
  /// The goal's quantity id (42: no units).
  virtual int GetUnitsType() = 0;
};

/// The project's goals.
class GoalManager : public virtual IZNQUnknown {
 public:
  /// The goals in the project's list order.
  virtual void GetGoals(znq_shared_array<boost::shared_ptr<IZNQUIGoal>>& goals) = 0;
  /// Whether a goal of the scope (empty: the project) already has the name.
  virtual bool IsNameUsed(const wchar_t* scope, const wchar_t* name) = 0;
};

/// A thing of the CAD model picked in the view (kinds 2 face, 20 component, 76 body).
class HostEntity : public virtual IZNQUnknown {
 public:
  virtual long GetType(int& type) = 0;
  /// The entity's topology objects; a face answers host_view::IZNQTopolFace.
  virtual long GetTopology(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) = 0;
};

namespace host_view {
class IZNQTopolFace : public virtual IZNQUnknown {
 public:
  virtual long GetBody(boost::shared_ptr<IZNQTopolBody>& body) = 0;
};
}  // namespace host_view

class SelectionItem : public virtual IZNQUnknown {
 public:
  virtual long GetEntity(boost::shared_ptr<HostEntity>& entity) = 0;
  /// The kind of the picked thing (2 face); by default its entity's.
  virtual long GetType(int& type) {
    boost::shared_ptr<HostEntity> entity;
    if (GetEntity(entity) != 0 || !entity) return znq_result::not_supported;
    return entity->GetType(type);
  }
};

/// The current selection of the host view.
class SelectionSet : public virtual IZNQUnknown {
 public:
  virtual long GetCount(int& count) = 0;
  /// The picked item at a one-based index; mark -1 for any mark.
  virtual long GetItem(int index, int mark, boost::shared_ptr<SelectionItem>& item) = 0;
};

/// The one event source of a host selection: the handler runs after every change.
class HostSelectionEvents : public virtual IZNQUnknown {
 public:
  virtual long ConnectChanged(boost::signals2::connection& connection, const std::function<void()>& handler) = 0;
};

/// The CAD host's selection object of a panel.
class HostSelection : public virtual IZNQUnknown {
 public:
  /// Starts and ends the panel's selection session (the mode is the host's).
  virtual long Begin(int mode) = 0;
  virtual long End() = 0;
  virtual long GetEvents(boost::shared_ptr<HostSelectionEvents>& events) = 0;
  virtual long GetSelection(boost::shared_ptr<SelectionSet>& selection) = 0;
  /// Selects the entities in the view (highlighting them); `append` keeps the earlier ones.
  virtual long Select(const znq_shared_array<boost::shared_ptr<HostEntity>>& entities, bool append) = 0;
  /// Empties the selection; by default a selection of nothing.
  virtual long Clear() { return Select(znq_shared_array<boost::shared_ptr<HostEntity>>(), false); }
  /// Restricts what the owner lets the user pick; an empty list lifts its filter.
  virtual long SetSelectionFilter(const wchar_t* owner, const znq_shared_array<int>& kinds) = 0;
};

/// What hands the panel its host selection.
class IZNQHostSelectionProvider : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<HostSelection> GetHostSelection() = 0;
};

/// The project's selection events: the selected object (empty: nothing selected) and a flag the
/// panel does not touch.
class IZNQProjectSelectionEvents : public virtual IZNQUnknown {
 public:
  using Slot = std::function<void(const boost::shared_ptr<IZNQUnknown>&, bool&)>;
  virtual boost::signals2::connection Connect(const Slot& slot) = 0;
};

/// Switches of the project's analysis that decide which quantities an area reference offers.
class AnalysisSettings : public virtual IZNQUnknown {
 public:
  virtual bool HasSolidQuantities() = 0;
  virtual bool HasSolidQuantitiesEx() = 0;
  virtual bool IsSecondMode() = 0;
};

class OptionFlags : public virtual IZNQUnknown {
 public:
  virtual bool IsModeChoiceEnabled() = 0;
};

class OptionsRoot : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<OptionFlags> GetOptionFlags() = 0;
};

/// Tells whether a body or component takes part in the analysis in a mode (1 or 2).
class BodyClassifier : public virtual IZNQUnknown {
 public:
  virtual long Accepts(const boost::shared_ptr<HostEntity>& entity, int mode, bool& accepted) = 0;
};

/// The equation goal being written: its expression in internal form, name, units type,
/// references and option, and the goal's apply and cancel.
class IZNQUIEquationGoalUserInterface : public virtual IZNQUnknown {
 public:
  virtual long GetExpression(CZNQString& /*expression*/) { return znq_result::not_supported; }
  virtual long SetExpression(const wchar_t* /*expression*/) { return znq_result::not_supported; }
  /// Creates or updates the goal; 0 on success.
  virtual long Apply() { return znq_result::not_supported; }
  virtual long Cancel() { return znq_result::not_supported; }
  virtual long GetSelectionProvider(boost::shared_ptr<IZNQHostSelectionProvider>& /*provider*/) { return znq_result::not_supported; }
  virtual long GetOptionalButtonFlag(bool& /*show*/) { return znq_result::not_supported; }
  /// The toolbar's flag: true gives it close, maximise and help; false adds OK.
  virtual long GetToolbarFlag(bool& /*flag*/) { return znq_result::not_supported; }
  virtual long GetUnitsType(int& /*units*/) { return znq_result::not_supported; }
  virtual long SetUnitsType(int /*units*/) { return znq_result::not_supported; }
  virtual long SetReferences(const znq_shared_array<CZNQString>& /*internalNames*/,
                             const znq_shared_array<CZNQString>& /*displayNames*/) { return znq_result::not_supported; }
  virtual long GetReferences(znq_shared_array<CZNQString>& /*internalNames*/, znq_shared_array<CZNQString>& /*displayNames*/) { return znq_result::not_supported; }
  virtual long GetOption(bool& /*option*/) { return znq_result::not_supported; }
  virtual long SetOption(bool /*option*/) { return znq_result::not_supported; }
  virtual long GetName(CZNQString& /*name*/) { return znq_result::not_supported; }
  virtual long SetName(const wchar_t* /*name*/) { return znq_result::not_supported; }
  virtual long GetGoalId(CZNQString& /*id*/) { return znq_result::not_supported; }
  /// The host's numbers of an entity; the panel shows the first.
  virtual long GetEntityNumbers(const boost::shared_ptr<HostEntity>& /*entity*/, znq_shared_array<int>& /*numbers*/) { return znq_result::not_supported; }
};
