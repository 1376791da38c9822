// The console in place of the CAD-to-1D panel and the product's objects around a model loaded
// into the stand-in host, for cad1d-convert.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "panels/cad_abstraction/host_objects.h"
#include "panels/cad_abstraction/logic.h"

namespace cad1d_convert {

/// A product entity standing for one topology object.
class Entity : public IZNQEntity {
 public:
  explicit Entity(boost::shared_ptr<IZNQUnknown> object) : object_(std::move(object)) {}
  bool IsSame(const boost::shared_ptr<IZNQEntity>& other) override;
  void GetTopolObjects(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) override;
  // The empty pointer means there is no transform to apply; callers must test it.
  boost::shared_ptr<IZNQTransform> GetTransform() override { return {}; }
  // The reference is to the member, so copy the pointer if it has to outlive the entity.
  const boost::shared_ptr<IZNQUnknown>& object() const { return object_; }

 private:
  boost::shared_ptr<IZNQUnknown> object_;
};

/// A part model whose body entries are the walls; its path names the folder of the tolerance file.
class Model : public IZNQCadTo1DModel {
 public:
  // Wraps each wall in an entry, in the given order. Null walls are accepted here and show up only
  // later, when ExportGeometry fails on them.
  Model(const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& walls, std::wstring path,
        std::wstring name);
  boost::shared_ptr<IZNQConfiguration> GetActiveConfiguration() override { return configuration_; }
  znq_shared_array<boost::shared_ptr<IZNQBodyEntry>> GetBodyEntries() override { return entries_; }
  CZNQString GetModelPath() override { return path_; }
  boost::shared_ptr<IZNQEntity> GetBodyEntity(const boost::shared_ptr<IZNQTopolBody>& body) override;
  boost::shared_ptr<IZNQTransform> GetModelTransform() override { return {}; }
  // Returns 0 when every wall was added to the container; both the configuration and the mode are
  // ignored.
  long ExportGeometry(const boost::shared_ptr<IZNQConfiguration>& configuration, int mode,
                      ZNQVisu::ICADGeometryContainer& container) override;

 private:
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls_;
  // Built once in the constructor, with entry i wrapping wall i; a change to one list must be made
  // in the other too.
  znq_shared_array<boost::shared_ptr<IZNQBodyEntry>> entries_;
  boost::shared_ptr<IZNQConfiguration> configuration_;
  std::wstring path_;
};

// Ties a model to the converter made with it. It shares ownership of both, so they live at least
// as long as the host.
class Host : public IZNQCadTo1DConversionHost {
 public:
  explicit Host(boost::shared_ptr<IZNQCadTo1DModel> model);
  boost::shared_ptr<IZNQCadTo1DModel> GetModel() override { return model_; }
  boost::shared_ptr<IZNQBodyConverter> GetBodyConverter() override { return converter_; }

 private:
  boost::shared_ptr<IZNQCadTo1DModel> model_;
  boost::shared_ptr<IZNQBodyConverter> converter_;
};

/// The panel as a console: messages and progress to the output stream, faces numbered from 1.
class ConsolePanel : public cad_abstraction::IUI {
 public:
  // The stream is held by reference and must outlive the panel; the host is shared.
  ConsolePanel(std::ostream& out, std::wstring resourceFolder, boost::shared_ptr<IZNQCadTo1DConversionHost> host);
  CZNQString GetResourceLibraryFolder() override { return resourceFolder_; }
  // Hands out the member itself, so a caller that assigns through the reference changes the
  // panel's host.
  boost::shared_ptr<IZNQCadTo1DConversionHost>& GetHostObject() override { return host_; }
  void SetControlText(int, const wchar_t*) override {}
  void EnableControl(int, bool) override {}
  // Nothing is selected on a console; the flag is stored just so that IsFaceSelectionEnabled can
  // report it back.
  void EnableFaceSelection(bool enable) override { faceSelection_ = enable; }
  bool IsFaceSelectionEnabled() override { return faceSelection_; }
  void ReportProgress(int) override {}
  // Keeps the bodies for later reading instead of drawing them. Each call replaces the earlier
  // list, whatever the flag says.
  void ShowFluidBodies(const cad_abstraction::FluidBodyArray& bodies, bool) override { fluidBodies = bodies; }
  void ShowNetwork(const cad_abstraction::SkeletonArray&, const VisualisedPoints& points, bool show) override;
  void ShowLabels(const std::vector<Label>&) override {}
  int ShowMessage(const wchar_t* text, unsigned flags) override;
  // Prints the title, runs the task before returning and gives 0 whatever the task did.
  int RunWithProgress(boost::function<void(cad_abstraction::IProgress*)> task, const wchar_t* title) override;
  FlexGrid::IFlexGrid* GetComponentGridControl() override { return componentGrid; }
  FlexGrid::IFlexGrid* GetJunctionGridControl() override { return junctionGrid; }
  void ClearView() override {}
  int GetVariant() override { return 0; }
  // Gives the first id of a consecutive run covering the body's faces; false for a null body or
  // when the faces cannot be counted.
  bool GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>& body, int& first) override;
  bool GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) override;
  void GetFaceInfo(const boost::shared_ptr<IZNQEntity>&, std::vector<int>& ids, CZNQString&,
                   CZNQString&) override {
    // No entity has faces to report here, so the list comes back empty and the two strings are
    // left untouched.
    ids.clear();
  }
  // Only a null entity is excluded, so every real one takes part.
  bool IsExcluded(const boost::shared_ptr<IZNQEntity>& entity) override { return !entity; }
  double GetDefaultRoughness() override { return 0; }
  bool HasThermalConnection() override { return false; }
  // Ids cannot be traced back to entities here; callers must be ready for an empty pointer.
  boost::shared_ptr<IZNQEntity> GetEntityById(int) override { return {}; }
  bool UseCadFaces() override { return false; }
  void ShowFluidBody(const boost::shared_ptr<IZNQTopolBody>&, bool) override {}
  void EnableControlAndClearFaceList(int, bool) override {}

  cad_abstraction::FluidBodyArray fluidBodies;
  // Raised by ShowMessage for each error and never reset by the panel, so it covers the panel's
  // whole life.
  int errors = 0;
  /// The text of the last error message shown.
  std::string lastError;
  /// The panel's grid controls; none for a console alone.
  FlexGrid::IFlexGrid* componentGrid = nullptr;
  // Both grid pointers are plain and not owned: whoever sets one must keep the grid alive while
  // the panel can hand it out.
  FlexGrid::IFlexGrid* junctionGrid = nullptr;

 private:
  std::ostream& out_;
  std::wstring resourceFolder_;
  boost::shared_ptr<IZNQCadTo1DConversionHost> host_;
  bool faceSelection_ = false;
  // The next free face id. It only moves forward, by each body's face count, which keeps the runs
  // given to different bodies from overlapping.
  int nextFaceId_ = 1;
};

}  // namespace cad1d_convert
