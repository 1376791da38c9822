// The import-data panel's runs: the scan of the model (on the worker thread, with every touch of
// the grids, the maps and the toolbar carried out on the UI thread), the import of the checked
// entries with their targets, and the log the core may ask for.
#include <fstream>
#include <optional>

#include "controls/flex_grid.h"
#include "panels/results/import_data/import_data_frame.h"
#include "panels/results/import_data/grid_access.h"
#include "panels/results/import_data/import_data_toolbar.h"
#include "panels/results/import_data/scan_worker.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/grid_model.h"
#include "platform/host/progress_strip.h"

namespace import_data_panel {

namespace {


// What a scan on the worker reads instead of the frame's members, which the UI thread owns.
struct ScanContext {
  // Weak, so a running scan does not keep the flag of a closed frame alive.
  std::weak_ptr<bool> alive;
  // Host and model are shared, so they outlast the frame if it is closed while the worker is still
  // reading them.
  boost::shared_ptr<IZNQUIImportDataFromModel> host;
  boost::shared_ptr<ImportModel> model;
  // Filled by FindItems once the path is known; AddComponentRow uses it for a component without a
  // name.
  std::wstring modelName;
};
// Null except on a worker during its scan. The scan steps test it to learn which thread they are
// on, so one set of methods serves both.
thread_local ScanContext* t_scan = nullptr;

// Thrown on the worker when the frame went while the scan ran; the worker swallows it.
struct FrameGone {};

// Runs fn on the UI thread for a scan on the worker (at once on the UI thread); the frame must
// still be there.
void Ui(const std::function<void()>& fn) {
  ScanContext* scan = t_scan;
  if (!scan) {
    fn();
    return;
  }
  // The frame is checked on the UI thread, right before fn runs there, so it cannot go away
  // between the check and the call. The result is only noted inside the callback and thrown
  // afterwards, so that the exception unwinds the worker's stack. Both the note and the captures
  // by reference need OnUiThread to return only when the call is done.
  bool gone = false;
  OnUiThread([&] {
    const auto alive = scan->alive.lock();
    if (!alive || !*alive) {
      gone = true;
      return;
    }
    fn();
  });
  if (gone) throw FrameGone{};
}


// Does the work of IsKindOffered on a host handed in, so the worker need not read the frame's
// host_.
bool Offered(const boost::shared_ptr<IZNQUIImportDataFromModel>& host, int kind) {
  znq_shared_array<int> kinds;
  if (host) host->GetKinds(kinds);
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// The component itself is not counted: a root with two children, one of which has three, gives 5.
// A null child counts too, and AddComponentRow also advances its counter for one, so the two
// totals meet.
int CountDescendantComponents(const ModelComponentPtr& component) {
  if (!component) return 0;
  znq_shared_array<ModelComponentPtr> children;
  component->GetChildren(children);
  int count = static_cast<int>(children.size());
  for (const auto& child : children) count += CountDescendantComponents(child);
  return count;
}

std::wstring KindName(int kind) { return Text(kind == 0 ? 12104 : kind == 1 ? 32503 : 428); }

// Two key objects can stand for the same item, so IsSame is asked when the pointers differ. A null
// key matches nothing.
bool Contains(const std::vector<ModelItemKeyPtr>& keys, const ModelItemKeyPtr& key) {
  for (const auto& k : keys)
    if (k && key && (k == key || k->IsSame(key))) return true;
  return false;
}


}  // namespace

void CImportDataFromModelFrame::StartScan() {
  if (!host_ || !model_ || Running()) return;
  // Filled here on the UI thread, where the members may be read. The lambda shares it, so it lives
  // until the worker has finished.
  auto context = std::make_shared<ScanContext>();
  context->alive = alive_;
  context->host = host_;
  context->model = model_;
  RunInWorkerThread([this, context] {
    t_scan = context.get();
    try {
      FindItems();
    } catch (...) {
      // Cleared on both ways out, because the context ends with the lambda and the pointer would
      // otherwise outlive it. The exception is passed on to the worker's own handling.
      t_scan = nullptr;
      throw;
    }
    t_scan = nullptr;
  });
}

void CImportDataFromModelFrame::FindItems() {
  // On the worker only the scan's own context is read, never the frame's members.
  std::optional<ScanContext> own;
  // On the UI thread there is no worker context, so one is built from the members; Ui then calls
  // straight through.
  if (!t_scan) own.emplace(ScanContext{alive_, host_, model_, {}});
  ScanContext& scan = t_scan ? *t_scan : *own;
  const auto host = scan.host;
  const auto model = scan.model;
  if (!host || !model) return;
  // From this step on the toolbar reports a run, which together with the worker test keeps the
  // grid's events away while rows and columns are rebuilt.
  Ui([&] {
    DisableCommands();
    ResetDetails();
    if (toolbar_) toolbar_->SetRunning(true);
    // The rows of this scan's predecessors wait to be matched by the rows this scan finds.
    for (auto& [row, data] : rows_) previous_.push_back(data);
    rows_.clear();
    FlexGrid::IFlexGrid* tree = Tree();
    if (!tree) return;
    TrimRows(2);
    tree->SetFixedRows(1);
    tree->SetCols(1);
    tree->SetOutlineCol(0);
    tree->SetOutlineBar(kOutlineBarSimpleLeaf);
    tree->SetMergeRow(0, true);
    tree->SetEditable(gridkit::kEditKeyboardMouse);
    tree->SetExtendLastCol(true);
    tree->SetTextMatrix(0, 0, Text(397).c_str());
    tree->SetTextMatrix(1, 0, Text(32502).c_str());
    // SetCols(1) has dropped the other columns, so their records go as well; pictures of column 0
    // in the two remaining rows are kept.
    for (auto it = pictures_.begin(); it != pictures_.end();) it = it->first.second >= 1 ? pictures_.erase(it) : std::next(it);
    columnKinds_.clear();
    messagesColumn_ = false;
  });
  CZNQString path;
  model->GetPathName(path);
  // Kept twice: the worker reads the copy in its context, and the member is set on the UI thread
  // for everyone else.
  scan.modelName = ModelNameOf(path.str());
  Ui([&] { modelName_ = scan.modelName; });
  boost::shared_ptr<ImportModelRoot> root;
  model->GetRoot(root);
  // Type 1 is served by the flat list of document bodies, type 2 by walking the component tree.
  // Any other type, or a missing root, adds no rows and ends with the notice for an empty result.
  if (root && model->GetDocumentType() == 1) {
    CZNQString group;
    host->GetDocumentBodyGroup(model, group);
    znq_shared_array<boost::shared_ptr<DocumentBodyRef>> refs;
    model->GetDocumentBodies(refs);
    znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
    for (const auto& ref : refs) {
      if (!ref) continue;
      boost::shared_ptr<IZNQUnknown> body;
      ref->GetBody(body);
      if (body) bodies.push_back(body);
    }
    AddBodyRows(bodies, group, 1);
  } else if (root && model->GetDocumentType() == 2) {
    ModelComponentPtr component;
    root->GetRootComponent(component);
    if (component) {
      Ui([&] {
        if (progress_) progress_->SetBarFlag(true);
        // Also clears a stop request left over from an earlier run, which would otherwise end the
        // walk after its first child.
        SetProgress(0);
        SetText(32509);
      });
      int counter = 0;
      const int total = CountDescendantComponents(component);
      // False also after a stop, even when rows were found before it, so the status text below is
      // chosen from the stop flag first.
      const bool found = AddComponentRow(component, 0, total, counter);
      Ui([&] {
        SetProgress(1.0);
        const bool stopped = StopRequested();
        if (!stopped && found) {
          if (!rows_.empty()) SetText(32515);
        } else {
          SetText(stopped ? 32510 : 32511);
        }
      });
    }
  }
  Ui([&] {
    FlexGrid::IFlexGrid* tree = Tree();
    if (!tree) return;
    for (int c = 0; c < tree->GetCols(); ++c) tree->SetColAlignment(c, gridkit::kAlignLeftCenter);
    // The columns are made only after the walk, when it is known which kinds occur at all.
    BuildKindColumns();
    if (rows_.empty()) {
      TrimRows(2);
      tree->SetCols(1);
      tree->SetFixedRows(1);
      tree->SetTextMatrix(1, 0, Text(41018).c_str());
    }
    tree->EnableCellTips(true);
    // Releases the toolbar, while Running goes on reporting the worker until the log below is
    // dealt with.
    if (toolbar_) toolbar_->SetRunning(false);
    ShowDetails(false);
    EnableKindCommands();
    SetProgress(0);
    PutMember(tree, gridkit::member::kWordWrap, 1);
    // Comes after the widths and the word wrap, since both decide how many lines a row needs.
    tree->AutoSize(false, true);
  });
  bool write = false;
  CZNQString logPath;
  host->GetLogFile(write, logPath);
  // The log lists what the scan found, imports it, and lists what is imported by then.
  if (write) Ui([&] { WriteLog(logPath.str()); });
}

// Carries the marks of an earlier scan over to an entry with the same key and kind. The match is
// removed once used, and what finds no match waits in previous_ for a later scan. The ticked state
// taken here lasts only if the toolbar has no inclusion flag for the kind; otherwise
// BuildKindColumns replaces it. Both breaks leave a loop whose iterator the erase has just made
// invalid.
void CImportDataFromModelFrame::TakePrevious(const ModelItemKeyPtr& key, int kind, ImportDataEntry& entry) {
  for (auto it = previous_.begin(); it != previous_.end(); ++it) {
    if (!it->key || !key || !it->key->IsSame(key)) continue;
    auto& entries = it->entries;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
      if (!e->item || KindOf(*e) != kind) continue;
      entry.imported = e->imported;
      entry.checked = e->checked;
      entries.erase(e);
      break;
    }
    if (entries.empty()) {
      previous_.erase(it);
      break;
    }
  }
}

// Adds the component's row before it is known whether the row is needed, because a parent must
// stand above its children in the outline. Children, own entries and bodies follow, and the row is
// taken back when none of them brought data. The result tells the parent whether anything stayed.
bool CImportDataFromModelFrame::AddComponentRow(const ModelComponentPtr& component, int depth, int total, int& counter) {
  std::optional<ScanContext> own;
  if (!t_scan) own.emplace(ScanContext{alive_, host_, model_, modelName_});
  ScanContext& scan = t_scan ? *t_scan : *own;
  const auto& host = scan.host;
  const auto& model = scan.model;
  if (!component || !host || !model) return false;
  CZNQString raw;
  component->GetName(raw);
  std::wstring name = raw.str();
  if (name.empty()) name = scan.modelName;
  // The switch covers this one GetKey call of the root and is turned off right after it, before
  // any child is looked up.
  if (depth == 0) model->SetTopLevelLookup(true);
  const ModelItemKeyPtr key = model->GetKey(component);
  model->SetTopLevelLookup(false);
  if (!key) return false;
  znq_shared_array<ModelComponentPtr> children;
  component->GetChildren(children);
  // Keeps the part after the last slash: sub-1/bolt-3 becomes bolt-3.
  if (const auto slash = name.rfind(L'/'); slash != std::wstring::npos) name.erase(0, slash + 1);
  int row = -1;
  Ui([&] {
    if (FlexGrid::IFlexGrid* tree = Tree()) {
      tree->AddItem(name.c_str());
      row = tree->GetRows() - 1;
      tree->SetSubtotalRow(row, true, static_cast<short>(depth));
    }
  });
  if (row < 0) return false;
  bool anyChild = false;
  for (const auto& child : children) {
    // The call stands on the left of the || on purpose: with anyChild first, the remaining
    // children would be skipped once one had data.
    anyChild = AddComponentRow(child, depth + 1, total, counter) || anyChild;
    ++counter;
    bool stop = false;
    Ui([&] {
      // In double: a fraction of whole numbers would come out 0 and clear the stop request.
      if (total > 0) SetProgress(static_cast<double>(counter) / static_cast<double>(total));
      stop = StopRequested();
    });
    // The callers up the tree see the same request and return as well. Rows found so far stay, but
    // the own entries and bodies of the components on this path are not read.
    if (stop) return false;
  }
  const bool perBody = host->HasPerBodyData(key);
  bool own_entries = false;
  for (int kind = 0; kind < 3; ++kind) {
    if (!Offered(host, kind)) continue;
    ImportDataEntry entry;
    host->GetItemEntry(key, kind, entry);
    // With data per body the material is shown on the body rows, so the component's own material
    // entry is dropped.
    if (kind == import_kind::kMaterial && perBody) entry.item.reset();
    if (!entry.item) continue;
    Ui([&] {
      // Has to come before push_back, which stores a copy. A row gets its place in rows_ only
      // here, so a component without own entries has none, and readers must look rows up with
      // find.
      TakePrevious(key, kind, entry);
      RowData& data = rows_[row];
      data.entries.push_back(entry);
      data.key = key;
    });
    own_entries = true;
  }
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
  component->GetBodies(0, bodies);
  CZNQString group;
  if (perBody) host->GetComponentBodyGroup(key, group);
  const bool bodyRows = AddBodyRows(bodies, group, depth + 1);
  if (!anyChild && !own_entries && !bodyRows) {
    // Children that brought nothing have removed their own rows, so this one is the last in the
    // grid and cutting here loses no other.
    Ui([&] { TrimRows(row); });
    return false;
  }
  Ui([&] { SetCellPicture(children.empty() ? L"IDB_A_BODY" : L"IDB_A_ASSEMBLY", row, 0); });
  return true;
}

// Body rows carry material entries alone. A body without an item or a key gets no row, and the
// result tells whether any body did.
bool CImportDataFromModelFrame::AddBodyRows(const znq_shared_array<boost::shared_ptr<IZNQUnknown>>& bodies,
                                            const CZNQString& group, int level) {
  std::optional<ScanContext> own;
  if (!t_scan) own.emplace(ScanContext{alive_, host_, model_, modelName_});
  ScanContext& scan = t_scan ? *t_scan : *own;
  if (!scan.host || !scan.model) return false;
  bool added = false;
  for (const auto& body : bodies) {
    if (!body) continue;
    ImportDataEntry entry;
    CZNQString text;
    scan.host->GetBodyEntry(body, group, entry, text);
    if (!entry.item) continue;
    const ModelItemKeyPtr key = scan.model->GetKey(QueryZNQInterface<IZNQUnknown>(body));
    if (!key) continue;
    Ui([&] {
      FlexGrid::IFlexGrid* tree = Tree();
      if (!tree) return;
      TakePrevious(key, import_kind::kMaterial, entry);
      tree->AddItem(text.c_str());
      const int row = tree->GetRows() - 1;
      tree->SetSubtotalRow(row, true, static_cast<short>(level));
      RowData& data = rows_[row];
      data.entries.push_back(entry);
      data.key = key;
      SetCellPicture(L"IDB_A_BODY", row, 0);
    });
    added = true;
  }
  return added;
}

// Goes through all rows once per kind and creates the column at the first entry of that kind. The
// order of the cases matters: imported comes before a message, a message before a conflict, and
// only what passes all three can start ticked.
void CImportDataFromModelFrame::BuildKindColumns() {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree) return;
  bool needMessages = false;
  for (int kind = 0; kind < 3; ++kind) {
    int column = -1;
    for (auto& [row, data] : rows_) {
      for (auto& entry : data.entries) {
        if (!entry.item || KindOf(entry) != kind) continue;
        if (column == -1) {
          column = tree->GetCols();
          columnKinds_[column] = kind;
          tree->SetCols(column + 1);
          tree->SetTextMatrix(0, column, KindName(kind).c_str());
        }
        CZNQString text;
        entry.item->GetDisplayText(text);
        tree->SetTextMatrix(row, column, text.c_str());
        entry.item->GetMessage(entry.message);
        // The toolbar's choice replaces whatever the entry brought along, including a tick carried
        // over from an earlier scan.
        if (toolbar_ && toolbar_->HasInclusion(kind)) entry.checked = toolbar_->Included(kind);
        if (entry.imported) {
          // Imported before: the picture stays, the check box does not come back.
          entry.checked = false;
          SetCellPicture(L"IDB_DB_OK", row, column);
        } else if (!entry.message.str().empty()) {
          SetCellPicture(L"IDB_A_IMPORT_FEATURE_ERROR", row, column);
          tree->SetCellProperty(gridkit::kCellForeColor, row, column, row, column, 0);
          // A message of an excluded kind does not bring up the messages column by itself.
          const bool included = !toolbar_ || !toolbar_->HasInclusion(kind) || toolbar_->Included(kind);
          needMessages = needMessages || included;
        } else if (!HasKindConflict(data, kind, false)) {
          tree->SetCellCheckState(row, column, entry.checked ? gridkit::kChecked : gridkit::kUnchecked);
        } else {
          // Kinds that exclude one another each get a box, but none starts ticked: the user picks
          // one.
          tree->SetCellCheckState(row, column, gridkit::kUnchecked);
          entry.checked = false;
        }
      }
    }
    // Waits until all cells of the column are set, because the summary box and the import command
    // are derived from them.
    if (column != -1) OnCheckEdited(-1, column);
  }
  // After the loop, so that the messages stand to the right of every kind column; the widths
  // follow because they count this column too.
  if (needMessages) AddMessagesColumn();
  UpdateColumnWidths();
}

