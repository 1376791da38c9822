/*
 * Searches a part for leak paths between two picked faces and draws a chosen one in the active
 * view. MakeLeakTrackingSetup builds the part, wraps its faces as entities and hands out the core;
 * FindLeak unwraps two such entities, runs the search on a worker and returns a paths object that
 * draws through the core. The calling thread dispatches messages meanwhile, so StopSearch or a
 * second FindLeak can arrive in mid-search.
 */
#include "standin/leak_tracking.h"

#include <atomic>
#include <cmath>
#include <thread>

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/tuple/tuple.hpp>

#include "platform/base/text.h"
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/leak_search.h"
#include "platform/cadhost/part_view.h"
#include "platform/com/comptr.h"
#include "platform/host/check_geometry.h"
#include "platform/winapi/winapi.h"
#include "standin/host_selection.h"

namespace standin {

namespace {

template <class T, class... I>
using Object = host_selection::Object<T, I...>;
using host_selection::Selection;
using host_selection::TopolFace;
using Body = host_selection::TopolBody;

// A face of the part as a pick of the view.
class FaceEntity : public Object<FaceEntity, HostEntity> {
 public:
  FaceEntity(cadhost::IFace2* face, boost::shared_ptr<IZNQUnknown> topology)
      : face(face), topology_(std::move(topology)) {}
  long GetType(int& type) override {
    type = 2;
    return 0;
  }
  long GetTopology(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) override {
    objects = znq_shared_array<boost::shared_ptr<IZNQUnknown>>();
    objects.push_back(topology_);
    return 0;
  }
  _com_ptr_t<cadhost::IFace2> face;

 private:
  boost::shared_ptr<IZNQUnknown> topology_;
};

class Owner : public Object<Owner, IZNQSelectionOwner> {
 public:
  boost::shared_ptr<HostSelection> selection;
  long GetSelectionManager(boost::shared_ptr<HostSelection>& manager) override {
    manager = selection;
    return 0;
  }
};

// Turns a command's argument into text for the record. The pointer form of any_cast yields null
// for another type, so the cases are tried in turn. A pointer to the tuple (empty results, true)
// gives "no results true"; with filled results it gives "? true".
std::string Describe(const boost::any* argument) {
  if (!argument) return "none";
  if (const auto* results = boost::any_cast<boost::shared_ptr<IZNQUICheckGeomResults>>(argument))
    return *results ? "results" : "no results";
  if (const auto* tuple = boost::any_cast<boost::tuple<boost::any, bool>*>(argument)) {
    if (!*tuple) return "null";
    const auto* inner = boost::any_cast<boost::shared_ptr<IZNQUICheckGeomResults>>(&(*tuple)->get<0>());
    return std::string(inner && !*inner ? "no results " : "? ") + ((*tuple)->get<1>() ? "true" : "false");
  }
  return "?";
}

}  // namespace

class StandinLeakTracking : public Object<StandinLeakTracking, IZNQUILeakTracking, IZNQHostCommands> {
 public:
  LeakTrackingRecord record;
  _com_ptr_t<cadhost::IKdMill> application{cadhost::CreateApplication(), false};
  _com_ptr_t<cadhost::IBody2> body;
  boost::shared_ptr<Selection> selection;
  boost::shared_ptr<Owner> owner = boost::make_shared<Owner>();
  std::function<void()> duringNextSearch;
  long pathDrawing = 0;

  long GetSelectionOwner(boost::shared_ptr<IZNQSelectionOwner>& out) override {
    out = owner;
    return 0;
  }

  long FindLeak(const boost::shared_ptr<HostEntity>& first, const boost::shared_ptr<HostEntity>& second, int& result,
                boost::shared_ptr<IZNQLeakPaths>& paths) override;

  // Raises the flag handed to the running search; FindLeak returns once its worker has ended. With
  // no search running this has no lasting effect, as the next FindLeak clears the flag.
  long StopSearch() override {
    ++record.stops;
    stop_ = true;
    return 0;
  }

  long GetFaceIds(const boost::shared_ptr<HostEntity>& entity, znq_shared_array<int>& ids) override {
    ids = znq_shared_array<int>();
    auto* face = dynamic_cast<FaceEntity*>(entity.get());
    if (!face) return 0;
    if (const int number = cadhost::FaceNumberOf(face->face)) ids.push_back(number);
    return 0;
  }

  long GetCommandHost(boost::shared_ptr<IZNQHostCommands>& out) override {
    // The aliasing constructor shares ownership of the whole core while pointing at its
    // IZNQHostCommands base, so the interface keeps the core alive.
    out = boost::shared_ptr<IZNQHostCommands>(shared_from_this(), this);
    return 0;
  }

  long ExecuteHostCommand(const char* command, boost::any* argument) override {
    const std::string name = command ? command : "";
    record.commands.push_back(name + " " + Describe(argument));
    // The host opens its own window for either command.
    if (name == "NewCreateLids") ZNQ_UI::SetPMWindowVisible(true);
    if (name == "CheckGeometry") ZNQ_UI::SetCheckGeometryWindowVisible(true);
    return 0;
  }

