/*
 * Builds the two panes and the rows they share, then keeps those rows in step with the plot.
 * Window creation makes the splitter, the tree and the timeline first, since each item is handed
 * both views, and then creates the items and loads their key frames. Loading and later reports use
 * the same lookup, which turns a point's kind and name into an item. The items belong to items_;
 * the two maps and the three named pointers only refer to them, so they must be cleared together
 * when the window is destroyed.
 */
#include "animation/def_frame.h"

#include "animation/anim_frame.h"
#include "animation/motiqa_app.h"

namespace motiqa {

// Returns string literals, which the caller must not free. An unknown code gives an empty string
// rather than null, so the result can be passed on without a test.
const wchar_t* FeatureTypeBitmap(int type) {
  switch (type) {
    case 79: return L"IDB_DB_CUTPLOT";
    case 81: return L"IDB_DB_SURFPLOT";
    case 83: return L"IDB_DB_XY";
    case 85: return L"IDB_DB_REPORT";
    case 87: return L"IDB_DB_ISOSURF";
    case 89: return L"IDB_DB_FLOWPATH";
    case 91: return L"IDB_DB_SURFRES";
    case 93: return L"IDB_DB_POINTPARAM";
    case 95: return L"IDB_DB_MESHPOST";
    case 99: return L"IDB_DB_VOLRES";
    case 101: return L"IDB_DB_WALLTREF";
    case 102: return L"IDB_DB_GOALPOST";
    case 106: return L"IDB_DB_PARTICLESTUDY";
    case 107: return L"IDB_DB_PS_INJECTION";
    case 109: return L"IDB_DB_ANIMATION";
    case 120: return L"IDB_DB_PS_WALLCOND";
    case 151: return L"IDB_DB_RESULTS_EXPORT";
    case 153: return L"IDB_DB_RAYPLOT";
    case 161: return L"IDB_DB_NOISE_PREDICTION";
    case 163: return L"IDB_DB_FLUX_BALANCE";
    case 176: return L"IDB_DB_ADVANCED_PCB";
    case 178: return L"IDB_DB_BASIC_MESH_COLOR";
    case 204:
    case 217: return L"IDB_DB_FREQUENCY_TABLE";
    case 212: return L"IDB_DB_SCENE";
    case 218: return L"IDB_DB_NEAR_AND_FAR_FIELD";
    case 222: return L"IDB_DB_POST_TEMPLATE";
    case 234: return L"IDB_DB_IGBT";
    case 239: return L"IDB_DB_CLOSE_THIN_SLOTS";
    case 241: return L"IDB_DB_LINK_PARAMETERS";
    default: return L"";
  }
}

// A null plot is accepted here, but OnCreateClient uses plot_ without a test, so a plot is
// required before the window is created.
CAnimationDefinitionFrame::CAnimationDefinitionFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot)
    : plot_(plot), doc_(plot ? plot->GetDocument() : nullptr) {}

// Deletes what is left when no window was ever created; after WM_DESTROY the list is already
// empty.
CAnimationDefinitionFrame::~CAnimationDefinitionFrame() {
  for (CAnimationItem* item : items_) delete item;
  items_.clear();
}

// The frame frees itself after its window's last message, so it must be allocated with new.
void CAnimationDefinitionFrame::PostNcDestroy() { delete this; }

// The new item belongs to items_, whose order is the order of creation. Text is what the row
// shows, while name identifies the object; for components and features the two can differ.
CAnimationItem* CAnimationDefinitionFrame::MakeItem(int kind, const mfc::CString& text, const wchar_t* bitmap,
                                                    const wchar_t* overlay, const mfc::CString& name) {
  auto* item = new CAnimationItem(plot_, treeFrame_ ? treeFrame_->GetTreeView() : nullptr, timeline_, kind, text, bitmap,
                                  overlay, name);
  items_.push_back(item);
  return item;
}

