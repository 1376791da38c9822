// The columns of one kind of host feature (material conditions, sources, PCBs, two-resistor
// features, LEDs): reading and writing the features, spreading each over the components it
// applies to, the cell texts, editing, removing, and undo; and the information provider that
// lists one feature's parameters in the right grid.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panels/explorer/column_handler.h"

enum FeatureKind : int {
  SolidMaterialConditions = 0,
  VolumeSources = 1,
  SurfaceSources = 2,
  Pcbs = 3,
  TwoResistorFeatures = 4,
  LedFeatures = 5,
};

/// The key that names the template of a kind.
inline constexpr const wchar_t* kTemplateId = L"985921A2-7601-4F67-B237-4210F9ECC52F";

/// Parameter type codes of the host.
namespace param_type {
inline constexpr int kName = 1329, kSourceType = 1076, kMaterial = 1333, kText = 1334, kYesNo = 1335,
                     kNumber = 1336, kTable = 1337, kDefault = 1110;
}

/// Whether values of a parameter type may be zero or negative: -1 must be positive, 0 may be
/// zero but not negative, anything else any sign.
int CanBeLessOrEqualZero(int type);

class InformationProviderFeature;

class ColumnHandlerFeature final : public ColumnHandler, public UndoHandler {
 public:
  struct TableColumn {
    int unit = 0;
    std::vector<double> values;
  };
  struct Parameter {
    bool isText = true;
    bool readOnly = false;
    double value = 0;
    std::wstring text;
    int unit = 0;
    int type = param_type::kDefault;
    std::wstring name;
    bool showInInformation = true;
    bool visibleInLeftGrid = true;
    TableColumn table[2];
    std::vector<Parameter> subParameters;
  };
  struct FeatureFace {
    int key = 0;
    std::wstring bodyId;
    int faceKind = 0;
  };
  struct Feature {
    std::vector<Parameter> parameters;
    std::vector<std::wstring> topolEntities;
    std::vector<FeatureFace> faces;
    int firstVisibleParameter = -1;
    int visibleParameterCount = 0;
    bool fromTemplate = false;
    std::wstring picture;
    bool nameModified = false;
  };
  struct DbMaterial {
    std::wstring name, path;
    std::vector<Parameter> parameters;
  };
  struct CellEntry {
    std::wstring featureKey;
    double weight = 0;
  };
  struct FeatureCell {
    bool ambiguous = false;
    std::vector<CellEntry> entries;
  };

  /// Undo payloads by kind.
  using AddedPayload = std::wstring;                                              // 0
  using ParameterPayload = std::tuple<std::wstring, int, Parameter, bool>;        // 1
  using RemovedPayload = std::tuple<std::wstring, Feature, int, int>;             // 3
  using EntitiesPayload = std::tuple<std::wstring, std::vector<std::wstring>>;    // 4

  ColumnHandlerFeature(ColumnHandlerClient& client, FeatureKind kind);
  ~ColumnHandlerFeature() override;

  // ColumnHandler
  bool Initialize(const wptree& content, const LoadProgress& progress) override;
  void SaveContent(wptree& out) override;
  bool FillCells() override;
  int GetColumnCount() override { return template_.visibleParameterCount; }
  int GetColumnCountConst() const { return template_.visibleParameterCount; }
  bool CanEditCell(int row, int col) override;
  InformationProvider* CreateInformationProvider(int row, int col) override;
  void SetPartner(ColumnHandler* partner) override { partner_ = partner; }
  bool OwnsColumn(int col) override { return Owns(col); }
  bool Owns(int col) const {
    return firstColumn_ >= 0 && col >= firstColumn_ && col < firstColumn_ + GetColumnCountConst();
  }
  int GetFirstColumn() override { return firstColumn_; }
  bool BeforeEdit(int row, int col) override;
  bool SetCellText(const std::wstring& text, int row, int col) override;
  bool ValidateEdit(int row, int col) override;
  bool PasteCellText(const std::wstring& text, int row, int col) override;
  void AfterEdit(int row, int col, bool notifyPartner) override;
  void OnLeaveCell(int row, int col) override;
  void OnEnterCell(int row, int col) override;
  void SetComboText(int, int, const std::wstring& text) override { pendingText_ = text; }
  bool CanCollapseRow(int row, int col) override;
  std::wstring GetCellText(int row, int col) override;
  void EditInHost(int row, int col) override;
  bool CanEditInHost(int, int) override { return kind_ == TwoResistorFeatures || kind_ == LedFeatures; }
  bool CanCopyCell(int, int) override { return kind_ != TwoResistorFeatures && kind_ != LedFeatures; }
  std::wstring GetInsertCommandText(int row, int col) override;
  bool IsCellEmpty(int row, int col) override;
  bool IsCellAmbiguous(int row, int col) override;
  void AddToCell(int row, int col) override;
  void CreateInHost(int row, int col) override;
  bool RemoveFromCell(int row, int col, std::vector<UndoRecord>& undo) override;
  std::vector<std::wstring> GetColumnNames() override;
  std::vector<std::wstring> GetRowTexts(int row) override;
  void CollectColumnIndices(std::unordered_map<std::wstring, int>& out) override;

