// Streams over memory (CreateStreamOnHGlobal) and the stream objects of storages.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/internal/memstream.h"
#include "platform/com/internal/util.h"
#include "platform/gdi/gdiplus.h"
#include "platform/winapi/winapi.h"

namespace platform::com::internal {

namespace {
// Keeps IStream objects over a shared byte vector and links them to a global-memory block where
// one is involved. Streams on one StreamBuffer see the same bytes under its mutex, but each has
// its own position, and the buffer goes with its last holder. A given block is copied in when the
// stream is made, and bytes go back to a block only in GetHGlobalFromStream, so the two can differ
// in between. During static initialization a function that drains a stream into a vector is handed
// to the drawing layer.
constexpr std::uint64_t kMaxStream = std::uint64_t{1} << 31;  // 2 GiB: more is a caller's mistake
}  // namespace

// The count starts at 0, so whoever news a stream must AddRef before handing it out. The private
// destructor leaves Release as the way to destroy one from outside.
class MemoryStream final : public IStream {
 public:
  MemoryStream(std::shared_ptr<StreamBuffer> buf, std::wstring name)
      : buf_(std::move(buf)), name_(std::move(name)) {
    CountObject(+1);
  }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // One pointer serves all three interfaces because they form a single inheritance chain.
    if (iid == IID_IUnknown || iid == ISequentialStream::kIid || iid == IStream::kIid) {
      *ppv = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref_); }
  ULONG Release() override {
    // The new count is kept in a local because ref_ is gone after delete this.
    const long r = --ref_;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT Read(void* out, ULONG cb, ULONG* read) override {
    if (!out && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(buf_->mu);
    const std::uint64_t size = buf_->data.size();
    // A seek may leave the position past the end, where size - pos_ would wrap around, so that
    // case is tested first. With 10 bytes, position 8 and cb 5, n is 2; at position 12 it is 0.
    const ULONG n = pos_ >= size ? 0 : static_cast<ULONG>(std::min<std::uint64_t>(cb, size - pos_));
    if (n) std::memcpy(out, buf_->data.data() + pos_, n);
    pos_ += n;
    if (read) *read = n;
    return S_OK;
  }
  HRESULT Write(const void* in, ULONG cb, ULONG* written) override {
    if (!in && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(buf_->mu);
    // Summed in 64 bits and checked before anything changes, so a refused write leaves bytes,
    // position and *written as they were.
    if (pos_ + cb > kMaxStream) return STG_E_MEDIUMFULL;
    // Grows but never shrinks. A gap left by seeking past the end becomes zeros: 4 bytes, position
    // 10 and cb 2 give 12 bytes, with 4 to 9 zero.
    if (pos_ + cb > buf_->data.size()) buf_->data.resize(pos_ + cb);
    if (cb) std::memcpy(buf_->data.data() + pos_, in, cb);
    pos_ += cb;
    if (written) *written = cb;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    std::lock_guard lock(buf_->mu);
    long long base;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<long long>(pos_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<long long>(buf_->data.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    const long long to = base + move.QuadPart;
    // A target before the start is refused with the position unchanged; one past the end is
    // accepted.
    if (to < 0) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<std::uint64_t>(to);
    if (position) position->QuadPart = pos_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > kMaxStream) return STG_E_MEDIUMFULL;
    std::lock_guard lock(buf_->mu);
    // Positions are not moved, so after a shrink a stream may stand past the end and Read gives 0
    // bytes.
    buf_->data.resize(size.QuadPart);
    return S_OK;
  }
  HRESULT CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (!to) return STG_E_INVALIDPOINTER;
    // The bytes go through a private copy so that the lock is dropped before to->Write. The target
    // may be a clone on the same buffer, and its Write takes the same non-recursive mutex.
    std::vector<std::uint8_t> chunk;
    {
      std::lock_guard lock(buf_->mu);
      const std::uint64_t size = buf_->data.size();
      const std::uint64_t n = pos_ >= size ? 0 : std::min<std::uint64_t>(cb.QuadPart, size - pos_);
      chunk.assign(buf_->data.begin() + static_cast<std::ptrdiff_t>(pos_),
                   buf_->data.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
      pos_ += n;
    }
    ULONG w = 0;
    const HRESULT hr = to->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &w);
    // Counts what was taken from this stream, whose position has moved even when the target's
    // Write failed.
    if (read) read->QuadPart = chunk.size();
    if (written) written->QuadPart = w;
    return hr;
  }
  // Writes reach the shared buffer at once, so Commit has nothing to flush and Revert undoes
  // nothing.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG* out, DWORD flags) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = STATSTG{};
    out->type = STGTY_STREAM;
    {
      std::lock_guard lock(buf_->mu);
      out->cbSize.QuadPart = buf_->data.size();
    }
    out->grfMode = STGM_READWRITE;
    if (!(flags & STATFLAG_NONAME)) out->pwcsName = TaskString(name_);
    return S_OK;
  }
  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    auto* c = new MemoryStream(buf_, name_);
    {
      // pos_ is guarded by the buffer's mutex, so it is read under the lock; the clone starts
      // where this stream stands and moves on its own.
      std::lock_guard lock(buf_->mu);
      c->pos_ = pos_;
    }
    c->AddRef();
    *out = c;
    return S_OK;
  }
  const std::shared_ptr<StreamBuffer>& buffer() const { return buf_; }

 private:
  ~MemoryStream() { CountObject(-1); }
  std::atomic<long> ref_{0};
  std::shared_ptr<StreamBuffer> buf_;
  std::wstring name_;
  std::uint64_t pos_ = 0;
};

namespace {
struct BlockOwner {
  // Frees a stream's own global block when its last stream goes.
  static void Free(StreamBuffer* b) {
    // A block given without delete_on_release has own_block false and outlives the stream.
    if (b->own_block && b->block) GlobalFree(b->block);
    delete b;
  }
};

}  // namespace

// The returned stream carries one reference, which the caller must release.
IStream* NewMemoryStream(std::shared_ptr<StreamBuffer> buf, std::wstring name) {
  auto* s = new MemoryStream(std::move(buf), std::move(name));
  s->AddRef();
  return s;
}

}  // namespace platform::com::internal

