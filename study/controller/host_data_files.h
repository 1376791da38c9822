// Readers of the data files the product core writes about the host model on request
// (parameters, dimensions, design table, CAD variables, goals, materials, units, the
// computation domain), and the private temporary folder those files are written into.
// Files come from outside the module: every reader is bounded and reports what failed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/study_types.h"
#include "fileio/project_settings.h"
#include "study/model/number.h"

class CFeature;
class CGoal;
class CMaterialGroup;
class CParameter;

/// Request bits of the host data files.
namespace host_request {
inline constexpr int kFeatureParameters = 1;
inline constexpr int kDimensions = 2;
inline constexpr int kDesignTable = 4;
inline constexpr int kGoals = 8;
inline constexpr int kMaterials = 16;
inline constexpr int kUnits = 32;
inline constexpr int kRadiativeSurfaces = 64;
inline constexpr int kContactConductances = 128;
inline constexpr int kResistanceMaterials = 256;
inline constexpr int kVariables = 1024;
inline constexpr int kUserParameters = 2048;
inline constexpr int kAllMaterials = 464;
}  // namespace host_request

/// Material kinds of the database.
namespace material_kind {
inline constexpr int kMaterial = 1209;
inline constexpr int kRadiativeSurface = 1224;
inline constexpr int kContactConductance = 1225;
inline constexpr int kResistanceMaterial = 1226;
}  // namespace material_kind

/// The deepest material folder nesting a host file may bring; deeper folders are refused.
inline constexpr int kMaxMaterialDepth = 64;

/// A private folder (mode 0700, made by mkdtemp below TMPDIR) for the host data files of one
/// controller; each file is made by mkstemp, so no other user can guess or pre-empt its name.
/// The folder and what is left in it are removed when the object goes.
class CHostDataTempFolder {
 public:
  CHostDataTempFolder() = default;
  ~CHostDataTempFolder();
  CHostDataTempFolder(const CHostDataTempFolder&) = delete;
  CHostDataTempFolder& operator=(const CHostDataTempFolder&) = delete;

  /// A new empty file "<prefix>XXXXXX" in the private folder; nothing (with the reason in
  /// why) when the folder or the file cannot be made.
  std::optional<std::filesystem::path> MakeFile(const std::wstring& prefix, std::wstring& why);
  /// Makes the folder now when it does not exist yet (a product core that confines its writes
  /// must be told of it before the first request); false with the reason in why.
  bool EnsureFolder(std::wstring& why);
  /// The folder; empty before the first file.
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
};

/// Removes a file made by CHostDataTempFolder::MakeFile when the scope that uses it ends, so
/// no parameter or host data file outlives the exchange it was made for.
class CTempFileRemover {
 public:
  explicit CTempFileRemover(std::filesystem::path path) : m_path(std::move(path)) {}
  ~CTempFileRemover();
  CTempFileRemover(const CTempFileRemover&) = delete;
  CTempFileRemover& operator=(const CTempFileRemover&) = delete;

 private:
  std::filesystem::path m_path;
};

/// What the readers need of the controller. Every hook may be empty.
struct HostDataContext {
  VaristadMode mode = modeWhatIf;
  UnitsConverterPtr converter;
  /// Applies a units state read from a file before objects are made.
  std::function<void(const znq_shared_array<unsigned char>& state)> applyUnitsState;
  /// The source configuration name ("OriginalConfig").
  CZNQString originalConfig;
  /// The calibration's measured goal, calibrated parameter and kind-400 value.
  std::function<void(const CZNQString& name)> setMeasuredGoalName;
  std::function<void(const boost::shared_ptr<CParameter>& parameter)> setCalibrationParameter;
  std::function<void(double value)> setKind400Value;
  /// The material database (its root group); filled on demand.
  boost::shared_ptr<CMaterialGroup> materials;
  /// Asks the host to write the data file of a request code to a path; false when refused.
  std::function<bool(int requestCode, const std::filesystem::path& file)> requestHostDataFile;
  /// The computation domain of the last file that carried one.
  znq_shared_array<double> computationDomain;
};

/// The readers. Each returns false, appends nothing and changes no controller state when its
/// file cannot be read or is damaged; out vectors are appended to, never cleared.
class CHostDataReader {
 public:
  explicit CHostDataReader(HostDataContext& context) : m_context(context) {}

  /// The units state of a read tree (root "Units", base64); empty when absent or not decodable.
  static znq_shared_array<unsigned char> ReadUnitsState(const CZNQProjectSettings& tree);

  bool ReadHostVariables(const std::filesystem::path& file, std::vector<boost::shared_ptr<CParameter>>& out);
  bool ReadHostDimensions(const std::filesystem::path& file, std::vector<boost::shared_ptr<CParameter>>& out);
  bool ReadHostDesignTable(const std::filesystem::path& file,
                           std::vector<boost::shared_ptr<CParameter>>& out);
  bool ReadHostGoals(const std::filesystem::path& file, std::vector<boost::shared_ptr<CGoal>>& out);
  /// User parameters and feature parameters; main parameters also go into mains.
  bool ReadHostParameterFile(const std::filesystem::path& file,
                             std::vector<boost::shared_ptr<CParameter>>& out,
                             std::set<boost::shared_ptr<CParameter>>& mains);
  /// True when the file carried a "ComputationDomain" array (stored in the context).
  bool ReadComputationDomain(const std::filesystem::path& file);
  /// Fills the database of one material kind (-1: all four) from a host file, unless it holds
  /// that kind already. False (with the reason in LastError) when the host refused, the file
  /// was damaged or its folders nest too deep; the database keeps what it held then.
  bool ImportMaterialsAndParameters(boost::shared_ptr<CMaterialGroup>& database, int kind);
  /// Reads one material section node into group, folders first; false when it nests deeper
  /// than kMaxMaterialDepth (nothing added then).
  static bool ReadMaterialTree(const CZNQProjectSettings& node,
                               const boost::shared_ptr<CMaterialGroup>& group, int kind);

  /// Why the last reader failed.
  const std::wstring& LastError() const { return m_error; }
  /// The private folder of this reader's temporary files.
  CHostDataTempFolder& TempFolder() { return m_temp; }

 private:
  bool Load(const std::filesystem::path& file, CZNQProjectSettings& tree);
  void ApplyUnits(const CZNQProjectSettings& tree);
  void ReadOriginalConfig(const CZNQProjectSettings& tree);
  void ReadRealRows(const std::vector<CZNQProjectSettings>& rows, int groupType,
                    const boost::shared_ptr<CFeature>& feature,
                    std::vector<boost::shared_ptr<CParameter>>& out);

  HostDataContext& m_context;
  CHostDataTempFolder m_temp;
  std::wstring m_error;
};
