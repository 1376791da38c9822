// File service.
#include "remote/dispatcher/service_client.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <memory>
#include <random>

#include "platform/base/text.h"
#include "platform/runtime/main_thread.h"
#include "remote/dispatcher/dispatcher.h"
#include "remote/dispatcher/file_buffer.h"
#include "remote/dispatcher/file_paths.h"
#include "remote/dispatcher/internal_connection.h"
#include "remote/dispatcher/log.h"
#include "remote/dispatcher/mask_expression.h"
#include "wire/settings.h"

using namespace ZNQCoreMessageUtils;

namespace {
// Guards the_instance in create, instance and reset. A shared_ptr object that one thread replaces
// while another copies it is a data race, so even the plain getter takes this lock.
std::mutex instance_mutex;
boost::shared_ptr<service_client> the_instance;

std::uint64_t physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a figure it can't supply, so the product is made only from two positive
  // values and 0 stands for unknown. Both factors are widened before the multiplication: 4194304
  // pages of 4096 bytes give 17179869184, which a 32-bit product could not hold.
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

// The raw bytes of an upload go to its writer.
class writer_sink : public payload_sink {
 public:
  explicit writer_sink(boost::shared_ptr<file_writer> w) : w_(std::move(w)) {}
  void write(const char* data, std::size_t n) override { w_->write(data, n); }
  std::uint64_t remaining() const override { return w_->remaining(); }

 private:
  // Shared ownership keeps the writer alive while the payload comes in, after the handler that
  // created it has returned.
  boost::shared_ptr<file_writer> w_;
};

template <class Body>
bool read_request(const CMessage& m, Body& body) {
  return read_body(m, body);
}
}  // namespace

boost::shared_ptr<service_client> service_client::create(const std::shared_ptr<processor>& proc,
                                                         const boost::shared_ptr<dispatcher>& core) {
  std::lock_guard<std::mutex> lock(instance_mutex);
  // The lock is held across construction, so two first callers at once still get one object. Once
  // it exists, the arguments of later calls are ignored. The constructor is private, which is why
  // make_shared can't be used here.
  if (!the_instance) the_instance.reset(new service_client(proc, core));
  return the_instance;
}

boost::shared_ptr<service_client> service_client::instance() {
  std::lock_guard<std::mutex> lock(instance_mutex);
  return the_instance;
}

void service_client::reset() {
  std::lock_guard<std::mutex> lock(instance_mutex);
  // Only this reference is dropped: whoever still holds a pointer keeps the object and its root
  // descriptor alive. When this is the last one, the destructor runs under instance_mutex, so it
  // must not call create, instance or reset.
  the_instance.reset();
}

service_client::service_client(const std::shared_ptr<processor>& proc,
                               const boost::shared_ptr<dispatcher>& core)
    : processor_(proc), core_(core), folder_(dispatcher_settings::results_folder()) {
  // The descriptor stays open for the object's life, and request paths are resolved relative to
  // it. It is -1 when the folder can't be opened, which the destructor allows for.
  root_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int limit = dispatcher_settings::max_calc_cores();
  const int threads = CZNQ_Utils::get_max_num_threads();
  // The third value is the larger of the core limit and the thread count, and the last is the
  // limit itself: limit 8 with 16 threads gives 16 and 8, limit 32 with 16 threads gives 32 and
  // 32. The frame is built once here and handed out for every request 38, so a later change of the
  // settings does not show in it.
  DispatcherSystemInfo info{0, physical_memory(), limit > threads ? limit : threads, true, limit};
  system_info_ = make_frame(39, info);
}

service_client::~service_client() {
  if (root_fd_ >= 0) ::close(root_fd_);
}

bool service_client::create_connection(connection_ptr& out) {
  out = boost::make_shared<internal_connection>(processor_->io());
  return true;
}

// Fills `display` even when the path is refused, so that the caller can name the file in its log
// line. Returns -1 for a path that doesn't normalise and for an empty one, which stands for the
// results folder itself and not for a file in it.
int service_client::open_read(const std::wstring& path, std::string& display) {
  auto rel = normalize_request_path(path);
  display = rel ? full_path(*rel) : folder_ + "/" + platform::ToUtf8(path);
  if (!rel || rel->empty()) return -1;
  return open_beneath(root_fd_, *rel, O_RDONLY);
}

DispatcherRemoteFilePath service_client::get_solver_path(const DispatcherQuerySolverPath& req) {
  DispatcherRemoteFilePath reply;
  reply.path = dispatcher_settings::read_string_by_name(req.text);
  reply.result = reply.path.empty() ? kFailed : kDone;
  if (reply.path.empty())
    dlog(1, "[client:service] can't find solver path for " + platform::ToUtf8(req.text));
  return reply;
}