// Looks at the ticked entries of the same kind below the row. Those whose values differ keep their
// own data and are excluded as targets; the others are noted in covered, as row and index, for
// ImportOne to mark once the host has applied the data.
void CImportDataFromModelFrame::CollectImportTargets(int row, znq_shared_array<ModelItemKeyPtr>& targets,
                                                     const boost::shared_ptr<ImportDataItem>& item,
                                                     const ModelItemKeyPtr& rowKey,
                                                     std::vector<std::pair<int, int>>& covered) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree || !item) return;
  int kind = import_kind::kNone;
  item->GetKind(kind);
  znq_shared_array<ImportDataRecord> records;
  item->GetRecords(records);
  const int level = tree->GetRowOutlineLevel(row);
  std::vector<ModelItemKeyPtr> differing;
  // The rows below belong to this one as long as their level is deeper: with levels 1, 2, 3, 2, 1
  // the first row owns the next three.
  for (int r = row + 1; r < tree->GetRows() && tree->GetRowOutlineLevel(r) > level; ++r) {
    const auto found = rows_.find(r);
    if (found == rows_.end()) continue;
    auto& entries = found->second.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ImportDataEntry& entry = entries[i];
      if (!entry.item || !entry.checked || entry.imported || KindOf(entry) != kind) continue;
      znq_shared_array<ImportDataRecord> theirs;
      entry.item->GetRecords(theirs);
      bool differ = false;
      if (theirs.size() == records.size() && records.size() > 1)
        for (std::size_t k = 1; k < records.size(); ++k)
          differ = differ || theirs[k].value.str() != records[k].value.str();
      if (differ)
        differing.push_back(found->second.key);
      else
        covered.emplace_back(r, static_cast<int>(i));
    }
  }
  ModelComponentPtr component;
  if (rowKey) rowKey->GetComponent(component);
  // A row whose key leads to no component collects nothing, and ImportOne then falls back on the
  // row's own key.
  if (component) CollectComponentTargets(component, differing, targets, 0);
}

