// A zlib stream object with the small call surface the block file library needs:
// init, deflate/inflate with a flush value, end, and the in/out buffer pointers.
// Results are reported as the codes 7 (progress, more may follow) and 8 (end of stream).
#pragma once

#include <cstdint>
#include <memory>

namespace CZNQ_Zlib {

/// Flush values accepted by ZNQ_deflate / ZNQ_inflate.
enum : int { ZNQ_NO_FLUSH = 0, ZNQ_FINISH = 4 };
/// Results of the stream operations; every other value (negative) is a failure.
enum : int {
  ZNQ_OK = 7,           // progress made, more may follow
  ZNQ_STREAM_END = 8,   // the end of the stream was reached
  ZNQ_ERROR = -1,       // stream state or argument error
  ZNQ_DATA_ERROR = -3,  // the input is not a valid zlib stream
  ZNQ_MEM_ERROR = -4,   // out of memory
  ZNQ_BUF_ERROR = -5,   // no progress was possible
};

/// One zlib stream, deflating or inflating, in the zlib container format (header and adler32).
/// A default-constructed stream is idle; Init starts it and End releases it. Not copyable.
class ZNQ_z_stream {
 public:
  ZNQ_z_stream();
  ~ZNQ_z_stream();
  ZNQ_z_stream(const ZNQ_z_stream&) = delete;
  ZNQ_z_stream& operator=(const ZNQ_z_stream&) = delete;

  /// Starts deflating at the given level (0..9, -1 default); ZNQ_OK or a failure code.
  int ZNQ_deflateInit(int level);
  /// Deflates from next_in into next_out; ZNQ_OK, ZNQ_STREAM_END (after finish) or a failure code.
  int ZNQ_deflate(int flush);
  /// Releases the deflate state; ZNQ_OK or a failure code.
  int ZNQ_deflateEnd();
  /// Starts inflating a zlib stream; ZNQ_OK or a failure code.
  int ZNQ_inflateInit();
  /// Inflates from next_in into next_out; ZNQ_OK, ZNQ_STREAM_END or a failure code.
  int ZNQ_inflate(int flush);
  /// Releases the inflate state; ZNQ_OK or a failure code.
  int ZNQ_inflateEnd();

  std::uint32_t get_avail_in() const;
  std::uint32_t get_avail_out() const;
  void set_avail_in(std::uint32_t n);
  void set_avail_out(std::uint32_t n);
  void set_next_in(const void* p);
  void set_next_out(void* p);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace CZNQ_Zlib
