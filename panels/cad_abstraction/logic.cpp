// The CAD-to-1D conversion logic: the stages of one conversion in their order, the panel's
// controls and grids, and the results shown in the host's view.
#include "panels/cad_abstraction/logic_impl.h"

#include <set>
#include <sstream>

#include "panels/cad_abstraction/sorted_joints.h"
#include "panels/cad_abstraction/tolerances.h"
#include "panels/network1d/network_building.h"
#include "panels/network1d/removal.h"
#include "platform/winapi/module.h"
#include "standin/skeleton/znq_geometry.h"

namespace cad_abstraction {
namespace internal {
namespace {

// Runs its function when it goes out of scope, however the scope is left.
class Guard {
 public:
  // The function runs inside a destructor, which is noexcept by default, so an exception that
  // escapes it terminates the program.
  explicit Guard(std::function<void()> f) : f_(std::move(f)) {}
  ~Guard() {
    if (f_) f_();
  }
  // A copy would run the function a second time.
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  std::function<void()> f_;
};

using ResourceTextFn = const wchar_t* (*)(int);

}  // namespace

// The face list looks up its texts through this object when it needs them; until Setup has loaded
// the resource library, Text returns an empty string.
Logic::Logic(boost::weak_ptr<IUI> ui)
    : ui_(std::move(ui)), faces_([this](unsigned id) { return Text(id); }) {}

// resources_ is owned here and stays null if Setup stopped before loading it. When the panel is
// already gone, OnUi skips the clearing and the library is still released.
Logic::~Logic() {
  OnUi([](const auto& ui) { ui->ClearView(); });
  if (resources_) FreeLibrary(resources_);
}

// Needs a shared pointer to own the object already, because weak_from_this has nothing to refer to
// inside the constructor. The library is loaded before the grids are created since their row texts
// come from it. On false, CreateLogic drops the object and the destructor releases what was
// loaded.
bool Logic::Setup() {
  const auto ui = ui_.lock();
  if (!ui) return false;
  std::wstring folder = ui->GetResourceLibraryFolder().str();
  resources_ = LoadLibraryExW((folder + L"/ZNQ_UI_res.dll").c_str(), nullptr, 0);
  if (!resources_) return false;
  // The logic owns the grids and the grids hold this callback, so a strong pointer here would form
  // a cycle and keep the logic alive.
  auto self = weak_from_this();
  auto onSelection = [self](const IGrid* grid, const std::vector<ComponentDescription>& selected) {
    if (const auto logic = self.lock()) logic->OnGridSelection(grid, selected);
  };
  componentGrid_ = CreateGrid(0xFFCCCC, Text(kTextComponentRow0), Text(kTextComponentRow1));
  junctionGrid_ = CreateGrid(0xCCFFCC, Text(kTextJunctionRow0), Text(kTextJunctionRow1));
  componentGrid_->SetSelectionCallback(onSelection);
  junctionGrid_->SetSelectionCallback(onSelection);
  const auto& host = ui->GetHostObject();
  if (!host) return false;
  hostModel_ = host->GetModel();
  if (!hostModel_) return false;
  bodyConverter_ = host->GetBodyConverter();
  if (!bodyConverter_) return false;
  fluidBodies_ = CreateFluidBodies();
  skeletons_ = CreateSkeletons();
  topolUtils_ = ZNQ_Geometry::CreateTopolUtils();
  return true;
}

// Holds the panel alive for the length of the call. When the panel is gone the work is skipped
// silently, so callers that need an answer give their variable a default first.
void Logic::OnUi(const std::function<void(const boost::shared_ptr<IUI>&)>& work) const {
  if (const auto ui = ui_.lock()) work(ui);
}

// Turns a standard exception into a value, so that a failure inside the progress task can be
// carried back to RunConversion. Exceptions not derived from std::exception pass through.
StageOutcome Logic::RunStage(const std::function<void()>& body) const {
  try {
    body();
    return {};
  } catch (const std::exception& e) {
    znqlog(2) << e.what();
    return {false, std::make_shared<error>(e)};
  }
}

CZNQString Logic::Text(unsigned id) const {
  if (!resources_) return {};
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and returns
  // its length. That text need not be null-terminated, so the string is built with n.
  const int n = LoadStringW(resources_, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n > 0 && text) return CZNQString(text, static_cast<std::size_t>(n));
  // A resource library without a string pack answers through its text function.
  if (const auto fn = reinterpret_cast<ResourceTextFn>(GetProcAddress(resources_, "tarnwell_resource_text")))
    if (const wchar_t* own = fn(static_cast<int>(id))) return CZNQString(own);
  // The library without this text: the logic's own wording stands in.
  if (const wchar_t* builtIn = BuiltInText(id)) return CZNQString(builtIn);
  return {};
}

int Logic::Message(unsigned textId, unsigned flags) const {
  // The answer returned when there is no panel to show the message.
  int button = 3;
  const CZNQString text = Text(textId);
  OnUi([&](const auto& ui) { button = ui->ShowMessage(text.c_str(), flags); });
  return button;
}

// Drops what a conversion produced but keeps the fluid bodies and the picked faces, from which the
// next conversion starts.
void Logic::ClearResults() {
  ClearNetworkView();
  skeletons_->Clear();
  segmentSamples_.clear();
  topology_.reset();
  entities_.reset();
}

void Logic::ResetPanel() {
  // The panel's first state: no picked faces either, so none weighs in the length scale or the
  // joints of a later conversion.
  faces_.Clear();
  lengthScaleSetter_(0.0);
  OnUi([](const auto& ui) {
    // This call also empties the panel's own list of faces, keeping it in step with the cleared
    // faces_.
    ui->EnableControlAndClearFaceList(9, false);
    for (const int control : {8, 3, 4, 5, 6, 1, 7, 2}) ui->EnableControl(control, false);
  });
}

// Succeeds when the whole block below has run; a missing panel or a failed creation of the model
// bodies leaves ok false. Relies on hostModel_ from Setup.
bool Logic::Initialise() {
  bool ok = false;
  OnUi([&](const auto& ui) {
    variant_ = ui->GetVariant();
    modelBodies_ = CreateModelBodies(hostModel_);
    if (!modelBodies_) return;
    ui->EnableControl(0, true);
    ui->SetControlText(0, Text(kTextShowFluid).c_str());
    ui->EnableControl(8, false);
    ui->SetControlText(8, Text(kTextControl8).c_str());
    ui->EnableControl(1, false);
    ui->SetControlText(1, Text(kTextControl1).c_str());
    ui->EnableControl(2, false);
    ui->SetControlText(2, Text(variant_ == 1 ? kTextControl2Variant1 : kTextControl2).c_str());
    ui->EnableControl(3, false);
    ui->EnableFaceSelection(false);
    const std::pair<int, unsigned> controls[] = {
        {4, kTextControl4}, {5, kTextControl5}, {6, kTextControl6}, {7, kTextControl7}};
    for (const auto& [control, text] : controls) {
      ui->EnableControl(control, false);
      ui->SetControlText(control, Text(text).c_str());
    }
    componentGrid_->Attach(ui->GetComponentGridControl());
    junctionGrid_->Attach(ui->GetJunctionGridControl());
    ok = true;
  });
  return ok;
}

void Logic::ToggleFluidBodiesView() {
  if (fluidBodies_->IsEmpty()) return;
  const bool show = !fluidViewShown_;
  OnUi([&](const auto& ui) {
    ui->ShowFluidBodies(fluidBodies_->Bodies(), show);
    ui->SetControlText(0, Text(show ? kTextFluidShown : kTextFluidHidden).c_str());
  });
  // Changed after the panel calls, so an exception from them leaves the flag at the old state.
  fluidViewShown_ = show;
}

void Logic::FindFluidBodies() {
  // Set up before the early return, so control 8 is brought in line with the bodies on every way
  // out. A repeated call with bodies present therefore just enables the control, and a call
  // without model bodies reports that no fluid body was found.
  Guard guard([this] {
    const bool any = !fluidBodies_->IsEmpty();
    if (!any) {
      Message(kTextNoFluidBody, kErrorIcon);
      ClearResults();
    }
    OnUi([any](const auto& ui) { ui->EnableControl(8, any); });
  });
  if (!fluidBodies_->IsEmpty() || !modelBodies_) return;
  auto self = this;
  auto forward = [self](int value) { self->OnUi([value](const auto& ui) { ui->ReportProgress(value); }); };
  const ModelBodyArray working = modelBodies_->PrepareBodies(
      [this](const boost::shared_ptr<IZNQTopolBody>& body) { return hostModel_->GetBodyEntity(body); },
      [this, forward](const ModelBodyArray& bodies) {
        const auto prepared = bodyConverter_->Prepare(bodies, 1, [forward](int value) {
          forward(value);
          return false;
        });
        ModelBodyArray out;
        // A failed body is kept as a null entry instead of being left out, so the output matches
        // the prepared entries position by position.
        for (const auto& entry : prepared) out.push_back(entry.failed ? nullptr : entry.body);
        return out;
      },
      [this](const boost::shared_ptr<IZNQTopolBody>& body, int& first) {
        bool known = false;
        OnUi([&](const auto& ui) { known = ui->GetFirstFaceId(body, first); });
        return known;
      },
      [this](const boost::shared_ptr<IZNQEntity>& entity) {
        bool excluded = false;
        OnUi([&](const auto& ui) { excluded = ui->IsExcluded(entity); });
        return excluded;
      });
  const unsigned found = fluidBodies_->Create(working, [forward](int value) {
    forward(value);
    return true;
  });
  // Faces can be picked once there is a fluid body; AddFace and RemoveFace refuse while selection
  // is disabled.
  if (found > 0) OnUi([](const auto& ui) { ui->EnableFaceSelection(true); });
}

bool Logic::AddFace(boost::shared_ptr<IZNQEntity> face, CZNQString& name) {
  bool enabled = false;
  OnUi([&](const auto& ui) { enabled = ui->IsFaceSelectionEnabled(); });
  if (!enabled) return false;
  const bool added = faces_.AddFace(face, name);
  // Results are dropped after a real change; a refused face leaves the current network in place.
  if (added) FacesChanged();
  return added;
}

boost::shared_ptr<IZNQEntity> Logic::FindFace(CZNQString name) { return faces_.FindFace(name); }

bool Logic::RemoveFace(CZNQString name) {
  bool enabled = false;
  OnUi([&](const auto& ui) { enabled = ui->IsFaceSelectionEnabled(); });
  if (!enabled) return false;
  const bool removed = faces_.RemoveFace(name);
  if (removed) FacesChanged();
  return removed;
}

// Picked faces feed both the length scale and the joint order in UpdateNetwork, so any change
// makes the existing results stale. Without faces the scale becomes 0, which RunConversion answers
// by clearing the results.
void Logic::FacesChanged() {
  ClearResults();
  const bool any = !faces_.IsEmpty();
  lengthScaleSetter_(any ? faces_.GetEquivalentDiameter(0.5) : 0.0);
  OnUi([any](const auto& ui) {
    for (const int control : {3, 4, 5, 6, 1}) ui->EnableControl(control, any);
  });
}

bool Logic::RunConversion() {
  const StageOutcome outcome = RunStage([this] {
    // Taken before UpdateNetwork empties the grids. The guard, declared after both functions, is
    // destroyed before them and puts the selections back even when a stage throws.
    const auto keepComponents = componentGrid_->KeepSelection();
    const auto keepJunctions = junctionGrid_->KeepSelection();
    Guard restore([&] {
      keepComponents();
      keepJunctions();
    });
    const double lengthScale = lengthScaleGetter_();
    // Also catches NaN. This is not a failure: the results are cleared and the method returns
    // true.
    if (!(lengthScale > 0)) {
      ClearResults();
      return;
    }
    // With skeletons present and an unchanged scale the costly task is skipped and just the
    // network is rebuilt, which is enough after a change of tolerance levels.
    if (!HasSkeletons() || lengthScale != lastLengthScale_) {
      lastLengthScale_ = lengthScale;
      znqlog(0) << "Length scale value passed=" << lengthScale;
      if (!fluidBodies_->IsEmpty()) {
        skeletons_->Clear();
        segmentSamples_.clear();
        topology_.reset();
        StageOutcome task;
        const CZNQString title = Text(kTextProgressTitle);
        OnUi([&](const auto& ui) {
          // The task refers to the local outcome, so RunWithProgress has to finish it before
          // returning, as its contract in IUI states.
          ui->RunWithProgress([this, &task](IProgress* progress) { ConversionTask(progress, task); },
                              title.c_str());
        });
        // ConversionTask stores its failure instead of throwing; raising it here hands it to the
        // outer RunStage, which logs it and makes the conversion fail.
        if (!task.ok) throw error(std::string("Re-throwing in UI thread: ") + task.failure->what());
      }
    }
    UpdateNetwork();
  });
  if (!outcome.ok) {
    // By now the selection guard has already run, since it lives inside the stage body.
    Message(kTextConversionFailed, kErrorIcon);
    ClearResults();
  }
  return outcome.ok;
}

void Logic::ConversionTask(IProgress* progress, StageOutcome& outcome) {
  // Without a progress object the task cannot be cancelled.
  const CancelCheck cancelled = [progress] { return progress && progress->IsCancelled(); };
  bool stopped = false;
  outcome = RunStage([&] {
    if (progress) {
      progress->Start(1);
      progress->SetPercent(25);
    }
    SkeletonBuildInput input;
    input.bodies = fluidBodies_->Bodies();
    input.lengthScale = lastLengthScale_;
    skeletons_->Build(input, cancelled);
    // Tested before the check for empty skeletons, otherwise a cancelled build could be reported
    // as a failed one.
    if (cancelled()) {
      stopped = true;
      return;
    }
    if (skeletons_->IsEmpty()) throw error("Skeletons creation has failed.");
    znqlog(0) << "Skeletons created successfully.";
    if (progress) progress->SetPercent(50);
    segmentSamples_ = skeletons_->GetSamples();
    auto topology =
        topol::CreateTopology(skeletons_->GetSkeletons(), segmentSamples_, lastLengthScale_, cancelled);
    if (cancelled()) {
      stopped = true;
      return;
    }
    if (!topology) throw error("Could not create 1D topology.");
    // The member is set after the cancel and null checks, so topology_ does not receive a null or
    // cancelled result here.
    topology_ = std::move(topology);
    znqlog(0) << "1D topology created successfully.";
    if (progress) progress->SetPercent(90);
  });
  // A cancel is never an error: whatever a stage threw after the user cancelled is dropped
  // with the partial results.
  if (stopped || cancelled()) {
    outcome = StageOutcome{};
    skeletons_->Clear();
    segmentSamples_.clear();
    topology_.reset();
  }
}

// Called on each network update, so the panel's current levels apply without new skeletons. The
// provider must have been set, because calling an empty boost::function throws.
Tolerances Logic::ReadTolerances() {
  ToleranceTable table = DefaultToleranceTable();
  LoadToleranceTable(table, hostModel_->GetModelPath().str());
  const ToleranceValues levels = toleranceProvider_();
  const Tolerances row = SelectTolerances(table, levels);
  std::ostringstream text;
  WriteTolerances(text, row);
  znqlog(0) << "Tolerance values=" << text.str();
  return row;
}

// Each entity accepts the describer, which reports through the sink; rows therefore follow the
// order of the list.
std::vector<ComponentDescription> Logic::Describe(
    const std::vector<std::shared_ptr<yk::IEntity>>& list) const {
  std::vector<ComponentDescription> out;
  const std::function<void(const ComponentDescription&)> sink = [&](const ComponentDescription& d) {
    out.push_back(d);
  };
  const yk::TextOf textOf = [this](int id) { return Text(static_cast<unsigned>(id)); };
  yk::EntityDescriber describer(sink, textOf);
  for (const auto& entity : list) entity->Accept(describer);
  return out;
}

void Logic::FillGrids() {
  if (!entities_) return;
  std::vector<std::shared_ptr<yk::IEntity>> all;
  for (const auto& line : entities_->lines()) all.insert(all.end(), line.begin(), line.end());
  componentGrid_->SetDescriptions(Describe(all));
  // Without junctions the second grid is left alone, which relies on ClearNetworkView having
  // emptied it when a new network is put in place.
  if (!entities_->junctions().empty()) {
    std::vector<std::shared_ptr<yk::IEntity>> junctions;
    for (const auto& [junction, links] : entities_->junctions()) junctions.push_back(junction);
    junctionGrid_->SetDescriptions(Describe(junctions));
  }
}

void Logic::EnableNetworkControls() {
  // Both controls need skeletons and at least one line, so after a failed update they stay
  // disabled.
  const bool have = HasSkeletons() && entities_ && !entities_->lines().empty();
  OnUi([have](const auto& ui) {
    ui->EnableControl(7, have);
    ui->EnableControl(2, have);
  });
}

// Affects the display alone; entities_ stays as it is, and callers reset or replace it themselves.
void Logic::ClearNetworkView() {
  componentGrid_->Clear();
  junctionGrid_->Clear();
  OnUi([](const auto& ui) {
    ui->EnableControl(7, false);
    ui->EnableControl(2, false);
    ui->ShowLabels({});
    ui->ShowNetwork(SkeletonArray{}, IUI::VisualisedPoints{}, false);
  });
}

void Logic::UpdateNetwork() {
  // Comes first so that the controls are also set when a later step throws. The old network is
  // gone by then, so a failure cannot leave them enabled for it.
  Guard enable([this] { EnableNetworkControls(); });
  ClearNetworkView();
  entities_.reset();
  if (!topology_) return;
  const auto sorted = topol::CreateTopolSortedJoints(topology_, faces_.CollectFaceCentres());
  const Tolerances tolerances = ReadTolerances();
  auto entities = yk::CreateNetworkEntities(*topology_, tolerances, *sorted);
  if (!entities) throw error("Could not create MorVANT entities.");
  // Stored before the next calls because FillGrids and CollectPointsForVisualisation both read
  // entities_.
  entities_ = std::move(entities);
  FillGrids();
  znqlog(0) << "MorVANT entities created successfully.";
  CollectPointsForVisualisation();
}

namespace {
// Sorts the node points of the network into ordinary and junction nodes.
class NodeCoordCollector : public yk::EmptyVisitor {
 public:
  // Keeps references, so the id set and the point lists must outlive the collector.
  NodeCoordCollector(const std::set<int>& junctionNodes, IUI::VisualisedPoints& points)
      : junctionNodes_(junctionNodes), points_(points) {}
  void Visit(yk::Node& node) override {
    const ZNQ3DPoint p{node.point()[0], node.point()[1], node.point()[2]};
    if (junctionNodes_.count(node.GetId())) {
      points_.junctions.push_back(p);
    } else {
      points_.nodes.push_back(p);
    }
  }

