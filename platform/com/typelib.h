// A small type-library model: libraries of dispatch interfaces, coclasses and enumerations
// with their members, a binary file form (read as outside input), registration in the classes
// root, and ITypeLib/ITypeInfo faces over it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

struct ITypeLib;

enum TYPEKIND : int {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};
enum SYSKIND : int { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

/// Implemented-type flags of a coclass.
inline constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr int IMPLTYPEFLAG_FSOURCE = 0x2;

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  TYPEKIND typekind;
  WORD cFuncs;  ///< members (methods and properties)
  WORD cVars;   ///< enumeration values
  WORD cImplTypes;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wTypeFlags;
};

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

/// One type of a library (subset: names, DISPIDs and attributes).
struct ITypeInfo : IUnknown {
  static constexpr IID kIid{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  /// Member DISPIDs by name (letter case ignored); DISP_E_UNKNOWNNAME for unknown ones.
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  /// The member's name then its parameters' names; TYPE_E_ELEMENTNOTFOUND for an unknown id.
  virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
  /// MEMBERID_NIL (-1): the type itself.
  virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context,
                                   BSTR* help_file) = 0;
  /// A coclass's implemented type at index (its flags with GetImplTypeFlags).
  virtual HRESULT GetRefTypeOfImplType(UINT index, DWORD* ref) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, int* flags) = 0;
  virtual HRESULT GetRefTypeInfo(DWORD ref, ITypeInfo** out) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
  static constexpr IID kIid{0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** out) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
  /// TYPE_E_ELEMENTNOTFOUND when no type has the GUID.
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) = 0;
  virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;
  /// index -1: the library itself.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context,
                                   BSTR* help_file) = 0;

 protected:
  ~ITypeLib() = default;
};

inline constexpr MEMBERID MEMBERID_NIL = -1;

namespace platform::com {

struct TypeParam {
  std::wstring name;
  VARTYPE vt = VT_VARIANT;
};
/// A method (DISPATCH_METHOD) or property (DISPATCH_PROPERTYGET and/or PUT) of a dispatch type,
/// or a value of an enumeration (kind 0, value in `value`).
struct TypeMember {
  MEMBERID id = 0;
  std::wstring name;
  WORD kind = DISPATCH_METHOD;
  VARTYPE result = VT_EMPTY;
  std::vector<TypeParam> params;
  std::wstring doc;
  LONG value = 0;
};
struct TypeImpl {
  GUID iid{};
  int flags = 0;  ///< IMPLTYPEFLAG_*
};
struct TypeData {
  GUID guid{};
  std::wstring name;
  TYPEKIND kind = TKIND_DISPATCH;
  std::wstring doc;
  std::vector<TypeMember> members;
  std::vector<TypeImpl> implemented;  ///< coclass: its interfaces
};
struct TypeLibData {
  GUID libid{};
  WORD major = 1;
  WORD minor = 0;
  LCID lcid = 0;
  std::wstring name;
  std::wstring doc;
  std::vector<TypeData> types;
  /// The help file the library names for itself and every type and member; empty: none.
  std::wstring help_file;
};

/// The binary file form: "TWTL", a format version, then the library and its types
/// (little-endian, UTF-16LE names) and, from version 2 on, the help file's name. Version 1
/// files (no help file) are still read.
PLATFORM_COM_API std::vector<std::uint8_t> SaveTypeLibBytes(const TypeLibData& lib);
/// Reads the file form. Damaged data gives nothing, with the reason in *error (never a crash:
/// counts and lengths are checked against what is left).
PLATFORM_COM_API std::optional<TypeLibData> ReadTypeLibBytes(std::span<const std::uint8_t> bytes,
                                                             std::string* error);
/// An ITypeLib over a copy of the model.
PLATFORM_COM_API HRESULT CreateTypeLib(const TypeLibData& lib, ITypeLib** out);
/// The type info of one type of a library by GUID, for an object's GetTypeInfo: loads the
/// registered library (LoadRegTypeLib), so it fails with TYPE_E_LIBNOTREGISTERED when the
/// library is not registered.
PLATFORM_COM_API HRESULT GetRegisteredTypeInfo(REFGUID libid, WORD major, WORD minor, REFGUID type,
                                               ITypeInfo** out);

}  // namespace platform::com

/// Reads a type library file (the binary form); TYPE_E_CANTLOADLIBRARY when it cannot be read,
/// TYPE_E_INVDATAREAD when it is damaged.
PLATFORM_COM_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out);
/// Writes TypeLib\{libid}\major.minor (name), its 0\win64 (the file), FLAGS and HELPDIR, and
/// Interface\{iid} entries of its dispatch interfaces below the classes root.
PLATFORM_COM_API HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR file, LPCOLESTR help_dir);
/// Removes what RegisterTypeLib wrote; TYPE_E_LIBNOTREGISTERED when the version is not registered.
PLATFORM_COM_API HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
/// Loads a registered library; TYPE_E_LIBNOTREGISTERED when it is not registered.
PLATFORM_COM_API HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** out);