void CImportDataFromModelFrame::CollectComponentTargets(const ModelComponentPtr& component,
                                                        const std::vector<ModelItemKeyPtr>& differing,
                                                        znq_shared_array<ModelItemKeyPtr>& targets, int depth) {
  if (!component || !model_) return;
  if (depth == 0) model_->SetTopLevelLookup(true);
  const ModelItemKeyPtr key = model_->GetKey(component);
  model_->SetTopLevelLookup(false);
  // Ends the whole branch: below a component with different data neither children nor bodies
  // become targets.
  if (Contains(differing, key)) return;
  // The starting component is not listed itself. If it has no children the list stays empty, and
  // ImportOne uses the row's key instead.
  if (depth > 0 && key) targets.push_back(key);
  znq_shared_array<ModelComponentPtr> children;
  component->GetChildren(children);
  for (const auto& child : children) CollectComponentTargets(child, differing, targets, depth + 1);
  // A component without children is addressed by its own key, so bodies are listed one by one only
  // for a component that has children.
  if (!children.empty()) CollectBodyTargets(component, differing, targets);
}

void CImportDataFromModelFrame::CollectBodyTargets(const ModelComponentPtr& component,
                                                   const std::vector<ModelItemKeyPtr>& differing,
                                                   znq_shared_array<ModelItemKeyPtr>& targets) {
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
  component->GetBodies(0, bodies);
  for (const auto& body : bodies) {
    const ModelItemKeyPtr key = model_->GetKey(QueryZNQInterface<IZNQUnknown>(body));
    if (key && !Contains(differing, key)) targets.push_back(key);
  }
}

