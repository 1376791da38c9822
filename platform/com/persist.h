// Persistence of an object's properties: the persistence interfaces, a property bag, and our
// binary property-stream format (what a control saves into a stream and reads back). Readers of
// persisted data treat it as outside input: damage gives a clear failure, never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/stream.h"
#include "platform/com/variant.h"

struct EXCEPINFO;

struct IPersist : IUnknown {
  static constexpr IID kIid{0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

struct IPersistStream : IPersist {
  static constexpr IID kIid{0x00000109, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

 protected:
  ~IPersistStream() = default;
};

struct IPersistStreamInit : IPersist {
  static constexpr IID kIid{0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
  virtual HRESULT InitNew() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

struct IErrorLog : IUnknown {
  static constexpr IID kIid{0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
  virtual HRESULT AddError(LPCOLESTR property, EXCEPINFO* excep) = 0;

 protected:
  ~IErrorLog() = default;
};

/// Named properties, read as the caller asks: Read converts to the type in value->vt unless
/// it is VT_EMPTY. E_INVALIDARG for an unknown name.
struct IPropertyBag : IUnknown {
  static constexpr IID kIid{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IPersist {
  static constexpr IID kIid{0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

namespace platform::com {

/// One persisted property: a name and a value (owned; cleared on destruction).
class PLATFORM_COM_API Property {
 public:
  Property(std::wstring name, const VARIANT& value);
  Property(const Property& o);
  Property& operator=(const Property& o);
  ~Property();
  const std::wstring& name() const { return name_; }
  const VARIANT& value() const { return value_; }
  void set_value(const VARIANT& v);

 private:
  std::wstring name_;
  VARIANT value_;
};

/// Properties in the order they were first set; names compared without regard to case.
class PLATFORM_COM_API PropertyMap {
 public:
  /// Sets (copying value) or replaces a property.
  void Set(std::wstring_view name, const VARIANT& value);
  /// The property's value, or null.
  const VARIANT* Find(std::wstring_view name) const;
  bool Remove(std::wstring_view name);
  const std::vector<Property>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }

 private:
  std::vector<Property> items_;
};

/// Value types the property-stream format carries: EMPTY, NULL, I2, I4, R4, R8, CY, DATE, BSTR,
/// BOOL, I1, UI1, UI2, UI4, I8, UI8, INT, UINT and one-dimensional arrays of UI1, I4, R8 and BSTR.
PLATFORM_COM_API bool IsPersistableType(VARTYPE vt);

/// Writes the properties in the property-stream format: "TWPS", a format version, the count,
/// then per property its UTF-16LE name, its VARTYPE and its value (little-endian throughout).
/// DISP_E_BADVARTYPE for a value the format does not carry.
PLATFORM_COM_API HRESULT SavePropertyStream(const PropertyMap& props, IStream* stream);
PLATFORM_COM_API HRESULT SavePropertyBytes(const PropertyMap& props, std::vector<std::uint8_t>* out);
/// Reads what SavePropertyStream wrote from the stream's position. Damaged data gives
/// STG_E_INVALIDHEADER (not this format or a newer version) or STG_E_DOCFILECORRUPT (truncated,
/// over-long, unknown type, bad text), with the reason in *error; *props is then untouched.
PLATFORM_COM_API HRESULT LoadPropertyStream(IStream* stream, PropertyMap* props, std::string* error);
PLATFORM_COM_API HRESULT LoadPropertyBytes(std::span<const std::uint8_t> bytes, PropertyMap* props,
                                           std::string* error);

/// Reads the persisted properties of a dialog template's hosted control: a JSON object whose
/// members are strings (BSTR), integers (I4, or I8 when large), numbers (R8), booleans (BOOL),
/// null (NULL) or arrays of numbers (R8 array) or strings (BSTR array). Anything else is
/// E_INVALIDARG with the reason in *error.
PLATFORM_COM_API HRESULT PropertiesFromJson(std::string_view json, PropertyMap* props, std::string* error);

/// A property bag over a copy of props; Read converts to the asked type. Writes are kept;
/// WrittenProperties gives them back.
PLATFORM_COM_API HRESULT CreatePropertyBag(const PropertyMap& props, IPropertyBag** out);
/// The properties of a bag made by CreatePropertyBag (E_INVALIDARG for another bag).
PLATFORM_COM_API HRESULT BagProperties(IPropertyBag* bag, PropertyMap* out);

/// Loads props into an object: IPersistPropertyBag when it has it, else IPersistStreamInit
/// with the property stream. E_NOINTERFACE when it persists neither way.
PLATFORM_COM_API HRESULT ApplyProperties(IUnknown* object, const PropertyMap& props);

}  // namespace platform::com
