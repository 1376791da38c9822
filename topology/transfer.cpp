// Body transfer: the body blob (int32 1, int32 n, n bytes the host saved), restoring it through
// the host modeller, and making a host body from a kernel body.
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/stream.h"
#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"
#include "topology/brepsa.h"

namespace brepsa {

namespace {

constexpr DWORD kStorageMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_DELETEONRELEASE;
constexpr DWORD kStreamMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;

void PutInt(char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t GetInt(const char* at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(at[i]);
  return v;
}

/// The temporary compound file and its stream (both released, and the file gone, on scope end).
struct TempStream {
  _com_ptr_t<IStorage> storage;
  _com_ptr_t<IStream> stream;
  bool Open() {
    IStorage* s = nullptr;
    if (!CheckHostCall(StgCreateDocfile(nullptr, kStorageMode, 0, &s),
                       "StgCreateDocfile ( NULL, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGFMT_STORAGE | STGM_DELETEONRELEASE, 0, &spStorage)") ||
        !s) {
      if (s) s->Release();
      return false;
    }
    storage.Attach(s);
    IStream* st = nullptr;
    if (!CheckHostCall(storage->CreateStream(L"Stream", kStreamMode, 0, 0, &st),
                       "spStorage->CreateStream ( L\"Stream\", STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, &spStream )") ||
        !st) {
      if (st) st->Release();
      return false;
    }
    stream.Attach(st);
    return true;
  }
  ~TempStream() {
    stream = nullptr;
    storage = nullptr;
  }
};

}  // namespace

long CBody::SaveToStream(znq_shared_array<char>& blob) {
  SectionLock lock;
  TempStream temp;
  if (!temp.Open()) return 3;
  IUnknown* unk = nullptr;
  if (!CheckHostCall(temp.stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)),
                     "spStream->QueryInterface(IID_IUnknown,(void**)& spUnkStream)") ||
      !unk) {
    if (unk) unk->Release();
    return 3;
  }
  _com_ptr_t<IUnknown> spUnk(unk, false);
  if (!CheckHostCall(Object()->ISave(spUnk), "Object ( )->ISave ( spUnkStream )")) return 15;
  LARGE_INTEGER move{};
  ULARGE_INTEGER size{};
  if (!CheckHostCall(temp.stream->Seek(move, STREAM_SEEK_END, &size), "spStream->Seek (Move , STREAM_SEEK_END , &Size)"))
    return 3;
  if (!CheckHostCall(temp.stream->Seek(move, STREAM_SEEK_SET, nullptr), "spStream->Seek (Move , STREAM_SEEK_SET , NULL)"))
    return 3;
  const std::uint32_t n = static_cast<std::uint32_t>(size.QuadPart);
  blob.resize(static_cast<std::size_t>(n) + 8);
  if (blob.empty()) return 6;
  blob.detach();
  PutInt(blob.data(), 1);
  PutInt(blob.data() + 4, n);
  return CheckHostCall(temp.stream->Read(blob.data() + 8, n, nullptr), "spStream->Read ( stream, Size.QuadPart, NULL )")
             ? 0
             : 3;
}

namespace {

/// Walks the host's shape data the way its reader takes it, from the version line to the body's
/// own reference after the shape table, so that no count the reader sizes an array by (poles,
/// knots, polygon and triangulation nodes, triangles) claims more than the bytes after it hold,
/// and no place in the shape table names an entry its table does not have (the host looks them
/// up unchecked). Whatever the walk cannot follow exactly is refused: the host would refuse it
/// too, or read it in a way the walk cannot foresee.
class ShapeDataWalk {
 public:
  ShapeDataWalk(const char* data, std::size_t size)
      : at_(reinterpret_cast<const unsigned char*>(data)), end_(at_ + size) {}

  bool Run() {
    if (!VersionLine() || !Locations()) return false;
    if (!Header("Curve2ds", curves2d_)) return false;
    for (std::int32_t i = 0; i < curves2d_; ++i)
      if (!Curve2d(0)) return false;
    if (!Header("Curves", curves_)) return false;
    for (std::int32_t i = 0; i < curves_; ++i)
      if (!Curve(0)) return false;
    if (!Polygons3D() || !PolygonsOnTriangulation()) return false;
    if (!Header("Surfaces", surfaces_)) return false;
    for (std::int32_t i = 0; i < surfaces_; ++i)
      if (!Surface(0)) return false;
    return Triangulations() && Shapes();
  }

