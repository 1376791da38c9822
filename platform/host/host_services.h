// The product core's objects that a panel control reaches through its initialisation record:
// the view service, the data source, the host-application service and the GUI project, and the
// feature interfaces of the host object that the panel host asks for. They belong to the product
// core; these declarations name only the operations the panel host and the panels use
// (operation numbers in the comments). The scripted fakes (scripted_services.h) and the panel
// host build on these one declarations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/core/image_attributes.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// A feature list of the GUI project (op 0: the object of a feature name).
class IZNQFeatureList : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQUnknown> FindFeature(const CZNQString& name) = 0;  // 0
};

class IZNQOptionStore;
class IZNQViewSettings;
class ITEQPointsManipulator;
class IZNQHostView;
class IZNQViewButtonBar;
class IZNQUIUnitsConverter;

/// The GUI project of the view (op 9: its feature list).
class IZNQUIFMUImport;
class IZNQUIFeatureHighlighter;
class IZNQViewModeService;
class IZNQProjectData;
class GoalManager;
class IZNQProjectSelectionEvents;
class AnalysisSettings;
class OptionsRoot;
class BodyClassifier;

class IZNQGUIProject : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQFeatureList> GetFeatureList() = 0;  // 9
  // What the feature panels use besides; a project without them answers nothing.
  /// The project's FMU-import object: parameter and goal lists, stored links.
  virtual boost::shared_ptr<IZNQUIFMUImport> GetFMUImport() { return {}; }
  /// The feature items of a kind (the flag asks for every item of it).
  virtual std::vector<boost::shared_ptr<IZNQUnknown>> GetFeatureItems(bool, int) { return {}; }
  virtual boost::shared_ptr<IZNQProjectData> GetProjectData() { return {}; }
  virtual boost::shared_ptr<IZNQUIFeatureHighlighter> GetHighlighter() { return {}; }
  virtual boost::shared_ptr<IZNQViewModeService> GetViewModes() { return {}; }
  virtual void Redraw() {}
  /// The project's folder; empty when it has none (the default).
  virtual CZNQString GetLocation() { return {}; }
  /// The project's option store and view settings; none by default.
  virtual boost::shared_ptr<IZNQOptionStore> GetOptionStore() { return {}; }
  virtual boost::shared_ptr<IZNQViewSettings> GetViewSettings() { return {}; }
  // What the equation-goal panel uses (platform/host/equation_goal.h); none by default.
  virtual boost::shared_ptr<GoalManager> GetGoalManager() { return {}; }
  virtual boost::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() { return {}; }
  /// Whether the project offers a quantity id to goals (false by default).
  virtual bool IsQuantityAvailable(int /*quantity*/) { return false; }
  virtual boost::shared_ptr<IZNQProjectSelectionEvents> GetSelectionEvents() { return {}; }
  /// Writes the data file of a request code to the path (0 when written).
  virtual long WriteDataFile(const wchar_t* /*path*/, int /*request*/) { return znq_result::not_supported; }
  /// The internal reference text of a picked object (host kind 2 face, 20 other).
  virtual long GetReferenceText(const boost::shared_ptr<IZNQUnknown>& /*object*/, CZNQString& text, int /*kind*/) {
    text = CZNQString();
    return znq_result::not_supported;
  }
  /// The object of an internal reference text; empty when there is none.
  virtual boost::shared_ptr<IZNQUnknown> FindObject(const CZNQString& /*text*/) { return {}; }
  virtual bool HasDimension(const CZNQString& /*name*/) { return false; }
  virtual boost::shared_ptr<AnalysisSettings> GetAnalysisSettings() { return {}; }
  virtual boost::shared_ptr<OptionsRoot> GetOptionsRoot() { return {}; }
  virtual boost::shared_ptr<BodyClassifier> GetBodyClassifier() { return {}; }
};

/// The result object of the host's 3D view: it shows what the panels' plots pick (a picked
/// point's item, or the item of a place on a plot); what it shows of them is the host's.
class IZNQViewResults : public virtual IZNQUnknown {
 public:
  /// Shows the item of a picked point.
  virtual void ShowPointItem(const boost::shared_ptr<IZNQUnknown>& item) = 0;
  /// Shows the item of a place on a plot.
  virtual void ShowPlaceItem(const boost::shared_ptr<IZNQUnknown>& item) = 0;
};

namespace znq_compare {
class IZNQCompareColorBar;
}