// Points are routed by their own kind and name, so an item must be stored in its member or map
// before its points are loaded. Null points and points without an item are skipped.
void CAnimationDefinitionFrame::Load(CAnimationItem*, const IZNQAnimationPlot::PointList& points) {
  for (const auto& cp : points)
    if (cp)
      if (CAnimationItem* item = ItemForControlPoint(cp)) item->AddControlPoint(cp);
}

BOOL CAnimationDefinitionFrame::OnCreateClient(CREATESTRUCTW*, mfc::CCreateContext*) {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  if (!splitter_.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, mfc::AFX_IDW_PANE_FIRST)) return FALSE;
  // The tree starts with a quarter of the width: a frame 1000 pixels wide gives 250 and 750.
  splitter_.SetColumnInfo(0, width / 4, 0);
  splitter_.SetColumnInfo(1, width * 3 / 4, 0);
  treeFrame_ = new CAnimationTreeFrame;
  treeFrame_->SetDefinitionFrame(this);
  treeFrame_->SetAnimationPlot(plot_);
  // Frame creation takes no child id, so the id of cell (0, 0) is set right afterwards; the
  // splitter finds its panes by these ids.
  if (!treeFrame_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                          RECT{0, 0, width / 4, client.bottom}, &splitter_, nullptr, 0, nullptr)) {
    treeFrame_ = nullptr;
    return FALSE;
  }
  ::SetWindowLongPtrW(treeFrame_->m_hWnd, GWLP_ID, splitter_.IdFromRowCol(0, 0));
  if (treeFrame_->GetTreeView()) treeFrame_->GetTreeView()->SetAnimationPlot(plot_);
  timeline_ = new CAnimationCPView;
  // The timeline gets the id of the second cell directly at creation.
  if (!timeline_->CreateView(RECT{width / 4, 0, width, client.bottom}, &splitter_,
                             static_cast<UINT>(splitter_.IdFromRowCol(0, 1)))) {
    delete timeline_;
    timeline_ = nullptr;
    return FALSE;
  }
  // Must follow CreateView, because this call creates the zoom buttons as children of the
  // timeline's window.
  timeline_->SetAnimationPlot(plot_);
  const mfc::CString name = plot_->GetName().c_str();
  root_ = MakeItem(kRoot, name, L"IDB_DB_ANIMATION", nullptr, name);
  Load(root_, plot_->GetRootPoints());
  auto top = plot_->GetTopComponent();
  const mfc::CString topName = top ? top->GetDisplayName().c_str() : L"";
  const bool assembly = top && !top->GetChildren().empty();
  model_ = MakeItem(kModel, topName, assembly ? L"IDB_A_ASSEMBLY" : L"IDB_A_PART",
                    plot_->IsModelLocked() ? L"IDB_A_ICON_LOCK" : nullptr, topName);
  Load(model_, plot_->GetModelPoints());
  // The top component is already shown as the model row, so only its children are walked.
  if (top)
    for (const auto& child : top->GetChildren()) ComponentStep(child);
  const mfc::CString resultsTitle = LoadModuleString(223);
  results_ = MakeItem(kResults, resultsTitle, L"IDB_DB_POST", nullptr, resultsTitle);
  Load(results_, plot_->GetResultsPoints());
  struct Group {
    int type;
    UINT title;
  };
  // The array fixes the order of the groups. Type 107 has title 0 because its heading is the
  // particle study's name instead of a resource string.
  for (const Group& g : {Group{176, 47615}, Group{79, 225}, Group{81, 227}, Group{87, 228}, Group{89, 229}, Group{107, 0},
                         Group{83, 298}, Group{102, 299}, Group{161, 23002}}) {
    if (g.type == 107) {
      const CZNQString study = doc_ ? doc_->GetParticleStudyName() : CZNQString();
      // Without a study name the group is left out altogether.
      if (!study.str().empty()) FeatureGroupStep(g.type, study.c_str());
      continue;
    }
    FeatureGroupStep(g.type, LoadModuleString(g.title));
  }
  // The tree is rebuilt once, after the last item is made, and rows are expanded only then.
  treeFrame_->RebuildTree();
  root_->Expand(false);
  results_->Expand(true);
  LayoutPanes();
  return TRUE;
}

