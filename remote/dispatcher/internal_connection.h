// The dispatcher's own end of a file-service session: bytes relayed from the client's TCP
// connection are reassembled into frames and handed one at a time, in order, to the file
// service, whose replies go back through the peer. The thread that hands over bytes while
// no other is at work serves them itself (and whatever arrives meanwhile): a request is
// answered on the thread that read it, without a detour through the loop.
#pragma once

#include <boost/asio/io_context.hpp>
#include <deque>
#include <mutex>

#include "wire/connection.h"
#include "remote/dispatcher/message_reader.h"

class internal_connection : public connection, public boost::enable_shared_from_this<internal_connection> {
 public:
  explicit internal_connection(boost::asio::io_context& io);
  std::string name() override { return "[connection:internal]"; }
  /// Hands header and body over for reassembly; answers 0 (reading towards it never stops).
  std::size_t write(const shared_bytes& header, const shared_bytes& body) override;
  std::size_t write_buffer(const shared_bytes& data) override;
  void post_message(const boost::shared_ptr<CMessage>&) override {}
  void send_file(const boost::shared_ptr<file_buffer>&) override {}
  void start() override {}
  void set_controller(const boost::weak_ptr<controller>& c) override;
  void set_peer(const boost::weak_ptr<connection>& p) override;
  connection_ptr peer() override;
  void close() override;

  /// Sends a frame to the peer; without a peer the controller is told (error 106).
  void reply(const message_ptr& frame);
  /// Sends a file after everything queued at the peer.
  void send_file_to_peer(const boost::shared_ptr<file_buffer>& file);
  message_reader& reader() { return reader_; }

 private:
  void hand_over(const shared_bytes& a, const shared_bytes* b);
  void on_data(const shared_bytes& chunk);
  void tell_controller(const boost::system::error_code& ec);

  message_reader reader_;
  std::mutex mutex_;
  std::deque<shared_bytes> pending_;  // handed over, not yet served
  bool serving_ = false;              // a thread is serving pending_
  boost::weak_ptr<controller> controller_;
  boost::weak_ptr<connection> peer_;
  bool closed_ = false;
};
