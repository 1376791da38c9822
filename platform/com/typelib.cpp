// The type-library model: its file form ("TWTL"), ITypeLib/ITypeInfo over it, and its
// registration below the classes root.
#include "platform/com/typelib.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/internal/byte_reader.h"
#include "platform/com/internal/object.h"
#include "platform/com/internal/regutil.h"
#include "platform/com/internal/util.h"

namespace platform::com {

namespace {

// Turns a type library between an in-memory model, a flat byte form and registry entries, and
// serves the model through COM interfaces. LoadTypeLib gets the bytes from a plain file or from a
// shared object's exported function, ReadTypeLibBytes checks and parses them, and CreateTypeLib
// wraps the result in a TypeLibImpl. Each TypeInfoImpl is just an index plus a counted reference
// to that library, so the model stays alive while any type info does. Registration and removal
// build their key lists with the same PlanOf, and LoadRegTypeLib finds the file path again under
// the version key.
constexpr char kMagic[4] = {'T', 'W', 'T', 'L'};
constexpr std::uint16_t kVersion = 2;
// Ceilings the reader puts on counts and text lengths, so a damaged count cannot ask for a huge
// allocation. kMaxTypes also limits each implemented list. 4096 fits the WORD counters filled in
// by GetTypeAttr.
constexpr std::uint32_t kMaxTypes = 4096, kMaxMembers = 4096, kMaxParams = 64, kMaxText = 4096;

// Appends to a vector it only refers to, so that vector must outlive it. Integers go out low byte
// first whatever the host order: U16(0x1234) gives 34 12.
struct W {
  std::vector<std::uint8_t>& b;
  void U16(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Guid(const GUID& g) {
    const auto a = GuidToBytes(g);
    b.insert(b.end(), a.begin(), a.end());
  }
  // The prefix counts UTF-16 units, not bytes: "ab" is written as the number 2 followed by four
  // bytes. A character outside the basic plane counts as two.
  void Text(const std::wstring& s) {
    const std::string u = platform::ToUtf16LeBytes(s);
    U32(static_cast<std::uint32_t>(u.size() / 2));
    b.insert(b.end(), u.begin(), u.end());
  }
};

using R = internal::ByteReader;

}  // namespace

// The order of writes is the format. ReadTypeLibBytes reads the same fields in the same order
// without tags, so the two must change together, along with kVersion.
std::vector<std::uint8_t> SaveTypeLibBytes(const TypeLibData& lib) {
  std::vector<std::uint8_t> b(kMagic, kMagic + 4);
  W w{b};
  w.U16(kVersion);
  w.Guid(lib.libid);
  w.U16(lib.major);
  w.U16(lib.minor);
  w.U32(lib.lcid);
  w.Text(lib.name);
  w.Text(lib.doc);
  w.U32(static_cast<std::uint32_t>(lib.types.size()));
  for (const auto& t : lib.types) {
    w.Guid(t.guid);
    w.Text(t.name);
    w.U32(static_cast<std::uint32_t>(t.kind));
    w.Text(t.doc);
    w.U32(static_cast<std::uint32_t>(t.members.size()));
    for (const auto& m : t.members) {
      // The cast keeps the bit pattern of a negative id: -1 is stored as FF FF FF FF and the
      // reader's I32 gets -1 back.
      w.U32(static_cast<std::uint32_t>(m.id));
      w.Text(m.name);
      w.U16(m.kind);
      w.U16(m.result);
      w.Text(m.doc);
      w.U32(static_cast<std::uint32_t>(m.value));
      w.U32(static_cast<std::uint32_t>(m.params.size()));
      for (const auto& p : m.params) {
        w.Text(p.name);
        w.U16(p.vt);
      }
    }
    w.U32(static_cast<std::uint32_t>(t.implemented.size()));
    for (const auto& i : t.implemented) {
      w.Guid(i.iid);
      w.U32(static_cast<std::uint32_t>(i.flags));
    }
  }
  // Comes last so that everything before it has the version 1 layout, and the reader can simply
  // skip it for older files.
  w.Text(lib.help_file);
  return b;
}

// Reads strictly forward. Each chain of conditions stops at the first failed read, and the partly
// filled model is then dropped, so callers get a complete library or nothing.
std::optional<TypeLibData> ReadTypeLibBytes(std::span<const std::uint8_t> bytes, std::string* error) {
  R r(bytes, "type library: ", "name", kMaxText);
  // Callers may pass a null error. The general text is used when the reader recorded no reason of
  // its own.
  auto fail = [&]() -> std::optional<TypeLibData> {
    if (error) *error = r.why.empty() ? "type library: damaged" : r.why;
    return std::nullopt;
  };
  // Six bytes are the magic plus the version; testing the size first keeps memcmp inside the
  // buffer.
  if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    r.Fail("not a type library");
    return fail();
  }
  r.p = 4;
  std::uint16_t version = 0;
  r.U16(&version);
  if (version != 1 && version != kVersion) {
    r.Fail("format version " + std::to_string(version) + " is not known");
    return fail();
  }
  TypeLibData lib;
  std::uint32_t n;
  // The sum passed to Count is the least space one type can take, 36 bytes: a GUID, two text
  // lengths, the kind and two counts. A count needing more bytes than remain is refused before the
  // resize.
  if (!r.Guid(&lib.libid) || !r.U16(&lib.major) || !r.U16(&lib.minor) || !r.U32(&lib.lcid) ||
      !r.Text(&lib.name) || !r.Text(&lib.doc) || !r.Count(&n, kMaxTypes, 16 + 4 + 4 + 4 + 4 + 4, "types"))
    return fail();
  lib.types.resize(n);
  for (auto& t : lib.types) {
    std::uint32_t kind, members, impls;
    if (!r.Guid(&t.guid) || !r.Text(&t.name) || !r.U32(&kind) || !r.Text(&t.doc)) return fail();
    // Checked before the cast so no value outside the enumeration gets in. kind is unsigned, so a
    // stored negative number is also too large.
    if (kind > TKIND_UNION) {
      r.Fail("a type of unknown kind");
      return fail();
    }
    t.kind = static_cast<TYPEKIND>(kind);
    // An empty member takes at least 24 bytes: id, name length, kind, result, doc length, value
    // and parameter count.
    if (!r.Count(&members, kMaxMembers, 4 + 4 + 2 + 2 + 4 + 4 + 4, "members")) return fail();
    t.members.resize(members);
    for (auto& m : t.members) {
      std::uint32_t params;
      if (!r.I32(&m.id) || !r.Text(&m.name) || !r.U16(&m.kind) || !r.U16(&m.result) || !r.Text(&m.doc) ||
          !r.I32(&m.value) || !r.Count(&params, kMaxParams, 4 + 2, "parameters"))
        return fail();
      m.params.resize(params);
      for (auto& p : m.params)
        if (!r.Text(&p.name) || !r.U16(&p.vt)) return fail();
    }
    if (!r.Count(&impls, kMaxTypes, 16 + 4, "implemented interfaces")) return fail();
    t.implemented.resize(impls);
    for (auto& i : t.implemented)
      if (!r.Guid(&i.iid) || !r.I32(&i.flags)) return fail();
  }
  if (version >= 2 && !r.Text(&lib.help_file)) return fail();
  // Leftover bytes mean that the fields were misread or data was appended, so the whole input is
  // refused.
  if (r.p != bytes.size()) {
    r.Fail("bytes follow the last type");
    return fail();
  }
  return lib;
}

namespace {

// Passing the length keeps embedded nulls. The receiver of the BSTR has to free it.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

class TypeLibImpl;

// The count starts at zero, so whoever creates one must call AddRef, as TypeLibImpl::GetTypeInfo
// does. The destructor is private, leaving Release as the way to destroy it.
class TypeInfoImpl final : public ITypeInfo {
 public:
  TypeInfoImpl(TypeLibImpl* lib, UINT index);
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == ITypeInfo::kIid) {
      *ppv = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override;
  // The block is heap-allocated and must come back through ReleaseTypeAttr. Value-initialisation
  // zeroes the fields not set here, such as lcid and the version numbers.
  HRESULT GetTypeAttr(TYPEATTR** attr) override {
    if (!attr) return E_POINTER;
    const TypeData& t = Data();
    auto* a = new TYPEATTR{};
    a->guid = t.guid;
    a->typekind = t.kind;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    WORD funcs = 0, vars = 0;
    // Members are not split one by one: an enumeration counts all of them as variables, any other
    // kind counts all as functions.
    for (std::size_t i = 0; i < t.members.size(); ++i) (t.kind == TKIND_ENUM ? vars : funcs)++;
    a->cFuncs = funcs;
    a->cVars = vars;
    a->cImplTypes = static_cast<WORD>(t.implemented.size());
    *attr = a;
    return S_OK;
  }
  void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
  // Only names[0] is looked up. Any further name gets MEMBERID_NIL and turns the result into
  // DISP_E_UNKNOWNNAME, though ids[0] is still filled if it was found.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    if (!names || !ids) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = MEMBERID_NIL;
      if (i == 0 && names[0])
        for (const auto& m : Data().members)
          if (internal::EqualsNoCase(m.name, names[0])) ids[0] = m.id;
      if (ids[i] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  // Stops quietly at max: a member with two parameters and max 2 yields its name and the first
  // parameter, with count 2. Slots past count are not written.
  HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
    if (!names || !count) return E_POINTER;
    *count = 0;
    for (const auto& m : Data().members)
      if (m.id == id) {
        if (max > 0) names[(*count)++] = Bstr(m.name);
        for (const auto& p : m.params)
          if (*count < max) names[(*count)++] = Bstr(p.name);
        return S_OK;
      }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override {
    if (ctx) *ctx = 0;
    if (file) *file = nullptr;
    const TypeData& t = Data();
    // Settled before the help file string is allocated, so an unknown id returns an error with
    // *file still null and nothing for the caller to free.
    const bool known = id == MEMBERID_NIL || std::any_of(t.members.begin(), t.members.end(),
                                                         [&](const TypeMember& m) { return m.id == id; });
    if (known && file) *file = HelpFile();
    if (id == MEMBERID_NIL) {
      if (name) *name = Bstr(t.name);
      if (doc) *doc = Bstr(t.doc);
      return S_OK;
    }
    for (const auto& m : t.members)
      if (m.id == id) {
        if (name) *name = Bstr(m.name);
        if (doc) *doc = Bstr(m.doc);
        return S_OK;
      }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  // The reference is simply the index into this type's implemented list, so it has meaning only
  // when given back to GetRefTypeInfo for the same type.
  HRESULT GetRefTypeOfImplType(UINT index, DWORD* ref) override {
    if (!ref) return E_POINTER;
    if (index >= Data().implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ref = index;
    return S_OK;
  }
  HRESULT GetImplTypeFlags(UINT index, int* flags) override {
    if (!flags) return E_POINTER;
    if (index >= Data().implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = Data().implemented[index].flags;
    return S_OK;
  }
  HRESULT GetRefTypeInfo(DWORD ref, ITypeInfo** out) override;
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;

 private:
  ~TypeInfoImpl();
  const TypeData& Data() const;
  BSTR HelpFile() const;
  std::atomic<long> ref_{0};
  TypeLibImpl* lib_;
  UINT index_;
};

// Type infos read data by reference and index, so its list of types must not change once the
// object exists.
class TypeLibImpl final : public internal::Counted<ITypeLib> {
 public:
  explicit TypeLibImpl(TypeLibData d) : data(std::move(d)) {}
  UINT GetTypeInfoCount() override { return static_cast<UINT>(data.types.size()); }
  // Makes a new object on each call, so two requests for one index give different pointers. The
  // caller receives one reference.
  HRESULT GetTypeInfo(UINT index, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index >= data.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *out = new TypeInfoImpl(this, index);
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (!kind) return E_POINTER;
    if (index >= data.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = data.types[index].kind;
    return S_OK;
  }
  // The first type with the GUID wins if several share it.
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (UINT i = 0; i < data.types.size(); ++i)
      if (data.types[i].guid == guid) return GetTypeInfo(i, out);
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetLibAttr(TLIBATTR** attr) override {
    if (!attr) return E_POINTER;
    *attr = new TLIBATTR{data.libid, data.lcid, SYS_WIN64, data.major, data.minor, 0};
    return S_OK;
  }
  void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }
  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override {
    if (ctx) *ctx = 0;
    if (file) *file = nullptr;
    if (index == -1) {
      if (name) *name = Bstr(data.name);
      if (doc) *doc = Bstr(data.doc);
      if (file && !data.help_file.empty()) *file = Bstr(data.help_file);
      return S_OK;
    }
    // -1 was handled above, so any other negative index is an error. This precedes the allocations
    // so that a failure leaves no strings behind.
    if (index < 0 || static_cast<std::size_t>(index) >= data.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    if (file && !data.help_file.empty()) *file = Bstr(data.help_file);
    if (name) *name = Bstr(data.types[static_cast<std::size_t>(index)].name);
    if (doc) *doc = Bstr(data.types[static_cast<std::size_t>(index)].doc);
    return S_OK;
  }
  TypeLibData data;

 private:
  std::atomic<long> ref_{0};
};

// Holding a reference to the library keeps the data behind index_ valid after the caller has
// released the library itself.
TypeInfoImpl::TypeInfoImpl(TypeLibImpl* lib, UINT index) : lib_(lib), index_(index) {
  lib_->AddRef();
  CountObject(+1);
}
TypeInfoImpl::~TypeInfoImpl() {
  lib_->Release();
  CountObject(-1);
}
ULONG TypeInfoImpl::Release() {
  // The new count is kept in a local because ref_ no longer exists after the delete.
  const long r = --ref_;
  if (r == 0) delete this;
  return static_cast<ULONG>(r);
}
const TypeData& TypeInfoImpl::Data() const { return lib_->data.types[index_]; }
BSTR TypeInfoImpl::HelpFile() const { return lib_->data.help_file.empty() ? nullptr : Bstr(lib_->data.help_file); }
// Searches this library only, so an interface that a coclass takes from another library gives
// TYPE_E_ELEMENTNOTFOUND.
HRESULT TypeInfoImpl::GetRefTypeInfo(DWORD ref, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (ref >= Data().implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
  return lib_->GetTypeInfoOfGuid(Data().implemented[ref].iid, out);
}
HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (lib) {
    lib_->AddRef();
    *lib = lib_;
  }
  if (index) *index = index_;
  return S_OK;
}

// Version parts are written in hexadecimal: 1.10 becomes "1.a". Registration, removal and lookup
// share this function, so their paths agree.
std::wstring VersionKey(REFGUID libid, WORD major, WORD minor) {
  wchar_t v[32];
  std::swprintf(v, 32, L"%x.%x", major, minor);
  return L"TypeLib\\" + GuidToString(libid) + L"\\" + v;
}

// Serves both RegisterTypeLib and UnRegisterTypeLib, so a key added here is also covered on
// removal.
internal::RegistryPlan PlanOf(const TypeLibData& d, const std::wstring& file, const std::wstring& help) {
  internal::RegistryPlan p;
  const std::wstring key = VersionKey(d.libid, d.major, d.minor);
  p.Text(key, L"", d.name);
  p.Key(key + L"\\0");
  p.Text(key + L"\\0\\win64", L"", file);
  p.Text(key + L"\\FLAGS", L"", L"0");
  p.Text(key + L"\\HELPDIR", L"", help);
  for (const auto& t : d.types) {
    // Coclasses, enumerations and the other kinds get no Interface entry.
    if (t.kind != TKIND_DISPATCH && t.kind != TKIND_INTERFACE) continue;
    const std::wstring ik = L"Interface\\" + GuidToString(t.guid);
    p.Text(ik, L"", t.name);
    p.Text(ik + L"\\TypeLib", L"", GuidToString(d.libid));
    wchar_t v[32];
    std::swprintf(v, 32, L"%x.%x", d.major, d.minor);
    p.Text(ik + L"\\TypeLib", L"Version", v);
  }
  return p;
}

}  // namespace

HRESULT CreateTypeLib(const TypeLibData& lib, ITypeLib** out) {
  if (!out) return E_POINTER;
  *out = new TypeLibImpl(lib);
  (*out)->AddRef();
  return S_OK;
}

HRESULT GetRegisteredTypeInfo(REFGUID libid, WORD major, WORD minor, REFGUID type, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadRegTypeLib(libid, major, minor, 0, &lib);
  if (FAILED(hr)) return hr;
  hr = lib->GetTypeInfoOfGuid(type, out);
  // Can be released at once, since the type info in *out holds its own reference to the library.
  lib->Release();
  return hr;
}

}  // namespace platform::com

using namespace platform::com;

/// A module may carry its type library: it exports this function giving the file form's bytes.
using TypeLibDataFn = const unsigned char* (*)(std::size_t* size);

PLATFORM_COM_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out) {
  if (!file || !out) return E_INVALIDARG;
  *out = nullptr;
  const std::string path = platform::ToUtf8(file);
  std::ifstream f(path, std::ios::binary);
  if (!f) return TYPE_E_CANTLOADLIBRARY;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The literal is split because E is a hexadecimal digit: joined up, the escape \x7f would take
  // it in as well.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(),
                                       "\x7f"
                                       "ELF",
                                       4) == 0) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return TYPE_E_CANTLOADLIBRARY;
    auto fn = reinterpret_cast<TypeLibDataFn>(dlsym(h, "TarnwellTypeLibraryData"));
    if (!fn) {
      dlclose(h);
      return TYPE_E_CANTLOADLIBRARY;
    }
    std::size_t n = 0;
    const unsigned char* p = fn(&n);
    // The bytes belong to the loaded module, so they are copied before dlclose may unmap it.
    bytes.assign(p, p + n);
    dlclose(h);
  }
  std::string error;
  auto lib = ReadTypeLibBytes(bytes, &error);
  if (!lib) return TYPE_E_INVDATAREAD;
  return CreateTypeLib(*lib, out);
}

PLATFORM_COM_API HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR file, LPCOLESTR help_dir) {
  // The model is needed, so only this implementation is accepted. A null lib also gives null here
  // and ends in E_INVALIDARG.
  auto* impl = dynamic_cast<TypeLibImpl*>(lib);
  if (!impl || !file) return E_INVALIDARG;
  const HRESULT hr = internal::ApplyPlan(PlanOf(impl->data, file, help_dir ? help_dir : L""));
  return FAILED(hr) ? TYPE_E_REGISTRYACCESS : S_OK;
}

