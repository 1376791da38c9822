/*
 * Wraps one zlib z_stream behind a mode that is idle, deflating or inflating. A successful init
 * leaves idle, the matching end returns to it, and a call that does not suit the mode gets
 * ZNQ_ERROR without reaching zlib. The setters write straight into the z_stream, so the caller's
 * buffers must stay valid while calls use them.
 */
#include "platform/zlib/znq_zlib.h"

#include <zlib.h>

#include <cstring>

namespace CZNQ_Zlib {

struct ZNQ_z_stream::Impl {
  z_stream zs;
  enum { kIdle, kDeflating, kInflating } mode = kIdle;
  // Zeroed allocator fields make zlib use its default allocator, and inflateInit may look at
  // next_in and avail_in, so they must not be indeterminate.
  Impl() { std::memset(&zs, 0, sizeof zs); }
};

namespace {
int Translate(int zlib_result) {
  switch (zlib_result) {
    case Z_OK:
      return ZNQ_OK;
    case Z_STREAM_END:
      return ZNQ_STREAM_END;
    case Z_DATA_ERROR:
    // Z_NEED_DICT is positive in zlib; it becomes a failure here because the class has no call
    // that supplies a dictionary.
    case Z_NEED_DICT:
      return ZNQ_DATA_ERROR;
    case Z_MEM_ERROR:
      return ZNQ_MEM_ERROR;
    case Z_BUF_ERROR:
      return ZNQ_BUF_ERROR;
    default:
      return ZNQ_ERROR;
  }
}
// Any value other than ZNQ_FINISH, for example 2, acts as no flush.
int ToZlibFlush(int flush) { return flush == ZNQ_FINISH ? Z_FINISH : Z_NO_FLUSH; }
}  // namespace

ZNQ_z_stream::ZNQ_z_stream() : impl_(std::make_unique<Impl>()) {}

ZNQ_z_stream::~ZNQ_z_stream() {
  if (impl_->mode == Impl::kDeflating) deflateEnd(&impl_->zs);
  if (impl_->mode == Impl::kInflating) inflateEnd(&impl_->zs);
}

int ZNQ_z_stream::ZNQ_deflateInit(int level) {
  if (impl_->mode != Impl::kIdle) return ZNQ_ERROR;
  const int r = deflateInit(&impl_->zs, level);
  // A failed init leaves the mode idle, so it can be tried again and the destructor has nothing to
  // end.
  if (r == Z_OK) impl_->mode = Impl::kDeflating;
  return Translate(r);
}

int ZNQ_z_stream::ZNQ_deflate(int flush) {
  if (impl_->mode != Impl::kDeflating) return ZNQ_ERROR;
  return Translate(deflate(&impl_->zs, ToZlibFlush(flush)));
}

int ZNQ_z_stream::ZNQ_deflateEnd() {
  if (impl_->mode != Impl::kDeflating) return ZNQ_ERROR;
  // Going idle before the end call keeps the destructor from ending the stream a second time,
  // whatever the result.
  impl_->mode = Impl::kIdle;
  const int r = deflateEnd(&impl_->zs);
  // A stream ended before its finish reports Z_DATA_ERROR, yet its memory is freed.
  return r == Z_DATA_ERROR ? ZNQ_OK : Translate(r);
}

int ZNQ_z_stream::ZNQ_inflateInit() {
  if (impl_->mode != Impl::kIdle) return ZNQ_ERROR;
  const int r = inflateInit(&impl_->zs);
  if (r == Z_OK) impl_->mode = Impl::kInflating;
  return Translate(r);
}

int ZNQ_z_stream::ZNQ_inflate(int flush) {
  if (impl_->mode != Impl::kInflating) return ZNQ_ERROR;
  return Translate(inflate(&impl_->zs, ToZlibFlush(flush)));
}

int ZNQ_z_stream::ZNQ_inflateEnd() {
  if (impl_->mode != Impl::kInflating) return ZNQ_ERROR;
  impl_->mode = Impl::kIdle;
  return Translate(inflateEnd(&impl_->zs));
}

std::uint32_t ZNQ_z_stream::get_avail_in() const { return impl_->zs.avail_in; }
std::uint32_t ZNQ_z_stream::get_avail_out() const { return impl_->zs.avail_out; }
void ZNQ_z_stream::set_avail_in(std::uint32_t n) { impl_->zs.avail_in = n; }
void ZNQ_z_stream::set_avail_out(std::uint32_t n) { impl_->zs.avail_out = n; }
void ZNQ_z_stream::set_next_in(const void* p) {
  // The cast is needed because zlib declares next_in without const by default; it only reads from
  // there.
  impl_->zs.next_in = static_cast<Bytef*>(const_cast<void*>(p));
}
void ZNQ_z_stream::set_next_out(void* p) { impl_->zs.next_out = static_cast<Bytef*>(p); }

}  // namespace CZNQ_Zlib