 private:
  // Geometry nests (trimmed, offset, swept); the host reads it recursively.
  static constexpr int kMaxDepth = 32;
  // A location is a product of at most this many powered elementary locations.
  static constexpr std::size_t kMaxChain = 256;
  static constexpr std::int32_t kMaxPower = 1 << 16;

  std::uint64_t Left() const { return static_cast<std::uint64_t>(end_ - at_); }
  bool Skip(std::uint64_t n) {
    if (n > Left()) return false;
    at_ += n;
    return true;
  }
  bool Byte(unsigned& v) {
    if (at_ == end_) return false;
    v = *at_++;
    return true;
  }
  bool Bool(bool& v) {
    unsigned b = 0;
    if (!Byte(b)) return false;
    v = b != 0;
    return true;
  }
  // The host's binary numbers are little-endian.
  bool Int(std::int32_t& v) {
    if (Left() < 4) return false;
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | at_[i];
    at_ += 4;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool Count(std::int32_t& v) { return Int(v) && v >= 0; }
  bool Short(unsigned& v) {
    if (Left() < 2) return false;
    v = static_cast<unsigned>(at_[0]) | (static_cast<unsigned>(at_[1]) << 8);
    at_ += 2;
    return true;
  }
  static bool Space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // A word as a stream's extraction takes it; the host reads it into 255 bytes.
  bool Word(std::string_view& word) {
    while (at_ != end_ && Space(*at_)) ++at_;
    const unsigned char* from = at_;
    while (at_ != end_ && !Space(*at_)) ++at_;
    word = std::string_view(reinterpret_cast<const char*>(from), static_cast<std::size_t>(at_ - from));
    return !word.empty() && word.size() < 255;
  }
  // "NAME N" and the one character after the number.
  bool Header(std::string_view name, std::int32_t& count) {
    std::string_view word;
    if (!Word(word) || word != name) return false;
    while (at_ != end_ && Space(*at_)) ++at_;
    if (at_ != end_ && *at_ == '+') ++at_;
    std::int64_t value = 0;
    const unsigned char* digits = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
      value = value * 10 + (*at_++ - '0');
      if (value > 0x7FFFFFFF) return false;
    }
    if (at_ == digits || at_ == end_) return false;
    ++at_;
    count = static_cast<std::int32_t>(value);
    return true;
  }
  bool VersionLine() {
    static constexpr std::string_view kVersions[] = {
        "Open CASCADE Topology V1 (c)", "Open CASCADE Topology V2 (c)", "Open CASCADE Topology V3 (c)",
        "Open CASCADE Topology V4, (c) Open Cascade"};
    while (at_ != end_) {
      const auto* nl = static_cast<const unsigned char*>(std::memchr(at_, '\n', static_cast<std::size_t>(Left())));
      const std::size_t length = static_cast<std::size_t>((nl ? nl : end_) - at_);
      if (length >= 99) return false;  // longer than the host's line buffer
      std::string_view line(reinterpret_cast<const char*>(at_), length);
      line = line.substr(0, line.find('\0'));
      while (line.size() > 1 && line.back() == '\r') line.remove_suffix(1);
      at_ += length + (nl ? 1 : 0);
      for (int v = 0; v < 4; ++v)
        if (line == kVersions[v]) {
          version_ = v + 1;
          return true;
        }
    }
    return false;
  }
  bool Locations() {
    std::int32_t n = 0;
    if (!Header("Locations", n)) return false;
    std::vector<bool> elementary;  // the host's location table, entry by entry
    std::set<std::vector<std::pair<std::int32_t, std::int32_t>>> chains;
    for (std::int32_t i = 0; i < n; ++i) {
      unsigned type = 0;
      if (!Byte(type)) return false;
      if (type == 1) {  // a transformation: 3 rows of 4 reals
        if (!Skip(96)) return false;
        elementary.push_back(true);
        continue;
      }
      if (type != 2) return false;
      // A product of powered elementary locations, up to index 0. Only products the host adds
      // to its table as a new entry pass (no power 0, no neighbours on the same location, no
      // repeat of an earlier product, not one location to the power 1), so that the table
      // walked here stays the host's and no entry is a product powered again.
      std::vector<std::pair<std::int32_t, std::int32_t>> chain;
      for (;;) {
        std::int32_t index = 0, power = 0;
        if (!Int(index)) return false;
        if (index == 0) break;
        if (!Int(power)) return false;
        if (index < 0 || static_cast<std::size_t>(index) > elementary.size() ||
            !elementary[static_cast<std::size_t>(index) - 1])
          return false;
        if (power == 0 || power > kMaxPower || power < -kMaxPower) return false;
        if (!chain.empty() && chain.back().first == index) return false;
        if (chain.size() == kMaxChain) return false;
        chain.emplace_back(index, power);
      }
      if (chain.empty() || (chain.size() == 1 && chain[0].second == 1)) return false;
      if (!chains.insert(chain).second) return false;
      elementary.push_back(false);
    }
    locations_ = n;
    return true;
  }
  // Poles of `width` reals (and a weight when rational), then knots of a real and an integer.
  bool Spline(std::uint64_t poles, unsigned width, bool rational, std::uint64_t knots) {
    const std::uint64_t pole = 8ULL * width + (rational ? 8 : 0);
    if (poles > Left() / pole) return false;
    if (!Skip(poles * pole)) return false;
    if (knots > Left() / 12) return false;
    return Skip(knots * 12);
  }
  bool BSpline(unsigned width) {
    bool rational = false, periodic = false;
    unsigned degree = 0;
    std::int32_t poles = 0, knots = 0;
    if (!Bool(rational) || !Bool(periodic) || !Short(degree) || !Count(poles) || !Count(knots)) return false;
    // Checked together: the host sizes both arrays before it reads either.
    const std::uint64_t pole = 8ULL * width + (rational ? 8 : 0);
    if (static_cast<std::uint64_t>(poles) * pole + static_cast<std::uint64_t>(knots) * 12 > Left()) return false;
    return Spline(static_cast<std::uint64_t>(poles), width, rational, static_cast<std::uint64_t>(knots));
  }
  bool Bezier(unsigned width) {
    bool rational = false;
    unsigned degree = 0;
    return Bool(rational) && Short(degree) && Spline(degree + 1ULL, width, rational, 0);
  }
  bool Curve2d(int depth) {
    unsigned type = 0;
    if (depth > kMaxDepth || !Byte(type)) return false;
    switch (type) {
      case 1: return Skip(32);                                 // line
      case 2: case 4: return Skip(56);                         // circle, parabola
      case 3: case 5: return Skip(64);                         // ellipse, hyperbola
      case 6: return Bezier(2);
      case 7: return BSpline(2);
      case 8: return Skip(16) && Curve2d(depth + 1);           // trimmed
      case 9: return Skip(8) && Curve2d(depth + 1);            // offset
      default: return false;
    }
  }
  bool Curve(int depth) {
    unsigned type = 0;
    if (depth > kMaxDepth || !Byte(type)) return false;
    switch (type) {
      case 1: return Skip(48);                                 // line
      case 2: case 4: return Skip(104);                        // circle, parabola
      case 3: case 5: return Skip(112);                        // ellipse, hyperbola
      case 6: return Bezier(3);
      case 7: return BSpline(3);
      case 8: return Skip(16) && Curve(depth + 1);             // trimmed
      case 9: return Skip(32) && Curve(depth + 1);             // offset: value and direction
      default: return false;
    }
  }
  bool Surface(int depth) {
    unsigned type = 0;
    if (depth > kMaxDepth || !Byte(type)) return false;
    switch (type) {
      case 1: return Skip(96);                                 // plane: a frame
      case 2: case 4: return Skip(104);                        // cylinder, sphere
      case 3: case 5: return Skip(112);                        // cone, torus
      case 6: return Skip(24) && Curve(depth + 1);             // extrusion
      case 7: return Skip(48) && Curve(depth + 1);             // revolution
      case 8: {                                                // Bezier
        bool ur = false, vr = false;
        unsigned ud = 0, vd = 0;
        return Bool(ur) && Bool(vr) && Short(ud) && Short(vd) && Spline((ud + 1ULL) * (vd + 1ULL), 3, ur || vr, 0);
      }
      case 9: {                                                // B-spline
        bool ur = false, vr = false, up = false, vp = false;
        unsigned ud = 0, vd = 0;
        std::int32_t nu = 0, nv = 0, nuk = 0, nvk = 0;
        if (!Bool(ur) || !Bool(vr) || !Bool(up) || !Bool(vp) || !Short(ud) || !Short(vd) || !Count(nu) ||
            !Count(nv) || !Count(nuk) || !Count(nvk))
          return false;
        const std::uint64_t poles = static_cast<std::uint64_t>(nu) * static_cast<std::uint64_t>(nv);
        const std::uint64_t knots = static_cast<std::uint64_t>(nuk) + static_cast<std::uint64_t>(nvk);
        if (poles > Left() / 24 || poles * (ur || vr ? 32 : 24) + knots * 12 > Left()) return false;
        return Spline(poles, 3, ur || vr, knots);
      }
      case 10: return Skip(32) && Surface(depth + 1);          // trimmed: four bounds
      case 11: return Skip(8) && Surface(depth + 1);           // offset
      default: return false;
    }
  }
  bool Polygons3D() {
    std::int32_t n = 0;
    if (!Header("Polygon3D", n)) return false;
    polygons3d_ = n;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t nodes = 0;
      bool parameters = false;
      if (!Count(nodes) || !Bool(parameters) || !Skip(8)) return false;
      if (!Spline(static_cast<std::uint64_t>(nodes), parameters ? 4 : 3, false, 0)) return false;
    }
    return true;
  }
  bool PolygonsOnTriangulation() {
    std::int32_t n = 0;
    if (!Header("PolygonOnTriangulations", n)) return false;
    polygonsOnTriangulation_ = n;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t nodes = 0;
      bool parameters = false;
      if (!Count(nodes)) return false;
      const auto count = static_cast<std::uint64_t>(nodes);
      if (count > Left() / 4 || !Skip(count * 4) || !Skip(8) || !Bool(parameters)) return false;
      if (parameters && (count > Left() / 8 || !Skip(count * 8))) return false;
    }
    return true;
  }
  bool Triangulations() {
    std::int32_t n = 0;
    if (!Header("Triangulations", n)) return false;
    triangulations_ = n;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t nodes = 0, triangles = 0;
      bool uv = false, normals = false;
      if (!Count(nodes) || !Count(triangles) || !Bool(uv)) return false;
      if (version_ >= 4 && !Bool(normals)) return false;
      if (!Skip(8)) return false;
      // Nodes, their parameters, the triangles' three indices, the nodes' normals (floats).
      const std::uint64_t perNode = 24 + (uv ? 16 : 0) + (normals ? 12 : 0);
      const std::uint64_t bytes = static_cast<std::uint64_t>(nodes) * perNode + static_cast<std::uint64_t>(triangles) * 12;
      if (bytes > Left() || !Skip(bytes)) return false;
    }
    return true;
  }

  // The shape table. The host takes every index in it (of a geometry, a location, a shape read
  // before) as a place in its tables without looking, so each must name an entry there.
  bool Index(std::int32_t& v, std::int32_t least, std::int32_t most) { return Int(v) && v >= least && v <= most; }
  bool Location() {
    std::int32_t v = 0;
    return Index(v, 0, locations_);
  }
  bool Real() { return Skip(8); }
  // A continuity code: C0 to CN.
  bool Continuity() {
    unsigned v = 0;
    return Byte(v) && v <= 6;
  }
  bool Vertex() {
    if (!Skip(32)) return false;  // tolerance and point
    for (;;) {
      unsigned kind = 0;
      if (version_ >= 3) {
        if (!Byte(kind)) return false;
        if (kind >= 1 && kind <= 3 && !Real()) return false;
      } else {
        // The older form puts the parameter first, unless the byte after it is no kind; the
        // host cannot go back when the data ends inside it.
        if (Left() < 9) return false;
        const unsigned char* from = at_;
        if (!Real() || !Byte(kind) || kind < 1 || kind > 3) {
          at_ = from;
          if (!Byte(kind)) return false;
          if (kind >= 1 && kind <= 3 && !Real()) return false;
        }
      }
      std::int32_t v = 0;
      switch (kind) {
        case 0: return true;
        case 1:
          if (!Index(v, 0, curves_)) return false;
          break;
        case 2:
          if (!Index(v, 0, curves2d_) || !Index(v, 0, surfaces_)) return false;
          break;
        case 3:
          if (!Real() || !Index(v, 0, surfaces_)) return false;
          break;
        default: return false;
      }
      if (!Location()) return false;
    }
  }
  bool Edge() {
    if (!Skip(8 + 3)) return false;  // tolerance, same parameter, same range, degenerated
    for (;;) {
      unsigned kind = 0;
      std::int32_t v = 0;
      if (!Byte(kind)) return false;
      switch (kind) {
        case 0: return true;
        case 1:  // 3D curve and its range
          if (!Index(v, 0, curves_) || !Location() || !Skip(16)) return false;
          break;
        case 2: case 3:  // a curve on a surface (closed: two, and their continuity)
          if (!Index(v, 0, curves2d_)) return false;
          if (kind == 3 && (!Index(v, 0, curves2d_) || !Continuity())) return false;
          if (!Index(v, 0, surfaces_) || !Location() || !Skip(16)) return false;
          // The ends' parameters, in the second and third forms only.
          if ((version_ == 2 || version_ == 3) && !Skip(32)) return false;
          break;
        case 4:  // regularity between two surfaces
          if (!Continuity() || !Index(v, 0, surfaces_) || !Location() || !Index(v, 0, surfaces_) || !Location())
            return false;
          break;
        case 5:
          if (!Index(v, 1, polygons3d_) || !Location()) return false;
          break;
        case 6: case 7:  // a polygon on a triangulation (closed: two)
          if (!Index(v, 1, polygonsOnTriangulation_)) return false;
          if (kind == 7 && !Index(v, 1, polygonsOnTriangulation_)) return false;
          if (!Index(v, 1, triangulations_) || !Location()) return false;
          break;
        default: return false;
      }
    }
  }
  bool Face() {
    std::int32_t v = 0;
    unsigned mesh = 0;
    if (!Skip(1 + 8) || !Index(v, 0, surfaces_) || !Location() || !Byte(mesh) || mesh > 2) return false;
    return mesh != 2 || Index(v, 1, triangulations_);
  }
  // A reference to a shape read before: its orientation, its place counted from the end of the
  // table, its location; '*' ends a list.
  bool Reference(std::int32_t table, std::int32_t before, bool& end) {
    while (at_ != end_ && Space(*at_)) ++at_;  // the host extracts the character formatted
    unsigned orientation = 0;
    if (!Byte(orientation)) return false;
    end = orientation == '*';
    if (end) return true;
    std::int32_t fromEnd = 0;
    if (orientation > 3 || !Int(fromEnd)) return false;
    const std::int64_t place = std::int64_t{table} - fromEnd + 1;
    return place >= 1 && place <= before && Location();
  }
  bool Shapes() {
    std::int32_t n = 0;
    if (!Header("TShapes", n)) return false;
    for (std::int32_t i = 1; i <= n; ++i) {
      unsigned type = 0;
      if (!Byte(type)) return false;
      bool ok = true;
      switch (type) {
        case 7: ok = Vertex(); break;
        case 6: ok = Edge(); break;
        case 4: ok = Face(); break;
        case 0: case 1: case 2: case 3: case 5: break;  // compound to shell, wire: no geometry
        default: return false;
      }
      if (!ok || !Skip(7)) return false;  // the flags
      for (bool end = false; !end;)
        if (!Reference(n, i - 1, end)) return false;
    }
    // The body itself: a shape of the table.
    bool none = false;
    return Reference(n, n, none) && !none;
  }

  const unsigned char* at_;
  const unsigned char* end_;
  int version_ = 0;
  std::int32_t locations_ = 0, curves2d_ = 0, curves_ = 0, polygons3d_ = 0, polygonsOnTriangulation_ = 0,
               surfaces_ = 0, triangulations_ = 0;
};

}  // namespace