PLATFORM_COM_API HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
  const std::wstring key = VersionKey(libid, major, minor);
  if (!internal::ClassesKeyExists(key)) return TYPE_E_LIBNOTREGISTERED;
  TypeLibData d;
  d.libid = libid;
  d.major = major;
  d.minor = minor;
  // The interfaces it entered come from the library itself, when it can still be read.
  ITypeLib* lib = nullptr;
  // Must run before the removal, since loading depends on the path stored under the keys about to
  // go. If it fails, d.types stays empty and the plan holds just the TypeLib keys.
  if (SUCCEEDED(LoadRegTypeLib(libid, major, minor, 0, &lib))) {
    // Copied before Release, which may destroy the library. The cast holds because LoadRegTypeLib
    // gets its objects from CreateTypeLib.
    d.types = static_cast<TypeLibImpl*>(lib)->data.types;
    lib->Release();
  }
  internal::RemovePlan(PlanOf(d, L"", L""));
  return S_OK;
}

PLATFORM_COM_API HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::wstring file;
  // The version must match exactly: asking for 1.0 does not find a registered 1.1. An empty path
  // counts as not registered.
  if (!ReadClassesString(VersionKey(libid, major, minor) + L"\\0\\win64", L"", &file) || file.empty())
    return TYPE_E_LIBNOTREGISTERED;
  return LoadTypeLib(file.c_str(), out);
}