  void Show(const cadhost::LeakPath& path) {
    cadhost::IModelViewQOV* raw = nullptr;
    application->GetActiveView(&raw);
    _com_ptr_t<cadhost::IModelViewQOV> view(raw, false);
    if (!view) return;
    // One path is in the view at a time: the former drawing goes first, and its id is zeroed so
    // that it is not removed twice.
    if (pathDrawing) view->RemoveDrawing(pathDrawing);
    pathDrawing = 0;
    std::vector<double> points;
    for (const auto& p : path.points) points.insert(points.end(), p.begin(), p.end());
    view->DrawPolyline(static_cast<long>(path.points.size()), points.data(), 0x0000FF, &pathDrawing);
    view->Redraw();
  }

 private:
  std::atomic<bool> stop_{false};
  bool running_ = false;
};

namespace {

// Owns its paths but holds the core weakly, so a panel that keeps this object does not keep the
// core alive. Once the core is gone, a valid index still returns 0 but draws nothing.
class Paths : public Object<Paths, IZNQLeakPaths> {
 public:
  Paths(boost::weak_ptr<StandinLeakTracking> core, std::vector<cadhost::LeakPath> paths)
      : core_(std::move(core)), paths_(std::move(paths)) {}
  long GetPathCount(int& count) override {
    count = static_cast<int>(paths_.size());
    return 0;
  }
  long ShowPath(int index) override {
    auto core = core_.lock();
    if (core) core->record.shown.push_back(index);
    if (index < 0 || index >= static_cast<int>(paths_.size())) return znq_result::bad_argument;
    if (core) core->Show(paths_[static_cast<std::size_t>(index)]);
    return 0;
  }