  // UndoHandler
  bool Undo(const UndoRecord& record) override;
  bool CanUndo(const UndoRecord& record) override;
  /// A parameter's value (not its name) of a handler without a partner changes no assignment:
  /// only the cells that list the feature are written again.
  bool UndoNeedsRefill(const UndoRecord& record) override;
  void RefreshFor(const UndoRecord& record) override;
  bool RefillStaysOwn(const UndoRecord& record) override;
  bool FillOwnCells() override { return FillCells(); }

  // What the information provider and the tests use.
  FeatureKind Kind() const { return kind_; }
  ColumnHandlerClient& Client() { return client_; }
  const std::wstring& MaterialChoices() const { return materialChoices_; }
  const std::map<std::wstring, DbMaterial>& DbMaterials() const { return dbMaterials_; }
  std::map<std::wstring, Feature>& Features() { return features_; }
  Feature& Template() { return template_; }
  /// The template for its key, the stored feature, or an empty feature of nobody.
  Feature* FindFeature(const std::wstring& key);
  bool ApplyText(const std::wstring& text, Feature& feature, const std::wstring& key, Parameter& parameter);
  /// The parameter index the editing rule gives for a column offset; -1 when none.
  int ColumnParameterIndex(const Feature& f, int offset) const;
  bool GetCoverage(int row, int col, double& percent);
  void RefreshCellText(int row, int col);
  const FeatureCell* Cell(int row, int col) const;
  std::wstring DbMaterialName(const std::wstring& key) const;

 private:
  bool ReadFeature(const wptree& node, Feature& f);
  bool ReadParameter(const wptree& node, Parameter& p);
  wptree WriteFeature(const std::wstring& key, const Feature& f) const;
  FeatureCell* MutableCell(int row, int col);
  bool AssignFeature(int col, const std::wstring& key, const Feature& f);
  bool SpreadDown(Component& c, int col, const std::wstring& key, double total);
  bool SpreadUp(Component& c, int col, const std::wstring& key, double w);
  double VolumeOf(const Feature& f) const;
  bool AddFeature(int row, Feature feature);
  bool RemoveFeature(const std::wstring& key, Feature* removed, int* row, int* parentRow);
  bool RemoveComponentFromFeature(const std::wstring& key, const std::wstring& guid, std::vector<std::wstring>* old);
  std::vector<std::wstring> DistinctKeys(int row, int col);
  std::wstring ValueText(const Parameter& p, double weight);
  int DisplayParameterIndex(int offset) const;
  Component* RowComponent(int row) const;
  Component* SurfaceRow(const std::wstring& key, const Feature& f) const;
  /// Writes again the text of every cell that lists the feature.
  void RefreshFeatureTexts(const std::wstring& key);
  std::wstring NewKey(int row) const;

  ColumnHandlerClient& client_;
  int firstColumn_ = -1;
  std::wstring pendingText_;
  std::wstring defaultSuffix_, partialMarker_, countSuffix_, ledInsertText_, twoResistorInsertText_;
  FeatureKind kind_;
  Feature template_;
  std::map<std::wstring, DbMaterial> dbMaterials_;
  std::wstring materialChoices_;
  std::map<std::wstring, Feature> features_;
  std::vector<FeatureCell> cells_;
  std::unique_ptr<InformationProviderFeature> informationProvider_;
  ColumnHandler* partner_ = nullptr;
  Feature nobody_;
  /// The own row of each surface source (rows are told apart by identity, not by name).
  std::map<std::wstring, Component*> surfaceRows_;
};

class InformationProviderFeature final : public InformationProvider {
 public:
  InformationProviderFeature(ColumnHandlerFeature::Feature* feature, std::wstring key, ColumnHandlerFeature* owner,
                             bool templateRow)
      : feature_(feature), key_(std::move(key)), owner_(owner), templateRow_(templateRow) {}
  bool Fill() override;
  bool BeforeEdit(int row, int col) override;
  bool SetValue(const std::wstring& text, int row, int col) override;
  bool Refresh(int row, int col) override;
  std::wstring GetCellText(int row, int col) override;
  bool CanEditInHost() override;
  void EditInHost() override;
  const std::vector<int>& RowParameters() const { return rowParameters_; }

 private:
  /// The parameter a grid row shows, or null (checked against both the rows and the parameters).
  const ColumnHandlerFeature::Parameter* RowParameter(int row) const;
  void AppendDatabaseRow(const ColumnHandlerFeature::Parameter& p, int level);
  int AppendRow(const std::wstring& caption, int level, bool node);

  ColumnHandlerFeature::Feature* feature_;
  std::wstring key_;
  ColumnHandlerFeature* owner_;
  bool templateRow_;
  std::vector<int> rowParameters_;
};
