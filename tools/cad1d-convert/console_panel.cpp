// The console panel and the product objects of cad1d-convert.
#include "tools/cad1d-convert/console_panel.h"

#include <ostream>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/errors.h"

namespace cad1d_convert {
namespace {

// A configuration with a fixed name and an empty root component, so a caller must test the pointer
// before following it.
class Configuration : public IZNQConfiguration {
 public:
  boost::shared_ptr<IZNQComponent> GetRootComponent() override { return {}; }
  CZNQString GetName() override { return L"Default"; }
};

// Shares ownership of one body; the pointer may be null, because Model wraps its walls without
// testing them.
class Entry : public IZNQBodyEntry {
 public:
  explicit Entry(boost::shared_ptr<IZNQTopolBody> body) : body_(std::move(body)) {}
  boost::shared_ptr<IZNQTopolBody> GetTopolBody() override { return body_; }

 private:
  boost::shared_ptr<IZNQTopolBody> body_;
};

// The product prepares nothing here: the walls are the working bodies.
class Converter : public IZNQBodyConverter {
 public:
  // The number and the callback are ignored, so the callback is never called from here.
  std::vector<Prepared> Prepare(const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& bodies, int,
                                const boost::function<bool(int)>&) override {
    // The output keeps one element per input body in the same order. A null body is passed on with
    // its flag set to true instead of being dropped, so positions still match the input.
    std::vector<Prepared> out;
    for (const auto& body : bodies) out.push_back({body, !body});
    return out;
  }
};

// Keeps only a reference to the stream, which must outlive it. A task that polls IsCancelled is
// always told to go on.
class Progress : public cad_abstraction::IProgress {
 public:
  explicit Progress(std::ostream& out) : out_(out) {}
  void Start(int) override {}
  void SetPercent(int percent) override { out_ << "  " << percent << " %\n"; }
  bool IsCancelled() override { return false; }

