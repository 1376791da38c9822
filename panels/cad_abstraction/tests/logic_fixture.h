// The CAD-to-1D logic's tests: a recording panel (the panel is outside this library), the
// product's host objects over real example geometry, and a progress display that cancels on cue.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/host_objects.h"
#include "panels/cad_abstraction/logic.h"
#include "panels/cad_abstraction/tests/geometry_fixture.h"
#include "panels/cad_abstraction/tests/temp_folder.h"

namespace cad_abstraction::testing {

// Takes the place of the panel, the model and the body converter so that the logic can run without
// a user interface. Host hands out a model whose configuration wraps the given walls, and a
// converter that changes nothing; RecordingUi returns that host and keeps what the logic tells the
// panel in public fields, which tests read or preset. Each task started through RecordingUi gets
// its own progress display, so the preset cue counts afresh in every run.
class CancellingProgress : public IProgress {
 public:
  /// Answers true from the n-th question on (0: never).
  explicit CancellingProgress(int n) : n_(n) {}
  void Start(int mode) override { started = mode; }
  void SetPercent(int percent) override { percents.push_back(percent); }
  // Questions are counted only when n_ is positive, and the answer stays true after the cue: with
  // n_ = 3 it is false, false, true, true and so on.
  bool IsCancelled() override { return n_ > 0 && ++asked_ >= n_; }
  int started = 0;
  std::vector<int> percents;

 private:
  int n_;
  int asked_ = 0;
};

class RecordingUi : public IUI {
 public:
  CZNQString GetResourceLibraryFolder() override { return resourceFolder; }
  // Returns a reference to the field, so a host swapped or reset by a test is seen at the next
  // call.
  boost::shared_ptr<IZNQCadTo1DConversionHost>& GetHostObject() override { return host; }
  void SetControlText(int control, const wchar_t* text) override { texts[control] = text; }
  void EnableControl(int control, bool enable) override { enabled[control] = enable; }
  void EnableFaceSelection(bool enable) override { faceSelection = enable; }
  bool IsFaceSelectionEnabled() override { return faceSelection; }
  void ReportProgress(int value) override { progressValues.push_back(value); }
  // The bodies are stored even when show is false, so fluidBodies holds the array of the latest
  // call, visible or not.
  void ShowFluidBodies(const FluidBodyArray& bodies, bool show) override {
    fluidBodies = bodies;
    fluidShown = show;
  }
  // Only the number of skeletons is kept, while the points are copied in full.
  void ShowNetwork(const SkeletonArray& skeletons, const VisualisedPoints& p, bool show) override {
    networkShown = show;
    shownSkeletons = skeletons.size();
    points = p;
  }
  void ShowLabels(const std::vector<Label>& l) override { labels = l; }
  int ShowMessage(const wchar_t* text, unsigned flags) override {
    messages.emplace_back(text, flags);
    return 1;
  }
  // Runs the task to its end on the calling thread and returns 0 whether or not it was cancelled.
  // progressRuns goes up before the task and lastPercents is replaced after it, so a task that
  // throws is counted but leaves the previous run's percents.
  int RunWithProgress(boost::function<void(IProgress*)> task, const wchar_t* title) override {
    ++progressRuns;
    progressTitle = title;
    CancellingProgress progress(cancelAt);
    task(&progress);
    lastPercents = progress.percents;
    return 0;
  }
  FlexGrid::IFlexGrid* GetComponentGridControl() override { return componentGrid; }
  FlexGrid::IFlexGrid* GetJunctionGridControl() override { return junctionGrid; }
  void ClearView() override { ++clearViews; }
  int GetVariant() override { return variant; }
  // Every body gets the same first id, 100. The id is written even when the answer is false.
  bool GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>&, int& first) override {
    first = 100;
    return numberFaces;
  }
  // Only the first id counts: {103, 104} gives "uuid-103" and an empty name. Refusing an empty
  // list keeps front() valid.
  bool GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) override {
    if (ids.empty()) return false;
    uuid = L"uuid-" + std::to_wstring(ids.front());
    name = L"";
    return true;
  }
  // Clears the ids and leaves the two texts as the caller had them.
  void GetFaceInfo(const boost::shared_ptr<IZNQEntity>&, std::vector<int>& ids, CZNQString&,
                   CZNQString&) override {
    ids.clear();
  }
  bool IsExcluded(const boost::shared_ptr<IZNQEntity>& entity) override { return !entity; }
  double GetDefaultRoughness() override { return 1e-5; }
  bool HasThermalConnection() override { return false; }
  boost::shared_ptr<IZNQEntity> GetEntityById(int) override { return {}; }
  bool UseCadFaces() override { return false; }
  void ShowFluidBody(const boost::shared_ptr<IZNQTopolBody>& body, bool show) override {
    shownBody = body;
    shownBodyFlag = show;
  }
  // Nothing in this class sets faceListCleared back, so it tells that a clear happened at some
  // point, not how often.
  void EnableControlAndClearFaceList(int control, bool enable) override {
    enabled[control] = enable;
    faceListCleared = true;
  }

  CZNQString resourceFolder;
  boost::shared_ptr<IZNQCadTo1DConversionHost> host;
  std::map<int, std::wstring> texts;
  std::map<int, bool> enabled;
  bool faceSelection = false;
  std::vector<int> progressValues;
  FluidBodyArray fluidBodies;
  bool fluidShown = false;
  bool networkShown = false;
  std::size_t shownSkeletons = 0;
  VisualisedPoints points;
  std::vector<Label> labels;
  std::vector<std::pair<std::wstring, unsigned>> messages;
  int progressRuns = 0;
  std::wstring progressTitle;
  // Zero lets every task finish; a value n makes the n-th IsCancelled question of a run the first
  // to be answered with true.
  int cancelAt = 0;
  std::vector<int> lastPercents;
  FlexGrid::IFlexGrid* componentGrid = nullptr;
  FlexGrid::IFlexGrid* junctionGrid = nullptr;
  int clearViews = 0;
  int variant = 0;
  bool numberFaces = false;
  boost::shared_ptr<IZNQTopolBody> shownBody;
  bool shownBodyFlag = false;
  bool faceListCleared = false;
};