 private:
  const std::set<int>& junctionNodes_;
  IUI::VisualisedPoints& points_;
};
}  // namespace

void Logic::CollectPointsForVisualisation() {
  // The fluid bodies are hidden before the network is shown, through the toggle so that flag and
  // control text change together. Requires entities_ to be set.
  if (fluidViewShown_) ToggleFluidBodiesView();
  networkViewShown_ = true;
  std::set<int> junctionNodes;
  // A junction with a single link joins nothing, so its node is shown as an ordinary one; with two
  // links, both node ids go into the set.
  for (const auto& [junction, links] : entities_->junctions())
    if (links.size() > 1)
      for (const auto& link : links) junctionNodes.insert(link.node_id);
  IUI::VisualisedPoints points;
  NodeCoordCollector collector(junctionNodes, points);
  for (const auto& line : entities_->lines())
    for (const auto& entity : line) entity->Accept(collector);
  OnUi([&](const auto& ui) { ui->ShowNetwork(skeletons_->GetSkeletons(), points, true); });
}

void Logic::OnGridSelection(const IGrid* grid, const std::vector<ComponentDescription>& selected) {
  // The grids can report a selection while no network exists.
  if (!entities_) return;
  (grid == componentGrid_.get() ? junctionGrid_ : componentGrid_)->ClearSelection();
  std::vector<IUI::Label> labels;
  for (const auto& d : selected) {
    const yk::Component* component = entities_->FindComponent(d.id);
    if (!component) {
      znqlog(2) << "Could not find component.";
      // An unknown id costs its own label; the rest of the selection is still labelled.
      continue;
    }
    const Point3 mid = SamplesMidPoint(component->samples());
    CZNQString text;
    // Id 12 with the text "Pipe" gives "[12] Pipe".
    text.Format(L"[%d] %s", d.id, d.text.c_str());
    labels.push_back({ZNQ3DPoint{mid[0], mid[1], mid[2]}, text});
  }
  OnUi([&](const auto& ui) { ui->ShowLabels(labels); });
}

int Logic::GetComponentSelection() { return componentGrid_->GetSelectionKind(); }

// Shared by removing and merging; a merge needs at least two components. The edited network is
// built first, so an exception there leaves the current network and its view untouched.
void Logic::EditNetwork(bool merge) {
  const auto selected = componentGrid_->GetSelectedDescriptions();
  if (selected.empty() || (merge && selected.size() < 2) || !entities_) return;
  std::vector<int> ids;
  for (const auto& d : selected) ids.push_back(d.id);
  auto edited =
      merge ? yk::MergeSelectedComponents(*entities_, ids) : yk::RemoveSelectedComponents(*entities_, ids);
  // Runs after entities_ has been replaced, so it shows the new network. On the early return
  // without a topology the edit is discarded and the old network is shown again.
  Guard refill([this] {
    FillGrids();
    // The edit may give no network; the view then stays cleared and the controls are disabled.
    if (entities_) CollectPointsForVisualisation();
    EnableNetworkControls();
  });
  if (!topology_) return;
  ClearNetworkView();
  entities_ = std::move(edited);
}

void Logic::RemoveSelectedComponents() { EditNetwork(false); }
void Logic::MergeSelectedComponents() { EditNetwork(true); }

std::size_t Logic::GetFluidBodyCount() { return fluidBodies_->Count(); }

void Logic::RemoveFluidBody(std::size_t index) {
  // Fetched before the removal, since the panel needs the body to hide it.
  const auto body = fluidBodies_->Get(static_cast<unsigned>(index));
  OnUi([&](const auto& ui) {
    if (fluidViewShown_) {
      // Done while the array still holds the body, so that it is hidden together with the others.
      ui->ShowFluidBodies(fluidBodies_->Bodies(), false);
      fluidViewShown_ = false;
    }
    if (body) ui->ShowFluidBody(body, false);
  });
  fluidBodies_->Remove(static_cast<unsigned>(index));
  // The skeletons were built from all bodies, so removing one invalidates them. When the last body
  // goes, the faces and the length scale are reset too.
  ClearResults();
  if (fluidBodies_->IsEmpty()) ResetPanel();
}

void Logic::ShowFluidBody(std::size_t index, bool show) {
  const auto body = fluidBodies_->Get(static_cast<unsigned>(index));
  if (!body) return;
  OnUi([&](const auto& ui) {
    // The view of all bodies and the view of a single one exclude each other, so the full view is
    // switched off first.
    if (fluidViewShown_) {
      ui->ShowFluidBodies(fluidBodies_->Bodies(), false);
      fluidViewShown_ = false;
    }
    ui->ShowFluidBody(body, show);
  });
}

void Logic::SetToleranceProvider(boost::function<ToleranceValues()> provider) {
  toleranceProvider_ = std::move(provider);
}

// Must be called before a face changes, the panel is reset or a conversion runs, because those
// paths call the accessors without testing them.
void Logic::SetLengthScaleAccessors(LengthScaleAccessors accessors) {
  lengthScaleGetter_ = std::move(accessors.getter);
  lengthScaleSetter_ = std::move(accessors.setter);
}

}  // namespace internal

boost::shared_ptr<ILogic> CreateLogic(boost::weak_ptr<IUI> ui) {
  if (!ui.lock()) return {};
  // The destructor of ILogic is protected, so the deleter is bound to the concrete type here and
  // stays with the pointer after its conversion to ILogic. Ownership has to exist before Setup,
  // which hands out weak pointers to the object.
  boost::shared_ptr<internal::Logic> logic(new internal::Logic(ui), [](internal::Logic* p) { delete p; });
  if (!logic->Setup()) return {};
  return logic;
}

}  // namespace cad_abstraction