DispatcherRemoteFilePath service_client::create_remote_file(const DispatcherCopyFile& req,
                                                            boost::shared_ptr<file_writer>& writer) {
  DispatcherRemoteFilePath reply;
  auto rel = normalize_request_path(req.path);
  const std::string display = rel ? full_path(*rel) : folder_ + "/" + platform::ToUtf8(req.path);
  std::vector<std::string> created;
  try {
    std::string name;
    // A refused path, an empty one and a parent folder that can't be made all end as -1. The throw
    // below sends them through the same clean-up as an exception from the file_writer constructor.
    // `created` collects the folders made on the way, for that clean-up.
    const int dir = rel && !rel->empty() ? create_parent_beneath(root_fd_, *rel, name, &created) : -1;
    if (dir < 0) throw cant_create_file();
    writer = boost::make_shared<file_writer>(dir, name, display, req.size,
                                             !dispatcher_settings::ignore_disc_space());
    // A failed write takes the file's folder too when nothing else is in it (never the
    // results folder itself).
    if (const auto slash = rel->rfind('/'); slash != std::string::npos) {
      // For "a/b/c.txt" this is "a/b". A file directly in the results folder has no slash in its
      // path and so gets no folder clean-up.
      const std::string folder = rel->substr(0, slash);
      // The callback may run after this object has closed root_fd_, so it gets a duplicate of its
      // own. The shared pointer lets the callback be copied, while the descriptor is closed just
      // once, when the last copy goes.
      const auto root = std::shared_ptr<int>(new int(::fcntl(root_fd_, F_DUPFD_CLOEXEC, 0)), [](int* fd) {
        if (*fd >= 0) ::close(*fd);
        delete fd;
      });
      // When the duplicate can't be made the upload still goes ahead, only without the folder
      // clean-up.
      if (*root >= 0) writer->set_folder_cleanup([root, folder] { remove_created_beneath(*root, {folder}); });
    }
    reply.result = kDone;
    reply.path = platform::FromUtf8(display);
  } catch (const std::exception&) {
    dlog(1, "can't create file: " + display);
    reply.result = kFailed;
    // The writer goes before its folders are removed, and the empty pointer tells handle_message
    // that no raw bytes are to be taken.
    writer.reset();
    // A refused upload leaves nothing behind, not even the folders made for it.
    remove_created_beneath(root_fd_, created);
  }
  return reply;
}

boost::shared_ptr<file_buffer> service_client::open_whole_file(const std::wstring& path) {
  std::string display;
  auto file = file_buffer::from_fd(open_read(path, display));
  if (!file->is_open()) dlog(1, "[client:service] can't open file \"" + display + "\"");
  return file;
}

DispatcherResult service_client::get_file(const DispatcherGetFile& req,
                                          boost::shared_ptr<file_buffer>& file) {
  // A request that carries a non-zero result goes on with an empty path, so the file it names is
  // not opened.
  file = open_whole_file(req.result == 0 ? req.path : std::wstring());
  return DispatcherResult{file->is_open() ? kDone : kFailed};
}

DispatcherFileSize service_client::get_file_and_size(const DispatcherGetFileAndSize& req,
                                                     boost::shared_ptr<file_buffer>& file) {
  file = open_whole_file(req.text);
  // The size is asked only of an open file; a failed request reports 0.
  return DispatcherFileSize{file->is_open() ? kDone : kFailed, file->is_open() ? file->size() : 0};
}

DispatcherResult service_client::check_directory(const DispatcherCheckDirectory& req) {
  DispatcherResult r{kFailed};
  // Front ends name the folder as they see it: an absolute path is taken when it lies
  // below the results folder, and resolved there like every other request path.
  std::wstring text = req.text;
  for (auto& ch : text)
    if (ch == L'\\') ch = L'/';
  const std::wstring root = platform::FromUtf8(folder_);
  if (!text.empty() && text[0] == L'/') {
    // The character after the prefix has to end a path component. With the root "/data/res",
    // "/data/res/a" becomes "./a" and "/data/res" becomes ".", but "/data/results" is not below
    // although it starts with the same text.
    const bool below =
        text.compare(0, root.size(), root) == 0 && (text.size() == root.size() || text[root.size()] == L'/');
    // Anything else absolute stays refused (the normalisation refuses a leading '/').
    if (below) text = L"." + text.substr(root.size());
  }
  auto rel = normalize_request_path(text);
  const int dir = rel ? open_beneath(root_fd_, *rel, O_RDONLY | O_DIRECTORY) : -1;
  if (dir >= 0) {
    std::random_device rd;
    char probe[32];
    std::snprintf(probe, sizeof probe, "%04x-%04x-%04x-%04x", rd() & 0xffff, rd() & 0xffff, rd() & 0xffff,
                  rd() & 0xffff);
    // Whether the folder can be written to is found by really creating a file in it. O_EXCL makes
    // the call fail if the random name is taken, so the unlink below removes only a file made here
    // and never one that was there before.
    const int fd = ::openat(dir, probe, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      ::unlinkat(dir, probe, 0);
      r.result = kDone;
    }
    ::close(dir);
  }
  return r;
}

