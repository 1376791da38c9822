// The import-data-from-model panel: a tree grid of the model's components and bodies that carry
// data (materials, volume sources, PCB definitions) with one check column per data kind, and a
// details grid of the selected cell's data. The scan of the model runs on a worker thread; every
// touch of the grids and of the panel's maps it makes is carried out on the UI thread, and the
// grids' own events are dropped while it runs.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/host/grid_frames.h"
#include "platform/host/import_data.h"

namespace znq_controls {
class IZNQProgressCtrl;
}

namespace import_data_panel {

class CImportDataFromModelToolBar;

/// The panel host's factory entry of the import-data panel.
inline constexpr int kImportDataTabrixEntry = 12;

/// The model name: the file name of the document without folder and extension.
std::wstring ModelNameOf(const std::wstring& path);

class CImportDataFromModelFrame : public CMV2ParametrizedGridFrame<CMVFlexGrid> {
 public:
  struct RowData {
    ModelItemKeyPtr key;
    std::vector<ImportDataEntry> entries;
  };
  using PreviousRow = RowData;

  CImportDataFromModelFrame();
  ~CImportDataFromModelFrame() override;
  void UpdateContent() override;
  bool ShowHelp() override;
  void OnCommand(int id) override;
  /// The tree grid keeps three quarters of the panel's width as the panel changes size.
  void OnLayout(bool flag) override;

  FlexGrid::IFlexGrid* Tree() const { return leftGrid.grid.get(); }
  FlexGrid::IFlexGrid* Details() const { return right.grid.get(); }
  const std::map<int, RowData>& Rows() const { return rows_; }
  const std::wstring& ModelName() const { return modelName_; }
  /// The picture a tree cell shows (its bitmap name; empty when none).
  std::wstring PictureOf(int row, int column) const;
  /// The text the progress strip shows last.
  const std::wstring& StatusText() const { return statusText_; }
  CImportDataFromModelToolBar* Toolbar() const { return toolbar_; }

  void SetCellPicture(const wchar_t* bitmapName, int row, int column);
  int GetColumnKind(int column) const;
  int GetKindColumn(int kind) const;
  bool IsKindOffered(int kind) const;
  static bool HasKindConflict(const RowData& row, int kind, bool counting);
  void OnCheckEdited(int row, int column);
  void ShowDetails(bool selectInHost);
  void ResetDetails();
  void AddMessagesColumn();
  void UpdateColumnWidths();
  /// The details' columns share the grid's width, each widened to show its words whole; the
  /// rows fit their wrapped texts.
  void FitDetails();
  void DisableCommands();
  void EnableKindCommands();
  void SetProgress(double fraction);
  bool PumpMessages();
  void RequestStop();

  // The runs (import_data_runs.cpp).
  /// The scan; on the worker thread (or the UI thread, which then does all of it itself).
  void FindItems();
  void ImportCheckedItems();
  void ImportSingleItem(int row, int column);
  void WriteLog(const std::wstring& path);

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void InitKindInclusion();
  void StartScan();
  /// Starts the scan of a panel that is seen, after the message at hand.
  void ScheduleFirstScan();
  bool Running() const;
  void OnSelChange();
  void OnBeforeEdit(int row, int column, bool& cancel);
  void OnMouseMove(float x, float y);
  void OnContextMenu(POINT screen);
  void AddDetailRow(const ImportDataRecord& record, int level, int kind);
  void AddDetailTitleRow(int row, const std::wstring& text);
  void SetText(int id);
  bool StopRequested() const;
  void TrimRows(int rows);
  /// The cell shows a plain state: no check box, the picture given.
  void MarkCell(int row, int column, const wchar_t* picture);
  ImportDataEntry* EntryOfColumn(int row, int column, bool importable);

  // The scan's steps (import_data_runs.cpp); the model is read on the calling thread, the
  // grids and maps are touched on the UI thread.
  bool AddComponentRow(const ModelComponentPtr& component, int depth, int total, int& counter);
  bool AddBodyRows(const znq_shared_array<boost::shared_ptr<IZNQUnknown>>& bodies, const CZNQString& group, int level);
  void TakePrevious(const ModelItemKeyPtr& key, int kind, ImportDataEntry& entry);
  void BuildKindColumns();
  void CollectImportTargets(int row, znq_shared_array<ModelItemKeyPtr>& targets, const boost::shared_ptr<ImportDataItem>& item,
                            const ModelItemKeyPtr& rowKey, std::vector<std::pair<int, int>>& covered);
  void CollectComponentTargets(const ModelComponentPtr& component, const std::vector<ModelItemKeyPtr>& differing,
                               znq_shared_array<ModelItemKeyPtr>& targets, int depth);
  void CollectBodyTargets(const ModelComponentPtr& component, const std::vector<ModelItemKeyPtr>& differing,
                          znq_shared_array<ModelItemKeyPtr>& targets);
  /// Imports one entry; true when the core applied it.
  bool ImportOne(int row, ImportDataEntry& entry, int column);
  void AppendRecords(std::wstring& out, bool imported);

  boost::shared_ptr<ImportModel> model_;
  std::wstring modelName_;
  std::map<int, RowData> rows_;
  std::map<int, int> columnKinds_;
  std::map<std::pair<int, int>, std::wstring> pictures_;
  /// The cell pictures decoded so far, by resource name (cells show copies of them).
  std::map<std::wstring, HBITMAP> bitmaps_;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  boost::shared_ptr<IZNQUIImportDataFromModel> host_;
  CImportDataFromModelToolBar* toolbar_ = nullptr;
  bool started_ = false;
  bool messagesColumn_ = false;
  std::list<PreviousRow> previous_;
  std::wstring statusText_;
  int laidOutWidth_ = -1;
  bool fittingDetails_ = false;
  bool stop_ = false;  ///< the stop request when there is no progress strip
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void RegisterImportDataTabrixEntry();
void UnregisterImportDataTabrixEntry();

}  // namespace import_data_panel
