// One accepted TCP socket: after its first frame a byte relay with a send queue. Received
// blocks go unparsed to the peer; sent blocks and files leave strictly in call order, one
// write at a time; files go out with sendfile. Towards a peer that is a TCP socket too the
// bytes move through a pipe inside the kernel (spliced in here, out at the peer) and take
// their place in the peer's queue like a block; elsewhere, or where the kernel refuses,
// they are read into pool buffers. A write is first tried at once, without blocking, on the
// thread that queued it; only what the socket does not take then waits for the socket to
// become writable. Reading is bounded by the buffer pool (or the pipe's capacity) and the
// peer's queue; a write that waits `stall_timeout` seconds without progress closes the socket.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/types.h>

#include "remote/dispatcher/buffer_pool.h"
#include "remote/dispatcher/relay_pipe.h"
#include "wire/connection.h"

class tcp_connection : public connection, public boost::enable_shared_from_this<tcp_connection> {
 public:
  /// `read_ahead` is the setting buffers_per_connection; timeouts in seconds.
  tcp_connection(boost::asio::io_context& io, boost::shared_ptr<buffer> pool, int read_ahead,
                 int stall_timeout);
  ~tcp_connection() override;

  boost::asio::ip::tcp::socket& socket() { return socket_; }
  /// The context that serves the socket now.
  boost::asio::io_context& context();
  /// Moves the socket onto `io` when nothing waits on it (no read, write or stall timer):
  /// a relayed pair served by one context hands each block over without a thread switch.
  /// True when the socket is served by `io` afterwards.
  bool move_to(boost::asio::io_context& io);
  /// Sockets relaying to a peer on `io` now (a pair on one context counts two): a new pair
  /// goes where fewer relay, so that pairs spread over the contexts' threads.
  static std::size_t relays_on(const boost::asio::io_context& io);
  /// "[connection:" port "@" address "]", cached once the address was read.
  std::string name() override;
  std::size_t write(const shared_bytes& header, const shared_bytes& body) override;
  std::size_t write_buffer(const shared_bytes& data) override;
  /// Queues `n` bytes that wait in `pipe` (put there by the peer's reader, which alone fills
  /// it); answers the queue length, 0 when closed.
  std::size_t write_piped(const boost::shared_ptr<relay_pipe>& pipe, std::size_t n);
  void post_message(const boost::shared_ptr<CMessage>& frame) override;
  void send_file(const boost::shared_ptr<file_buffer>& file) override;
  void start() override;
  void set_controller(const boost::weak_ptr<controller>& c) override;
  void set_peer(const boost::weak_ptr<connection>& p) override;
  connection_ptr peer() override;
  void close() override;
  void resume_read() override;
  /// Items queued or being written.
  std::size_t queued();

  /// The first frame's time is up (the server keeps one timer for all new connections): the
  /// connection closes unless `handshake_done` came first.
  void handshake_expired();
  /// The first frame has arrived whole: the timer is cancelled.
  void handshake_done();
  /// Open and still without its first frame.
  bool awaiting_handshake();
  /// Reads exactly n bytes into p (the first frame), started under the connection's lock so
  /// that it cannot race a close at the end of the handshake time. Bytes that have arrived
  /// already are taken at once: when they are all there, `done` runs before the call returns
  /// (on the caller's thread, the lock released), else once the rest has come.
  void read_exact(void* p, std::size_t n, std::function<void(const boost::system::error_code&)> done);
  /// Called by the pool's waiter with a buffer.
  void read_into(const boost::shared_ptr<char>& b);

 private:
  struct outgoing_item {
    shared_bytes data;
    boost::shared_ptr<file_buffer> file;
    boost::shared_ptr<relay_pipe> pipe;  // with `piped` bytes of it still to send
    std::size_t piped = 0;
  };
  // The send queue, made on the first write: most connections wait idle, and an empty
  // standard deque already holds more than half a kilobyte.
  class send_queue {
   public:
    bool empty() const { return !q_ || q_->empty(); }
    std::size_t size() const { return q_ ? q_->size() : 0; }
    void push_back(outgoing_item i) {
      if (!q_) q_ = std::make_unique<std::deque<outgoing_item>>();
      q_->push_back(std::move(i));
    }
    outgoing_item& front() { return q_->front(); }
    outgoing_item& back() { return q_->back(); }
    outgoing_item& at(std::size_t i) { return (*q_)[i]; }
    void pop_front(std::size_t n = 1) {
      q_->erase(q_->begin(), q_->begin() + static_cast<std::ptrdiff_t>(n));
    }

   private:
    std::unique_ptr<std::deque<outgoing_item>> q_;
  };
  std::size_t enqueue(outgoing_item a, outgoing_item* b);
  void write_front();  // lock held
  // Lock held: write what the socket takes now; false when the rest must wait (a wait for
  // writability or a failure report has been started).
  bool send_blocks_now();
  bool write_file();
  // One sendfile of the front file's next chunk from its position, which advances by what
  // went out; sendfile's answer (errno set when below 0).
  ssize_t transmit_file_step(file_buffer& file);
  bool send_piped_now();
  void make_non_blocking();  // lock held
  void wait_writable();                     // lock held
  void fail_write(int error);               // lock held
  void handle_write(const boost::system::error_code& ec);
  void on_stall_timer(const boost::system::error_code& ec);
  void handle_read(const boost::system::error_code& ec, std::size_t n, const boost::shared_ptr<char>& b);
  void next_read();
  void read_to_buffer();
  // On the socket's context: moves what has arrived into the pipe and hands it to the peer;
  // false when the pipe cannot be used (the caller reads into buffers instead).
  bool splice_read();
  void wait_readable();  // lock held
  void report(const boost::system::error_code& ec);
  void arm_stall_timer();  // lock held; a write starts waiting now
  // Lock held (or in the destructor); nullptr: no longer counted.
  void count_relay(boost::asio::io_context* io);

  boost::asio::io_context* io_;  // changed only by move_to, under the lock
  boost::asio::ip::tcp::socket socket_;
  std::unique_ptr<boost::asio::steady_timer> stall_timer_;  // made by the first waiting write
  std::chrono::steady_clock::time_point waiting_since_;     // start of the current wait
  boost::shared_ptr<buffer> pool_;
  std::size_t read_ahead_;
  int stall_timeout_;

  std::mutex mutex_;
  send_queue queue_;
  bool writing_ = false;  // a wait for writability (or a failure report) is outstanding
  bool reading_ = false;  // a receive is outstanding or a buffer is awaited
  bool paused_ = false;   // reading stopped because the peer's queue was full
  bool closed_ = false;
  bool handshake_ = false;
  bool reported_ = false;
  bool started_ = false;
  bool non_blocking_ = false;  // set once, for sendfile and splice
  bool copy_only_ = false;     // the pipe failed or the peer went: reads go into buffers
  bool stall_armed_ = false;
  boost::asio::io_context* relay_counted_ = nullptr;  // the context this relay counts on
  std::string name_;
  boost::weak_ptr<controller> controller_;
  boost::weak_ptr<connection> peer_;
  boost::shared_ptr<relay_pipe> pipe_;  // towards the peer, opened by the first read
};