/// The host's property pages a panel opens over its own objects.
class IZNQPropertyPageService : public virtual IZNQUnknown {
 public:
  /// Gets the close reason and the record as the page left it.
  using CloseCallback = std::function<void(int reason, const znq_rpr::ImageAttributesExt& record)>;
  /// Opens the image-attributes page of a kind; `page` receives the page's connection to the
  /// callback (disconnecting it drops the callback). False when no page was opened.
  virtual bool OpenImageAttributesPage(int kind, unsigned flags, const CZNQString& title,
                                       const znq_rpr::ImageAttributesExt& record, CloseCallback onClose,
                                       boost::signals2::connection& page) = 0;
  /// Opens the colour-bar page of a colour-bar object.
  virtual bool OpenColorBarPage(const std::shared_ptr<znq_compare::IZNQCompareColorBar>& bar) = 0;
  /// Whether a page of the kind is open.
  virtual bool IsPageOpen(int kind) = 0;
  /// Closes the open page of the kind, if any.
  virtual void ClosePage(int kind) = 0;
};

/// A marker of the host's 3D view drawing the points of a point-parameter table's rows.
class IZNQPointMarker : public virtual IZNQUnknown {
 public:
  /// The two setup operations, given the marker's setup value (the host's own meaning).
  virtual void SetStyle(std::uint8_t value) = 0;
  virtual void SetSize(std::uint8_t value) = 0;
  /// Marks the points of the rows given.
  virtual void ShowPoints(const std::vector<int>& rows) = 0;
  virtual bool IsShown() = 0;
  virtual void SetShown(bool shown) = 0;
  virtual void Redraw() = 0;
};

/// What makes point markers; the view service holds it, a panel only borrows it.
class IZNQPointMarkerSource : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQPointMarker> CreatePointMarker() = 0;
};

/// The host's numbered settings.
class IZNQSettingsSource : public virtual IZNQUnknown {
 public:
  /// The byte value of a setting; false (value unchanged) when there is no such setting.
  virtual bool GetByteSetting(int id, std::uint8_t& value) = 0;
};

/// The host's 3D-view service of a panel.
class IZNQViewService : public virtual IZNQUnknown {
 public:
  /// Op 100: whether the parameter panels show their extra time frame.
  virtual void GetExtraTimeFrames(bool& out) = 0;
  /// Op 93: the GUI project.
  virtual void GetGUIProject(boost::shared_ptr<IZNQGUIProject>& out) = 0;
  /// Op 63: the object of a post feature's name; empty when there is none.
  virtual void FindPostFeature(boost::shared_ptr<IZNQUnknown>& out, const CZNQString& name) = 0;
  /// The view's result object; empty when the view shows no results (the default).
  virtual void GetResults(boost::shared_ptr<IZNQViewResults>& out) { out.reset(); }
  /// The goal-history test: the view keeps its goals' history when the flag is set or the
  /// state is 5 (both false / 0 by default: no history).
  virtual void GetGoalHistoryFlag(bool& out) { out = false; }
  virtual void GetGoalHistoryState(int& out) { out = 0; }
  /// Whether the view's goals have a physical time (false by default).
  virtual void GetPhysicalTimeFlag(bool& out) { out = false; }
  /// The property-page service; empty when the host offers none (the default).
  virtual void GetPropertyPageService(boost::shared_ptr<IZNQPropertyPageService>& out) { out.reset(); }
  /// The point-marker source, weakly: the host may drop it; none by default.
  virtual void GetPointMarkerSource(boost::weak_ptr<IZNQPointMarkerSource>& out) { out.reset(); }
  /// The settings source; none by default.
  virtual void GetSettingsSource(boost::shared_ptr<IZNQSettingsSource>& out) { out.reset(); }
  /// The panels that are open, by kind (12 save image, 31 surface parameters, 32 point
  /// parameters, 33 save plot, 35 goal plot, 36 XY plot): a panel registers its kind while it
  /// lives. The service keeps a count per kind (see PanelKindCount).
  virtual void RegisterPanelKind(int kind) { (void)kind; }
  virtual void UnregisterPanelKind(int kind) { (void)kind; }
  /// A panel's state pushed while it lives (the particle study pushes 0).
  virtual void PushPanelState(int state, int reserved) { (void)state, (void)reserved; }
  virtual void PopPanelState() {}
  /// The units converter of the current unit system; none by default.
  virtual void GetValueFormatter(boost::shared_ptr<IZNQUIUnitsConverter>& out) { out.reset(); }
  /// The box of the view's scene (xmin, xmax, ymin, ymax, zmin, zmax), metres; false (and the
  /// box untouched) when the view has none, the default.
  virtual bool GetSceneBox(double box[6]) {
    (void)box;
    return false;
  }
  /// The 3D points manipulator of the point-parameter panels; none by default.
  virtual void GetPointsManipulator(boost::shared_ptr<ITEQPointsManipulator>& out) { out.reset(); }
  /// The host's 3D view (weakly) and its overlay button bar; none by default.
  virtual boost::weak_ptr<IZNQHostView> GetView() { return {}; }
  virtual void GetViewButtonBar(boost::shared_ptr<IZNQViewButtonBar>& out) { out.reset(); }
  /// A panel that edits a feature in the view begins and ends its operation with its panel
  /// number (the view keeps its own state meanwhile); nothing by default.
  virtual void BeginPanelOperation(int panel) { (void)panel; }
  virtual void EndPanelOperation(int panel) { (void)panel; }
  /// A panel announces its code when its client area exists and withdraws it when it ends
  /// (nothing by default).
  virtual void AddPanelCode(int /*code*/) {}
  virtual void RemovePanelCode(int /*code*/) {}
};