void service_client::client_state(const dispatcher_transfer_guid<71>& req, message_ptr& out) {
  auto core = core_.lock();
  // With the dispatcher gone the state is taken as 3, so the client is reported as unknown. Any
  // state other than 1 and 3 falls through to the last branch.
  const int state = core ? core->client_state(req.client) : 3;
  if (state == 3) {
    dispatcher_transfer_guid<59> gone = req;
    out = make_frame(59, gone);
  } else if (state == 1) {
    DispatcherClientAddedToQueue rec{req.client, L"", L"", 0, 0};
    out = make_frame(68, rec);
  } else {
    DispatcherClientStart rec{req.client, L"", L"", 0, 0};
    out = make_frame(58, rec);
  }
}

void service_client::send_whole_file(const message_ptr& reply, const boost::shared_ptr<file_buffer>& file,
                                     message_ptr& out, const boost::shared_ptr<internal_connection>& c) {
  if (!file->is_open()) {
    out = reply;
    return;
  }
  // The reply has to go ahead of the file's raw bytes, so it is sent here and not left in `out`.
  // handle_message has emptied `out` beforehand, and the caller then has nothing more to send.
  c->reply(reply);
  c->send_file_to_peer(file);
}

bool service_client::handle_message(const message_ptr& frame, message_ptr& out, message_reader& reader,
                                    const boost::shared_ptr<internal_connection>& c) {
  const int id = frame->id();
  // The dispatcher is held weakly and may be gone, so each case below tests `core` before using
  // it.
  auto core = core_.lock();
  // An empty `out` on return means that the case sent its answer itself or has none. It is cleared
  // first so that no earlier frame is sent again.
  out.reset();
  switch (id) {
    case 31: {
      DispatcherQuerySolverPath req;
      read_request(*frame, req);
      auto reply = get_solver_path(req);
      out = make_frame(32, reply);
      break;
    }
    case 33: {
      DispatcherCopyFile req;
      read_request(*frame, req);
      boost::shared_ptr<file_writer> writer;
      auto reply = create_remote_file(req, writer);
      out = make_frame(32, reply);
      if (writer && writer->remaining() > 0) {
        // The reply goes first; then the connection takes the announced raw bytes.
        c->reply(out);
        out.reset();
        reader.read_payload(boost::make_shared<writer_sink>(writer));
        // Returns without next_message: the reader is now set to take raw bytes, and a new frame
        // can begin only after them. An upload with nothing to come takes the common way out
        // below.
        return true;
      }
      break;
    }
    case 34: {
      DispatcherGetFile req;
      read_request(*frame, req);
      boost::shared_ptr<file_buffer> file;
      auto r = get_file(req, file);
      send_whole_file(make_frame(30, r), file, out, c);
      break;
    }
    case 54: {
      DispatcherGetFileAndSize req;
      read_request(*frame, req);
      boost::shared_ptr<file_buffer> file;
      auto r = get_file_and_size(req, file);
      send_whole_file(make_frame(55, r), file, out, c);
      break;
    }
    case 35: {
      DispatcherGetFileList req;
      read_request(*frame, req);
      auto list = get_file_list(req.text);
      out = make_frame(36, list);
      break;
    }
    case 37: {
      DispatcherDeleteDirectory req;
      read_request(*frame, req);
      // Done: the removal is queued (the link check makes it); failed: it never will be.
      DispatcherResult r{remove_directory(req.text) ? kDone : kFailed};
      out = make_frame(30, r);
      break;
    }
    case 38:
      // This is the one shared frame from the constructor, not a fresh copy, so it must not be
      // changed here.
      out = system_info_;
      break;
    case 41: {
      DispatcherCheckDirectory req;
      read_request(*frame, req);
      auto r = check_directory(req);
      out = make_frame(30, r);
      break;
    }
    case 45: {
      DispatcherRunMode r{0, dispatcher_settings::run_mode()};
      out = make_frame(46, r);
      break;
    }
    case 51: {
      DispatcherStopClient req;
      read_request(*frame, req);
      if (core) core->stop_client(req.client);
      // Done says only that the request was taken: it does not depend on what stop_client did or
      // on whether there is a dispatcher.
      DispatcherResult r{kDone};
      out = make_frame(30, r);
      break;
    }
    case 52:
    case 53: {
      guid_message req;
      read_request(*frame, req);
      bool ok = false;
      if (core) ok = id == 52 ? core->pause_client(req.client) : core->resume_client(req.client);
      DispatcherResult r{ok ? kDone : kFailed};
      out = make_frame(30, r);
      break;
    }
    case 57: {
      if (core) core->make_monitor(c);
      DispatcherResult r{kDone};
      out = make_frame(30, r);
      break;
    }
    case 60: {
      DispatcherRecursiveFileList req;
      read_request(*frame, req);
      auto list = get_recursive_file_list(req.directory, req.mask);
      out = make_frame(36, list);
      break;
    }
    case 61: {
      DispatcherGetFilePart req;
      read_request(*frame, req);
      send_file_part(req, c);
      break;
    }
    case 66: {
      DispatcherTasks<67> t;
      if (core) t.tasks = core->queued_tasks();
      out = make_frame(67, t);
      break;
    }
    case 70: {
      DispatcherQueueRearrange req;
      read_request(*frame, req);
      // The request is passed on as a notice with the same id and body. The sender gets no direct
      // reply, as `out` stays empty.
      auto notice = make_frame(70, req);
      if (core) core->rearrange_queue(req.moved, req.before, notice);
      break;
    }
    case 71: {
      dispatcher_transfer_guid<71> req;
      read_request(*frame, req);
      client_state(req, out);
      break;
    }
    default:
      dlog(1, "[client:service] error: invalid message id");
      reader.set_error(make_error_code(boost::system::errc::bad_message));
      out.reset();
      return false;
  }
  reader.next_message();
  return true;
}