/// The product's model around host walls: an assembly whose root holds the walls.
class HostModel : public IZNQCadTo1DModel {
 public:
  // The configuration is built once here, so every GetActiveConfiguration call returns the same
  // object.
  HostModel(znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls, std::wstring path)
      : path_(std::move(path)) {
    std::vector<boost::shared_ptr<IZNQTopolBody>> bodies(walls.begin(), walls.end());
    configuration_ = boost::make_shared<FakeConfiguration>(boost::make_shared<FakeComponent>(2, bodies));
  }
  boost::shared_ptr<IZNQConfiguration> GetActiveConfiguration() override { return configuration_; }
  znq_shared_array<boost::shared_ptr<IZNQBodyEntry>> GetBodyEntries() override { return {}; }
  CZNQString GetModelPath() override { return path_; }
  boost::shared_ptr<IZNQEntity> GetBodyEntity(const boost::shared_ptr<IZNQTopolBody>& body) override {
    return boost::make_shared<FakeEntity>(body);
  }
  boost::shared_ptr<IZNQTransform> GetModelTransform() override { return transform; }
  /// The placement of the model space; none by default.
  boost::shared_ptr<IZNQTransform> transform;
  // A failure returns before the container is touched. Success adds one fixed triangle, three
  // points and one index triple, whatever walls the model was given.
  long ExportGeometry(const boost::shared_ptr<IZNQConfiguration>&, int,
                      ZNQVisu::ICADGeometryContainer& c) override {
    if (failGeometry) return 15;
    c.AddBody(L"wall", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    return 0;
  }
  /// The host cannot give the model's triangles.
  bool failGeometry = false;

 private:
  boost::shared_ptr<IZNQConfiguration> configuration_;
  std::wstring path_;
};

class IdentityConverter : public IZNQBodyConverter {
 public:
  std::vector<Prepared> Prepare(const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& bodies, int,
                                const boost::function<bool(int)>& progress) override {
    std::vector<Prepared> out;
    for (const auto& b : bodies) out.push_back({b, false});
    // The callback may be empty, and calling an empty boost::function throws. Its answer is
    // ignored, so preparation cannot be stopped from here.
    if (progress) progress(100);
    return out;
  }
};

class Host : public IZNQCadTo1DConversionHost {
 public:
  boost::shared_ptr<IZNQCadTo1DModel> model;
  boost::shared_ptr<IZNQBodyConverter> converter = boost::make_shared<IdentityConverter>();
  boost::shared_ptr<IZNQCadTo1DModel> GetModel() override { return model; }
  boost::shared_ptr<IZNQBodyConverter> GetBodyConverter() override { return converter; }
};

}  // namespace cad_abstraction::testing
