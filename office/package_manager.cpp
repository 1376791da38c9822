// The package layer: packages in memory, read and written with libzip.
#include "office/package_manager.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "office/xml_text.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace fs = std::filesystem;

namespace tabulon {

namespace {

// The content-type list is handled apart from the other parts: ParseContentTypes takes it out of
// the part map after a load, and SaveBytes writes it again from the maps or from the caller's
// text.
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelsContentType = "application/vnd.openxmlformats-package.relationships+xml";
constexpr const char* kXmlContentType = "application/xml";
// Bounds on what a package read from outside may hold.
constexpr std::size_t kMaxEntries = 10000;
// 256 MiB for one part and 512 MiB for the whole. Load holds the file itself to the package bound,
// and LoadBytes holds the sum of the unpacked sizes to it as well, since a small zip can unpack to
// far more.
constexpr std::uint64_t kMaxPartBytes = 256ull << 20;
constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because tolower is undefined for a negative char other than
  // EOF, which a UTF-8 byte above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Gives the lower-case extension used as the key into defaults_. "a/B.XML" gives "xml" and
// "_rels/.rels" gives "rels". In "a.b/c" the last dot stands before the last slash, so it belongs
// to a folder and the result is empty.
std::string Extension(const std::string& part) {
  const auto slash = part.rfind('/');
  const auto dot = part.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(part.substr(dot + 1));
}

// Accepts only relative names with forward slashes that end in a file. "a/../b" is refused for its
// ".." segment, while "a..b" passes because only whole segments are compared. Folder entries end
// in a slash and would be refused, so callers skip them first.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  std::stringstream segments(name);
  for (std::string segment; std::getline(segments, segment, '/');)
    if (segment == ".." || segment == ".") return false;
  return name.back() != '/';
}

std::string Serialise(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so no whitespace is introduced between
  // elements, where a reader could take it for text.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The process's file-creation mask, read without changing it.
std::wstring ZipError(zip_error_t* error) { return platform::FromUtf8(zip_error_strerror(error)); }

// Adds every part to an open archive, the content-type list first.
bool AddParts(zip_t* zip, const std::string& types, const std::map<std::string, std::string>& parts,
              bool stored, std::wstring& why) {
  // With a last argument of 0 libzip borrows the bytes instead of copying them, and reads them
  // only in zip_close. The strings behind types and parts must therefore stay alive and unchanged
  // until the archive is closed.
  auto add = [&](const std::string& name, const std::string& bytes) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds, so a failed add leaves it to be
      // freed here.
      zip_source_free(source);
      return false;
    }
    if (stored) return zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
    // zlib's usual level: the archive's own default is the slowest one, for a few per cent.
    return zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) == 0;
  };
  if (!add(kContentTypesPart, types)) {
    why = L"cannot add the content-type list: " + platform::FromUtf8(zip_strerror(zip));
    return false;
  }
  for (const auto& [name, bytes] : parts)
    if (!add(name, bytes)) {
      why = L"cannot add " + platform::FromUtf8(name) + L": " + platform::FromUtf8(zip_strerror(zip));
      return false;
    }
  return true;
}

}  // namespace

std::string RelationshipType(const std::string& shortName) { return kRelationshipBase + shortName; }
std::string ContentType(const std::string& shortName) { return kContentTypeBase + shortName + "+xml"; }

// Part names are kept without a leading slash, while content-type overrides and absolute targets
// write one. Lookups go through here, so "/a/b.xml" and "a/b.xml" reach the same part. One slash
// is removed, and letter case is left alone.
std::string CPackage::Normal(const std::string& part) {
  return !part.empty() && part.front() == '/' ? part.substr(1) : part;
}

bool CPackage::Load(const fs::path& path, std::wstring& why) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    why = L"cannot read " + platform::WidePath(path) + L": " + platform::FromUtf8(ec.message());
    return false;
  }
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxPackageBytes) {
    why = L"the package is too large: " + platform::WidePath(path);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    why = L"cannot read " + platform::WidePath(path);
    return false;
  }
  return LoadBytes(bytes, why);
}

