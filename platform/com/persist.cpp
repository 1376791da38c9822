// Persisted properties: the property map, the property-stream format ("TWPS"), the template
// JSON form, and a property bag over a map.
#include "platform/com/persist.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/internal/byte_reader.h"
#include "platform/com/internal/object.h"
#include "platform/com/internal/util.h"

namespace platform::com {

using internal::EqualsNoCase;

// ---- Property / PropertyMap ----
Property::Property(std::wstring name, const VARIANT& value) : name_(std::move(name)) {
  VariantInit(&value_);
  VariantCopy(&value_, &value);
}
Property::Property(const Property& o) : name_(o.name_) {
  VariantInit(&value_);
  VariantCopy(&value_, &o.value_);
}
Property& Property::operator=(const Property& o) {
  if (this != &o) {
    name_ = o.name_;
    VariantCopy(&value_, &o.value_);
  }
  return *this;
}
Property::~Property() { VariantClear(&value_); }
void Property::set_value(const VARIANT& v) { VariantCopy(&value_, &v); }

void PropertyMap::Set(std::wstring_view name, const VARIANT& value) {
  for (auto& p : items_)
    if (EqualsNoCase(p.name(), name)) {
      p.set_value(value);
      return;
    }
  items_.emplace_back(std::wstring(name), value);
}
const VARIANT* PropertyMap::Find(std::wstring_view name) const {
  for (const auto& p : items_)
    if (EqualsNoCase(p.name(), name)) return &p.value();
  return nullptr;
}
bool PropertyMap::Remove(std::wstring_view name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (EqualsNoCase(it->name(), name)) {
      items_.erase(it);
      return true;
    }
  return false;
}

// ---- the property-stream format ----
namespace {

constexpr char kMagic[4] = {'T', 'W', 'P', 'S'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMaxProperties = 65536;
constexpr std::uint32_t kMaxName = 1024;
constexpr std::uint32_t kMaxText = 16u << 20;  // characters
constexpr std::uint32_t kMaxElements = 16u << 20;

std::size_t ScalarSize(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    default:
      return SIZE_MAX;
  }
}

bool ArrayElementOk(VARTYPE base) {
  return base == VT_UI1 || base == VT_I4 || base == VT_R8 || base == VT_BSTR;
}

class Out {
 public:
  std::vector<std::uint8_t>& b;
  void U16(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Raw(const void* p, std::size_t n) {
    // Values are little-endian in memory here, as in the format.
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  void Text(const wchar_t* s, std::size_t n) {
    const std::string u = platform::ToUtf16LeBytes(std::wstring_view(s, n));
    U32(static_cast<std::uint32_t>(u.size() / 2));
    Raw(u.data(), u.size());
  }
};

using In = internal::ByteReader;

HRESULT WriteValue(Out& o, const VARIANT& v) {
  const VARTYPE vt = v.vt;
  if (!IsPersistableType(vt)) return DISP_E_BADVARTYPE;
  o.U16(vt);
  if (vt & VT_ARRAY) {
    const VARTYPE base = vt & VT_TYPEMASK;
    SAFEARRAY* sa = v.parray;
    if (!sa || SafeArrayGetDim(sa) != 1) return DISP_E_BADVARTYPE;
    LONG lb = 0, ub = -1;
    SafeArrayGetLBound(sa, 1, &lb);
    SafeArrayGetUBound(sa, 1, &ub);
    const std::uint32_t n = static_cast<std::uint32_t>(static_cast<long long>(ub) - lb + 1);
    o.U32(static_cast<std::uint32_t>(lb));
    o.U32(n);
    void* data = nullptr;
    SafeArrayAccessData(sa, &data);
    if (base == VT_BSTR) {
      for (std::uint32_t i = 0; i < n; ++i) {
        BSTR s = static_cast<BSTR*>(data)[i];
        o.Text(s ? s : L"", SysStringLen(s));
      }
    } else {
      o.Raw(data, std::size_t{n} * ScalarSize(base));
    }
    SafeArrayUnaccessData(sa);
    return S_OK;
  }
  if (vt == VT_BSTR) {
    o.Text(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
    return S_OK;
  }
  o.Raw(&v.llVal, ScalarSize(vt));
  return S_OK;
}

bool ReadValue(In& in, VARIANT* v) {
  std::uint16_t vt;
  if (!in.U16(&vt)) return false;
  if (!IsPersistableType(vt)) return in.Fail("a value has a type the format does not carry");
  VariantInit(v);
  if (vt & VT_ARRAY) {
    const VARTYPE base = vt & VT_TYPEMASK;
    std::uint32_t lb, n;
    if (!in.U32(&lb) || !in.U32(&n)) return false;
    if (n > kMaxElements) return in.Fail("an array is longer than allowed");
    // Each element takes at least its size (texts at least their length word).
    const std::size_t least = base == VT_BSTR ? 4 : ScalarSize(base);
    if (!in.Need(std::size_t{n} * least)) return false;
    SAFEARRAY* sa = SafeArrayCreateVector(base, static_cast<LONG>(lb), n);
    if (!sa) return in.Fail("an array cannot be made");
    bool ok = true;
    if (base == VT_BSTR) {
      for (std::uint32_t i = 0; ok && i < n; ++i) {
        std::wstring t;
        ok = in.Text(&t, kMaxText);
        if (ok) static_cast<BSTR*>(sa->pvData)[i] = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
      }
    } else {
      ok = in.Raw(sa->pvData, std::size_t{n} * ScalarSize(base));
    }
    if (!ok) {
      SafeArrayDestroy(sa);
      return false;
    }
    v->vt = vt;
    v->parray = sa;
    return true;
  }
  if (vt == VT_BSTR) {
    std::wstring t;
    if (!in.Text(&t, kMaxText)) return false;
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    return true;
  }
  const std::size_t size = ScalarSize(vt);
  if (size > sizeof v->llVal) return in.Fail("a value has a type the format does not carry");
  if (!in.Raw(&v->llVal, size)) return false;
  if (vt == VT_BOOL && v->boolVal != VARIANT_TRUE && v->boolVal != VARIANT_FALSE)
    return in.Fail("a bool is neither true nor false");
  v->vt = vt;
  return true;
}

}  // namespace

bool IsPersistableType(VARTYPE vt) {
  if (vt & VT_BYREF) return false;
  if (vt & VT_ARRAY) return (vt & ~(VT_ARRAY | VT_TYPEMASK)) == 0 && ArrayElementOk(vt & VT_TYPEMASK);
  return vt == VT_BSTR || ScalarSize(vt) != SIZE_MAX;
}

HRESULT SavePropertyBytes(const PropertyMap& props, std::vector<std::uint8_t>* out) {
  if (!out) return E_POINTER;
  std::vector<std::uint8_t> b;
  Out o{b};
  o.Raw(kMagic, 4);
  o.U16(kVersion);
  o.U32(static_cast<std::uint32_t>(props.size()));
  for (const auto& p : props.items()) {
    o.Text(p.name().data(), p.name().size());
    const HRESULT hr = WriteValue(o, p.value());
    if (FAILED(hr)) return hr;
  }
  *out = std::move(b);
  return S_OK;
}

HRESULT SavePropertyStream(const PropertyMap& props, IStream* stream) {
  if (!stream) return E_POINTER;
  std::vector<std::uint8_t> b;
  HRESULT hr = SavePropertyBytes(props, &b);
  if (FAILED(hr)) return hr;
  // A length word first, so a reader takes exactly this block from a longer stream.
  std::uint8_t len[4];
  for (int i = 0; i < 4; ++i) len[i] = static_cast<std::uint8_t>(b.size() >> (8 * i));
  ULONG w = 0;
  hr = stream->Write(len, 4, &w);
  if (FAILED(hr) || w != 4) return FAILED(hr) ? hr : STG_E_WRITEFAULT;
  hr = stream->Write(b.data(), static_cast<ULONG>(b.size()), &w);
  if (FAILED(hr) || w != b.size()) return FAILED(hr) ? hr : STG_E_WRITEFAULT;
  return S_OK;
}

HRESULT LoadPropertyBytes(std::span<const std::uint8_t> bytes, PropertyMap* props, std::string* error) {
  if (!props) return E_POINTER;
  In in(bytes, "property stream: ", "text", kMaxText);
  auto fail = [&](HRESULT hr) {
    if (error) *error = in.why.empty() ? "property stream: damaged" : in.why;
    return hr;
  };
  if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    in.Fail("not a property stream");
    return fail(STG_E_INVALIDHEADER);
  }
  in.p = 4;
  std::uint16_t version = 0;
  in.U16(&version);
  if (version != kVersion) {
    in.Fail("format version " + std::to_string(version) + " is not known");
    return fail(STG_E_INVALIDHEADER);
  }
  std::uint32_t count;
  if (!in.U32(&count)) return fail(STG_E_DOCFILECORRUPT);
  if (count > kMaxProperties) {
    in.Fail("more properties than allowed");
    return fail(STG_E_DOCFILECORRUPT);
  }
  PropertyMap read;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::wstring name;
    if (!in.Text(&name, kMaxName)) return fail(STG_E_DOCFILECORRUPT);
    if (name.empty()) {
      in.Fail("a property has no name");
      return fail(STG_E_DOCFILECORRUPT);
    }
    VARIANT v;
    if (!ReadValue(in, &v)) return fail(STG_E_DOCFILECORRUPT);
    read.Set(name, v);
    VariantClear(&v);
  }
  if (in.p != bytes.size()) {
    in.Fail("bytes follow the last property");
    return fail(STG_E_DOCFILECORRUPT);
  }
  *props = std::move(read);
  return S_OK;
}

HRESULT LoadPropertyStream(IStream* stream, PropertyMap* props, std::string* error) {
  if (!stream || !props) return E_POINTER;
  std::uint8_t len[4];
  ULONG got = 0;
  HRESULT hr = stream->Read(len, 4, &got);
  if (FAILED(hr)) return hr;
  if (got != 4) {
    if (error) *error = "property stream: it ends too early";
    return STG_E_DOCFILECORRUPT;
  }
  const std::uint32_t n =
      len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<std::uint32_t>(len[3]) << 24);
  if (n > (256u << 20)) {
    if (error) *error = "property stream: longer than allowed";
    return STG_E_DOCFILECORRUPT;
  }
  std::vector<std::uint8_t> b;
  // Read in pieces, so a damaged length cannot make us allocate what the stream does not hold.
  while (b.size() < n) {
    std::uint8_t chunk[65536];
    const ULONG want = static_cast<ULONG>(std::min<std::size_t>(sizeof chunk, n - b.size()));
    hr = stream->Read(chunk, want, &got);
    if (FAILED(hr)) return hr;
    if (got == 0) break;
    b.insert(b.end(), chunk, chunk + got);
  }
  if (b.size() != n) {
    if (error) *error = "property stream: it ends too early";
    return STG_E_DOCFILECORRUPT;
  }
  return LoadPropertyBytes(b, props, error);
}

// ---- JSON (dialog templates) ----
HRESULT PropertiesFromJson(std::string_view json, PropertyMap* props, std::string* error) {
  if (!props) return E_POINTER;
  auto fail = [&](const std::string& why) {
    if (error) *error = "control properties: " + why;
    return E_INVALIDARG;
  };
  if (json.empty()) {
    props->clear();
    return S_OK;
  }
  nlohmann::json j = platform::ParseJson<nlohmann::json>(json, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("not a JSON object");
  PropertyMap out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::wstring name = platform::FromUtf8(it.key());
    if (name.empty()) return fail("a property has no name");
    const auto& v = it.value();
    VARIANT var;
    VariantInit(&var);
    if (v.is_string()) {
      const std::wstring s = platform::FromUtf8(v.get<std::string>());
      var.vt = VT_BSTR;
      var.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    } else if (v.is_boolean()) {
      var.vt = VT_BOOL;
      var.boolVal = v.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (v.is_number_integer()) {
      const long long n =
          v.is_number_unsigned() && v.get<unsigned long long>() > LLONG_MAX ? LLONG_MAX : v.get<long long>();
      if (v.is_number_unsigned() && v.get<unsigned long long>() > LLONG_MAX)
        return fail("\"" + it.key() + "\" is too large");
      if (n >= INT32_MIN && n <= INT32_MAX) {
        var.vt = VT_I4;
        var.lVal = static_cast<LONG>(n);
      } else {
        var.vt = VT_I8;
        var.llVal = n;
      }
    } else if (v.is_number_float()) {
      var.vt = VT_R8;
      var.dblVal = v.get<double>();
    } else if (v.is_null()) {
      var.vt = VT_NULL;
    } else if (v.is_array()) {
      bool all_num = true, all_str = true;
      for (const auto& e : v) {
        all_num = all_num && e.is_number();
        all_str = all_str && e.is_string();
      }
      if (!v.empty() && !all_num && !all_str) return fail("\"" + it.key() + "\" mixes kinds in its array");
      if (v.size() > kMaxElements) return fail("\"" + it.key() + "\" is too long");
      SAFEARRAY* sa = SafeArrayCreateVector(all_num ? VT_R8 : VT_BSTR, 0, static_cast<ULONG>(v.size()));
      if (!sa) return fail("an array cannot be made");
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (all_num) {
          static_cast<double*>(sa->pvData)[i] = v[i].get<double>();
        } else {
          const std::wstring s = platform::FromUtf8(v[i].get<std::string>());
          static_cast<BSTR*>(sa->pvData)[i] = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        }
      }
      var.vt = VT_ARRAY | (all_num ? VT_R8 : VT_BSTR);
      var.parray = sa;
    } else {
      return fail("\"" + it.key() + "\" is an object, which a property cannot hold");
    }
    out.Set(name, var);
    VariantClear(&var);
  }
  *props = std::move(out);
  return S_OK;
}

// ---- the property bag ----
namespace {

class Bag final : public internal::Counted<IPropertyBag> {
 public:
  explicit Bag(PropertyMap props) : props_(std::move(props)) {}
  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (!name || !value) return E_POINTER;
    const VARIANT* v = props_.Find(name);
    if (!v) return E_INVALIDARG;
    const VARTYPE want = value->vt;
    if (want == VT_EMPTY || want == v->vt) {
      VariantInit(value);
      return VariantCopy(value, v);
    }
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = VariantChangeType(&out, v, 0, want);
    if (FAILED(hr)) return hr;
    *value = out;
    return S_OK;
  }
  HRESULT Write(LPCOLESTR name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    props_.Set(name, *value);
    return S_OK;
  }
  const PropertyMap& props() const { return props_; }

