// The user-parameter logic object (private to the module).
#pragma once

#include <any>
#include <map>
#include <optional>

#include <boost/enable_shared_from_this.hpp>

#include "panels/explorer/user_params/user_params_logic.h"

class ExpressionParser;

namespace user_params_logic {

/// What a column-3 edit changes on a parameter, kept whole so that undo restores the stored
/// value itself (a display text would have to go through the units again).
struct ValueState {
  int kind = 0;
  double value = 0;
  std::wstring expression;
  std::vector<double> table[4];
  std::vector<std::vector<double>> arrays;
  int quantity = 0;
};

struct UndoAction {
  int kind = 0;  ///< 0 added row, 1 cell text, 2 removed parameter, 3 compound count
  std::any data;
};
struct CellUndo {
  std::wstring text;
  int row = 0, col = 0;
  std::optional<ValueState> value;  ///< for the value and quantity columns
};
struct RemovedUndo {
  ParamPtr parameter;
  int row = 0;
};
using UndoEntry = std::vector<UndoAction>;

class CUserParamsLogic : public IUserParamsLogic,
                         public CZNQAPIBaseClass<CUserParamsLogic>,
                         public boost::enable_shared_from_this<CUserParamsLogic> {
 public:
  CUserParamsLogic(const boost::weak_ptr<IUserParamsClientUI>& client, const boost::shared_ptr<IProductStyle>& style);
  ~CUserParamsLogic() override;

  long QueryInterface(boost::any& request) override { return AnswerQuery<IUserParamsLogic, IZNQUnknown>(request); }
  bool InitializeGrid() override;
  boost::shared_ptr<IUserParamsClientUI> GetClientUI() override { return client_.lock(); }
  bool SetParameters(const znq_shared_array<ParamPtr>& parameters, const znq_shared_array<External>& externals) override;
  bool SetExternals(const znq_shared_array<External>& externals) override;
  void CopySelection() override;
  void CopyAll() override;
  void Paste() override;
  bool AddFromContextMenu() override { return AddParameter(); }
  bool RemoveSelected() override;
  bool Undo() override;
  bool AddParameter() override;
  void MarkApplied() override;
  bool SetQuantityTypes(const znq_shared_array<QuantityType>& types) override;
  int Validate(int& row, int& secondRow, std::wstring& name) override;
  void EditSelectedInHost() override;
  void Lock() override;
  void Unlock() override;
  bool UpdateParameter(const ParamPtr& parameter) override;
  znq_shared_array<ParamPtr> GetParameters() override { return znq_shared_array<ParamPtr>(params_); }
  bool CheckQuantities() override;
  void EnableQuantityCheck(bool on) override;
  void ToggleOriginRows(const std::wstring& origin) override;
  void FitColumns() override { FitValueColumns(); }

  // Grid events.
  void OnBeforeEdit(int row, int col, bool& cancel);
  void OnValidateEdit(int row, int col, bool& cancel);
  void OnAfterEdit(int row, int col);
  void OnComboCloseUp(int row, int col);
  void OnCellButtonClick(int row, int col);
  void OnSelectionChanged(int row, int col);
  void OnContextMenu(POINT point);

  // Helpers shared by both halves.
  std::wstring Text(unsigned id) const;
  /// Shows or hides the marker column (the columns are fitted again).
  void SetMarkerColumns(bool markersShown);
  /// Widths of the columns: each as wide as its widest text, header included, in the grid's own
  /// font, and never narrower than its share of the grid's width.
  void FitValueColumns();
  int MarkerPictureSize() const;
  void FillRow(const ParamPtr& p, int row);
  std::wstring GetValueText(const ParamPtr& p);
  void SetValueText(const ParamPtr& p, const std::wstring& text);
  std::wstring ToDisplayExpression(const std::wstring& stored);
  /// False, with the name, when a reference names parameters of several origins.
  bool ToStoredExpression(const std::wstring& shown, std::wstring& stored, std::wstring& ambiguous);
  std::wstring Origin(const ParamPtr& p);

 private:
  FlexGrid::IFlexGrid* Grid();
  void SetMarker(int row, bool on);
  void UpdateCommandStates();
  void WriteRowNumbers();
  void InsertParameter(const ParamPtr& p, int row);
  bool RestoreCell(const CellUndo& undo);
  void PushEntry(UndoEntry entry);
  void RecordCell(int row, int col);
  void PasteCell(const std::wstring& text, int row, int col);
  bool ApplyCell(int row, int col);
  bool ChangeQuantity(int row, int index);
  ValueState Snapshot(const ParamPtr& p);
  void Restore(const ParamPtr& p, const ValueState& s);
  bool ConvertNumber(double& x, int from, int to);
  std::wstring CopyText(int r1, int c1, int r2, int c2);

  boost::weak_ptr<IUserParamsClientUI> client_;
  boost::shared_ptr<IProductStyle> style_;
  HMODULE resources_ = nullptr;
  std::map<unsigned, std::wstring> texts_;
  std::vector<ParamPtr> params_;
  std::vector<External> externals_;
  boost::shared_ptr<IUnitsSystem> units_;
  std::vector<QuantityType> quantityTypes_;
  std::map<int, std::wstring> column7Labels_;
  boost::shared_ptr<ExpressionParser> parser_;
  std::vector<UndoEntry> undo_;
  bool applied_ = false;
  std::size_t appliedDepth_ = 0;
  bool locked_ = false;
  bool quantityCheck_ = false;
  std::vector<bool> marked_;
  bool markersShown_ = false;
  int markerPictureWidth_ = 0;  ///< of the marker pictures set so far (pixels)
  bool filling_ = false;  ///< many cells are being filled: the columns are fitted once after
};

}  // namespace user_params_logic
