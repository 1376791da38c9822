/*
 * Streams bytes through a deflate or inflate stream over a caller's channel, in one direction at a
 * time. One of the two set calls moves state_ from 0 to 1 (reading) or 2 (writing), and close()
 * brings it back to 0. Writing gathers bytes in input_ and deflates them through output_ to the
 * channel; reading fills input_ from the channel and serves inflated bytes from output_. position_
 * is shared: the fill level of input_ when writing, the next unread byte of output_ when reading.
 */
#include <algorithm>
#include <cstring>

#include "fileio/file_io_errors.h"
#include "fileio/internal/zengine.h"

namespace c_file_io::internal {

using CZNQ_Zlib::ZNQ_FINISH;
using CZNQ_Zlib::ZNQ_NO_FLUSH;
using CZNQ_Zlib::ZNQ_OK;
using CZNQ_Zlib::ZNQ_STREAM_END;

CZEngine::CZEngine(int level) : level_(level), input_(kBufferSize, 0), output_(kBufferSize, 0) {}

CZEngine::~CZEngine() {
  try {
    // An exception must not leave a destructor, so a failed final flush is lost here; call close()
    // directly to see it.
    close();
  } catch (...) {
    end_stream();
  }
}

void CZEngine::set_write_FILE(IRWProvider& channel, ISeekProvider& seek_channel) {
  if (state_ != 0)
    throw c_QJ_io_error_logic("CZEngine::set_write_FILE can set file stream only in closed state");
  // Only the addresses are kept, so both providers must outlive the open state.
  channel_ = &channel;
  seek_channel_ = &seek_channel;
  state_ = 2;
  position_ = 0;
  stream_.set_avail_in(0);
  stream_.set_avail_out(output_size_);
  stream_.set_next_out(output_.data());
  stream_.ZNQ_deflateInit(level_);
}

void CZEngine::set_read_FILE(IRWProvider& channel, ISeekProvider& seek_channel) {
  if (state_ != 0)
    throw c_QJ_io_error_logic("CZEngine::set_read_FILE can set file stream only in closed state");
  channel_ = &channel;
  seek_channel_ = &seek_channel;
  state_ = 1;
  position_ = 0;
  end_seen_ = false;
  stream_.set_avail_in(0);
  // An output buffer marked wholly free means nothing is inflated yet, so the first read goes
  // straight to flush_in.
  stream_.set_avail_out(output_size_);
  stream_.set_next_out(output_.data());
  stream_.ZNQ_inflateInit();
}

std::uint64_t CZEngine::read(void*, std::uint64_t, std::uint64_t) {
  throw c_QJ_io_error_logic("CZEngine::read(dst, count, offset) not implemented!");
}

std::uint64_t CZEngine::read(void* buffer, std::uint64_t count) {
  if (state_ != 1) throw c_QJ_io_error_logic("CZEngine::read unproper operation");
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    // Bytes inflated so far. With 300 available and position_ at 200, a request for 500 copies
    // 100, then refills.
    const std::uint32_t available = output_size_ - stream_.get_avail_out();
    if (position_ >= available) {
      if (flush_in() != 1) break;
      continue;
    }
    const std::uint64_t n = std::min<std::uint64_t>(count - done, available - position_);
    std::memcpy(out + done, output_.data() + position_, n);
    position_ += static_cast<std::uint32_t>(n);
    done += n;
  }
  return done;
}

std::uint64_t CZEngine::write(const void* data, std::uint64_t count) {
  if (state_ != 2) throw c_QJ_io_error_logic("CZEngine::write unproper operation");
  const auto* in = static_cast<const unsigned char*>(data);
  std::uint64_t done = 0;
  while (done < count) {
    // A full buffer is deflated only when more data arrives, so the last bytes stay in memory
    // until flush() or close().
    if (position_ == input_size_) flush_out(false);
    const std::uint64_t n = std::min<std::uint64_t>(count - done, input_size_ - position_);
    std::memcpy(input_.data() + position_, in + done, n);
    position_ += static_cast<std::uint32_t>(n);
    done += n;
  }
  return count;
}