bool CImportDataFromModelFrame::ImportOne(int row, ImportDataEntry& entry, int column) {
  const auto found = rows_.find(row);
  if (!host_ || found == rows_.end() || !entry.item) return false;
  const ModelItemKeyPtr rowKey = found->second.key;
  znq_shared_array<ModelItemKeyPtr> targets;
  std::vector<std::pair<int, int>> covered;
  CollectImportTargets(row, targets, entry.item, rowKey, covered);
  if (targets.empty()) targets.push_back(rowKey);
  bool ok = false;
  host_->ImportEntry(entry.item, targets, ok);
  // The box goes in both cases. A failed entry keeps its checked flag, and it is the missing box
  // that stops ImportCheckedItems from trying it again.
  MarkCell(row, column, ok ? L"IDB_DB_OK" : L"IDB_ZNQ_IMPORT_FEATURE_ERROR");
  entry.imported = ok;
  if (!ok) {
    entry.item->GetMessage(entry.message);
    return false;
  }
  entry.checked = false;
  // The entries below that carry the same data took it with this one; only now that it is
  // applied do they count as imported.
  for (const auto& [r, index] : covered) {
    auto& other = rows_[r].entries[static_cast<std::size_t>(index)];
    other.imported = true;
    other.checked = false;
    MarkCell(r, GetKindColumn(KindOf(other)), L"IDB_DB_OK");
  }
  return true;
}

