// The FMU export of a characterised component's response surface.
#include "study/rsm/fmu_export.h"
#include "platform/base/text.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_model_description.h"
#include "study/rsm/fmu_model_reader.h"
#include "study/rsm/fmu_resources.h"
#include "study/rsm/fmu_zip.h"
#include "study/rsm/model_text_adopter.h"
#include "study/rsm/text_helpers.h"

namespace fs = std::filesystem;

namespace fmu {
namespace {

// Builds an FMU package from a response surface in a temporary staging folder and packs that
// folder to the destination. ExportRsmFmu validates the inputs before it constructs
// FmuPackageWriter, whose constructor already dereferences the surface pointer. The writer then
// stages the model texts, XML description, C sources, metadata and geometry in turn. The two model
// maps filled from the texts decide which response headers are written, and the resulting flags go
// into the model source. Failures travel as exceptions up to ExportRsmFmu, which turns them into
// false plus a message, while unwinding removes the staging folder.
struct ExportFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& why) { throw ExportFailure(why); }
// Used by ValidateFmuExport alone, so this exception type marks input refused before a staging
// folder exists; later failures go through Fail.
[[noreturn]] void Invalid(const std::string& why) { throw validation_exception(why); }

// A fresh folder only this process can enter, removed with everything inside when it goes.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarnwell-fmu-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of pattern,
    // which afterwards holds the real path. The folder it creates has owner-only permissions.
    if (!mkdtemp(pattern.data())) Fail("cannot create the staging folder");
    path_ = pattern;
  }
  ~PrivateFolder() {
    // The error_code overload keeps remove_all from throwing on a file system error; a throw from
    // a destructor while a failed export unwinds would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Creates or truncates path, lets writer fill it and turns stream errors into ExportFailure. If
// writer itself throws, the partial file stays until the staging folder is removed.
template <typename Writer>
void WriteFile(const fs::path& path, Writer&& writer) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail("cannot create " + path.filename().string());
  writer(out);
  // Closing before the check flushes the buffer, so an error that shows only on the last write,
  // such as a full disk, is still seen by fail().
  out.close();
  if (out.fail()) Fail("cannot write " + path.filename().string());
}

// Compares explicit ASCII ranges, so the locale has no influence: "pump_2" passes, while "2pump",
// "pump-2" and an empty name do not. The identifier also becomes part of file names in the
// package, and this rule keeps path separators out of them.
bool IsCIdentifier(const std::wstring& s) {
  if (s.empty() || (s[0] >= L'0' && s[0] <= L'9')) return false;
  for (wchar_t c : s)
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
      return false;
  return true;
}

// AdoptModelText reads the text and writes the adopted form; a false result becomes a failure that
// leaves through WriteFile and ends the export.
void WriteAdopted(const fs::path& path, const std::string& text) {
  WriteFile(path, [&](std::ostream& out) {
    std::istringstream in(text);
    if (!AdoptModelText(in, out))
      Fail("the model text of " + path.filename().string() + " has another layout");
  });
}

// Returns the first definition whose name matches exactly, or null. The pointer refers into s and
// holds only while its definitions stay unchanged.
const rsm::EnthalpyResponseSurfaceDefinition* FindDefinition(const proj::ResponseSurface& s,
                                                             const std::wstring& name) {
  for (const auto& d : s.enthalpyDefinitions)
    if (d.name == name) return &d;
  return nullptr;
}

class FmuPackageWriter {
 public:
  // Keeps references to everything but the destination, so the arguments must outlive the writer.
  // model.surface must not be null, since it is dereferenced here; host may be null.
  FmuPackageWriter(const fs::path& destination, ModelInfo& model, CharacterisationMetadata& metadata,
                   const DesignSpaceMatrix& matrix, const HostProject* host)
      : destination_(destination),
        model_(model),
        metadata_(metadata),
        matrix_(matrix),
        host_(host),
        surface_(*model.surface) {}

