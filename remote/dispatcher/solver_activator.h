// The activator of a launch: an in-process connection that stands on the client side of a
// client's connection manager until the solver connects; once paired and started it sends
// the solver the header-only frame 5 tagged with the client's GUID.
#pragma once

#include "wire/connection.h"
#include "wire/message.h"

class solver_activator : public connection, public boost::enable_shared_from_this<solver_activator> {
 public:
  explicit solver_activator(const GUID& client);
  std::string name() override { return "[solver activator]"; }
  /// Dropped; answers 0.
  std::size_t write(const shared_bytes&, const shared_bytes&) override { return 0; }
  /// Data from the solver side: reports a refused connection to the controller.
  std::size_t write_buffer(const shared_bytes& data) override;
  void post_message(const boost::shared_ptr<CMessage>&) override {}
  void send_file(const boost::shared_ptr<file_buffer>&) override {}
  /// Sends the activation frame to the peer.
  void start() override;
  void set_controller(const boost::weak_ptr<controller>& c) override { controller_link_ = c; }
  void set_peer(const boost::weak_ptr<connection>& p) override { peer_link_ = p; }
  connection_ptr peer() override { return peer_link_.lock(); }
  void close() override {}

 private:
  GUID client_guid_;
  boost::weak_ptr<connection> peer_link_;
  boost::weak_ptr<controller> controller_link_;
  message_ptr activation_frame_;
};
