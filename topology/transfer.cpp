// Body transfer: the body blob (int32 1, int32 n, n bytes the host saved), restoring it through
// the host modeller, and making a host body from a kernel body.
#include <cstdint>
#include <cstring>
#include <string_view>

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

bool ShapeDataCountsFit(const char* data, std::size_t size) {
  const std::string_view text(data, size);
  // The version on the first line: from 4 on, a triangulation says whether it has normals.
  const std::string_view head = "Topology V";
  const std::size_t v = text.substr(0, 200).find(head);
  const int version = v != std::string_view::npos && v + head.size() < text.size() &&
                              text[v + head.size()] >= '0' && text[v + head.size()] <= '9'
                          ? text[v + head.size()] - '0'
                          : 0;
  // The section "Triangulations N\n" (not the "PolygonOnTriangulations" one before it).
  const std::string_view name = "Triangulations ";
  std::size_t at = 0;
  for (;;) {
    at = text.find(name, at);
    if (at == std::string_view::npos) return true;
    if (at < 9 || text.substr(at - 9, 9) != "PolygonOn") break;
    at += name.size();
  }
  std::size_t p = at + name.size();
  std::uint64_t count = 0;
  const std::size_t digits = p;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9' && p - digits < 10) count = count * 10 + (text[p++] - '0');
  if (p == digits || p >= text.size() || text[p] != '\n') return true;  // not the form the host writes
  ++p;
  const std::uint64_t left = text.size() - p;
  // Each triangulation holds at least its two counts, its flags and its deflection.
  const std::uint64_t header = 4 + 4 + 1 + (version >= 4 ? 1 : 0) + 8;
  if (count == 0) return true;
  if (count > left / header) return false;
  // The counts are little-endian 32-bit integers, as the rest of the blob.
  auto littleEndian = [&](std::size_t from) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(text[from + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
  };
  const std::int32_t nodes = littleEndian(p), triangles = littleEndian(p + 4);
  if (nodes < 0 || triangles < 0) return false;
  // Three coordinates a node, three indices a triangle.
  return static_cast<std::uint64_t>(nodes) * 24 + static_cast<std::uint64_t>(triangles) * 12 <= left - header;
}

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
