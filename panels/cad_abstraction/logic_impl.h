// The conversion logic behind ILogic; internal to the logic's own sources.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/face_registry.h"
#include "panels/cad_abstraction/fluid_bodies.h"
#include "panels/cad_abstraction/grid.h"
#include "panels/cad_abstraction/host_objects.h"
#include "panels/cad_abstraction/logic.h"
#include "panels/cad_abstraction/model_bodies.h"
#include "panels/cad_abstraction/skeleton_building.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/elements.h"
#include "panels/network1d/entities.h"
#include "platform/winapi/types.h"

class IZNQTopolUtils;

namespace cad_abstraction::internal {

/// Resource ids of the logic's texts in the UI resource library.
enum TextId : unsigned {
  kTextShowFluid = 300,
  kTextFluidShown = 302,
  kTextFluidHidden = 301,
  kTextControl1 = 303,
  kTextControl2 = 304,
  kTextComponentRow0 = 306,
  kTextComponentRow1 = 307,
  kTextConversionFailed = 316,
  kTextExportDone = 317,
  kTextExportFailed = 318,
  kTextNoFluidBody = 319,
  kTextJunctionRow0 = 320,
  kTextJunctionRow1 = 321,
  kTextProgressTitle = 329,
  kTextControl4 = 5633,
  kTextControl5 = 5634,
  kTextControl6 = 5635,
  kTextControl7 = 5645,
  kTextControl8 = 5647,
  kTextFaceNamePrefix = 13603,
  kTextControl2Variant1 = 47663,
  kTextDocumentFailed = 47664,
};

constexpr unsigned kErrorIcon = 16;

/// The logic's own wording of a text; null for an id it does not know.
const wchar_t* BuiltInText(unsigned id);

/// Result of a stage: success, or the failure it threw (already logged at level 2).
struct StageOutcome {
  bool ok = true;
  std::shared_ptr<error> failure;
};

class Logic final : public ILogic, public boost::enable_shared_from_this<Logic> {
 public:
  explicit Logic(boost::weak_ptr<IUI> ui);
  ~Logic();
  Logic(const Logic&) = delete;
  Logic& operator=(const Logic&) = delete;

  /// CreateLogic's steps after construction; false when a needed object is missing.
  bool Setup();

  bool Initialise() override;
  void ToggleFluidBodiesView() override;
  void FindFluidBodies() override;
  bool AddFace(boost::shared_ptr<IZNQEntity> face, CZNQString& name) override;
  boost::shared_ptr<IZNQEntity> FindFace(CZNQString name) override;
  bool RemoveFace(CZNQString name) override;
  bool RunConversion() override;
  void Export(const wchar_t* path) override;
  void SetToleranceProvider(boost::function<ToleranceValues()> provider) override;
  void SetLengthScaleAccessors(LengthScaleAccessors accessors) override;
  CZNQString GetOneDimElementsText() override;
  int GetComponentSelection() override;
  void RemoveSelectedComponents() override;
  void MergeSelectedComponents() override;
  std::size_t GetFluidBodyCount() override;
  void RemoveFluidBody(std::size_t index) override;
  void ShowFluidBody(std::size_t index, bool show) override;

  // For the tests of the logic's own state.
  const std::shared_ptr<topol::Topology>& topology() const { return topology_; }
  const std::shared_ptr<yk::Entities>& entities() const { return entities_; }
  bool HasSkeletons() const { return skeletons_ && !skeletons_->IsEmpty(); }

 private:
  /// Calls `work` with the UI when the panel still exists; skipped otherwise.
  void OnUi(const std::function<void(const boost::shared_ptr<IUI>&)>& work) const;
  StageOutcome RunStage(const std::function<void()>& body) const;
  CZNQString Text(unsigned id) const;
  int Message(unsigned textId, unsigned flags) const;

  void ClearResults();
  void ResetPanel();
  void FacesChanged();
  void ConversionTask(IProgress* progress, StageOutcome& outcome);
  void UpdateNetwork();
  void FillGrids();
  void EnableNetworkControls();
  void ClearNetworkView();
  void CollectPointsForVisualisation();
  Tolerances ReadTolerances();
  void OnGridSelection(const IGrid* grid, const std::vector<ComponentDescription>& selected);
  void EditNetwork(bool merge);
  std::vector<ComponentDescription> Describe(const std::vector<std::shared_ptr<yk::IEntity>>& entities) const;

  // Export (logic_export.cpp).
  void ExportBody(const std::wstring& path);
  std::string DocumentText();
  std::vector<one_dim_elements::face_set_t> FaceSets();
  cad_to_ode::face DescribeHostFace(const boost::shared_ptr<IZNQTopolFace>& face);
  cad_to_ode::face DescribeFace(const boost::shared_ptr<IZNQTopolFace>& face, int key, const CZNQString& uuid,
                                const CZNQString& name);
  cad_to_ode::face DescribeThroughProduct(int key);

  std::unique_ptr<ModelBodies> modelBodies_;
  std::unique_ptr<FluidBodies> fluidBodies_;
  std::unique_ptr<Skeletons> skeletons_;
  std::unique_ptr<IGrid> componentGrid_;
  std::unique_ptr<IGrid> junctionGrid_;
  std::shared_ptr<topol::Topology> topology_;
  std::shared_ptr<yk::Entities> entities_;
  boost::shared_ptr<IZNQCadTo1DModel> hostModel_;
  boost::shared_ptr<IZNQBodyConverter> bodyConverter_;
  boost::shared_ptr<IZNQTopolUtils> topolUtils_;
  boost::weak_ptr<IUI> ui_;
  bool fluidViewShown_ = false;
  bool networkViewShown_ = false;
  HMODULE resources_ = nullptr;
  boost::function<ToleranceValues()> toleranceProvider_;
  FaceRegistry faces_;
  boost::function<double()> lengthScaleGetter_ = [] { return 0.0; };
  boost::function<void(double)> lengthScaleSetter_ = [](double) {};
  double lastLengthScale_ = 0.0;
  int variant_ = 0;
  /// The segment end samples of the current skeletons as the topology oriented them.
  SegmentSampleMap segmentSamples_;
};

}  // namespace cad_abstraction::internal