// Runs on the UI thread and handles messages between entries, which is how a stop gets through. It
// makes no Running test of its own, so WriteLog can call it while the scan's worker is still
// there; other callers must test first.
void CImportDataFromModelFrame::ImportCheckedItems() {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!host_ || !tree) return;
  const std::weak_ptr<bool> alive = alive_;
  // The core hears the end of the run even when the panel was closed during it.
  const auto host = host_;
  const auto live = [&alive, &host] {
    const auto a = alive.lock();
    if (a && *a) return true;
    host->EndImport();
    return false;
  };
  DisableCommands();
  if (toolbar_) toolbar_->SetRunning(true);
  SetProgress(0);
  SetText(32516);
  const int rows = tree->GetRows();
  int total = 0;
  // Counts by the same conditions as the loop below, so the fraction does not pass 1. It may end
  // below 1: if the first of five entries covers three others, only two imports run and the last
  // step shows 0.4.
  for (const auto& [r, data] : rows_) {
    if (r < 2 || r >= rows) continue;
    for (const auto& entry : data.entries) {
      const int column = GetKindColumn(KindOf(entry));
      if (entry.item && entry.checked && !entry.imported && column >= 0 &&
          tree->GetCellCheckState(r, column) != gridkit::kCheckNone)
        ++total;
    }
  }
  int done = 0;
  bool failed = false, stopped = false;
  // Goes from top to bottom, so a component comes before its parts and can cover those with the
  // same data; they are then skipped as imported. Rows are fetched anew by number at each step
  // instead of being held across PumpMessages.
  for (int r = 2; r < rows && !stopped; ++r) {
    if (rows_.find(r) == rows_.end()) continue;
    for (std::size_t i = 0; i < rows_[r].entries.size(); ++i) {
      ImportDataEntry& entry = rows_[r].entries[i];
      if (!entry.item || !entry.checked || entry.imported) continue;
      const int column = GetKindColumn(KindOf(entry));
      if (column < 0 || tree->GetCellCheckState(r, column) == gridkit::kCheckNone) continue;
      if (!ImportOne(r, entry, column)) failed = true;
      OnCheckEdited(r, column);
      // OnCheckEdited has just turned the import command on again if other boxes are ticked, so it
      // is switched off once more while the run lasts.
      DisableCommands();
      ++done;
      SetProgress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
      stopped = PumpMessages();
      // Must follow PumpMessages directly: if the frame has gone, tree and all members are out of
      // reach.
      if (!live()) return;
      if (stopped) break;
    }
    if (!stopped) {
      stopped = PumpMessages();
      if (!live()) return;
    }
  }
  // The messages of failed entries are new, so the column is added or refilled, and the widths are
  // shared out again.
  if (failed) {
    AddMessagesColumn();
    UpdateColumnWidths();
  }
  host->EndImport();
  DisableCommands();
  if (toolbar_) toolbar_->SetRunning(false);
  // PumpMessages stands first so that it is called even when stopped is already set; a stop asked
  // for at the very end still counts.
  const bool stop = PumpMessages() || stopped;
  // Does not use live(), because EndImport has been called above and would be called a second
  // time.
  if (const auto a = alive.lock(); !a || !*a) return;
  SetText(stop ? 32518 : 32517);
  // Cell 0, 0 has neither kind nor summary, so this only sets the import command again from the
  // boxes that remain.
  OnCheckEdited(0, 0);
  EnableKindCommands();
  SetProgress(0);
}