DispatcherFileList service_client::get_file_list(const std::wstring& dir) {
  DispatcherFileList list;
  auto rel = normalize_request_path(dir);
  const std::string display = rel ? full_path(*rel) : folder_ + "/" + platform::ToUtf8(dir);
  const int fd = rel ? open_beneath(root_fd_, *rel, O_RDONLY | O_DIRECTORY) : -1;
  // On success the stream takes over `fd`, and closedir closes both. When fdopendir fails, the
  // descriptor is still ours to close.
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    dlog(1, "[client:service] directory \"" + display + "\" does not exists.");
    list.result = kFailed;
    return list;
  }
  list.result = kDone;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == ".." || is_upload_temp(n)) continue;
    struct stat st {};
    // Links are examined themselves and not their targets, so a link to a file is left out, as are
    // folders and empty files.
    if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size <= 0)
      continue;
    list.files.push_back({platform::FromUtf8(n), static_cast<std::uint64_t>(st.st_size)});
  }
  ::closedir(d);
  if (list.files.empty()) dlog(1, "[client:service] can't get file list from \"" + display + "\"");
  return list;
}

DispatcherFileList service_client::get_recursive_file_list(const std::wstring& dir,
                                                           const std::wstring& mask) {
  DispatcherFileList list;
  auto rel = normalize_request_path(dir);
  const std::string display = rel ? full_path(*rel) : folder_ + "/" + platform::ToUtf8(dir);
  const int fd = rel ? open_beneath(root_fd_, *rel, O_RDONLY | O_DIRECTORY) : -1;
  if (fd < 0) {
    dlog(1, "[client:service] directory \"" + display + "\" does not exists.");
    list.result = kFailed;
    return list;
  }
  // The mask is a regular expression matched against whole names; an empty one lists all.
  mask_expression pattern;
  if (!pattern.compile(mask.empty() ? L".*" : mask)) {
    ::close(fd);
    dlog(1, "[client:service]invalid file mask.");
    list.result = kFailed;
    return list;
  }
  list.result = kDone;
  // Depth-first, a folder's entries after the folder; links to folders are not followed.
  struct frame_t {
    int fd;
    std::string prefix;
  };
  // Each stack entry owns an open descriptor until fdopendir takes it over. The prefix gives
  // listed names a leading slash: starting from "a/b", the file "c.txt" in the subfolder "d" is
  // listed as "/a/b/d/c.txt".
  std::vector<frame_t> stack{{fd, "/" + *rel}};
  // Without this, files in the results folder itself would be listed as "//c.txt".
  if (rel->empty()) stack.back().prefix = "";
  std::size_t visited = 0;
  while (!stack.empty()) {
    frame_t f = stack.back();
    stack.pop_back();
    DIR* d = ::fdopendir(f.fd);
    if (!d) {
      ::close(f.fd);
      continue;
    }
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == ".." || is_upload_temp(n)) continue;
      // The break leaves only the current folder. The outer loop still takes the remaining folders
      // off the stack, stopping at the first counted entry of each, and so closes their
      // descriptors.
      if (++visited > 1000000) break;  // a bound on the work one request may cause
      struct stat st {};
      if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // O_NOFOLLOW covers the time since fstatat: if the folder has been replaced by a link
        // meanwhile, the open fails and the entry is skipped.
        const int sub = ::openat(::dirfd(d), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) stack.push_back({sub, f.prefix + "/" + n});
        continue;
      }
      if (!S_ISREG(st.st_mode) || st.st_size <= 0) continue;
      // The mask sees the bare name, not the path: "/a/b/run.log" is tested as "run.log".
      if (!pattern.matches(platform::FromUtf8(n))) continue;
      list.files.push_back({platform::FromUtf8(f.prefix + "/" + n), static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(d);
  }
  if (list.files.empty()) dlog(1, "[client:service] no files in: \"" + display + "\"");
  return list;
}