  // The folders must exist before any step writes into them, and packing comes after every staged
  // file is complete. No earlier step is given the destination, so a failure before packing does
  // not touch it.
  void Write() {
    const fs::path root = staging_.path();
    RemoveStagingItems();
    CreateFolders();
    WriteModelTexts();
    WriteFile(root / "modelDescription.xml", [&](std::ostream& out) { WriteModelDescription(out, model_); });
    WriteSources();
    WriteMetadata();
    WriteGeometry();
    PackFmuFolder(root, destination_);
    RemoveStagingItems();
  }

 private:
  // The staging folder is our own and fresh: before the package there is nothing to remove, after
  // it the staged items go before the folder itself does.
  void RemoveStagingItems() {
    const fs::path root = staging_.path();
    // Removing a path that does not exist is not an error for remove or remove_all, which lets the
    // same method run on the empty folder at the start.
    fs::remove(root / "modelDescription.xml");
    for (const char* f : {"binaries", "documentation", "sources", "resources"}) fs::remove_all(root / f);
  }

  void CreateFolders() {
    const fs::path root = staging_.path();
    // create_directory does not create missing parents, so "resources" has to come before
    // "resources/geometry".
    for (const char* f : {"binaries", "documentation", "sources", "resources", "resources/geometry"})
      fs::create_directory(root / f);
  }

  fs::path Resources() const { return staging_.path() / "resources"; }
  fs::path Sources() const { return staging_.path() / "sources"; }

  void WriteModelTexts() {
    WriteAdopted(Resources() / "rsmresults.dat", surface_.pressureDropText);
    // Enthalpy and net heat flow texts are optional: an empty one yields no file.
    for (const auto& d : surface_.enthalpyDefinitions)
      if (!d.modelText.empty()) WriteAdopted(Resources() / platform::PathFromWide(MakeDeltaEnthalpyRsmFileName(d.name)), d.modelText);
    if (!surface_.netHeatFlowText.empty())
      WriteAdopted(Resources() / platform::PathFromWide(MakeNetHeatFlowRsmFileName()), surface_.netHeatFlowText);
  }

  // Fills both model maps from all non-empty texts, adding to the same maps on each pass. It must
  // run before WriteResponseHeader, which looks outputs up there by their UTF-8 display name.
  void ReadResponseModels() {
    std::vector<const std::string*> texts{&surface_.pressureDropText};
    for (const auto& d : surface_.enthalpyDefinitions) texts.push_back(&d.modelText);
    texts.push_back(&surface_.netHeatFlowText);
    // The reader takes a path, not a stream, so each text passes through this one scratch file. It
    // is removed before the result is checked and so never reaches the package.
    const fs::path tmp = staging_.path() / "rsmresults.tmp";
    for (const std::string* text : texts) {
      if (text->empty()) continue;
      WriteFile(tmp, [&](std::ostream& out) { out << *text; });
      bool ok = false;
      try {
        ok = ReadResponseModelText(platform::WidePath(tmp), polynomials_, krigings_);
      } catch (...) {
        ok = false;  // the field reader's own errors are not standard exceptions
      }
      fs::remove(tmp);
      if (!ok) Fail("a model text cannot be read");
    }
  }

  void WriteTemplates() {
    const std::string identifier = UTF8Encode(model_.identifier);
    // Template 105 is stored under the model's identifier, next to the source of the same name:
    // "pump" gives pump.h here and pump.c in WriteModelSource.
    const std::pair<int, std::string> files[] = {
        {100, "fmuTemplate.c"},       {101, "fmuTemplate.h"},  {102, "kriging.h"},
        {103, "polynomial.h"},        {104, "probe.h"},        {105, identifier + ".h"},
        {106, "fmiModelFunctions.h"}, {107, "fmiModelTypes.h"}};
    for (const auto& [id, name] : files) {
      const ResourceView r = FindTemplateResource(id);
      if (!r.data || r.size == 0) Fail("the template " + name + " is missing");
      WriteFile(Sources() / name,
                [&](std::ostream& out) { out.write(reinterpret_cast<const char*>(r.data), r.size); });
    }
  }

  std::size_t Rows() const { return c_src::MatrixRows(matrix_); }
  // Validation made each matrix row as long as the input list, so this count also holds for the
  // matrix columns.
  std::size_t Columns() const { return model_.inputs.size(); }