 private:
  std::ostream& out_;
};

// The triangles of one body's tessellation; false when it has none.
bool Triangles(IZNQTopolBody& body, std::vector<double>& vertices, std::vector<int>& triangles) {
  boost::shared_ptr<IZNQTopolTesselation> mesh;
  bool done = false;
  int facets = 0, count = 0;
  // Zero means success for these calls. The order matters: the mesh is tested before its first
  // use, and the counts are read only once Tessellate has both succeeded and set done.
  if (body.CreateTessellation(mesh) != 0 || !mesh || mesh->Tessellate(done) != 0 || !done ||
      mesh->GetVertexCount(count) != 0 || mesh->GetFacetCount(facets) != 0)
    return false;
  for (int v = 0; v < count; ++v) {
    CVector3 p;
    if (mesh->GetVertexPoint(v, p) != 0) return false;
    // Vertex v fills positions 3v to 3v+2, so vertex 2 is at 6, 7 and 8. The indices stored below
    // rely on this, so the caller must pass empty vectors.
    vertices.insert(vertices.end(), {p[0], p[1], p[2]});
  }
  for (int f = 0; f < facets; ++f) {
    int fins = 0;
    // The call without an array asks just for the count. A facet that is not a triangle is skipped
    // and does not fail the body.
    if (mesh->GetFacetFins(f, fins, nullptr) != 0 || fins != 3) continue;
    znq_shared_array<int> list(3);
    if (mesh->GetFacetFins(f, fins, &list) != 0) continue;
    for (int i = 0; i < 3; ++i) {
      int first = 0, second = 0;
      if (mesh->GetFinVertices(list[i], first, second) != 0) return false;
      // One end of each fin is enough: fins 4-7, 7-9 and 9-4 give the corners 4, 7, 9.
      triangles.push_back(first);
    }
  }
  // Vertices without a single triangle count as failure. After false the output vectors may be
  // partly filled.
  return !triangles.empty();
}

}  // namespace

// Compares the wrapped objects by pointer, not the wrappers, so two entities made separately for
// one body are the same. A null or foreign entity fails the cast and gives false.
bool Entity::IsSame(const boost::shared_ptr<IZNQEntity>& other) {
  const auto* o = dynamic_cast<Entity*>(other.get());
  return o && o->object_ == object_;
}

void Entity::GetTopolObjects(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) {
  objects.clear();
  if (object_) objects.push_back(object_);
}

Model::Model(const znq_shared_array<boost::shared_ptr<IZNQTopolBody>>& walls, std::wstring path, std::wstring)
    : walls_(walls), configuration_(boost::make_shared<Configuration>()), path_(std::move(path)) {
  for (const auto& wall : walls) entries_.push_back(boost::make_shared<Entry>(wall));
}

// Makes a new wrapper on each call; compare the results with IsSame, not by pointer.
boost::shared_ptr<IZNQEntity> Model::GetBodyEntity(const boost::shared_ptr<IZNQTopolBody>& body) {
  return boost::make_shared<Entity>(body);
}

// Stops at the first wall that is null or gives no triangles. Walls added before it stay in the
// container, so a nonzero result can leave a partial export.
long Model::ExportGeometry(const boost::shared_ptr<IZNQConfiguration>&, int,
                           ZNQVisu::ICADGeometryContainer& container) {
  int index = 0;
  for (const auto& wall : walls_) {
    std::vector<double> vertices;
    std::vector<int> triangles;
    if (!wall || !Triangles(*wall, vertices, triangles)) return 15;
    // The index is raised before use, so the names start at "wall 1".
    container.AddBody(L"wall " + std::to_wstring(++index), vertices, triangles);
  }
  return 0;
}

Host::Host(boost::shared_ptr<IZNQCadTo1DModel> model)
    : model_(std::move(model)), converter_(boost::make_shared<Converter>()) {}

ConsolePanel::ConsolePanel(std::ostream& out, std::wstring resourceFolder,
                           boost::shared_ptr<IZNQCadTo1DConversionHost> host)
    : out_(out), resourceFolder_(std::move(resourceFolder)), host_(std::move(host)) {}

void ConsolePanel::ShowNetwork(const cad_abstraction::SkeletonArray& skeletons,
                               const VisualisedPoints& points, bool show) {
  if (!show) return;
  out_ << "network: " << skeletons.size() << " skeletons, " << points.nodes.size() << " nodes, "
       << points.junctions.size() << " junction nodes\n";
}

// Bit 16 of the flags marks an error: 17 counts as one, 1 does not. Null text is treated as empty.
// It returns at once without waiting for an answer.
int ConsolePanel::ShowMessage(const wchar_t* text, unsigned flags) {
  if (flags & 16) {
    ++errors;
    lastError = cad_abstraction::ToUtf8(text ? text : L"");
  }
  out_ << (flags & 16 ? "error: " : "") << cad_abstraction::ToUtf8(text ? text : L"") << "\n";
  return 1;
}

int ConsolePanel::RunWithProgress(boost::function<void(cad_abstraction::IProgress*)> task,
                                  const wchar_t* title) {
  out_ << cad_abstraction::ToUtf8(title ? title : L"") << "\n";
  Progress progress(out_);
  // The task runs to its end inside this call, and the progress object dies on return, so the task
  // must not keep the pointer.
  task(&progress);
  return 0;
}

// Reserves a run of ids as long as the body's face count: a first body with 6 faces gets 1 to 6,
// the next starts at 7. Asking again for the same body reserves a new run. On failure neither the
// output nor the counter changes.
bool ConsolePanel::GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>& body, int& first) {
  int faces = 0;
  if (!body || body->GetFaceCount(faces) != 0) return false;
  first = nextFaceId_;
  nextFaceId_ += faces;
  return true;
}

// Only the first id counts: 4 and 5 give "face-4". With an empty list both strings stay as they
// were.
bool ConsolePanel::GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) {
  if (ids.empty()) return false;
  uuid = L"face-" + std::to_wstring(ids.front());
  name.clear();
  return true;
}

}  // namespace cad1d_convert