using platform::com::internal::StreamBuffer;

PLATFORM_COM_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The deleter sits on the buffer rather than on a stream, so clones keep the block alive too.
  std::shared_ptr<StreamBuffer> buf(new StreamBuffer(), &platform::com::internal::BlockOwner::Free);
  if (block) {
    const std::size_t n = GlobalSize(block);
    if (void* p = GlobalLock(block)) {
      // A copy: later changes the caller makes inside the block do not show in the stream.
      buf->data.assign(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
      GlobalUnlock(block);
    }
    buf->block = block;
    buf->own_block = delete_on_release != FALSE;
  } else {
    buf->own_block = true;  // made here; the caller never saw it
  }
  *out = platform::com::internal::NewMemoryStream(std::move(buf));
  return S_OK;
}

PLATFORM_COM_API HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
  if (!stream || !block) return E_INVALIDARG;
  *block = nullptr;
  auto* m = dynamic_cast<platform::com::internal::MemoryStream*>(stream);
  if (!m) return E_INVALIDARG;
  StreamBuffer& b = *m->buffer();
  std::lock_guard lock(b.mu);
  // The block mirrors the stream's bytes; it belongs to the stream (and to the caller only when
  // the caller gave it without delete_on_release).
  if (!b.block || GlobalSize(b.block) != b.data.size()) {
    // Blocks are replaced on a size change, not resized: a 100-byte block under a stream grown to
    // 120 gives way to a new one. Allocating first keeps the old block in place if this fails.
    // Handles from earlier calls may therefore be dead after the stream changes size.
    HGLOBAL h = GlobalAlloc(0, b.data.size());
    if (!h) return E_OUTOFMEMORY;
    if (b.block && b.own_block) GlobalFree(b.block);
    b.block = h;
    // The new block is the stream's even if it replaced one the caller keeps, which is left
    // unfreed.
    b.own_block = true;
  }
  if (void* p = GlobalLock(b.block)) {
    if (!b.data.empty()) std::memcpy(p, b.data.data(), b.data.size());
    GlobalUnlock(b.block);
  }
  *block = b.block;
  return S_OK;
}

namespace {

// The drawing layer decodes images held in COM streams (GDI+ bitmaps from a stream) without
// knowing streams; it reads them through this, installed when the COM layer loads.
bool ReadStreamToEnd(IStream* stream, std::vector<std::uint8_t>* out) {
  if (!stream || !out) return false;
  out->clear();
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    // On failure the output still holds whatever was read before it.
    if (FAILED(hr)) return false;
    out->insert(out->end(), chunk, chunk + got);
    // A short read marks the end. 150000 bytes arrive as 65536, 65536 and 18928; an exact multiple
    // of the chunk takes one more read that returns 0.
    if (got < sizeof chunk) return true;
    if (out->size() > platform::com::internal::kMaxStream) return false;
  }
}

// The variable exists for its initializer, which runs the installation before main or when the
// library loads.
[[maybe_unused]] const bool kStreamReaderInstalled = [] {
  gdi::SetStreamReader(&ReadStreamToEnd);
  return true;
}();

}  // namespace
