// The user-parameter table's logic: the model and controller behind a user-parameters panel.
// The panel implements IUserParamsClientUI and hands out its grid; the logic fills the grid,
// applies every edit to the host's parameter objects, keeps the undo history, resolves
// references in expressions and validates the table before the panel hands it back.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

namespace FlexGrid {
class IFlexGrid;
}

// The user parameters' own interface (the ROM panels' parameter interface has the same name).
namespace user_params {
/// One user parameter as the host keeps it.
class IZNQUIExcelParam {
 public:
  virtual ~IZNQUIExcelParam() = default;
  virtual void GetValue(double& value) = 0;
  virtual void GetQuantity(int& quantity) = 0;
  /// The value set of a table-like parameter; the second array holds the numbers in its quantity.
  virtual void GetTable(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c, std::vector<double>& d) = 0;
  virtual std::wstring GetExpression() = 0;
  virtual std::wstring GetId() = 0;
  virtual std::wstring GetDisplayName() = 0;
  virtual void SetValue(double value) = 0;
  /// 0 without a physical quantity.
  virtual int GetQuantityFlag() = 0;
  /// 0 number, 7 expression, table-like and array-like kinds (see user_params_logic.cpp).
  virtual int GetKind() = 0;
  virtual void SetExpression(const std::wstring& text) = 0;
  virtual void SetTable(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                        const std::vector<double>& d) = 0;
  virtual void SetKind(int kind) = 0;
  virtual void SetArrays(const std::vector<std::vector<double>>& arrays) = 0;
  virtual void GetArrays(std::vector<std::vector<double>>& arrays) = 0;
  virtual void SetQuantity(int quantity) = 0;
  virtual void SetName(const std::wstring& name) = 0;
  virtual bool IsVisibleInRootAssembly() = 0;
  virtual void SetVisibleInRootAssembly(bool visible) = 0;
};
}  // namespace user_params
using ParamPtr = boost::shared_ptr<user_params::IZNQUIExcelParam>;

/// The host's units system: the units text of a quantity in the current system.
class IUnitsSystem {
 public:
  virtual ~IUnitsSystem() = default;
  virtual std::wstring UnitsText(int quantity) = 0;
};

namespace user_params_logic {

/// The CAD look the marker icons are drawn for: the look's number and the icon size in pixels.
class IProductStyle {
 public:
  virtual ~IProductStyle() = default;
  virtual int GetCadType() = 0;
  virtual int GetIconSize() = 0;
};

class IUserParamsClientUI : public IZNQUnknown {
 public:
  struct MenuCommand {
    std::wstring text;
    std::wstring bitmap;
  };
  virtual FlexGrid::IFlexGrid* GetGrid() = 0;
  virtual void GetResourceFolder(std::wstring& folder) = 0;
  virtual boost::shared_ptr<IUnitsSystem> GetUnitsSystem() = 0;
  virtual void GetClipboardText(std::wstring& text) = 0;
  virtual void ClearClipboard() = 0;
  virtual void EnableUndo(bool) = 0;
  virtual void EnableRemove(bool) = 0;
  virtual void EnableApply(bool) = 0;
  virtual void EnableCopy(bool) = 0;
  virtual void EnableAdd(bool) = 0;
  virtual void EnablePaste(bool) = 0;
  /// Converts a value text between stored units and the display units of the quantity. May be
  /// called from several threads at once (the conversion of array values runs in parallel).
  virtual bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>& units, const std::wstring& in, int quantity,
                                bool toDisplay, std::wstring& out) = 0;
  virtual bool IsNameTaken(const std::wstring& id, const std::wstring& name) = 0;
  virtual void GetItemName(std::wstring& origin, const ParamPtr& parameter) = 0;
  virtual bool IsProtected(const ParamPtr& parameter) = 0;
  virtual int ShowContextMenu(POINT point, const znq_shared_array<MenuCommand>& items) = 0;
  virtual bool CopyToClipboard(const std::wstring& text) = 0;
  virtual void EnableEditInHost(bool) = 0;
  virtual void EditInHost(const ParamPtr& parameter) = 0;
  virtual void CreateParameter(ParamPtr& parameter) = 0;
  virtual int GetDerivedQuantity(const ParamPtr& parameter, bool& known) = 0;
  virtual void RefreshOriginFilter() = 0;
  /// A message for the user (a refused edit, a refused quantity change).
  virtual void ShowMessage(const std::wstring& text) = 0;
};

class IUserParamsLogic : public IZNQUnknown {
 public:
  /// A project item other than a user parameter that expressions may reference.
  struct External {
    std::wstring identifier;
    std::wstring name;
  };
  struct QuantityType {
    std::wstring name;
    int id = 0;
  };
  virtual bool InitializeGrid() = 0;
  virtual boost::shared_ptr<IUserParamsClientUI> GetClientUI() = 0;
  virtual bool SetParameters(const znq_shared_array<ParamPtr>& parameters, const znq_shared_array<External>& externals) = 0;
  virtual bool SetExternals(const znq_shared_array<External>& externals) = 0;
  virtual void CopySelection() = 0;
  virtual void CopyAll() = 0;
  virtual void Paste() = 0;
  virtual bool AddFromContextMenu() = 0;
  virtual bool RemoveSelected() = 0;
  virtual bool Undo() = 0;
  virtual bool AddParameter() = 0;
  virtual void MarkApplied() = 0;
  virtual bool SetQuantityTypes(const znq_shared_array<QuantityType>& types) = 0;
  /// 0 valid; 1 no name (row); 2 no value (row); 3 a name twice in one origin (row, second
  /// row); 4 an expression that does not parse (row); 5 a name the host uses (row, name); 6 a
  /// quantity differs from the derived one. (A reference to a name that several origins share
  /// is refused when it is typed or pasted: stored expressions name parameters by identity.)
  virtual int Validate(int& row, int& secondRow, std::wstring& name) = 0;
  virtual void EditSelectedInHost() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool UpdateParameter(const ParamPtr& parameter) = 0;
  virtual znq_shared_array<ParamPtr> GetParameters() = 0;
  virtual bool CheckQuantities() = 0;
  virtual void EnableQuantityCheck(bool on) = 0;
  virtual void ToggleOriginRows(const std::wstring& origin) = 0;
  /// Fits the columns to their texts and the grid's width again (after the grid was resized).
  virtual void FitColumns() = 0;
};

/// The logic; empty when the client has gone or has no grid.
boost::shared_ptr<IUserParamsLogic> CreateUserParamsLogic(const boost::weak_ptr<IUserParamsClientUI>& client,
                                                          const boost::shared_ptr<IProductStyle>& style);

/// "%.17g" of a value, with inf, -inf and nan for the values that are no numbers.
std::wstring FormatNumber(double value);
/// The whole text as a number; false when any of it is not.
bool ParseWholeNumber(const std::wstring& text, double& value);

}  // namespace user_params_logic