bool ShapeDataCountsFit(const char* data, std::size_t size) { return ShapeDataWalk(data, size).Run(); }

long RestoreBody(IModelerQOV* modeler, const znq_shared_array<char>& blob, boost::shared_ptr<IZNQTopolBody>& out) {
  _com_ptr_t<IModelerQOV> spModeler(modeler, false);
  if (blob.empty()) return 11;
  SectionLock lock;
  TempStream temp;
  if (!temp.Open()) return 3;
  if (blob.size() < 4 || blob.size() < 8) return 11;
  const std::uint32_t n = GetInt(blob.data() + 4);
  if (blob.size() - 8 < n) return 11;
  if (!ShapeDataCountsFit(blob.data() + 8, n)) return 11;
  if (!CheckHostCall(temp.stream->Write(blob.data() + 8, n, nullptr), "spStream->Write ( stream, body_size , NULL )"))
    return 3;
  IUnknown* unk = nullptr;
  if (!CheckHostCall(temp.stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)),
                     "spStream->QueryInterface(IID_IUnknown,(void**)& spUnkStream)") ||
      !unk) {
    if (unk) unk->Release();
    return 3;
  }
  _com_ptr_t<IUnknown> spUnk(unk, false);
  LARGE_INTEGER move{};
  if (!CheckHostCall(temp.stream->Seek(move, STREAM_SEEK_SET, nullptr), "spStream->Seek (Move , STREAM_SEEK_SET , NULL)"))
    return 3;
  IBody2* restored = nullptr;
  if (!spModeler ||
      !CheckHostCall(spModeler->IRestore2(spUnk, &restored), "spModeler->IRestore2( spUnkStream , &spRestoredBody )")) {
    if (restored) restored->Release();
    return 15;
  }
  out = CBody::GetOrCreate(restored);
  if (restored) restored->Release();
  return out ? 0 : 3;
}