// Replaces whatever the package held. The old maps are cleared first, so a failed load does not
// bring the former content back. New parts are gathered in a local map and moved in only once
// every entry has been read, so an unreadable entry leaves no partial set of parts.
bool CPackage::LoadBytes(const std::string& bytes, std::wstring& why) {
  parts_.clear();
  defaults_.clear();
  overrides_.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    // The message must be fetched before zip_error_fini, which releases the storage the text may
    // live in.
    why = ZipError(&error);
    zip_error_fini(&error);
    return false;
  }
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) {
    why = L"not a zip package: " + ZipError(&error);
    // The archive owns the source only after a successful open; on this path it still belongs to
    // the caller.
    zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  // The archive is only read, so it is discarded rather than closed, on each return from here on.
  // It reads out of the caller's bytes, which outlive it because the guard ends with this
  // function.
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(zip, [](zip_t* z) { zip_discard(z); });
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > kMaxEntries) {
    why = L"the package holds too many entries";
    return false;
  }
  std::uint64_t total = 0;
  std::map<std::string, std::string> read;
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    // libzip flags which fields of the stat it filled in. Name and size are both relied on below,
    // so an entry lacking either one ends the load.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      why = L"an entry of the package cannot be read";
      return false;
    }
    const std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;  // folder entry
    if (!SafeName(name)) {
      why = L"the package holds an unsafe entry name: " + DecodeUtf8(name);
      return false;
    }
    // The sum may wrap for an absurd declared size, but such a size already fails the single-part
    // test. With each part at most 256 MiB and the total checked at every entry, the sum cannot
    // wrap otherwise.
    total += stat.size;
    if (stat.size > kMaxPartBytes || total > kMaxPackageBytes) {
      why = L"the package is too large";
      return false;
    }
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (!file) {
      why = L"cannot open " + DecodeUtf8(name) + L" in the package";
      return false;
    }
    const zip_int64_t got = zip_fread(file, content.data(), content.size());
    zip_fclose(file);
    // The buffer was sized from the declared length, so a negative result (an error) or a short
    // read both mean the part is incomplete.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
      why = L"cannot read " + DecodeUtf8(name) + L" in the package";
      return false;
    }
    // Names are compared as the format does, without regard to ASCII case.
    for (const auto& [other, unused] : read)
      if (Lower(other) == Lower(name)) {
        why = L"the package holds two entries named " + DecodeUtf8(name);
        return false;
      }
    // emplace would silently drop a second entry of the same name; the comparison above has
    // already turned that case into an error.
    read.emplace(name, std::move(content));
  }
  parts_ = std::move(read);
  return ParseContentTypes(why);
}

// Expects parts_ to be filled. Fills defaults_ by lower-case extension and overrides_ by part name
// without its slash, the forms in which SetPart and PartContentType look them up. If an extension
// or part is listed twice, the later line wins.
bool CPackage::ParseContentTypes(std::wstring& why) {
  const auto it = parts_.find(kContentTypesPart);
  if (it == parts_.end()) {
    why = L"the package has no content-type list";
    return false;
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(it->second.data(), it->second.size())) {
    why = L"the package's content-type list is not well-formed";
    return false;
  }
  const auto types = doc.child("Types");
  if (!types) {
    why = L"the package's content-type list has no Types element";
    return false;
  }
  for (auto d : types.children("Default")) defaults_[Lower(d.attribute("Extension").value())] = d.attribute("ContentType").value();
  // The two defaults every package this layer writes carries (ContentTypesXml): a package read
  // without them is seen as it is written again.
  defaults_.emplace("rels", kRelsContentType);
  // emplace leaves an existing key alone, so a type the package itself declares for "xml" or
  // "rels" is kept.
  defaults_.emplace("xml", kXmlContentType);
  for (auto o : types.children("Override")) overrides_[Normal(o.attribute("PartName").value())] = o.attribute("ContentType").value();
  // Once parsed, the list must not stay among the parts: it would be written a second time beside
  // the generated one, and PartNames would report it.
  parts_.erase(it);
  return true;
}

std::string CPackage::ContentTypesXml() const {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto types = doc.append_child("Types");
  types.append_attribute("xmlns") = kTypesNs;
  // The two standard defaults are added to a copy, since writing the list must not change the
  // package.
  std::map<std::string, std::string> defaults = defaults_;
  defaults.emplace("rels", kRelsContentType);
  defaults.emplace("xml", kXmlContentType);
  for (const auto& [extension, type] : defaults) {
    auto d = types.append_child("Default");
    d.append_attribute("Extension") = extension.c_str();
    d.append_attribute("ContentType") = type.c_str();
  }
  for (const auto& [part, type] : overrides_) {
    if (!parts_.count(part)) continue;  // a removed part leaves no entry behind
    auto o = types.append_child("Override");
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = type.c_str();
  }
  return Serialise(doc);
}

