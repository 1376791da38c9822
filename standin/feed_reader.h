// Reads the monitor feeds of running calculations on a thread of its own (epoll over the feed
// pipes) and hands each batch of checked events to the main thread, in the order written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/guid.h"
#include "standin/feed.h"

namespace platform::runtime {
class Executor;
}

namespace standin {

/// Receives a calculation's feed events on the main thread, in the order the solver wrote them.
using FeedHandler = std::function<void(const GUID& identity, const std::vector<FeedEvent>& events)>;

/// One reader thread for every feed of a core.
class FeedReader {
 public:
  /// Starts the thread; batches are posted to executor (which must outlive the reader).
  FeedReader(platform::runtime::Executor& executor, FeedHandler handler);
  /// Stops the thread and closes every feed still open.
  ~FeedReader();
  FeedReader(const FeedReader&) = delete;
  FeedReader& operator=(const FeedReader&) = delete;

  /// Takes the read end `fd` of a calculation's feed (closed at its end of file); false, with
  /// fd closed, when it cannot be watched.
  bool Add(int fd, const GUID& identity);
  /// Feeds still open.
  std::size_t open_feeds() const;

 private:
  struct Source {
    GUID identity;
    FeedSplitter splitter;
  };
  void Run();
  void Drain(int fd);

  platform::runtime::Executor& executor_;
  FeedHandler handler_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  mutable std::mutex mutex_;
  std::map<int, Source> sources_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace standin