// Adds a component's row before those of its children, so the rows come out depth first. The map
// key is the internal name, not the display name, because that is what a control point reports.
void CAnimationDefinitionFrame::ComponentStep(const boost::shared_ptr<IZNQAnimComponent>& component) {
  const CZNQString name = component->GetName();
  // A component the animation leaves out takes its whole subtree with it.
  if (plot_->GetComponentState(name) == 0) return;
  const bool assembly = !component->GetChildren().empty();
  CAnimationItem* item = MakeItem(kComponent, component->GetDisplayName().c_str(),
                                  assembly ? L"IDB_A_ASSEMBLY" : L"IDB_A_PART", nullptr, name.c_str());
  components_[name.str()] = item;
  Load(item, plot_->GetComponentPoints(name));
  for (const auto& child : component->GetChildren()) ComponentStep(child);
}

// Makes a heading row and one row per feature, or nothing at all when the document has no feature
// of this type. The heading is not entered in features_, so no key frame is routed to it.
void CAnimationDefinitionFrame::FeatureGroupStep(int type, const mfc::CString& title) {
  const auto features = doc_ ? doc_->GetFeatures(type) : std::vector<ZNQFeatureInfo>();
  if (features.empty()) return;
  MakeItem(kFeature, title, FeatureTypeBitmap(type), nullptr, title);
  for (const auto& f : features) {
    CAnimationItem* item = MakeItem(kFeature, f.displayName.c_str(), FeatureTypeBitmap(type), nullptr, f.name.c_str());
    features_[f.name.str()] = item;
    Load(item, plot_->GetFeaturePoints(f.name));
  }
}

// Kinds 1, 2 and 4 lead to the fixed items, kind 3 is looked up by component name, and kinds 5 to
// 10 by plot name. Null means that no row stands for the point, for example because its component
// was left out of the animation; callers then ignore the point.
CAnimationItem* CAnimationDefinitionFrame::ItemForControlPoint(const boost::shared_ptr<IZNQAnimControlPoint>& cp) const {
  if (!cp) return nullptr;
  const int kind = cp->GetKind();
  switch (kind) {
    case 1: return root_;
    case 2: return model_;
    case 3: {
      auto c = QueryZNQInterface<IZNQAnimComponentControlPoint>(cp);
      if (!c) return nullptr;
      auto it = components_.find(c->GetComponentName().str());
      return it == components_.end() ? nullptr : it->second;
    }
    case 4: return results_;
    default:
      if (kind >= 5 && kind <= 10) {
        auto p = QueryZNQInterface<IZNQAnimPlotControlPoint>(cp);
        if (!p) return nullptr;
        auto it = features_.find(p->GetPlotName().str());
        return it == features_.end() ? nullptr : it->second;
      }
      return nullptr;
  }
}

// Returns 1 when a row took the report and 0 when the point has no row, as do the two methods that
// follow.
int CAnimationDefinitionFrame::OnControlPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  CAnimationItem* item = ItemForControlPoint(cp);
  if (!item) return 0;
  item->AddControlPoint(cp);
  return 1;
}

int CAnimationDefinitionFrame::OnControlPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  CAnimationItem* item = ItemForControlPoint(cp);
  if (!item) return 0;
  item->UpdateControlPoint(cp);
  return 1;
}

int CAnimationDefinitionFrame::OnControlPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  CAnimationItem* item = ItemForControlPoint(cp);
  if (!item) return 0;
  item->RemoveControlPoint(cp);
  return 1;
}

// The timeline searches its rows for the pair itself, so no item lookup is needed. Before the
// timeline exists the answer is false.
bool CAnimationDefinitionFrame::OnControlPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                                      const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  return timeline_ && timeline_->LinkControlPoints(a, b);
}

