// The property grid: the properties of one selected object as a two-column tree table (name,
// value) under a title row and a caption row, groups as collapsible outline rows, numbers in
// the user's units; a short message when there is nothing to show.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/host/grid_frames.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

/// The product's units converter, as the property grid uses it.
class IZNQUIUnitsConverter {
 public:
  virtual ~IZNQUIUnitsConverter() = default;
  /// Op 5: the value of that unit kind as text in the user's units.
  virtual void Format(int unitKind, double value, CZNQString& text) = 0;
};

/// One value of a property: text (0), not shown (1), number (2) or flag (3).
struct PropertyValue {
  int kind = 0;
  int unit = 0;
  std::wstring text;
  double number = 0;
  bool flag = false;
};

/// A property: shown when it has exactly two values (name, value); a group when it has children.
struct PropertyItem {
  znq_shared_array<PropertyValue> values;
  znq_shared_array<PropertyItem> children;
};

/// The look of the title row.
inline constexpr COLORREF kPropertyTitleBackground = RGB(200, 220, 255);

class CPropertyGrid : public CMVFlexGrid {
 public:
  /// Creates the grid window and sets it up for reading: no fixed rows, no editing.
  bool Create(mfc::CWnd* parent);
  void SetUnitsConverter(const boost::shared_ptr<IZNQUIUnitsConverter>& converter) { converter_ = converter; }
  /// The object whose properties the grid shows (a panel gives the host's view service); kept
  /// for the grid's life, empty until set.
  void SetSource(const boost::shared_ptr<IZNQUnknown>& source) { source_ = source; }
  const boost::shared_ptr<IZNQUnknown>& Source() const { return source_; }
  /// Rebuilds the grid from the items; the empty message when there are none.
  void SetupColumns(const znq_shared_array<PropertyItem>& items);
  void ShowEmpty();

 private:
  void AddItems(const znq_shared_array<PropertyItem>& items, int level);
  void SetCell(int row, int column, const PropertyValue& value);
  void TitleRow(int row, const std::wstring& text);
  boost::shared_ptr<IZNQUIUnitsConverter> converter_;
  boost::shared_ptr<IZNQUnknown> source_;
};

extern template class CMV2ParametrizedGridFrame<CPropertyGrid>;
