// Tessellating and welding a part of about 10^4 faces through the adapter (host BRepMesh and the
// adapter's spatial-hash weld) beside OpenCASCADE's own BRepMesh plus Poly_MergeNodesTool on the
// same shape; and listing the faces through the adapter's registry beside a TopExp::MapShapes
// walk. Both sides start from a freshly read shape each iteration (reading is not timed) and must
// give the same point and face counts. Ours and the peers run in alternating rounds; the ratios
// (ours / peer) are printed as min / median / max over the rounds.
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Poly_MergeNodesTool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "bench/common/bench_support.h"
#include "platform/cadhost/cadhost.h"
#include "topology/brepsa.h"

namespace {

constexpr int kBoxesPerSide = 12;  // 12^3 boxes of 6 faces: 10368 faces
// An absolute distance in model units, given to both meshers. The box faces are flat, so it does
// not add points by way of curvature.
constexpr double kDeflection = 0.01;

// Built once and kept as bytes, written before any meshing, so a shape read from them carries no
// triangulation. The boxes start 2.0 apart and are at most 1.0 + 0.01 * 11 = 1.11 wide, so they
// never touch and welding can only join points within one box.
const std::string& ShapeBytes() {
  static const std::string bytes = [] {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (int i = 0; i < kBoxesPerSide; ++i)
      for (int j = 0; j < kBoxesPerSide; ++j)
        for (int k = 0; k < kBoxesPerSide; ++k)
          b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(i * 2.0, j * 2.0, k * 2.0), 1.0 + 0.01 * i, 1.0, 1.0).Shape());
    std::ostringstream out;
    BinTools::Write(c, out);
    return out.str();
  }();
  return bytes;
}

// BRepMesh stores its triangulation in the faces of the shape it is given. Reading a new shape
// keeps the next iteration from finding a mesh already there.
TopoDS_Shape ReadShape() {
  std::istringstream in(ShapeBytes());
  TopoDS_Shape s;
  BinTools::Read(s, in);
  return s;
}

// The layout given to RestoreBody: two 32-bit integers in native byte order, 1 and the length of
// the shape bytes, then the bytes themselves from offset 8. The length does not include the
// header.
znq_shared_array<char> Blob() {
  const std::string& bytes = ShapeBytes();
  znq_shared_array<char> blob(bytes.size() + 8);
  const std::int32_t header[2] = {1, static_cast<std::int32_t>(bytes.size())};
  std::memcpy(blob.data(), header, 8);
  std::memcpy(blob.data() + 8, bytes.data(), bytes.size());
  return blob;
}

// The members are initialised in the order of declaration, so app exists before the constructor
// body passes it to CreateModeler. The blob is built once and reused by each call of Fresh.
struct Adapter {
  cadhost::IKdMill* app = cadhost::CreateApplication();
  boost::shared_ptr<IZNQTopolModeler> modeler;
  znq_shared_array<char> blob = Blob();
  Adapter() { Brepsa::CreateModeler(boost::any(app), modeler); }
  boost::shared_ptr<IZNQTopolBody> Fresh() {
    boost::shared_ptr<IZNQTopolBody> body;
    modeler->RestoreBody(blob, body);
    return body;
  }
};
// Created on the first call. Both callers make that call while the timing is paused, so starting
// the application and building the blob are not measured.
Adapter& TheAdapter() {
  static Adapter a;
  return a;
}

// The start values differ within each pair, so a side that never ran shows up in main as different
// work and not as a match.
long g_oursPoints = -1, g_peerPoints = -2, g_oursFaces = -1, g_peerFaces = -2;

void BM_BrepsaTessellateWeld(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto body = TheAdapter().Fresh();
    boost::shared_ptr<IZNQTopolTesselation> t;
    state.ResumeTiming();
    body->CreateTessellation(t);
    double tol = kDeflection;
    t->SetSurfacePlaneTolerance(tol);
    bool done = false;
    t->Tessellate(done);
    int points = 0;
    t->GetPointCount(points);
    g_oursPoints = points;
    state.PauseTiming();
    // The tessellation and then the body are released while the timing is paused, so freeing them
    // does not count against the adapter.
    t.reset();
    body.reset();
    state.ResumeTiming();
  }
}

