// The package layer under both writers: packages held in memory part by part with their
// content types and relationships, read from and written to zip files with libzip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace tabulon {

inline constexpr const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kContentTypeBase = "application/vnd.openxmlformats-officedocument.";

/// "http://.../relationships/" followed by the short name.
std::string RelationshipType(const std::string& shortName);
/// "application/vnd.openxmlformats-officedocument." followed by the short name and "+xml".
std::string ContentType(const std::string& shortName);

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

/// One Office Open XML package in memory. Part names carry no leading slash.
class CPackage {
 public:
  /// Reads a zip file; false with the reason when it is not a package this layer can hold
  /// (not a zip, no content-type list, unsafe or duplicate names, too large).
  bool Load(const std::filesystem::path& path, std::wstring& why);
  bool LoadBytes(const std::string& bytes, std::wstring& why);
  /// Writes the package beside `path` under a private name and renames it into place, so a
  /// failed or killed write leaves no partial file and an existing file untouched; what an
  /// earlier killed write left beside it is removed. `contentTypes`, when given, is written as
  /// the content-type list instead of the one the package makes (ContentTypesXml).
  bool Save(const std::filesystem::path& path, std::wstring& why, const std::string* contentTypes = nullptr) const;
  /// The package as zip bytes (for a package embedded in another one).
  bool SaveBytes(std::string& bytes, std::wstring& why, const std::string* contentTypes = nullptr) const;
  /// The content-type list of the parts the package holds.
  std::string ContentTypesXml() const;

  bool Has(const std::string& part) const { return parts_.count(Normal(part)) != 0; }
  const std::string* Part(const std::string& part) const;
  /// Sets the bytes of a part, with its content type when one is given.
  void SetPart(const std::string& part, std::string bytes, const std::string& contentType = {});
  void RemovePart(const std::string& part);
  std::string PartContentType(const std::string& part) const;
  std::vector<std::string> PartNames() const;

  /// Relationships whose source is `part` ("" for the package itself).
  std::vector<Relationship> Relationships(const std::string& part) const;
  void SetRelationships(const std::string& part, const std::vector<Relationship>& relationships);
  /// Adds a relationship and returns its id: "rId" and the number after the highest one in
  /// use, so the ids a template holds (gaps included) are all kept.
  std::string AddRelationship(const std::string& part, const std::string& type, const std::string& target);
  /// The part a relationship of `source` points at.
  static std::string ResolveTarget(const std::string& source, const std::string& target);
  /// "xl/_rels/workbook.xml.rels" of "xl/workbook.xml"; "_rels/.rels" of "".
  static std::string RelationshipsPartName(const std::string& part);
  /// The target of `part`'s first relationship of that type, resolved; empty when none.
  std::string FindRelated(const std::string& part, const std::string& type) const;

  /// Loads a part into a document; false when it is missing or not well-formed.
  bool ReadXml(const std::string& part, pugi::xml_document& doc) const;
  void WriteXml(const std::string& part, const pugi::xml_document& doc, const std::string& contentType = {});

  static std::string Normal(const std::string& part);

  /// Whether the parts are stored as they are rather than compressed when the package is written.
  void SetStored(bool stored) { stored_ = stored; }
  bool Stored() const { return stored_; }

 private:
  bool ParseContentTypes(std::wstring& why);

  std::map<std::string, std::string> parts_;
  std::map<std::string, std::string> defaults_;   // extension -> content type
  std::map<std::string, std::string> overrides_;  // part name -> content type
  bool stored_ = false;
};

/// Which package a writer works on.
enum class PackageSlot { ReportPackage = 1, ReportTemplatePackage = 2, ChartDataPackage = 3, WorkbookPackage = 4 };

/// Numbers of the built-in templates, all held in the library's memory.
enum TemplateNumber {
  kChartDataWorkbook = 101,
  kReportApp = 102,
  kReportCore = 103,
  kReportDocument = 104,
  kReportStyles = 105,
  kReportChart = 106,
  kSharedStrings = 107,
  kEmptyBook = 108,
  kSheet = 109,
  kChartsheet = 110,
  kDrawing = 111,
  kMainChart = 112,
};

/// The package layer of one writer and its helpers.
class CPackageManager {
 public:
  CPackageManager() = default;

  /// The text of a built-in template part; empty for an unknown number.
  static const std::string& TemplateText(int number);
  /// A built-in template as a whole package (101: chart-data workbook, 108: empty workbook,
  /// 104: empty report), built in memory.
  static std::unique_ptr<CPackage> TemplatePackage(int number);

  bool OpenPackage(const std::filesystem::path& path, PackageSlot slot, std::wstring& why);
  void SetPackage(PackageSlot slot, std::unique_ptr<CPackage> package);
  /// Writes the slot's package; an empty path means the output path remembered last. Logs
  /// the reason of a failure.
  bool SavePackage(const std::filesystem::path& path, PackageSlot slot, std::wstring& why);
  void ClosePackage(PackageSlot slot);
  CPackage* Package(PackageSlot slot);

  void SetOutputPath(const std::filesystem::path& path) { outputPath_ = path; }
  const std::filesystem::path& OutputPath() const { return outputPath_; }

 private:
  std::map<PackageSlot, std::unique_ptr<CPackage>> packages_;
  std::filesystem::path outputPath_;
};

/// Extracts every entry of a zip into an existing folder; refuses names that would leave it
/// and never replaces a file that exists.
bool UnzipPackage(const std::filesystem::path& zip, const std::filesystem::path& folder, std::wstring& why);
/// Zips the files of a folder into a new zip file; refuses to replace an existing file.
bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& zip, std::wstring& why);

}  // namespace tabulon