 private:
  PropertyMap props_;
};

}  // namespace

HRESULT CreatePropertyBag(const PropertyMap& props, IPropertyBag** out) {
  if (!out) return E_POINTER;
  *out = new Bag(props);
  (*out)->AddRef();
  return S_OK;
}

HRESULT BagProperties(IPropertyBag* bag, PropertyMap* out) {
  auto* b = dynamic_cast<Bag*>(bag);
  if (!b || !out) return E_INVALIDARG;
  *out = b->props();
  return S_OK;
}

HRESULT ApplyProperties(IUnknown* object, const PropertyMap& props) {
  if (!object) return E_POINTER;
  IPersistPropertyBag* ppb = nullptr;
  if (SUCCEEDED(object->QueryInterface(IPersistPropertyBag::kIid, reinterpret_cast<void**>(&ppb)))) {
    IPropertyBag* bag = nullptr;
    CreatePropertyBag(props, &bag);
    const HRESULT hr = ppb->Load(bag, nullptr);
    bag->Release();
    ppb->Release();
    return hr;
  }
  IPersistStreamInit* psi = nullptr;
  if (SUCCEEDED(object->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&psi)))) {
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    HRESULT hr = SavePropertyStream(props, s);
    if (SUCCEEDED(hr)) {
      LARGE_INTEGER zero{};
      s->Seek(zero, STREAM_SEEK_SET, nullptr);
      hr = psi->Load(s);
    }
    s->Release();
    psi->Release();
    return hr;
  }
  return E_NOINTERFACE;
}

}  // namespace platform::com
