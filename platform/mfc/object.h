// CObject and run-time classes: each class declared DYNAMIC or DYNCREATE has one
// CRuntimeClass record naming it and its base; DYNCREATE records can make an object by name.
#pragma once

#include <exception>
#include <string>

namespace mfc {

class CObject;
class CArchive;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  unsigned m_wSchema;
  CObject* (*m_pfnCreateObject)();  ///< null: the class cannot be made by name
  CRuntimeClass* (*m_pfnGetBaseClass)();
  CRuntimeClass* m_pNextClass = nullptr;  ///< the module's list of classes

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  /// A class of the current module by name; null when unknown.
  static CRuntimeClass* FromName(const char* name);
  /// A new object of the named class; null when unknown or not creatable.
  static CObject* CreateObject(const char* name);
};

/// Adds a class to the current module's list (from the class's static registration).
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  /// Writes or reads the object's data (classes declared SERIAL override it).
  virtual void Serialize(CArchive& ar) { (void)ar; }
  static CRuntimeClass classCObject;
  static CRuntimeClass* GetThisClass() { return &classCObject; }

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                          \
 public:                                                                     \
  static ::mfc::CRuntimeClass class##class_name;                             \
  static ::mfc::CRuntimeClass* GetThisClass() { return &class##class_name; } \
  ::mfc::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static ::mfc::CObject* CreateObject();

#define MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                          \
  ::mfc::CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                        schema, create, &base_class_name::GetThisClass,    \
                                                        nullptr};                                          \
  static const ::mfc::AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                    \
  ::mfc::CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                      \
  ::mfc::CObject* class_name::CreateObject() { return new class_name; }       \
  MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

/// A class whose objects an archive writes and reads by class name and schema.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                \
  ::mfc::CObject* class_name::CreateObject() { return new class_name; }      \
  MFC_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)

#define DYNAMIC_DOWNCAST(class_name, object) \
  (((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)

/// Base of the layer's exceptions (thrown by value, caught by reference).
class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "CException"; }
};

/// Thrown after the user was told what went wrong (data exchange, validation): nothing more
/// to report.
class CUserException : public CException {
 public:
  const char* what() const noexcept override { return "user exception"; }
};

/// A file or archive could not be read or written as asked.
class CArchiveException : public CException {
 public:
  enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(Cause cause, std::string file = {}) : m_cause(cause), m_strFileName(std::move(file)) {}
  const char* what() const noexcept override { return "archive exception"; }
  Cause m_cause;
  std::string m_strFileName;
};

class CFileException : public CException {
 public:
  explicit CFileException(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

}  // namespace mfc
