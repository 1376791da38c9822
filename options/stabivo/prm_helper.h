// The parameter customisation helper: keeps the two parameter lists and the viewer filter a
// parameter list is customised with, shows the parameter viewer with that filter and the
// product's options, and hands the filter and the lists back.
#pragma once

#include <cstdint>

#include "platform/core/calculation_control.h"
#include "platform/core/core_interfaces.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace stabivo {

/// One parameter entry of a parameter list.
struct ParameterEntry {
  CZNQString guid;
  CZNQString name;
  bool operator==(const ParameterEntry&) const = default;
};

/// The parameter viewer's filter record: four lists and plain fields, copied as a whole.
struct ViewerFilter {
  znq_shared_array<CZNQString> parameters;
  znq_shared_array<CZNQString> substances;
  znq_shared_array<CZNQString> components;
  znq_shared_array<CZNQString> groups;
  bool showHidden = false;
  bool fluidOnly = false;
  std::int32_t mode = 0;
};

/// The product options the viewer is given: seven flags and a 32-bit integer.
struct ViewerProductOptions {
  bool flags[7] = {false, false, false, false, false, false, false};
  std::int32_t value = 0;
};

/// The parameter viewer (the product core's).
class IZNQViewer {
 public:
  virtual ~IZNQViewer() = default;
  virtual void SetFilter(const ViewerFilter& filter) = 0;
  virtual void SetProductOptions(const ViewerProductOptions& options) = 0;
  /// 0 when shown; `argument` receives what the viewer produces.
  virtual long Show(void* argument) = 0;
};

/// Where the helper gets its viewer from (replaceable for tests). The default viewer's Show
/// takes a `std::shared_ptr<platform::core::IZNQParameterList>*` and puts the open project's
/// catalogue there; null restores the default.
using ViewerFactory = boost::shared_ptr<IZNQViewer> (*)(bool);
void SetViewerFactory(ViewerFactory factory);

class IZNQCustomizePrmDlgHelper : public virtual IZNQUnknown {
 public:
  virtual void SetParameterLists(const znq_shared_array<ParameterEntry>& first,
                                 const znq_shared_array<ParameterEntry>& second) = 0;
  virtual bool ShowViewer(void* argument) = 0;
  virtual bool GetFilter(ViewerFilter& filter) = 0;
  /// Always 2.
  virtual long Reserved() { return znq_result::not_supported; }
};

class CCustomizePrmDlgHelper : public CZNQAPIBaseClass<CCustomizePrmDlgHelper>,
                               public boost::enable_shared_from_this<CCustomizePrmDlgHelper>,
                               public IZNQCustomizePrmDlgHelper {
 public:
  void SetParameterLists(const znq_shared_array<ParameterEntry>& first,
                         const znq_shared_array<ParameterEntry>& second) override;
  /// False without a viewer, before Initialize, or when the viewer's show does not answer 0.
  bool ShowViewer(void* argument) override;
  /// False (output untouched) before Initialize.
  bool GetFilter(ViewerFilter& filter) override;
  /// False when either list is empty.
  bool GetParameterLists(znq_shared_array<ParameterEntry>& first, znq_shared_array<ParameterEntry>& second);
  /// Gives the viewer the product options of the project (all false and 0 without one) and
  /// keeps the filter.
  void Initialize(const std::shared_ptr<platform::core::IZNQGUIProject>& project, const ViewerFilter& filter);
  /// The viewer, made at the first call.
  boost::shared_ptr<IZNQViewer> GetViewer();
  /// The options given to the viewer at the last Initialize.
  const ViewerProductOptions& productOptions() const { return options_; }
  /// 3 (logged) instead of throwing when the helper is not owned by a shared pointer.
  long QueryInterface(boost::any& request) override;
  /// Reads the project's stored filter through the service's parameter source and its parameter
  /// set into `filter`; the set's answer, false without a service, source or set. The helper's
  /// own state plays no part.
  static bool ReadProjectFilter(const std::shared_ptr<platform::core::IZNQParameterService>& service,
                                ViewerFilter& filter);

 private:
  znq_shared_array<ParameterEntry> firstList_;
  znq_shared_array<ParameterEntry> secondList_;
  ViewerFilter filter_;
  bool initialized_ = false;
  boost::shared_ptr<IZNQViewer> viewer_;
  ViewerProductOptions options_;
};

}  // namespace stabivo