// The whole archive is built in memory before the target is touched, so a packing error leaves an
// existing file as it was. A non-null contentTypes is written word for word in place of the
// generated list.
bool CPackage::Save(const fs::path& path, std::wstring& why, const std::string* contentTypes) const {
  std::string bytes;
  if (!SaveBytes(bytes, why, contentTypes)) return false;
  platform::files::ReplaceOptions options;
  options.points.mid_write = "package_mid_write";
  options.points.before_rename = "package_before_rename";
  options.points.after_rename = "package_after_rename";
  std::error_code error;
  if (platform::files::ReplaceFileAtomically(path, bytes, options, &error)) return true;
  why = L"cannot write " + platform::WidePath(path) + L": " + platform::FromUtf8(error.message());
  return false;
}

bool CPackage::SaveBytes(std::string& bytes, std::wstring& why, const std::string* contentTypes) const {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!source) {
    why = ZipError(&error);
    zip_error_fini(&error);
    return false;
  }
  // The archive takes over one reference and zip_close drops it. This extra reference keeps the
  // in-memory source alive afterwards, so that the finished bytes can be read back from it.
  zip_source_keep(source);
  // ZIP_TRUNCATE starts from an empty archive whatever the source holds.
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (!zip) {
    why = ZipError(&error);
    zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  // A named local, because AddParts lends its bytes to libzip until zip_close below has run.
  const std::string types = contentTypes ? *contentTypes : ContentTypesXml();
  if (!AddParts(zip, types, parts_, stored_, why) || zip_close(zip) != 0) {
    // AddParts has already named the part it failed on, so the archive's own error is used only
    // when the close failed. A failed zip_close does not free the archive, hence the discard.
    if (why.empty()) why = platform::FromUtf8(zip_strerror(zip));
    zip_discard(zip);
    zip_source_free(source);
    return false;
  }
  bool ok = false;
  zip_stat_t stat;
  if (zip_source_open(source) == 0) {
    if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
      bytes.assign(stat.size, '\0');
      ok = zip_source_read(source, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    }
    zip_source_close(source);
  }
  zip_source_free(source);
  if (!ok) why = L"cannot read the package back from memory";
  return ok;
}

// Returns null for an unknown part. The pointer refers to the string inside the map: adding other
// parts leaves it valid, but removing this part or loading another package ends it.
const std::string* CPackage::Part(const std::string& part) const {
  const auto it = parts_.find(Normal(part));
  return it == parts_.end() ? nullptr : &it->second;
}

// Adds or replaces a part. An empty contentType leaves the recorded types as they are, which suits
// a rewrite of an existing part. Otherwise an override is kept only if the extension's default
// differs: "a.xml" as application/xml needs none when that is the default for "xml", and any stale
// override is erased.
void CPackage::SetPart(const std::string& part, std::string bytes, const std::string& contentType) {
  const std::string name = Normal(part);
  parts_[name] = std::move(bytes);
  if (!contentType.empty()) {
    const auto d = defaults_.find(Extension(name));
    if (d != defaults_.end() && d->second == contentType)
      overrides_.erase(name);
    else
      overrides_[name] = contentType;
  }
}

// Removes the part and its type entry only. Its own relationships part, and relationships
// elsewhere that point to it, stay until the caller deals with them.
void CPackage::RemovePart(const std::string& part) {
  parts_.erase(Normal(part));
  overrides_.erase(Normal(part));
}

// An override for the exact name wins over the extension's default, and the result is empty when
// neither is recorded. The part itself need not exist.
std::string CPackage::PartContentType(const std::string& part) const {
  const std::string name = Normal(part);
  if (const auto o = overrides_.find(name); o != overrides_.end()) return o->second;
  if (const auto d = defaults_.find(Extension(name)); d != defaults_.end()) return d->second;
  return {};
}

std::vector<std::string> CPackage::PartNames() const {
  std::vector<std::string> names;
  for (const auto& [name, unused] : parts_) names.push_back(name);
  return names;
}

// "a/b.xml" gives "a/_rels/b.xml.rels" and "b.xml" gives "_rels/b.xml.rels". An empty name, or a
// lone slash, stands for the package itself and gives "_rels/.rels".
std::string CPackage::RelationshipsPartName(const std::string& part) {
  const std::string name = Normal(part);
  if (name.empty()) return "_rels/.rels";
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return "_rels/" + name + ".rels";
  return name.substr(0, slash) + "/_rels/" + name.substr(slash + 1) + ".rels";
}

