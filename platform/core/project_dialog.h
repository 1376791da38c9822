// What the project dialog asks of a project beyond IZNQGUIProject: its title, its data as a
// JSON document (filled and applied as text), its features notifier, its document's visual
// features, its UI features and the displays it shows. A project that offers the dialog derives
// from this interface as well.
#pragma once

#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/selection.h"

namespace platform::core {

/// A feature of the project as the dialog writes selections into it.
class IZNQUIFeature {
 public:
  virtual ~IZNQUIFeature() = default;
  /// 2nd: the feature's selected entities.
  virtual void SetEntities(const std::vector<std::wstring>& ids, const std::vector<std::wstring>& names) = 0;
  /// 33rd then 34th: commits the change.
  virtual long ChangeToken() = 0;
  virtual void Commit(long token, bool& changed, bool flag) = 0;
  /// 61st: brings the project up to date with the feature.
  virtual void UpdateProject() = 0;
};

class IZNQDialogProject : public IZNQSelectionProject {
 public:
  using FeatureHandler = std::function<void(const wchar_t* name, int kind)>;
  /// 1st.
  virtual std::wstring Title() = 0;
  /// 45th: the project's data; 46th: applies an edited document.
  virtual void FillModel(std::string& json) = 0;
  virtual void ApplyModel(const std::string& json) = 0;
  /// 56th.
  virtual void CheckCADModel() = 0;
  /// 12th, then its 1st: shows or hides the ambient parameters.
  virtual void ShowAmbientParameters(bool shown) = 0;
  /// 29th: false without a features notifier; its 9th, 10th and 11th connects.
  virtual bool HasFeaturesNotifier() = 0;
  virtual boost::signals2::connection ConnectFeaturesAdded(FeatureHandler f) = 0;
  virtual boost::signals2::connection ConnectFeaturesRemoved(FeatureHandler f) = 0;
  virtual boost::signals2::connection ConnectFeatureChanged(FeatureHandler f) = 0;
  /// The document's 118th: the names of the features of a kind (0 cut plots, 4 flow
  /// trajectories), in order; 204th shows a cut plot, 237th a flow trajectory, 208th hides.
  virtual std::vector<std::wstring> FeaturesOfKind(int kind) = 0;
  virtual void ShowFeature(int kind, const std::wstring& name) = 0;
  virtual void HideFeature(int kind, const std::wstring& name) = 0;
  /// The cut-plot display takes the shown cut plot (14th, then its 4th) and releases it (6th).
  virtual void AttachCutPlot(const std::wstring& name) = 0;
  virtual void ReleaseCutPlot() = 0;
  /// 10th, then its 1st and the query: the UI feature of a name; null when none.
  virtual std::shared_ptr<IZNQUIFeature> UIFeature(const std::wstring& name) = 0;
};

}  // namespace platform::core