 private:
  boost::weak_ptr<StandinLeakTracking> core_;
  std::vector<cadhost::LeakPath> paths_;
};

cadhost::IFace2* FaceOf(const boost::shared_ptr<HostEntity>& entity) {
  auto* face = dynamic_cast<FaceEntity*>(entity.get());
  return face ? face->face.GetInterfacePtr() : nullptr;
}

}  // namespace

long StandinLeakTracking::FindLeak(const boost::shared_ptr<HostEntity>& first, const boost::shared_ptr<HostEntity>& second,
                                   int& result, boost::shared_ptr<IZNQLeakPaths>& paths) {
  paths.reset();
  if (running_) {
    // One search at a time: the core's grid and stop request belong to the running one.
    ++record.refusedSearches;
    result = cadhost::kLeakBadFaces;
    return znq_result::failed;
  }
  // The panel may let go of the core while the search runs; the call keeps it.
  auto self = shared_from_this();
  ++record.searches;
  running_ = true;
  stop_ = false;
  cadhost::LeakSearch search(body, FaceOf(first), FaceOf(second));
  cadhost::LeakSearchResult found;
  // With an action pending the gate starts closed and the worker waits until the action has
  // returned. An action that calls StopSearch thus has the flag raised before Run begins.
  std::atomic<bool> done{false}, gate{!duringNextSearch};
  HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    while (!gate.load()) std::this_thread::yield();
    found = search.Run(stop_);
    done = true;
    ::SetEvent(finished);
  });
  if (auto action = std::move(duringNextSearch)) {
    // A moved-from std::function has no guaranteed content, hence the explicit reset. It precedes
    // the call so that the action may queue another one for the following search.
    duringNextSearch = nullptr;
    action();
    gate = true;
  }
  bool quit = false;
  int quitCode = 0;
  while (!done.load()) {
    ::MsgWaitForMultipleObjects(1, &finished, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    // Empties the queue before waiting again, since MsgWaitForMultipleObjects wakes for new input,
    // not for messages already seen. Dispatching can re-enter this core, which is why running_ is
    // set.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The application ends: stop, and hand the quit on to the loop that owns it.
        quit = true;
        // PM_REMOVE has taken WM_QUIT off the queue, so its exit code is kept and posted again
        // after the loop, where PeekMessageW can no longer swallow it. The break leaves the inner
        // loop; the outer one still waits for the worker.
        quitCode = static_cast<int>(msg.wParam);
        stop_ = true;
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // The worker uses locals of this call by reference, so it must end before found is read and
  // before they go away.
  worker.join();
  ::CloseHandle(finished);
  running_ = false;
  if (quit) ::PostQuitMessage(quitCode);
  result = found.outcome;
  record.lastResult = found.outcome;
  record.lastPathCount = static_cast<int>(found.paths.size());
  // Every search hands back its paths object, empty when it found none.
  paths = boost::make_shared<Paths>(self, std::move(found.paths));
  return 0;
}

void LeakTrackingSetup::Pick(const boost::shared_ptr<HostEntity>& entity) const {
  if (!core || !core->selection) return;
  core->selection->picked.push_back(entity);
  core->selection->changed();
}

boost::shared_ptr<HostEntity> LeakTrackingSetup::Face(SampleFace which) const {
  // The housing's flat faces by height and width (see SampleLeakRecipe).
  const double z = which == SampleFace::kCavityFloor ? 0.005
                   : which == SampleFace::kCavityRoof ? 0.035
                   : which == SampleFace::kOuterBottom ? 0.0
                                                       : 0.04;
  // The limits sit 0.001 below the widths of the cavity (0.08) and the housing (0.1). They also
  // reject the all-zero box of an entity without a face, which would otherwise pass as the outer
  // bottom at z = 0.
  const double width = which == SampleFace::kCavityFloor || which == SampleFace::kCavityRoof ? 0.079 : 0.099;
  for (const auto& entity : faces) {
    double box[6] = {};
    if (auto* face = FaceOf(entity)) face->IGetBox(box);
    if (std::abs(box[2] - z) < 1e-6 && std::abs(box[5] - z) < 1e-6 && box[3] - box[0] >= width) return entity;
  }
  return {};
}

boost::shared_ptr<HostEntity> LeakTrackingSetup::FaceWithin(const double (&bounds)[6]) const {
  for (const auto& entity : faces) {
    double box[6] = {};
    auto* face = FaceOf(entity);
    // A box that could not be read might stay all zero and match bounds around the origin, so such
    // faces are skipped.
    if (!face || FAILED(face->IGetBox(box))) continue;
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && box[a] >= bounds[a] - 1e-6 && box[a + 3] <= bounds[a + 3] + 1e-6;
    if (inside) return entity;
  }
  return {};
}

void LeakTrackingSetup::DuringNextSearch(std::function<void()> action) const {
  if (core) core->duringNextSearch = std::move(action);
}

const LeakTrackingRecord& LeakTrackingSetup::Record() const { return core->record; }

cadhost::IBody2* LeakTrackingSetup::Part() const { return core ? core->body.GetInterfacePtr() : nullptr; }

// The cavity spans z = 0.005 to 0.005 + 0.03 = 0.035 in a housing 0.04 high.
// LeakTrackingSetup::Face looks for these heights, so both must change together.
std::string SealedLeakRecipe() { return "box 0 0 0 0.1 0.06 0.04 - box 0 0 0.005 0.08 0.04 0.03"; }

// Appended in place: g++ 12 takes the inlined move of a temporary sum for an overrun
// (-Warray-bounds) once the standard library comes from a precompiled header.
std::string SlitLeakRecipe() {
  std::string recipe = SealedLeakRecipe();
  recipe += " - box 0 0 -0.001 0.02 0.0004 0.004";
  return recipe;
}

std::string SampleLeakRecipe() {
  std::string recipe = SealedLeakRecipe();
  // Each drill overshoots what it pierces: the first runs in x from 0.038 to 0.053 through the
  // wall at 0.04 to 0.05, the second in z from 0.03 to 0.05 through the roof at 0.035 to 0.04.
  recipe += " - cyl 0.038 0 0.02 1 0 0 0.003 0.015 - cyl -0.02 0 0.03 0 0 1 0.0025 0.02";
  return recipe;
}

std::unique_ptr<LeakTrackingSetup> MakeLeakTrackingSetup(const std::string& recipe, std::string& error,
                                                         bool withSelection) {
  auto core = boost::make_shared<StandinLeakTracking>();
  core->body.Attach(cadhost::BuildPart(core->application, recipe, error));
  if (!core->body) return nullptr;
  cadhost::SetPartBody(core->body, L"Housing", L"Enclosure");
  BSTR id = nullptr;
  core->body->GetSelectionId(&id);
  _bstr_t selectionId;
  selectionId.Attach(id);
  auto body = boost::make_shared<Body>(selectionId.str());
  if (withSelection) {
    // Core and owner share one selection, so a Pick reaches whoever got it from
    // GetSelectionManager. Without it, that call hands out an empty pointer and Pick does nothing.
    core->selection = boost::make_shared<Selection>(core->record.selection);
    core->owner->selection = core->selection;
  }
  auto setup = std::make_unique<LeakTrackingSetup>();
  setup->core = core;
  setup->hostObject = boost::shared_ptr<IZNQUILeakTracking>(core, static_cast<IZNQUILeakTracking*>(core.get()));
  long count = 0;
  core->body->GetFaceCount(&count);
  std::vector<cadhost::IFace2*> raw(static_cast<std::size_t>(count), nullptr);
  core->body->IGetFaces(count, raw.data());
  for (cadhost::IFace2* f : raw) {
    // A null slot still gets an entity, so positions in faces match the body's order. The entity
    // takes its own reference, and the one from IGetFaces is released below.
    setup->faces.push_back(boost::make_shared<FaceEntity>(f, boost::make_shared<TopolFace>(body)));
    if (f) f->Release();
  }
  return setup;
}

}  // namespace standin
