// The product core's objects that a panel control reaches through its initialisation record:
// the view service, the data source, the host-application service and the GUI project, and the
// interfaces of the host object that the panel factory probes. They belong to the product core;
// these declarations name only the operations the panel host uses (operation numbers in the
// comments).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace host {
class IZNQModelViewControlContainerForActiveX;
class IZNQModelViewControlSite;
}  // namespace host

/// A feature list of the GUI project (op 0: the object of a feature name).
class IZNQFeatureList : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQUnknown> FindFeature(const CZNQString& name) = 0;  // 0
};

/// The GUI project of the view (op 9: its feature list).
class IZNQGUIProject : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQFeatureList> GetFeatureList() = 0;  // 9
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
};

/// The data source of a panel.
class IZNQDataSource : public virtual IZNQUnknown {
 public:
  /// Op 3: refreshes the data; true when done.
  virtual bool Refresh() = 0;
  /// Op 6: callback(name) runs when the data of that name change.
  virtual boost::signals2::connection SubscribeDataChanged(
      std::function<void(const CZNQString&)> callback) = 0;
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

/// The feature interfaces that OpenHostFeature asks the host object for.
class IZNQUIFeature : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetFeatureName() = 0;
};
class IZNQPostFeatureObject : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetName() = 0;  // 6
};
class IZNQPostFeature : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQPostFeatureObject> GetFeature() = 0;  // 19
};

/// The host object's panel interfaces, in the factory's probe order. Only whether the object
/// answers each matters to the panel host; their operations are the panels' business.
#define TABRIX_PANEL_INTERFACE(name) \
  class name : public virtual IZNQUnknown {};
TABRIX_PANEL_INTERFACE(IZNQSurfVolParametersPlot)
TABRIX_PANEL_INTERFACE(IZNQPointParametersPlot)
TABRIX_PANEL_INTERFACE(IZNQParticleStudy)
TABRIX_PANEL_INTERFACE(IZNQUITracerStudy)
TABRIX_PANEL_INTERFACE(IZNQSceneExporter)
TABRIX_PANEL_INTERFACE(IZNQUICheckGeomResults)
TABRIX_PANEL_INTERFACE(IZNQImageExport)
namespace znq_compare {
TABRIX_PANEL_INTERFACE(IZNQCompareSession)
}
TABRIX_PANEL_INTERFACE(IZNQParametricStudyDlg)
TABRIX_PANEL_INTERFACE(IZNQGoalsPlot)
TABRIX_PANEL_INTERFACE(IZNQXYPlot)
TABRIX_PANEL_INTERFACE(IZNQUIImportDataFromModel)
TABRIX_PANEL_INTERFACE(IZNQUIImportProjectFromComponent)
TABRIX_PANEL_INTERFACE(IZNQUIAdvancedPCBLayersTab)
TABRIX_PANEL_INTERFACE(IZNQUIComponentsExplorer)
TABRIX_PANEL_INTERFACE(IZNQUIUserParamsMgr)
TABRIX_PANEL_INTERFACE(IZNQUICadTo1D)
TABRIX_PANEL_INTERFACE(IZNQUIMaterialsPriorities)
TABRIX_PANEL_INTERFACE(IZNQUIControlPlanes)
TABRIX_PANEL_INTERFACE(IZNQUILeakTracking)
TABRIX_PANEL_INTERFACE(IZNQUIEquationGoalUserInterface)
TABRIX_PANEL_INTERFACE(IZNQMeshPlot)
TABRIX_PANEL_INTERFACE(IZNQNetworkAssembly)
TABRIX_PANEL_INTERFACE(IZNQFFTPlot)
TABRIX_PANEL_INTERFACE(IZNQFluxBalance)
TABRIX_PANEL_INTERFACE(IZNQUIFMU)
TABRIX_PANEL_INTERFACE(IZNQExportROMManager)
TABRIX_PANEL_INTERFACE(IZNQFEMTable)
TABRIX_PANEL_INTERFACE(IZNQPDoFROM)
#undef TABRIX_PANEL_INTERFACE
