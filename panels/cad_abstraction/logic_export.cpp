// The export of a converted network: the one-dimensional elements document, the export files,
// the CAD triangulation and the archive.
#include "panels/cad_abstraction/logic_impl.h"

#include "panels/network1d/elements_document.h"
#include "panels/network1d/export_files.h"
#include "panels/network1d/geometric_data.h"
#include "platform/base/text.h"
#include "standin/skeleton/znq_geometry.h"

namespace cad_abstraction::internal {
namespace {

// The name without folder and last extension.
std::wstring StemOf(const std::wstring& path) {
  // Both separators count, so a path mixing "/" and "\" is still cut after the last of either.
  const std::size_t cut = path.find_last_of(L"/\\");
  std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  const std::size_t dot = name.find_last_of(L'.');
  // Only the last extension goes: "pump.v2.asm" gives "pump.v2". The `dot > 0` test keeps a name
  // that starts with its only dot, such as ".model", from becoming empty.
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

// Each failing step throws, so the success line is logged only after the file was written. The
// throw leaves through the archive call in ExportBody and ends in the outcome that Export reports.
void WriteCadGeometry(IZNQCadTo1DModel& model, const std::wstring& folder) {
  const auto configuration = model.GetActiveConfiguration();
  if (!configuration) throw error("Could not export CAD geometry.");
  const auto container = ZNQVisu::CreateCADGeometryContainer();
  // The two calls report success in opposite ways: ExportGeometry gives 0, while Write below gives
  // true.
  if (!container || model.ExportGeometry(configuration, 1, *container) != 0)
    throw error("Could not export CAD geometry.");
  if (!container->Write(folder + L"/" + platform::FromUtf8(yk::kTriangulationFile)))
    throw error("Could not export CAD geometry.");
  znqlog(0) << "Geometry file written successfully.";
}

}  // namespace

void Logic::Export(const wchar_t* path) {
  // A std::wstring must not be built from a null pointer, so a null path becomes an empty one.
  const std::wstring target = path ? path : L"";
  // ExportBody reports failure by throwing; RunStage turns the throw into an outcome, and
  // `failure` may be read only when `ok` is false.
  const StageOutcome outcome = RunStage([&] { ExportBody(target); });
  if (!outcome.ok) {
    znqlog(0) << outcome.failure->what();
    Message(kTextExportFailed, kErrorIcon);
  }
}

void Logic::ExportBody(const std::wstring& path) {
  // A conversion must have run: without a network there is nothing to write.
  if (!entities_ || !topology_) throw error("No network to export.");
  // The document is made before the archive is begun, so a network that cannot be described throws
  // before ExportNetworkArchive is called.
  const std::string document = DocumentText();
  const std::wstring modelPath = hostModel_->GetModelPath().str();
  // A missing configuration only leaves its name empty in the header; WriteCadGeometry asks for it
  // again and throws.
  const auto configuration = hostModel_->GetActiveConfiguration();
  const yk::ExportHeader header{"1.0",
                                ToUtf8(StemOf(modelPath)),
                                configuration ? ToUtf8(configuration->GetName().str()) : "",
                                ToUtf8(modelPath),
                                entities_->lines(),
                                entities_->junctions()};
  znqlog(0) << "Assembly name=" << header.Name;
  // Both callbacks write into the folder they are handed. They capture locals such as `header` and
  // `document` by reference, so they must not outlive this call.
  yk::ExportNetworkArchive(
      platform::PathFromWide(path),
      [&](const std::filesystem::path& folder) {
        yk::WriteNetworkExportFiles(folder, entities_->lines(), entities_->junctions(), header,
                                    skeletons_->GetSkeletons(), *topology_, segmentSamples_, document);
      },
      [&](const std::filesystem::path& folder) {
        WriteCadGeometry(*hostModel_, platform::WidePath(folder));
      });
  // Reached only when nothing above threw; the failure message belongs to Export.
  Message(kTextExportDone, 0);
}

// Fills the record step by step: identifier, key and name are set even for a null face, while area
// and centre depend on what the face yields.
cad_to_ode::face Logic::DescribeFace(const boost::shared_ptr<IZNQTopolFace>& face, int key,
                                     const CZNQString& uuid, const CZNQString& name) {
  cad_to_ode::face record;
  record.uuid = ToUtf8(uuid.str());
  record.key = key;
  // An unnamed face is named from its key: with the prefix "Face", key 12 gives "Face<12>".
  if (name.empty()) {
    CZNQString fallback;
    fallback.Format(L"%s<%i>", Text(kTextFaceNamePrefix).c_str(), key);
    record.name = fallback.str();
  } else {
    record.name = name.str();
  }
  if (!face) return record;
  double area = 0;
  // When GetArea fails, the record keeps its default area instead of the local zero.
  if (face->GetArea(area) == 0) record.area = area;
  double point[3] = {0, 0, 0};
  // The transform is applied only to a point that was really found. Without one, the centre is the
  // plain origin, not the model's translation.
  if (topolUtils_ && topolUtils_->GetFacePoint(face, point) == 0) {
    // Into model space: nine rotation values (row by row), three translation values, the scale.
    if (const auto transform = hostModel_->GetModelTransform()) {
      // Starts as the identity with scale 1, so a transform that writes nothing leaves the point
      // where it is.
      double t[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      transform->GetArrayData(t);
      // Each result coordinate reads all three inputs, so the results go to a second array before
      // `point` is overwritten. The translation is not scaled: with no rotation, scale 2 and
      // translation (10, 0, 0), point (1, 2, 3) becomes (12, 4, 6).
      double moved[3];
      for (int i = 0; i < 3; ++i)
        moved[i] =
            t[12] * (t[3 * i] * point[0] + t[3 * i + 1] * point[1] + t[3 * i + 2] * point[2]) + t[9 + i];
      std::copy(moved, moved + 3, point);
    }
  }
  record.centre = {point[0], point[1], point[2]};
  return record;
}

// Asks the UI who the face is by its ids, then describes it under the first one. A null face, a
// face without ids, an unknown face or a closed panel all give a default record; in the last case
// OnUi skips the work and `known` stays false.
cad_to_ode::face Logic::DescribeHostFace(const boost::shared_ptr<IZNQTopolFace>& face) {
  znq_shared_array<int> ids;
  if (!face || face->GetFaceIds(ids) != 0 || ids.empty()) return {};
  CZNQString uuid, name;
  bool known = false;
  const std::vector<int> list(ids.begin(), ids.end());
  OnUi([&](const auto& ui) { known = ui->GetFaceInfoByIds(list, uuid, name); });
  if (!known) return {};
  return DescribeFace(face, list.front(), uuid, name);
}

// Makes one set per classified group: the planar faces supply the ends and start faces, the others
// the heat transfer faces.
std::vector<one_dim_elements::face_set_t> Logic::FaceSets() {
  std::vector<one_dim_elements::face_set_t> sets;
  bool useCadFaces = false;
  OnUi([&](const auto& ui) { useCadFaces = ui->UseCadFaces(); });
  const auto classified =
      fluidBodies_->ClassifyFaces([this](const auto& face) { return DescribeHostFace(face); });
  for (const auto& [planar, others] : classified) {
    one_dim_elements::face_set_t set;
    // The ends are the first and last planar face. One planar face serves as both ends; of three
    // faces A, B, C the ends are A and C, and B appears only among the start faces. With none,
    // both ends stay default records.
    if (planar.size() == 1) {
      set.end_faces = {planar.front(), planar.front()};
    } else if (!planar.empty()) {
      set.end_faces = {planar.front(), planar.back()};
    }
    if (useCadFaces) {
      // The whole end record is replaced, even by an empty one. The start faces below still come
      // from `planar` and keep their first description.
      for (auto& end : set.end_faces) end = DescribeThroughProduct(end.key);
    }
    set.start_faces = planar;
    set.heat_transfer_faces = others;
    sets.push_back(std::move(set));
  }
  return sets;
}

// Treats the key as an entity id and describes the entity's face under its own first id. The
// record stays empty when the panel is gone, no entity or id is found, or that first id equals the
// key.
cad_to_ode::face Logic::DescribeThroughProduct(int key) {
  cad_to_ode::face record;
  OnUi([&](const auto& ui) {
    const auto entity = ui->GetEntityById(key);
    if (!entity) return;
    std::vector<int> ids;
    CZNQString uuid, name;
    ui->GetFaceInfo(entity, ids, uuid, name);
    if (ids.empty() || ids.front() == key) return;
    record = DescribeFace(FaceRegistry::GetEntityFace(entity), ids.front(), uuid, name);
  });
  return record;
}

// Shared by ExportBody and GetOneDimElementsText. It throws, so both run it inside RunStage.
std::string Logic::DocumentText() {
  // Nothing converted yet: there is no document to write.
  if (!entities_) throw error("No network to describe.");
  one_dim_elements::elements_options options;
  // With the panel gone, the options keep their defaults and the document is still made.
  OnUi([&](const auto& ui) {
    options.default_roughness = ui->GetDefaultRoughness();
    options.has_thermal_connection = ui->HasThermalConnection();
    options.use_cad_faces = ui->UseCadFaces();
  });
  options.face_sets = FaceSets();
  return one_dim_elements::make_document_text(*entities_, options);
}

// Gives an empty text after a failure, once the cause is logged and the user told.
CZNQString Logic::GetOneDimElementsText() {
  CZNQString text;
  const StageOutcome outcome = RunStage([&] { text = CZNQString(FromUtf8(DocumentText())); });
  if (!outcome.ok) {
    znqlog(0) << outcome.failure->what();
    Message(kTextDocumentFailed, kErrorIcon);
    return {};
  }
  return text;
}

}  // namespace cad_abstraction::internal