void service_client::send_file_part(const DispatcherGetFilePart& req,
                                    const boost::shared_ptr<internal_connection>& c) {
  std::string display;
  boost::shared_ptr<file_buffer> file;
  // The part and its 4-byte result must fit the frame's size field as a non-negative int32.
  const bool fits = req.result == 0 && req.length <= 0x7FFFFFFFULL - 4;
  if (fits) {
    file = file_buffer::open_file_part(open_read(req.path, display), req.length, req.offset);
  } else {
    open_read(req.result == 0 ? req.path : std::wstring(), display);
  }
  message_ptr m = create_dispatcher_message(dispatcher_settings::service_client_guid(), 62);
  std::int32_t result = file && file->is_open() ? kDone : kFailed;
  m->archive().serialize(result);
  if (result != kDone) {
    dlog(1, "[client:service] can't open file \"" + display + "\"");
    c->reply(m);
    return;
  }
  // send_message sets the size from the archive; the part's length is added by the writer below.
  connection_ptr p = c->peer();
  if (!p) return c->reply(m);
  // The size announces the result and the file bytes together, 1004 for a part of 1000 bytes. It
  // is set before the header is handed to the write below, and send_file must follow directly,
  // since the receiver counts those bytes as part of this frame.
  m->set_size(static_cast<std::uint32_t>(4 + req.length));
  // Both pieces point into the message and share its ownership, so it lives until the connection
  // has let go of them.
  shared_bytes head{boost::shared_ptr<const char>(m, reinterpret_cast<const char*>(m->header())),
                    kHeaderSize};
  shared_bytes body{boost::shared_ptr<const char>(m, m->archive().data()), 4};
  p->write(head, body);
  p->send_file(file);
}

bool service_client::remove_directory(const std::wstring& path) {
  if (dispatcher_settings::disable_temp_clean()) {
    dlog(1, "[client:service] folder \"" + platform::ToUtf8(path) + "\" kept: disable_temp_clean is set");
    return false;
  }
  auto rel = normalize_request_path(path);
  // An empty path is the results folder itself, which must never be queued for removal.
  if (!rel || rel->empty()) {
    dlog(1, "[client:service] folder \"" + platform::ToUtf8(path) + "\" is not below the results folder: not removed");
    return false;
  }
  std::lock_guard<std::mutex> lock(pending_mutex_);
  // Nothing is removed or looked up here; clean_temp does the work later. A folder named twice is
  // queued twice.
  pending_.push_back(*rel);
  return true;
}

void service_client::clean_temp() {
  if (dispatcher_settings::disable_temp_clean()) return;
  std::vector<std::string> work;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    // The list is taken in one swap so that the slow removal runs without the lock and new
    // requests can be queued meanwhile.
    work.swap(pending_);
  }
  if (work.empty()) return;
  std::vector<std::string> left;
  for (const auto& rel : work)
    if (!remove_tree_beneath(root_fd_, rel)) left.push_back(rel);
  if (left.empty()) return;
  std::lock_guard<std::mutex> lock(pending_mutex_);
  // Leftovers go behind whatever was queued in the meantime: with "a" and "b" taken, "b" not
  // removable and "c" added during the work, the queue is then "c", "b".
  pending_.insert(pending_.end(), left.begin(), left.end());
}

std::size_t service_client::pending_folders() {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  // Folders that clean_temp is working on at the moment are not counted, so 0 does not prove that
  // all removals have ended.
  return pending_.size();
}
