// Reassembles frames from a byte stream delivered in arbitrary chunks, with a detour that
// hands a fixed number of raw bytes to a sink (the bytes of an upload).
#pragma once

#include <boost/system/error_code.hpp>
#include <cstdint>
#include <functional>
#include <vector>

#include "wire/message.h"

/// Taker of raw bytes after a frame.
class payload_sink {
 public:
  virtual void write(const char* data, std::size_t n) = 0;
  virtual std::uint64_t remaining() const = 0;
  virtual ~payload_sink() = default;
};

class message_reader {
 public:
  enum state_t { reading_header, reading_body, message_ready, reading_payload };

  message_reader();
  /// Consumes bytes until a frame is ready, an error is set or the chunk is used up; the
  /// unread rest of the chunk is kept for `next_message` / `read_payload`.
  void data_received(const char* data, std::size_t n);
  /// Leaves message_ready for the next frame.
  void next_message();
  /// Leaves message_ready for `sink->remaining()` raw bytes, then frames again.
  void read_payload(const boost::shared_ptr<payload_sink>& sink);
  void set_error(const boost::system::error_code& ec) {
    if (!error_) error_ = ec;
  }
  const boost::system::error_code& error() const { return error_; }
  state_t state() const { return state_; }
  /// The frame being assembled or ready (one object reused for every frame).
  const message_ptr& message() const { return message_; }

 private:
  void feed();
  void complete();

  boost::system::error_code error_;
  std::vector<char> pending_;  // unread bytes
  std::size_t pending_pos_ = 0;
  message_ptr message_;
  state_t state_ = reading_header;
  std::size_t filled_ = 0;
  boost::shared_ptr<payload_sink> sink_;
};