void BM_OcctMeshMerge(benchmark::State& state) {
  TopoDS_Shape shape;
  for (auto _ : state) {
    state.PauseTiming();
    shape = ReadShape();  // the last one goes here, untimed, as the adapter's bodies do
    state.ResumeTiming();
    // The constructor does the meshing. The arguments after the deflection mean: not relative to
    // edge size, an angular deflection of 0.5 radians, and no parallel meshing.
    BRepMesh_IncrementalMesh mesh(shape, kDeflection, false, 0.5, false);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // Nodes merge within 1e-10 * 60 = 6e-9 model units, subject to the angle limit of a quarter
    // turn between their normals. The -1 means that no facet count is given in advance.
    Poly_MergeNodesTool merge(M_PI / 2, 1e-10 * 60, -1);
    merge.SetMergeOpposite(true);
    // Degenerate and duplicate triangles are left in; only the merged node count is compared with
    // the adapter.
    merge.SetDropDegenerative(false);
    merge.SetMergeElems(false);
    // Indexed maps count from 1, so the last face is at Extent() itself.
    for (int i = 1; i <= faces.Extent(); ++i) {
      TopLoc_Location loc;
      const TopoDS_Face& f = TopoDS::Face(faces(i));
      Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
      // A face that got no mesh is skipped. The location brings the nodes into the frame shared by
      // the whole shape, and the last argument tells the tool that the face is reversed, so its
      // normals are flipped before they are compared.
      if (!tri.IsNull()) merge.AddTriangulation(tri, loc.Transformation(), f.Orientation() == TopAbs_REVERSED);
    }
    // Result() assembles the merged triangulation, so that step belongs to the measured time.
    g_peerPoints = merge.Result()->NbNodes();
  }
}

void BM_BrepsaFaces(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto body = TheAdapter().Fresh();
    state.ResumeTiming();
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    body->GetFaces(faces);
    g_oursFaces = static_cast<long>(faces.size());
    state.PauseTiming();
    faces.clear();
    body.reset();
    state.ResumeTiming();
  }
}

void BM_OcctMapFaces(benchmark::State& state) {
  TopoDS_Shape shape;
  for (auto _ : state) {
    state.PauseTiming();
    shape = ReadShape();
    state.ResumeTiming();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    long n = 0;
    // Reads each entry of the map, so the walk touches the faces as well as indexing them, and the
    // count that main compares comes from those reads.
    for (int i = 1; i <= faces.Extent(); ++i) n += !faces(i).IsNull();
    g_peerFaces = n;
  }
}

// The iteration counts are fixed because the untimed reading of the shape is repeated in each one.
// Left to the library, a short measured part such as the face listing would call for many more of
// them.
BENCHMARK(BM_BrepsaTessellateWeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OcctMeshMerge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrepsaFaces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OcctMapFaces)->Unit(benchmark::kMillisecond)->Iterations(5);

// Pairs the rounds by index, so a ratio compares two runs made close together in time. Prints
// nothing if a row is missing or no peer time is above zero. The median is the element at size /
// 2: the third of 5 ratios, or the upper middle one of an even number. The aim is printed but not
// enforced.
void PrintRatios(const bench::RecordingReporter& r, const char* ours, const char* peer, const char* what, double aim) {
  const auto* a = r.Find(ours);
  const auto* b = r.Find(peer);
  if (!a || !b) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(a->real.size(), b->real.size()); ++i)
    if (b->real[i] > 0) ratios.push_back(a->real[i] / b->real[i]);
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  bench::PrintLoad();
  std::printf("ratio (real time) %s: min %.2f, median %.2f, max %.2f over %zu rounds (aim <= %.1f)\n", what,
              ratios.front(), ratios[ratios.size() / 2], ratios.back(), ratios.size(), aim);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_BrepsaTessellateWeld", "BM_OcctMeshMerge", "BM_BrepsaFaces", "BM_OcctMapFaces"}, 5))
    return 1;
  // Checked before any ratio is printed, since times for different amounts of work cannot be
  // compared. The counts are those left by the last iteration of each benchmark.
  if (g_oursPoints != g_peerPoints || g_oursFaces != g_peerFaces) {
    std::printf("the two sides did different work: points %ld / %ld, faces %ld / %ld\n", g_oursPoints, g_peerPoints,
                g_oursFaces, g_peerFaces);
    return 1;
  }
  std::printf("same work on both sides: %ld welded points, %ld faces\n", g_oursPoints, g_oursFaces);
  PrintRatios(reporter, "BM_BrepsaTessellateWeld", "BM_OcctMeshMerge",
              "adapter tessellate + weld / BRepMesh + Poly_MergeNodesTool", 1.3);
  PrintRatios(reporter, "BM_BrepsaFaces", "BM_OcctMapFaces", "adapter face list / TopExp::MapShapes walk", 1.3);
  benchmark::Shutdown();
  return 0;
}