bool CAnimationDefinitionFrame::OnControlPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                                        const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  return timeline_ && timeline_->UnlinkControlPoints(a, b);
}

// Ignored while there is no model row, which is the case before creation and after WM_DESTROY.
void CAnimationDefinitionFrame::OnModelLockChanged(bool locked) {
  if (!model_) return;
  auto top = plot_->GetTopComponent();
  model_->SetImage(top && top->IsAssembly() ? L"IDB_A_ASSEMBLY" : L"IDB_A_PART", locked ? L"IDB_A_ICON_LOCK" : nullptr);
}

void CAnimationDefinitionFrame::SetTime(int ms) {
  if (timeline_) timeline_->SetCurrentTime(CSysTime(ms));
}

void CAnimationDefinitionFrame::LayoutPanes() {
  RECT client{};
  GetClientRect(&client);
  // The splitter fills the frame; the tree keeps the width the user dragged its bar to.
  if (splitter_.m_hWnd) splitter_.MoveWindow(0, 0, client.right - client.left, client.bottom - client.top);
}

void CAnimationDefinitionFrame::Relayout(bool full) {
  RECT client{};
  GetClientRect(&client);
  // On a partial layout, a splitter whose width no longer matches the frame's marks the active
  // animation frame's layout as dirty.
  if (!full && splitter_.m_hWnd) {
    RECT s{};
    splitter_.GetClientRect(&s);
    if (s.right - s.left != client.right - client.left)
      if (CAnimationFrame* f = CMotiqaApp::Get().activeFrame) f->MarkLayoutDirty();
  }
  // The splitter is sized first, because the timeline's layout reads its own client area and would
  // otherwise work with the old one.
  LayoutPanes();
  if (timeline_) timeline_->UpdateLayout();
  if (treeFrame_) treeFrame_->RecalcLayout();
}

bool CAnimationDefinitionFrame::IsOwnMessage(const MSG* msg) const {
  return (treeFrame_ && treeFrame_->IsOwnWindow(msg)) || (timeline_ && timeline_->IsOwnWindow(msg));
}

LRESULT CAnimationDefinitionFrame::PaneSplitter::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The panes' tooltips ask their owners for texts through the window they sit in.
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    // The id of such a request is taken as the handle of the owning window. It is sent, not
    // posted, because the answer is written into the structure behind lp and the sender needs the
    // result.
    if (hdr && hdr->code == TTN_NEEDTEXTW && wp) return ::SendMessageW(reinterpret_cast<HWND>(wp), msg, wp, lp);
  }
  return mfc::CSplitterWnd::WindowProc(msg, wp, lp);
}

LRESULT CAnimationDefinitionFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    // The same forwarding for requests that arrive at the frame instead of the splitter.
    if (hdr && hdr->code == TTN_NEEDTEXTW && wp) return ::SendMessageW(reinterpret_cast<HWND>(wp), msg, wp, lp);
  }
  // Keys get only the system's default handling and do not reach CFrameWnd.
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
    ::DefWindowProcW(m_hWnd, msg, wp, lp);
    return 0;
  }
  if (msg == WM_SIZE) {
    // Bypasses CFrameWnd's own size handling; LayoutPanes then fits the splitter to the new client
    // area.
    const LRESULT r = mfc::CWnd::DefWindowProc(msg, wp, lp);
    LayoutPanes();
    return r;
  }
  if (msg == WM_DESTROY) {
    // The items go while the tree and the timeline still exist (children are destroyed after
    // their parent hears WM_DESTROY).
    for (CAnimationItem* item : items_) delete item;
    items_.clear();
    // These hold plain pointers to the items just deleted. Once they are cleared,
    // ItemForControlPoint finds nothing, and a late report is answered with 0 instead of reaching
    // a dead row.
    components_.clear();
    features_.clear();
    root_ = model_ = results_ = nullptr;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}

}  // namespace motiqa