// Turns a relationship target into a part name, relative to the folder of the source part. For
// source "a/b.xml" and target "../c/d.xml" the base is [a], ".." removes it, and the result is
// "c/d.xml". A ".." beyond the root is ignored. An absolute target only loses its slash; its
// segments are not resolved.
std::string CPackage::ResolveTarget(const std::string& source, const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  const std::string name = Normal(source);
  const auto slash = name.rfind('/');
  std::vector<std::string> segments;
  std::stringstream base(slash == std::string::npos ? std::string() : name.substr(0, slash));
  for (std::string s; std::getline(base, s, '/');)
    if (!s.empty()) segments.push_back(s);
  std::stringstream rest(target);
  for (std::string s; std::getline(rest, s, '/');) {
    if (s == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!s.empty() && s != ".") {
      segments.push_back(s);
    }
  }
  std::string joined;
  for (const auto& s : segments) joined += (joined.empty() ? "" : "/") + s;
  return joined;
}

std::vector<Relationship> CPackage::Relationships(const std::string& part) const {
  std::vector<Relationship> result;
  pugi::xml_document doc;
  if (!ReadXml(RelationshipsPartName(part), doc)) return result;
  for (auto r : doc.child("Relationships").children("Relationship"))
    result.push_back({r.attribute("Id").value(), r.attribute("Type").value(), r.attribute("Target").value(),
                      std::string(r.attribute("TargetMode").value()) == "External"});
  return result;
}

// Writes the complete list, replacing the former one, so a caller who wants to add must start from
// Relationships. No content type is passed because the "rels" default covers these parts.
void CPackage::SetRelationships(const std::string& part, const std::vector<Relationship>& relationships) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto root = doc.append_child("Relationships");
  root.append_attribute("xmlns") = kRelsNs;
  for (const auto& r : relationships) {
    auto node = root.append_child("Relationship");
    node.append_attribute("Id") = r.id.c_str();
    node.append_attribute("Type") = r.type.c_str();
    node.append_attribute("Target") = r.target.c_str();
    if (r.external) node.append_attribute("TargetMode") = "External";
  }
  SetPart(RelationshipsPartName(part), Serialise(doc));
}

// Picks the number after the highest one in use: with "rId2", "rId7" and "rId9x" the highest is 7,
// as "rId9x" is not wholly numeric, and the new id is "rId8". Gaps are not filled. The new
// relationship is an internal one.
std::string CPackage::AddRelationship(const std::string& part, const std::string& type, const std::string& target) {
  auto relationships = Relationships(part);
  long highest = 0;
  for (const auto& r : relationships)
    if (r.id.size() > 3 && r.id.compare(0, 3, "rId") == 0) {
      char* end = nullptr;
      const long n = std::strtol(r.id.c_str() + 3, &end, 10);
      if (end && *end == '\0') highest = std::max(highest, n);
    }
  std::string id;
  for (long n = highest + 1;; ++n) {
    id = "rId" + std::to_string(n);
    if (std::none_of(relationships.begin(), relationships.end(), [&](const Relationship& r) { return r.id == id; }))
      break;
  }
  relationships.push_back({id, type, target, false});
  SetRelationships(part, relationships);
  return id;
}

// Takes the first internal relationship of the type in file order. The resolved name is returned
// without checking that such a part exists; empty means there is no match.
std::string CPackage::FindRelated(const std::string& part, const std::string& type) const {
  for (const auto& r : Relationships(part))
    if (r.type == type && !r.external) return ResolveTarget(part, r.target);
  return {};
}

bool CPackage::ReadXml(const std::string& part, pugi::xml_document& doc) const {
  const std::string* bytes = Part(part);
  // The declaration is parsed as a node so that it survives a read, change and WriteXml. By
  // default pugixml drops it and would write a plain one on saving.
  return bytes && doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_declaration);
}

void CPackage::WriteXml(const std::string& part, const pugi::xml_document& doc, const std::string& contentType) {
  SetPart(part, Serialise(doc), contentType);
}

// Loads into a new package and fills the slot only on success, so a failed open keeps the former
// package. A successful one destroys it, and with it any pointer Package gave out for that slot.
bool CPackageManager::OpenPackage(const fs::path& path, PackageSlot slot, std::wstring& why) {
  auto package = std::make_unique<CPackage>();
  if (!package->Load(path, why)) return false;
  packages_[slot] = std::move(package);
  return true;
}

void CPackageManager::SetPackage(PackageSlot slot, std::unique_ptr<CPackage> package) {
  packages_[slot] = std::move(package);
}