  // The limit is exclusive: with 3 inputs, index 2 passes and 3 fails. An empty list passes, so
  // callers that need an entry must test for that themselves.
  static void CheckIndexes(const std::vector<std::uint64_t>& indexes, std::size_t limit, const char* what) {
    for (auto i : indexes)
      if (i >= limit) Fail(std::string("a ") + what + " index lies outside the design space");
  }

  // Writes the response header of output k; false when the output has no model (it then reads 0).
  bool WriteResponseHeader(std::size_t k) {
    const OutputVariable& o = model_.outputs[k];
    const std::string id = "output_" + std::to_string(k);
    const std::string key = UTF8Encode(o.displayName);
    // A kriging model takes precedence: when both maps hold the key, the polynomial one is
    // ignored.
    const KrigingModel* kriging = krigings_.count(key) ? &krigings_.at(key) : nullptr;
    const PolynomialModel* polynomial = !kriging && polynomials_.count(key) ? &polynomials_.at(key) : nullptr;
    if (!kriging && !polynomial) return false;
    const fs::path file = Sources() / (id + ".h");
    const std::size_t cols = Columns(), rows = Rows();
    // These kinds use the whole design space. With 20 scenarios and 3 inputs, a kriging model
    // needs 20 c values, 3 p and 3 theta; a polynomial needs 3 linear terms and a 3 by 3 quadratic
    // table. Any other size fails the export.
    if (o.kind == 2 || o.kind == 4) {
      // Without a net heat flow text, kind 4 counts as unserved even if a model is stored under
      // its key.
      if (o.kind == 4 && surface_.netHeatFlowText.empty()) return false;
      if (kriging) {
        if (kriging->c.size() != rows || kriging->p.size() != cols || kriging->theta.size() != cols)
          Fail("the kriging model of " + key + " does not match the design space");
        WriteFile(file, [&](std::ostream& out) { c_src::WriteKrigingResponse(out, id, *kriging); });
      } else {
        if (polynomial->linear.size() != cols || polynomial->quadratic.size() != cols)
          Fail("the polynomial model of " + key + " does not match the design space");
        for (const auto& row : polynomial->quadratic)
          if (row.size() != cols) Fail("the polynomial model of " + key + " does not match the design space");
        WriteFile(file, [&](std::ostream& out) { c_src::WritePolynomialResponse(out, id, *polynomial); });
      }
      return true;
    }
    if (o.kind != 3) return false;
    // Kind 3 covers a subset of scenarios and inputs. The definition is found by plain name,
    // although the model was found by display name.
    const auto* d = FindDefinition(surface_, o.plainName);
    if (!d || d->modelText.empty()) return false;
    const auto& positions = d->inputPositions;
    // The indexes are checked against the full design space, the sizes below against the subset.
    // With scenarioRows of 8 entries and positions {0, 2}, kriging needs 8 c values, 2 p and 2
    // theta.
    CheckIndexes(positions, cols, "parameter");
    CheckIndexes(d->scenarioRows, rows, "experiment");
    if (positions.empty() || positions.size() > cols)
      Fail("the enthalpy model of " + key + " does not match the inputs");
    if (kriging) {
      if (kriging->c.size() != d->scenarioRows.size() || kriging->p.size() != positions.size() ||
          kriging->theta.size() != positions.size())
        Fail("the kriging model of " + key + " does not match its scenarios and inputs");
      WriteFile(file, [&](std::ostream& out) {
        c_src::WriteFilteredKrigingResponse(out, id, *kriging, d->scenarioRows, positions);
      });
    } else {
      if (polynomial->linear.size() != positions.size() || polynomial->quadratic.size() != positions.size())
        Fail("the polynomial model of " + key + " does not match its inputs");
      for (const auto& row : polynomial->quadratic)
        if (row.size() != positions.size())
          Fail("the polynomial model of " + key + " does not match its inputs");
      WriteFile(file, [&](std::ostream& out) {
        c_src::WriteFilteredPolynomialResponse(out, id, *polynomial, positions);
      });
    }
    return true;
  }

