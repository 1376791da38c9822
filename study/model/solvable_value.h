// Values of goals, result summary items and response-surface parameters in one scenario:
// a value, a solved state and the keys under which both are stored.
#pragma once

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/znq/znq_string.h"

class CResultSummaryItem;

/// Status and text of a value as the scenario table shows it (status 0: solved).
struct VaristadGoalValue {
  int status = 1;
  CZNQString text;
};

/// The solved state of a value: 0 not solved, 1 solved, other values: present.
using value_status = int;

/// A value of T with its solved state.
template <class T>
class CSolvableValue {
 public:
  virtual ~CSolvableValue() = default;
  virtual VaristadGoalValue GetText() const = 0;

  const wchar_t* const valueKey = L"Value";
  const wchar_t* const stateKey = L"Solved";
  T value{};
  value_status state = 0;
};

/// A result summary item's text value in one scenario.
class CResultSummaryItemValue : public CSolvableValue<CZNQString> {
 public:
  explicit CResultSummaryItemValue(const boost::shared_ptr<CResultSummaryItem>& item) : m_item(item) {}
  /// The stored text while the item exists and a value is present, else "?".
  VaristadGoalValue GetText() const override;
  /// The item while it exists; empty once it is gone.
  boost::shared_ptr<CResultSummaryItem> GetItem() const { return m_item.lock(); }

 private:
  boost::weak_ptr<CResultSummaryItem> m_item;
};