/// A host box 1 % larger than the kernel body, intersected with it in the kernel, so that the
/// host box takes the kernel body's shape. Empty on any failure.
boost::shared_ptr<IZNQTopolBody> BodyFromKernel(cadhost::IKdMill* app, const boost::shared_ptr<IJQBody>& body) {
  if (!body || !app) return {};
  auto topol = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*body));
  if (!topol) return {};
  double b[6] = {0, 0, 0, 0, 0, 0};
  topol->GetBox(b);
  for (int axis = 0; axis < 3; ++axis) {
    const double d = (b[axis + 3] - b[axis]) * 0.01;
    b[axis] -= d;
    b[axis + 3] += d;
    if (b[axis + 3] - b[axis] <= 0) return {};
  }
  const double data[9] = {(b[0] + b[3]) * 0.5, (b[1] + b[4]) * 0.5, b[2], 0, 0, 1, b[3] - b[0], b[4] - b[1], b[5] - b[2]};
  IModelerQOV* m = nullptr;
  app->IGetModeler(&m);
  if (!m) return {};
  _com_ptr_t<IModelerQOV> modeler(m, false);
  IBody2* boxRaw = nullptr;
  modeler->ICreateBodyFromBox2(data, &boxRaw);
  if (!boxRaw) return {};
  _com_ptr_t<IBody2> box(boxRaw, false);
  auto boxKernel = FindKernelBody(box, true);
  if (!boxKernel) return {};
  JQBooleanOptions options;
  options.kind = 2;
  options.flag4 = true;
  options.flag2 = body->Type() == 3;
  JQBodyList tools{body}, results, third;
  znq_shared_array<JQFaultRecord> faults;
  int status = 0;
  boxKernel->Boolean(tools, options, status, results, faults, third);
  if (results.size() != 1 || results[0] != boxKernel) return {};
  return CBody::GetOrCreate(box);
}

}  // namespace brepsa

namespace Brepsa {

boost::shared_ptr<IZNQTopolBody> JQBody2CADBody(const boost::any& application, const boost::shared_ptr<IJQBody>& body) {
  try {
    if (!body) return {};
    auto* const* app = boost::any_cast<cadhost::IKdMill*>(&application);
    if (!app) return {};
    return brepsa::BodyFromKernel(*app, body);
  } catch (...) {
    return {};
  }
}

}  // namespace Brepsa