/// The goal plot's table/chart switch: the view keeps its goals' history. The switch query
/// (IsTableChartSwitchEnabled) is the goal-history flag, the service mode (GetViewServiceMode)
/// the goal-history state.
/// The goal-history test of a view service: false without one.
inline bool HasGoalHistory(IZNQViewService* service) {
  if (!service) return false;
  bool flag = false;
  service->GetGoalHistoryFlag(flag);
  if (flag) return true;
  int state = 0;
  service->GetGoalHistoryState(state);
  return state == 5;
}
/// The physical-time flag of a view service: false without one.
inline bool HasPhysicalTime(IZNQViewService* service) {
  bool flag = false;
  if (service) service->GetPhysicalTimeFlag(flag);
  return flag;
}

/// The data source of a panel.
class IZNQDataSource : public virtual IZNQUnknown {
 public:
  /// Op 3: refreshes the data; true when done.
  virtual bool Refresh() = 0;
  /// Op 6: callback(name) runs when the data of that name change.
  virtual boost::signals2::connection SubscribeDataChanged(std::function<void(const CZNQString&)> callback) = 0;
};

/// The host-application service.
class IZNQHostApplication : public virtual IZNQUnknown {
 public:
  virtual void GetFirstObject(boost::shared_ptr<IZNQUnknown>& out) = 0;   // 3
  virtual void GetSecondObject(boost::shared_ptr<IZNQUnknown>& out) = 0;  // 5
  /// Op 22: the study panel's 32-byte state record.
  virtual void GetStudyState(std::array<std::uint8_t, 32>& state) = 0;
  /// Op 23: a raw object pointer (not owned).
  virtual void* GetRawObject() = 0;
};

/// One entity of the selection a panel hands to the feature it edits (the panels of this system
/// pass none). The fields a selection reads, in their record order.
struct FeatureEntity {
  std::int32_t first = 0;
  std::int32_t second = 0;
  CZNQString name;
  std::int32_t third = 0;
  std::int32_t fourth = 0;
  std::int32_t fifth = 0;
  bool flag = false;
};

/// The host's selection object that a feature makes and then commits.
class IZNQFeatureSelection : public virtual IZNQUnknown {
 public:
  virtual void AddEntity(std::int32_t first, std::int32_t fourth, std::int32_t fifth, std::int32_t second,
                         const CZNQString& name, bool flag, std::int32_t third, const CZNQString& extra) = 0;
};

/// The feature interfaces the panel host asks the host object for.
class IZNQUIFeature : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetFeatureName() = 0;
  /// The feature's identifier (empty by default).
  virtual CZNQString GetId() { return {}; }
  // The edit of a feature by its panel; a feature without them keeps these answers.
  virtual int GetKind() { return 0; }
  virtual void GetName(CZNQString& name) { name = GetFeatureName(); }
  virtual bool CanHighlight() { return false; }
  /// An object that answers IZNQUIFeature with the working copy.
  virtual boost::shared_ptr<IZNQUnknown> GetWorkingCopy(const boost::shared_ptr<IZNQGUIProject>&) { return {}; }
  /// A new selection object to fill (none: an empty selection).
  virtual boost::shared_ptr<IZNQFeatureSelection> CreateSelection() { return {}; }
  /// Commits the panel's selection; the result code is passed on.
  virtual long CommitSelection(const boost::shared_ptr<IZNQGUIProject>&, const boost::shared_ptr<IZNQFeatureSelection>&,
                               bool& changed, bool) {
    changed = false;
    return 0;
  }
  virtual void Refresh(const boost::shared_ptr<IZNQGUIProject>&, bool) {}
  virtual void ReleaseWorkingCopy(const boost::shared_ptr<IZNQUIFeature>&) {}
  virtual void RestoreWorkingCopy(const boost::shared_ptr<IZNQGUIProject>&, const boost::shared_ptr<IZNQUIFeature>&) {}
};
class IZNQPostFeatureObject : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;  // 6
};
class IZNQPostFeature : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQPostFeatureObject> GetFeature() = 0;  // 19
};