// An empty path falls back to outputPath_. Each failure passes through the single log call at the
// end, and why also carries the reason to the caller.
bool CPackageManager::SavePackage(const fs::path& path, PackageSlot slot, std::wstring& why) {
  const fs::path target = path.empty() ? outputPath_ : path;
  CPackage* package = Package(slot);
  if (!package) {
    why = L"there is no package to save";
  } else if (target.empty()) {
    why = L"no file was given to save the package to";
  } else if (package->Save(target, why)) {
    return true;
  }
  platform::WriteProductLog(0, L"SavePackage: " + why);
  return false;
}

void CPackageManager::ClosePackage(PackageSlot slot) { packages_.erase(slot); }

// The manager keeps ownership. The result is null both for a slot never filled and for one that
// was given a null package.
CPackage* CPackageManager::Package(PackageSlot slot) {
  const auto it = packages_.find(slot);
  return it == packages_.end() ? nullptr : it->second.get();
}

// Extracts any zip into a folder that must already exist, without asking for a content-type list.
// It stops at the first problem, and files extracted before that stay on disk.
bool UnzipPackage(const fs::path& zipPath, const fs::path& folder, std::wstring& why) {
  CPackage unused;
  int code = 0;
  zip_t* zip = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
  if (!zip) {
    why = L"cannot open the zip " + platform::WidePath(zipPath);
    return false;
  }
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(zip, [](zip_t* z) { zip_discard(z); });
  if (!fs::is_directory(folder)) {
    why = L"no such folder: " + platform::WidePath(folder);
    return false;
  }
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) return false;
    const std::string name = stat.name;
    // Folders are made from the paths of the files in them, so an empty folder in the zip is not
    // created.
    if (!name.empty() && name.back() == '/') continue;
    if (!SafeName(name) || stat.size > kMaxPartBytes) {
      why = L"the zip holds an unsafe entry: " + DecodeUtf8(name);
      return false;
    }
    const fs::path out = folder / name;
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    // exists follows links and reports false for one whose target is missing, yet opening that
    // name for writing would create the target. The second test catches such a link.
    if (fs::exists(out) || fs::is_symlink(out)) {
      why = L"will not replace " + platform::WidePath(out);
      return false;
    }
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (!file) return false;
    const zip_int64_t got = zip_fread(file, content.data(), content.size());
    zip_fclose(file);
    std::ofstream o(out, std::ios::binary);
    if (got != static_cast<zip_int64_t>(stat.size) || !o.write(content.data(), static_cast<std::streamsize>(content.size()))) {
      why = L"cannot extract " + DecodeUtf8(name);
      return false;
    }
  }
  return true;
}

// Files are listed before the zip is created, so a zipPath inside the folder does not pack the
// archive into itself.
bool ZipFolder(const fs::path& folder, const fs::path& zipPath, std::wstring& why) {
  if (!fs::is_directory(folder)) {
    why = L"no such folder: " + platform::WidePath(folder);
    return false;
  }
  if (fs::exists(zipPath)) {
    why = L"will not replace " + platform::WidePath(zipPath);
    return false;
  }
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.emplace_back(fs::relative(entry.path(), folder).generic_string(), entry.path());
  // libzip writes no file for an archive without entries, so an empty folder is reported instead
  // of yielding a missing zip.
  if (files.empty()) {
    why = L"the folder is empty: " + platform::WidePath(folder);
    return false;
  }
  // Directory iteration has no fixed order; sorting by entry name makes the entry order depend on
  // the names alone.
  std::sort(files.begin(), files.end());
  int code = 0;
  // ZIP_EXCL makes the open fail if the file has appeared since the check above.
  zip_t* zip = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!zip) {
    why = L"cannot create " + platform::WidePath(zipPath);
    return false;
  }
  for (const auto& [name, path] : files) {
    // A length of -1 means up to the end of the file. The contents are read during zip_close, so
    // the files must still be there then, and a read error shows up at the close.
    zip_source_t* source = zip_source_file(zip, path.c_str(), 0, -1);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(zip);
      why = L"cannot add " + DecodeUtf8(name);
      return false;
    }
  }
  if (zip_close(zip) != 0) {
    why = L"cannot write " + platform::WidePath(zipPath);
    // The archive still exists after a failed close and has to be discarded. The removal then
    // clears away whatever may have been written, and its own error is ignored because the close
    // has already failed.
    zip_discard(zip);
    std::error_code ec;
    fs::remove(zipPath, ec);
    return false;
  }
  return true;
}

}  // namespace tabulon
