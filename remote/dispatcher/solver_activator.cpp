// Solver activator.
#include "remote/dispatcher/solver_activator.h"

solver_activator::solver_activator(const GUID& client)
    : client_guid_(client), activation_frame_(create_dispatcher_message(client, 5)) {}

std::size_t solver_activator::write_buffer(const shared_bytes&) {
  if (auto c = controller_link_.lock())
    c->on_closed(make_error_code(boost::system::errc::connection_refused), shared_from_this());
  return 0;
}

void solver_activator::start() {
  if (auto p = peer_link_.lock()) send_message(p, activation_frame_);
}
