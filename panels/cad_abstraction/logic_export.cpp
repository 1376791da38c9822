// The export of a converted network: the one-dimensional elements document, the export files,
// the CAD triangulation and the archive.
#include "panels/cad_abstraction/logic_impl.h"

#include "panels/network1d/geometric_data.h"
#include "platform/base/text.h"

namespace cad_abstraction::internal {
namespace {

// The folder that holds a path, without the trailing separator ("." for a bare name).
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"/\\");
  if (cut == std::wstring::npos) return L".";
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

// The name without folder and last extension.
std::wstring StemOf(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"/\\");
  std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

void WriteCadGeometry(IZNQCadTo1DModel& model, const std::wstring& folder) {
  const auto configuration = model.GetActiveConfiguration();
  if (!configuration) throw error("Could not export CAD geometry.");
  const auto container = ZNQVisu::CreateCADGeometryContainer();
  if (!container || model.ExportGeometry(configuration, 1, *container) != 0)
    throw error("Could not export CAD geometry.");
  if (!container->Write(folder + L"/triangulation.cad_geom")) throw error("Could not export CAD geometry.");
  znqlog(0) << "Geometry file written successfully.";
}

}  // namespace

std::string Logic::ModelPathUtf8() { return ToUtf8(hostModel_->GetModelPath().str()); }

void Logic::Export(const wchar_t* path) {
  const std::wstring target = path ? path : L"";
  const StageOutcome outcome = RunStage([&] { ExportBody(target); });
  if (!outcome.ok) {
    znqlog(0) << outcome.failure->what();
    Message(kTextExportFailed, kErrorIcon);
  }
}

void Logic::ExportBody(const std::wstring& path) {
  // Nothing converted yet: there is no network to export.
  if (!entities_ || !topology_) throw error("No network to export.");
  const std::string document = DocumentText();
  const std::wstring modelPath = hostModel_->GetModelPath().str();
  const auto configuration = hostModel_->GetActiveConfiguration();
  yk::ExportHeader header{"1.0", ToUtf8(StemOf(modelPath)), configuration ? ToUtf8(configuration->GetName().str()) : "",
                          ToUtf8(modelPath), entities_->lines(), entities_->junctions()};
  znqlog(0) << "Assembly name=" << header.Name;
  const std::wstring folder = FolderOf(path);
  (void)document;
  WriteCadGeometry(*hostModel_, folder);
  throw error("The export archive cannot be written yet.");
}

std::string Logic::DocumentText() {
  if (!entities_) throw error("No network to describe.");
  throw error("The elements document cannot be written yet.");
}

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
