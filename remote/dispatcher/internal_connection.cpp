// In-process service connection.
#include "remote/dispatcher/internal_connection.h"

#include <boost/asio/post.hpp>

#include "remote/dispatcher/log.h"
#include "remote/dispatcher/service_client.h"

internal_connection::internal_connection(boost::asio::io_context& io) : strand_(io) {}

std::size_t internal_connection::write(const shared_bytes& header, const shared_bytes& body) {
  write_buffer(header);
  if (body.size) write_buffer(body);
  return 0;
}

std::size_t internal_connection::write_buffer(const shared_bytes& data) {
  auto self = shared_from_this();
  boost::asio::post(strand_, [self, data] { self->on_data(data); });
  return 0;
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