  void WriteSources() {
    ReadResponseModels();
    WriteTemplates();
    WriteFile(Sources() / "parameters.h", [&](std::ostream& out) { c_src::WriteParameters(out, Columns()); });
    WriteFile(Sources() / "modelDescription.h",
              [&](std::ostream& out) { c_src::WriteModelDescriptionHeader(out, model_, Columns(), Rows()); });
    std::vector<bool> served;
    // Element k belongs to output k, so unserved outputs must add their false too. The model
    // source needs the complete list and is therefore written after this loop.
    for (std::size_t k = 0; k < model_.outputs.size(); ++k) served.push_back(WriteResponseHeader(k));
    WriteModelSource(served);
    WriteFile(Sources() / "designSpace.h", [&](std::ostream& out) { c_src::WriteDesignSpace(out, matrix_); });
  }

  void WriteModelSource(const std::vector<bool>& served) {
    WriteFile(Sources() / (UTF8Encode(model_.identifier) + ".c"),
              [&](std::ostream& out) { c_src::WriteModelSource(out, model_, served); });
  }

  void WriteMetadata() {
    std::map<std::wstring, double> areas;
    for (const auto& arm : surface_.arms) areas[arm.name.str()] = arm.area;  // the last of a name wins
    // The callback supplies an arm's area by name and answers 0 for a name no arm has. The
    // caller's metadata object is filled in before it is written as XML.
    FillCharacterisationMetadata(host_, model_, metadata_, [&](const std::wstring& name) {
      auto it = areas.find(name);
      return it == areas.end() ? 0.0 : it->second;
    });
    WriteFile(Resources() / "metadata.xml",
              [&](std::ostream& out) { WriteCharacterisationXml(out, metadata_); });
  }

  void WriteGeometry() {
    // Geometry is optional: without a host or its geometry the export goes on and leaves the
    // geometry folder empty.
    if (!host_ || !host_->HasGeometry()) return;
    const fs::path path = Resources() / "geometry" / platform::PathFromWide(model_.identifier + L".cad_geom");
    // The host's success result is not enough; the file must also exist as a regular file.
    if (!host_->WriteGeometry(platform::WidePath(path)) || !fs::is_regular_file(path))
      Fail("the geometry cannot be written");
  }

  fs::path destination_;
  ModelInfo& model_;
  CharacterisationMetadata& metadata_;
  const DesignSpaceMatrix& matrix_;
  const HostProject* host_;
  const proj::ResponseSurface& surface_;
  // Owned by value, so the folder disappears with the writer, also when Write throws.
  PrivateFolder staging_;
  PolynomialMap polynomials_;
  KrigingMap krigings_;
};

void ValidateFmuExport(const fs::path& destination, const ModelInfo& model, const DesignSpaceMatrix& matrix) {
  // A bare file name such as "pump.fmu" has no parent path, so the current folder is checked
  // instead.
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  if (!fs::is_directory(folder)) Invalid("the destination folder does not exist");
  if (model.inputs.empty() || model.outputs.empty()) Invalid("the model has no input or no output");
  if (!model.surface) Invalid("no response surface");
  if (!IsCIdentifier(model.identifier)) Invalid("the model identifier is not a C identifier");
  if (matrix.empty()) Invalid("no scenario");
  for (const auto& row : matrix)
    if (row.size() != model.inputs.size()) Invalid("a scenario does not give one value per input");
}

}  // namespace

// Returns true only after the package is written and the staged items are removed. error may be
// null and is left unchanged on success.
bool ExportRsmFmu(const std::wstring& destination, ModelInfo& model, CharacterisationMetadata& metadata,
                  const DesignSpaceMatrix& scenarioInputs, const HostProject* host, std::string* error) {
  try {
    ValidateFmuExport(platform::PathFromWide(destination), model, scenarioInputs);
    FmuPackageWriter writer(platform::PathFromWide(destination), model, metadata, scenarioInputs, host);
    writer.Write();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "the model reader failed";
  }
  return false;
}

}  // namespace fmu
