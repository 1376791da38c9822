// Frame reassembly.
#include "remote/dispatcher/message_reader.h"

#include <algorithm>
#include <cstring>

// Turns chunks of any size into frames with a state machine: feed moves bytes from pending_ into
// the header, the body or the sink, and complete changes state once that part is whole. Reading
// stops at message_ready until next_message or read_payload is called, and stops for good once an
// error is set. Bytes that arrive meanwhile wait in pending_.
message_reader::message_reader() : message_(new CMessage) {}

void message_reader::data_received(const char* data, std::size_t n) {
  if (state_ == message_ready || error_) {
    // Kept for later: the frame before it has not been taken yet.
    pending_.insert(pending_.end(), data, data + n);
    return;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_pos_));
  pending_pos_ = 0;
  pending_.insert(pending_.end(), data, data + n);
  feed();
}

void message_reader::feed() {
  while (!error_ && state_ != message_ready) {
    const std::size_t avail = pending_.size() - pending_pos_;
    const char* in = pending_.data() + pending_pos_;
    if (state_ == reading_header) {
      if (avail == 0) break;
      const std::size_t take = std::min(avail, kHeaderSize - filled_);
      std::memcpy(message_->header() + filled_, in, take);
      filled_ += take;
      pending_pos_ += take;
    } else if (state_ == reading_body) {
      const std::size_t need = message_->size() - filled_;
      const std::size_t take = std::min(avail, need);
      if (take) std::memcpy(message_->body().data() + filled_, in, take);
      filled_ += take;
      pending_pos_ += take;
      // An unfinished part waits for the next chunk, while a need of zero goes on to complete,
      // since no further byte would finish it.
      if (take == 0 && need != 0) break;
    } else {  // reading_payload
      const std::uint64_t need = sink_->remaining();
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(avail, need));
      if (take) sink_->write(in, take);
      pending_pos_ += take;
      if (take == 0 && need != 0) break;
    }
    complete();
    if (pending_pos_ == pending_.size() && state_ == reading_header && filled_ < kHeaderSize) break;
  }
  if (pending_pos_ == pending_.size()) {
    pending_.clear();
    pending_pos_ = 0;
  }
}

void message_reader::complete() {
  if (state_ == reading_header && filled_ == kHeaderSize) {
    if (!is_valid_header(*message_)) {
      error_ = make_error_code(boost::system::errc::bad_message);
      return;
    }
    message_->body().resize(message_->size());
    filled_ = 0;
    state_ = reading_body;
  }
  // Tested in the same call as the header, so a frame with an empty body (filled_ 0, size 0) is
  // ready at once.
  if (state_ == reading_body && filled_ == message_->size()) {
    state_ = message_ready;
    return;
  }
  if (state_ == reading_payload && sink_->remaining() == 0) {
    sink_.reset();
    filled_ = 0;
    state_ = reading_header;
  }
}

// Buffered bytes may refill the same message object before this returns, so the caller must be
// done with the old frame.
void message_reader::next_message() {
  if (state_ != message_ready) return;
  state_ = reading_header;
  filled_ = 0;
  feed();
}

void message_reader::read_payload(const boost::shared_ptr<payload_sink>& sink) {
  if (state_ != message_ready) return;
  if (!sink) {
    error_ = make_error_code(boost::system::errc::invalid_argument);
    return;
  }
  sink_ = sink;
  state_ = reading_payload;
  filled_ = 0;
  feed();
}
