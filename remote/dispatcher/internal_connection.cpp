// In-process service connection.
#include "remote/dispatcher/internal_connection.h"

#include "remote/dispatcher/log.h"
#include "remote/dispatcher/service_client.h"

internal_connection::internal_connection(boost::asio::io_context&) {}

std::size_t internal_connection::write(const shared_bytes& header, const shared_bytes& body) {
  hand_over(header, body.size ? &body : nullptr);
  return 0;
}

std::size_t internal_connection::write_buffer(const shared_bytes& data) {
  hand_over(data, nullptr);
  return 0;
}

void internal_connection::hand_over(const shared_bytes& a, const shared_bytes* b) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(a);
    if (b) pending_.push_back(*b);
    if (serving_) return;
    serving_ = true;
  }
  // Served without the lock: the service's replies and its calls into the core may come
  // back here (they queue, and are served by this loop in their turn).
  auto self = shared_from_this();
  for (;;) {
    shared_bytes chunk;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) {
        serving_ = false;
        return;
      }
      chunk = std::move(pending_.front());
      pending_.pop_front();
    }
    on_data(chunk);
  }
}

void internal_connection::set_controller(const boost::weak_ptr<controller>& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  controller_ = c;
}

void internal_connection::set_peer(const boost::weak_ptr<connection>& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  peer_ = p;
}

connection_ptr internal_connection::peer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_.lock();
}

void internal_connection::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

void internal_connection::tell_controller(const boost::system::error_code& ec) {
  boost::shared_ptr<controller> c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    c = controller_.lock();
  }
  if (c) c->on_closed(ec, shared_from_this());
}

void internal_connection::reply(const message_ptr& frame) {
  if (!frame) return;
  if (auto p = peer()) return send_message(p, frame);
  tell_controller(boost::system::error_code(106, boost::system::system_category()));
}

void internal_connection::send_file_to_peer(const boost::shared_ptr<file_buffer>& file) {
  if (!file) return;
  if (auto p = peer()) p->send_file(file);
}

void internal_connection::on_data(const shared_bytes& chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
  }
  if (reader_.error()) {
    dlog(1, name() + " error: " + reader_.error().message());
    return;
  }
  auto service = service_client::instance();
  if (!service) {
    dlog(1, name() + " can't instantiate client service");
    return;
  }
  reader_.data_received(chunk.data.get(), chunk.size);
  auto self = shared_from_this();
  while (reader_.state() == message_reader::message_ready && !reader_.error()) {
    message_ptr out;
    if (!service->handle_message(reader_.message(), out, reader_, self)) break;
    if (out) reply(out);
  }
  if (reader_.error()) {
    dlog(1, name() + " error: " + reader_.error().message());
    tell_controller(reader_.error());
  }
}
