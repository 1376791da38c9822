// IZNQProjectSettings: the platform interface through which modules create and
// fill nodes of the project settings tree (the study module implements it as
// CZNQProjectSettings).
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

/// One node of the project settings tree, as other modules see it.
class IZNQProjectSettings {
 public:
  /// A new empty node owned by the returned pointer.
  virtual boost::shared_ptr<IZNQProjectSettings> CreateSettings() = 0;
  /// Stores a copy of `child` as position 0 of the child list `name`; a null child does nothing.
  virtual void SetSettings(const wchar_t* name, const boost::shared_ptr<IZNQProjectSettings>& child) = 0;
  /// Stores "0" or "1".
  virtual void SetBool(const wchar_t* name, bool value) = 0;
  /// Stores the double with 17 significant digits.
  virtual void SetDouble(const wchar_t* name, double value) = 0;
  /// Stores the decimal text of the int.
  virtual void SetInt(const wchar_t* name, int value) = 0;
  /// Stores the characters as they are.
  virtual void SetString(const wchar_t* name, const CZNQString& value) = 0;
  /// Replaces the child list `name` by copies of the nodes; with any null pointer nothing changes.
  virtual void SetSettingsArray(const wchar_t* name,
                                const znq_shared_array<boost::shared_ptr<IZNQProjectSettings>>& children) = 0;
  /// Replaces the value array `name` by the doubles' texts.
  virtual void SetDoubleArray(const wchar_t* name, const znq_shared_array<double>& values) = 0;
  /// Replaces the value array `name` by the ints' texts.
  virtual void SetIntArray(const wchar_t* name, const znq_shared_array<int>& values) = 0;
  virtual ~IZNQProjectSettings() = default;
};
