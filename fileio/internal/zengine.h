// The zlib engine behind compressed regions of a block file: deflates what is written,
// inflates what is read, through the file's plain channel. Used only by C_file_io.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/zlib/znq_zlib.h"
#include "fileio/file_transports.h"

namespace c_file_io::internal {

/// One compressed region, read or written, as one zlib stream.
class CZEngine : public IRWProvider {
 public:
  static constexpr std::uint32_t kBufferSize = 4096;

  explicit CZEngine(int level);
  ~CZEngine() override;
  CZEngine(const CZEngine&) = delete;
  CZEngine& operator=(const CZEngine&) = delete;

  /// Binds the engine for writing; a logic error unless it is closed.
  void set_write_FILE(IRWProvider& channel, ISeekProvider& seek_channel);
  /// Binds the engine for reading; a logic error unless it is closed.
  void set_read_FILE(IRWProvider& channel, ISeekProvider& seek_channel);

  std::uint64_t read(void* buffer, std::uint64_t position, std::uint64_t count) override;
  std::uint64_t read(void* buffer, std::uint64_t count) override;
  std::uint64_t write(const void* data, std::uint64_t count) override;
  /// Reading: reaches the stream's end and gives back read-ahead bytes. Writing: finishes the stream.
  int flush() override;

  /// Finishes the region (flush) and releases the stream; an error of the flush passes on.
  void close();
  int state() const { return state_; }

 private:
  int flush_out(bool final);
  int flush_in();
  void end_stream();

  CZNQ_Zlib::ZNQ_z_stream stream_;
  int state_ = 0;  // 0 closed, 1 inflating, 2 deflating
  std::uint32_t position_ = 0;
  int level_;
  std::uint32_t input_size_ = kBufferSize;
  std::uint32_t output_size_ = kBufferSize;
  std::vector<unsigned char> input_;
  std::vector<unsigned char> output_;
  IRWProvider* channel_ = nullptr;
  ISeekProvider* seek_channel_ = nullptr;
  bool end_seen_ = false;
};

}  // namespace c_file_io::internal