void CImportDataFromModelFrame::ImportSingleItem(int row, int column) {
  // Looked up again, as messages were handled while the menu was open. If the entry was imported
  // or refused meanwhile, the result is null and nothing happens.
  ImportDataEntry* entry = EntryOfColumn(row, column, true);
  if (!entry) return;
  ImportOne(row, *entry, column);
  OnCheckEdited(row, column);
}

// With imported set it lists the entries that have been imported, marks from earlier scans
// included; otherwise those ticked and still waiting. Each adds a tab, the column heading, a tab
// and the cell text, all on one line with no break between entries.
void CImportDataFromModelFrame::AppendRecords(std::wstring& out, bool imported) {
  FlexGrid::IFlexGrid* tree = Tree();
  if (!tree) return;
  const int rows = tree->GetRows();
  for (const auto& [r, data] : rows_) {
    if (r < 2 || r >= rows) continue;
    for (const auto& entry : data.entries) {
      if (!entry.item) continue;
      if (imported ? !entry.imported : (!entry.checked || entry.imported)) continue;
      const int c = GetKindColumn(KindOf(entry));
      if (c < 0) continue;
      out += L"\t" + tree->GetText(0, c).str() + L"\t" + tree->GetText(r, c).str();
    }
  }
}

// The file is opened before anything is imported, so a path that cannot be opened ends here with a
// log entry and no import. An existing file is emptied, and binary mode keeps each line break a
// single byte.
void CImportDataFromModelFrame::WriteLog(const std::wstring& path) {
  std::ofstream out(platform::ToUtf8(path), std::ios::binary | std::ios::trunc);
  if (!out) {
    platform::WriteProductLog(platform::kLogFailure, L"Can't open log file: " + path);
    return;
  }
  // UTF-8 throughout: a name outside ASCII neither breaks the stream nor loses what follows.
  std::wstring text = L"finding items:\n";
  AppendRecords(text, false);
  // What was found and checked is imported between the two lists, so the second names it.
  ImportCheckedItems();
  text += L"\nimported items:\n";
  AppendRecords(text, true);
  text += L"\n";
  out << platform::ToUtf8(text);
  out.flush();
}

}  // namespace import_data_panel