int CZEngine::flush_out(bool final) {
  if (state_ != 2) throw c_QJ_io_error_logic("CZEngine::flush_out unproper operation");
  stream_.set_avail_in(position_);
  stream_.set_next_in(input_.data());
  int result;
  do {
    // Only a full buffer in mid-stream leaves the stream open; a final call finishes it even when
    // the buffer is full or empty.
    const int flush = (position_ == input_size_ && !final) ? ZNQ_NO_FLUSH : ZNQ_FINISH;
    result = stream_.ZNQ_deflate(flush);
    if (result != ZNQ_OK && result != ZNQ_STREAM_END) break;
    const std::uint32_t produced = output_size_ - stream_.get_avail_out();
    if (produced != 0) {
      if (channel_->write(output_.data(), produced) < produced)
        throw c_QJ_io_error("CZEngine::flush_out can't write");
      stream_.set_avail_out(output_size_);
      stream_.set_next_out(output_.data());
    }
  } while (stream_.get_avail_in() != 0 || result == ZNQ_OK);
  position_ = 0;
  return 1;
}

int CZEngine::flush_in() {
  if (state_ != 1) throw c_QJ_io_error_logic("CZEngine::flush_in unproper operation");
  if (stream_.get_avail_in() == 0) {
    // Once the end was seen and no input is left, a further call throws instead of reading the
    // channel again.
    if (end_seen_) throw c_QJ_io_error("CZEngine::flush_in EOF");
    const std::uint64_t got = channel_->read(input_.data(), input_size_);
    stream_.set_avail_in(static_cast<std::uint32_t>(got));
    if (got == 0) {
      end_seen_ = true;
      throw c_QJ_io_error("CZEngine::flush_in EOF");
    }
    stream_.set_next_in(input_.data());
  }
  stream_.set_next_out(output_.data());
  stream_.set_avail_out(output_size_);
  int result = stream_.ZNQ_inflate(ZNQ_NO_FLUSH);
  if (result != ZNQ_OK) {
    result = stream_.ZNQ_inflate(ZNQ_FINISH);
    if (!end_seen_) {
      // Give back the compressed bytes read beyond the stream's end, so the file
      // stands just after the stream.
      const std::uint32_t ahead = stream_.get_avail_in();
      // With 100 compressed bytes left over, this seeks by -100. Setting end_seen_ below keeps a
      // later call from seeking back twice.
      if (ahead != 0) seek_channel_->seekr(-static_cast<std::int64_t>(ahead), kSeekCurrent);
    }
    end_seen_ = true;
    if ((result != ZNQ_OK && result != ZNQ_STREAM_END) || stream_.get_avail_out() == output_size_) {
      position_ = 0;
      return -1;
    }
  }
  position_ = 0;
  return 1;
}

int CZEngine::flush() {
  switch (state_) {
    case 1:
      // Calling flush_in here could throw EOF on a stream already read to its end.
      if (end_seen_) return 1;
      return flush_in();
    case 2:
      flush_out(true);
      return channel_->flush();
    default:
      return 0;
  }
}

void CZEngine::close() {
  if (state_ != 0) {
    try {
      flush();
    } catch (...) {
      // The stream is released before the rethrow, so the engine is closed even when close()
      // throws.
      end_stream();
      throw;
    }
  }
  end_stream();
}

void CZEngine::end_stream() {
  channel_ = nullptr;
  seek_channel_ = nullptr;
  // state_ picks the matching end call, so it is cleared last; in state 0 neither runs, and
  // repeated calls do no harm.
  if (state_ == 2) stream_.ZNQ_deflateEnd();
  if (state_ == 1) stream_.ZNQ_inflateEnd();
  state_ = 0;
}

}  // namespace c_file_io::internal
