// The endpoint of a serving process, the proxies of remote objects and the user's shared
// running object table (one entry file per registration in the runtime folder).
#include "platform/xproc/xproc.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/xproc/wire.h"

// Serves this process's COM objects to other processes of the same user and reaches theirs.
// SharedRot publishes a registration as a file that names a socket and an export id; Endpoint
// listens on that socket and runs incoming requests through RunCall. A client's Find reads the
// file, opens a Channel and gets a Proxy, which sends Invoke and name lookups as request frames
// and waits for the replies. UseSharedRunningObjectTable has to succeed before registrations are
// shared this way; GetLocalServerObject builds on it to start a server that is not running yet.
extern char** environ;

namespace platform::xproc {

namespace {

using wire::Op;

// Answered by a proxy's QueryInterface with the proxy itself (not AddRef'd), so that a proxy
// can be told from a local object.
constexpr IID kXprocProxyIid{0x5e3f1c20, 0x7a41, 0x4d0e, {0x9b, 0x33, 0x61, 0x0c, 0x2e, 0x84, 0xd7, 0x19}};
constexpr HRESULT kServerExecFailure = static_cast<HRESULT>(0x80080005u);  // CO_E_SERVER_EXEC_FAILURE

std::wstring FoldName(const std::wstring& s) {
  std::wstring out(s);
  for (auto& c : out) c = platform::ToLowerChar(c);
  return out;
}

// Signal 0 sends nothing and only tests the pid. EPERM means the process exists but may not be
// signalled, so it counts as alive. A pid of 0 or below would address process groups, hence the
// first test. An ended child counts as alive until it is reaped.
bool ProcessAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// ---- the endpoint: this process's listening socket and the objects it hands out ----------

CallRunner& RunnerSlot() {
  static auto* r = new CallRunner();
  return *r;
}
std::mutex g_runner_mu;
std::mutex g_default_call_mu;

// Requests enter served objects through here, from the worker thread of their connection. A runner
// has to finish the call before it returns, because the calls capture the worker's locals by
// reference. Without a runner, the calls of all connections run one at a time.
void RunCall(const std::function<void()>& call) {
  CallRunner runner;
  {
    // Copied under the lock and invoked outside it, so a long call does not hold up SetCallRunner
    // or other workers.
    std::lock_guard lock(g_runner_mu);
    runner = RunnerSlot();
  }
  if (runner) {
    runner(call);
  } else {
    std::lock_guard lock(g_default_call_mu);
    call();
  }
}

// Keeps one accept thread and one worker thread per connection. exports_ holds a reference to each
// object it lists, and an entry can be used only by its owner: 0 for the shared table, otherwise
// the connection's descriptor. References are released outside mu_, because a last Release runs
// the object's own code, which may come back here.
class Endpoint {
 public:
  static Endpoint& Get() {
    static auto* e = new Endpoint();
    return *e;
  }

  bool Start(std::string* why) {
    std::lock_guard lock(mu_);
    // listen_fd_ doubles as the running flag: repeated calls succeed at once, and after Stop has
    // reset it to -1 the endpoint can start anew.
    if (listen_fd_ >= 0) return true;
    const std::string folder = RuntimeFolder(why);
    if (folder.empty()) return false;
    path_ = folder + "/p" + std::to_string(::getpid()) + ".sock";
    sockaddr_un addr{};
    if (path_.size() >= sizeof addr.sun_path) {
      if (why) *why = "the runtime folder's path is too long for a socket: " + folder;
      return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    ::unlink(path_.c_str());  // a socket left by an earlier process of this pid
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 64) != 0) {
      if (why) *why = "the endpoint cannot listen at " + path_ + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::chmod(path_.c_str(), 0600);
    listen_fd_ = fd;
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
    stopping_ = false;
    accept_thread_ = std::thread([this] { AcceptLoop(); });
    return true;
  }

  // Works in three steps: under the lock it raises stopping_, wakes the accept thread and shuts
  // the connections down; without the lock it joins the threads; then it closes the sockets and
  // drops what is still exported. It returns only after the calls in progress have ended.
  void Stop() {
    std::thread accepter;
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mu_);
      if (listen_fd_ < 0) return;
      stopping_ = true;
      // The eventfd's counter is never read back, so once written it stays readable and the poll
      // in AcceptLoop cannot miss it.
      const std::uint64_t one = 1;
      if (::write(wake_fd_, &one, sizeof one) < 0) {
      }
      for (int c : connections_) ::shutdown(c, SHUT_RDWR);
      accepter = std::move(accept_thread_);
      workers.swap(workers_);
    }
    // Joined without mu_, which Serve takes to clean up before it ends; holding it here would
    // deadlock.
    if (accepter.joinable()) accepter.join();
    for (auto& w : workers)
      if (w.joinable()) w.join();
    std::map<std::uint64_t, Exported> left;
    {
      std::lock_guard lock(mu_);
      ::close(listen_fd_);
      ::close(wake_fd_);
      listen_fd_ = wake_fd_ = -1;
      ::unlink(path_.c_str());
      left.swap(exports_);
    }
    for (auto& [id, e] : left) e.object->Release();
  }

  const std::string& path() const { return path_; }
  int Connections() {
    std::lock_guard lock(mu_);
    return static_cast<int>(connections_.size());
  }

  /// A new id for object (AddRef'd); owner 0: a table registration, else a connection.
  std::uint64_t Export(IUnknown* object, int owner) {
    object->AddRef();
    std::lock_guard lock(mu_);
    const std::uint64_t id = next_id_++;
    exports_[id] = {object, owner};
    return id;
  }
  void Unexport(std::uint64_t id) {
    IUnknown* o = nullptr;
    {
      std::lock_guard lock(mu_);
      auto it = exports_.find(id);
      if (it == exports_.end()) return;
      o = it->second.object;
      exports_.erase(it);
    }
    o->Release();
  }
  /// The object under id (AddRef'd) when owner may use it; null otherwise.
  IUnknown* Lookup(std::uint64_t id, int owner) {
    std::lock_guard lock(mu_);
    auto it = exports_.find(id);
    // An id of another connection looks the same as an unknown one. The reference is then taken
    // under the lock, so an Unexport on another thread cannot drop the last one in between.
    if (it == exports_.end() || it->second.owner != owner) return nullptr;
    it->second.object->AddRef();
    return it->second.object;
  }

 private:
  struct Exported {
    IUnknown* object;
    int owner;
  };

  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // Only processes of this user may call in.
      if (!wire::PeerIsSameUser(c)) {
        ::close(c);
        continue;
      }
      std::lock_guard lock(mu_);
      // Stop may have taken workers_ between the accept and this lock; a thread added afterwards
      // would be joined by no one.
      if (stopping_) {
        ::close(c);
        return;
      }
      connections_.insert(c);
      workers_.emplace_back([this, c] { Serve(c); });
    }
  }

  // One request is read and answered at a time, so replies leave in the order of their requests,
  // as Channel::Call expects. The loop ends on disconnect, on a malformed request or after Stop's
  // shutdown.
  void Serve(int fd) {
    while (auto frame = wire::ReadFrame(fd)) {
      std::string reply;
      if (!Answer(fd, *frame, reply)) break;
      // A release is not answered: the caller does not wait for a busy owner thread.
      if (!reply.empty() && !wire::SendFrame(fd, reply)) break;
    }
    // What the connection held goes with it.
    std::vector<IUnknown*> held;
    {
      // Entries leave the table before the descriptor is closed. Once closed, its number may be
      // given to the next accepted connection, which would then own these exports.
      std::lock_guard lock(mu_);
      connections_.erase(fd);
      for (auto it = exports_.begin(); it != exports_.end();) {
        if (it->second.owner == fd) {
          held.push_back(it->second.object);
          it = exports_.erase(it);
        } else {
          ++it;
        }
      }
    }
    ::close(fd);
    if (!held.empty())
      RunCall([&] {
        for (IUnknown* o : held) o->Release();
      });
  }

  // One request; false when it is malformed (the connection then ends).
  bool Answer(int fd, const std::string& frame, std::string& reply) {
    wire::Reader in(frame);
    std::uint8_t op = 0;
    std::uint64_t id = 0;
    if (!in.U8(op) || !in.U64(id)) return false;
    wire::Writer out;
    if (op == static_cast<std::uint8_t>(Op::kPing)) {
      out.I32(S_OK);
    } else if (op == static_cast<std::uint8_t>(Op::kOpen)) {
      // Only ids owned by 0, the table's registrations, can be opened. The connection gets a new
      // id of its own for the same object, so its releases leave the registration untouched.
      IUnknown* o = Lookup(id, 0);
      out.I32(o ? S_OK : MK_E_UNAVAILABLE);
      out.U64(o ? Export(o, fd) : 0);
      if (o) o->Release();
    } else if (op == static_cast<std::uint8_t>(Op::kRelease)) {
      if (IUnknown* o = Lookup(id, fd)) {
        // Gives back the reference Lookup added, leaving the table's; Unexport then drops that one
        // inside the runner, so a final release happens there.
        o->Release();
        RunCall([&] { Unexport(id); });
      }
      reply.clear();
      return true;
    } else if (op == static_cast<std::uint8_t>(Op::kQueryInterface)) {
      IID iid{};
      if (!in.Raw(&iid, sizeof iid)) return false;
      IUnknown* o = Lookup(id, fd);
      HRESULT hr = RPC_E_DISCONNECTED;
      std::uint64_t got = 0;
      if (o) {
        RunCall([&] {
          IUnknown* q = nullptr;
          hr = o->QueryInterface(iid, reinterpret_cast<void**>(&q));
          if (SUCCEEDED(hr) && q) {
            got = Export(q, fd);
            q->Release();
          }
          o->Release();
        });
      }
      out.I32(hr);
      out.U64(got);
    } else if (op == static_cast<std::uint8_t>(Op::kNames)) {
      std::uint32_t count = 0;
      if (!in.U32(count) || count > 64) return false;
      std::vector<std::wstring> names(count);
      for (auto& n : names)
        if (!in.Wide(n)) return false;
      // In a reply, count ids always follow the HRESULT, even after a failed lookup, since the
      // proxy reads that many.
      std::vector<DISPID> ids(count, DISPID_UNKNOWN);
      HRESULT hr = RPC_E_DISCONNECTED;
      if (IUnknown* o = Lookup(id, fd)) {
        RunCall([&] {
          IDispatch* d = nullptr;
          hr = o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
          if (SUCCEEDED(hr) && d) {
            std::vector<LPOLESTR> pointers;
            for (auto& n : names) pointers.push_back(n.data());
            hr = d->GetIDsOfNames(IID_NULL, pointers.data(), count, 0, ids.data());
            d->Release();
          }
          o->Release();
        });
      }
      out.I32(hr);
      for (DISPID i : ids) out.I32(i);
    } else if (op == static_cast<std::uint8_t>(Op::kInvoke)) {
      return AnswerInvoke(fd, id, in, out, reply);
    } else {
      return false;
    }
    reply = out.bytes();
    return true;
  }

  // Reads dispid, flags, both counts, the named ids and then the arguments, in the order
  // Proxy::Invoke writes them, and requires the frame to end there. The reply to a well-formed
  // request is an HRESULT followed by exactly one variant, whatever the outcome.
  bool AnswerInvoke(int fd, std::uint64_t id, wire::Reader& in, wire::Writer& out, std::string& reply) {
    std::int32_t dispid = 0;
    std::uint16_t flags = 0;
    std::uint32_t count = 0, named = 0;
    if (!in.I32(dispid) || !in.U16(flags) || !in.U32(count) || !in.U32(named) || named > count || count > 64)
      return false;
    std::vector<DISPID> names(named);
    for (auto& n : names)
      if (!in.I32(n)) return false;
    std::vector<VARIANT> args(count);
    for (auto& a : args) VariantInit(&a);
    bool ok = true;
    // Objects do not travel in arguments: the client has no endpoint of its own.
    for (auto& a : args)
      if (ok && !in.Variant(&a, [](std::uint64_t) -> IUnknown* { return nullptr; })) ok = false;
    if (!ok || !in.AtEnd()) {
      for (auto& a : args) VariantClear(&a);
      return false;
    }
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = RPC_E_DISCONNECTED;
    IUnknown* o = Lookup(id, fd);
    if (o) {
      RunCall([&] {
        IDispatch* d = nullptr;
        hr = o->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        if (SUCCEEDED(hr) && d) {
          DISPPARAMS p{args.data(), names.data(), count, named};
          EXCEPINFO ex{};
          UINT arg_err = 0;
          hr = d->Invoke(dispid, IID_NULL, 0, flags, &p, &result, &ex, &arg_err);
          SysFreeString(ex.bstrSource);
          SysFreeString(ex.bstrDescription);
          SysFreeString(ex.bstrHelpFile);
          d->Release();
        }
        o->Release();
      });
    }
    for (auto& a : args) VariantClear(&a);
    // Built apart from out because the HRESULT precedes the variant yet depends on whether it
    // could be written; a half-written body is then dropped.
    wire::Writer body;
    const bool crossed = body.Variant(result, [&](IUnknown* r) { return Export(r, fd); });
    RunCall([&] { VariantClear(&result); });
    out.I32(crossed ? hr : DISP_E_TYPEMISMATCH);
    if (crossed) {
      out.Raw(body.bytes().data(), body.bytes().size());
    } else {
      out.U16(VT_EMPTY);
    }
    reply = out.bytes();
    return true;
  }

  std::mutex mu_;
  std::string path_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  bool stopping_ = false;
  std::thread accept_thread_;
  std::vector<std::thread> workers_;
  std::set<int> connections_;
  // Starts at 1 because id 0 means no object on the wire.
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Exported> exports_;
};

// ---- proxies -------------------------------------------------------------------------------

/// One connection to another process's endpoint, shared by the proxies it gave out.
class Channel {
 public:
  Channel(int fd, long pid) : fd_(fd), pid_(pid) {}
  // The descriptor closes with the last proxy that shares the channel; the server's worker then
  // sees the end of the stream and drops whatever the connection still held.
  ~Channel() { ::close(fd_); }
  std::optional<std::string> Call(const std::string& request) {
    // Held over sending and reading, as replies carry no request number and are matched by order
    // alone. A second thread's call therefore waits for the first to finish.
    std::lock_guard lock(mu_);
    if (broken_ || !wire::SendFrame(fd_, request)) {
      // Stays set: after a partial frame the position in the stream is unknown, so later calls
      // fail at once rather than read a wrong reply.
      broken_ = true;
      return std::nullopt;
    }
    auto reply = wire::ReadFrame(fd_);
    if (!reply) broken_ = true;
    return reply;
  }
  /// Sends a request that has no answer.
  void Post(const std::string& request) {
    std::lock_guard lock(mu_);
    if (!broken_ && !wire::SendFrame(fd_, request)) broken_ = true;
  }
  long pid() const { return pid_; }

 private:
  std::mutex mu_;
  int fd_;
  long pid_;
  bool broken_ = false;
};

// Stands for one export id on a channel. The reference count is local: AddRef and Release send
// nothing themselves, and only the destructor posts a release for the id. The count starts at 0,
// so whoever creates a proxy must AddRef it before handing it out.
class Proxy final : public IDispatch {
 public:
  Proxy(std::shared_ptr<Channel> channel, std::uint64_t id, IID also = IID_NULL)
      : channel_(std::move(channel)), id_(id), also_(also) {
    platform::com::CountObject(+1);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == kXprocProxyIid) {
      *ppv = this;
      return S_OK;
    }
    if (riid == IID_IUnknown || riid == IID_IDispatch || (also_ != IID_NULL && riid == also_)) {
      AddRef();
      *ppv = static_cast<IDispatch*>(this);
      return S_OK;
    }
    wire::Writer w;
    w.U8(static_cast<std::uint8_t>(Op::kQueryInterface));
    w.U64(id_);
    w.Raw(&riid, sizeof riid);
    auto reply = channel_->Call(w.bytes());
    if (!reply) return RPC_E_DISCONNECTED;
    wire::Reader r(*reply);
    std::int32_t hr = E_FAIL;
    std::uint64_t got = 0;
    if (!r.I32(hr) || !r.U64(got)) return RPC_E_DISCONNECTED;
    if (FAILED(hr) || !got) return FAILED(hr) ? hr : E_NOINTERFACE;
    // Interfaces of the remote object are reached through IDispatch: the proxy answers for
    // the asked IID with its dispatch face.
    auto* p = new Proxy(channel_, got, riid);
    p->AddRef();
    *ppv = static_cast<IDispatch*>(p);
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override {
    const long r = --refs_;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return TYPE_E_LIBNOTREGISTERED; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!ids || (count && !names)) return E_POINTER;
    wire::Writer w;
    w.U8(static_cast<std::uint8_t>(Op::kNames));
    w.U64(id_);
    w.U32(count);
    for (UINT i = 0; i < count; ++i) w.Wide(names[i] ? names[i] : L"", names[i] ? std::wcslen(names[i]) : 0);
    auto reply = channel_->Call(w.bytes());
    if (!reply) return RPC_E_DISCONNECTED;
    wire::Reader r(*reply);
    std::int32_t hr = E_FAIL;
    if (!r.I32(hr)) return RPC_E_DISCONNECTED;
    for (UINT i = 0; i < count; ++i) {
      std::int32_t got = DISPID_UNKNOWN;
      if (!r.I32(got)) return RPC_E_DISCONNECTED;
      ids[i] = got;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    const UINT count = params ? params->cArgs : 0;
    const UINT named = params ? params->cNamedArgs : 0;
    wire::Writer w;
    w.U8(static_cast<std::uint8_t>(Op::kInvoke));
    w.U64(id_);
    w.I32(id);
    w.U16(flags);
    w.U32(count);
    w.U32(named);
    for (UINT i = 0; i < named; ++i) w.I32(params->rgdispidNamedArgs[i]);
    // Set by the export callback when an argument holds a non-null object. A null object pointer
    // does not reach the callback and passes as id 0; a real one fails the call here, before
    // anything is sent.
    bool objects = false;
    for (UINT i = 0; i < count; ++i)
      if (!w.Variant(params->rgvarg[i],
                     [&](IUnknown*) {
                       objects = true;
                       return std::uint64_t{0};
                     }) ||
          objects)
        return DISP_E_TYPEMISMATCH;
    auto reply = channel_->Call(w.bytes());
    if (!reply) return RPC_E_DISCONNECTED;
    wire::Reader r(*reply);
    std::int32_t hr = E_FAIL;
    VARIANT v;
    VariantInit(&v);
    const auto channel = channel_;
    if (!r.I32(hr) || !r.Variant(&v, [&](std::uint64_t got) -> IUnknown* {
          auto* p = new Proxy(channel, got);
          p->AddRef();
          return static_cast<IDispatch*>(p);
        }))
      return RPC_E_DISCONNECTED;
    if (result) {
      *result = v;
    } else {
      VariantClear(&v);
    }
    return hr;
  }
  long ServerPid() const { return channel_->pid(); }

 private:
  // Private, so a proxy ends through Release alone. The post does not wait for an answer; the
  // channel is still open because channel_ is a member and is let go only after this body.
  ~Proxy() {
    wire::Writer w;
    w.U8(static_cast<std::uint8_t>(Op::kRelease));
    w.U64(id_);
    channel_->Post(w.bytes());
    platform::com::CountObject(-1);
  }
  std::shared_ptr<Channel> channel_;
  std::uint64_t id_;
  IID also_;
  std::atomic<long> refs_{0};
};

/// A proxy of the registered object id at an endpoint, or null when it does not answer.
IUnknown* OpenRemote(const std::string& endpoint, std::uint64_t id) {
  const int fd = wire::ConnectChecked(endpoint);
  if (fd < 0) return nullptr;
  long pid = 0;
  wire::PeerIsSameUser(fd, &pid);
  auto channel = std::make_shared<Channel>(fd, pid);
  wire::Writer w;
  w.U8(static_cast<std::uint8_t>(Op::kOpen));
  w.U64(id);
  auto reply = channel->Call(w.bytes());
  if (!reply) return nullptr;
  wire::Reader r(*reply);
  std::int32_t hr = E_FAIL;
  std::uint64_t got = 0;
  if (!r.I32(hr) || !r.U64(got) || FAILED(hr) || !got) return nullptr;
  auto* p = new Proxy(channel, got);
  p->AddRef();
  return static_cast<IDispatch*>(p);
}

// ---- the shared table ----------------------------------------------------------------------

struct EntryFile {
  std::string file;  // name inside the table folder
  long pid = 0;
  std::string endpoint;
  std::uint64_t id = 0;
  std::wstring name;
};

// The folder is the table; mine_ merely maps this process's cookies to the files and exports
// behind them. Readers take no lock, which works because an entry appears by rename, already
// complete.
class SharedRot final : public platform::com::RotBackend {
 public:
  explicit SharedRot(std::string folder) : folder_(std::move(folder)) {}

  DWORD Add(const std::wstring& display_name, IUnknown* object, bool) override {
    Endpoint& ep = Endpoint::Get();
    if (!ep.Start(nullptr)) return 0;
    // Exported before the file appears, so that a process that reads the entry finds the id valid.
    // Each failure below has to undo this export.
    const std::uint64_t id = ep.Export(object, 0);
    const std::uint64_t seq = NextSequence();
    char file[64];
    // Twenty digits hold the largest 64-bit number, and the zero padding makes sorting by name
    // equal to sorting by sequence: unpadded, 10 would come before 9.
    std::snprintf(file, sizeof file, "%020llu-%ld", static_cast<unsigned long long>(seq),
                  static_cast<long>(::getpid()));
    // The leading dot hides the unfinished file from Entries.
    const std::string tmp = folder_ + "/." + file + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << ::getpid() << '\n' << ep.path() << '\n' << id << '\n' << platform::ToUtf8(display_name) << '\n';
      if (!out.flush()) {
        ep.Unexport(id);
        return 0;
      }
    }
    ::chmod(tmp.c_str(), 0600);
    if (::rename(tmp.c_str(), (folder_ + "/" + file).c_str()) != 0) {
      ::unlink(tmp.c_str());
      ep.Unexport(id);
      return 0;
    }
    std::lock_guard lock(mu_);
    const DWORD cookie = next_cookie_++;
    mine_[cookie] = {file, id};
    return cookie;
  }

  // A cookie works once, since its record is taken out under the lock; a second call gets false.
  // The file goes before the export, so new clients stop finding the name first. Proxies already
  // opened keep working, as they hold ids of their own.
  bool Remove(DWORD cookie) override {
    Mine m;
    {
      std::lock_guard lock(mu_);
      auto it = mine_.find(cookie);
      if (it == mine_.end()) return false;
      m = it->second;
      mine_.erase(it);
    }
    ::unlink((folder_ + "/" + m.file).c_str());
    Endpoint::Get().Unexport(m.id);
    return true;
  }

  // Tries matching entries in registration order and returns the first that still answers, so one
  // stale entry does not hide a later one.
  IUnknown* Find(const std::wstring& display_name) override {
    const std::wstring key = FoldName(display_name);
    for (const auto& e : Entries()) {
      if (FoldName(e.name) != key) continue;
      if (e.pid == ::getpid()) {
        if (IUnknown* o = Endpoint::Get().Lookup(e.id, 0)) return o;
        continue;
      }
      if (IUnknown* o = OpenRemote(e.endpoint, e.id)) return o;
    }
    return nullptr;
  }

  std::vector<std::wstring> Names() override {
    std::vector<std::wstring> out;
    for (const auto& e : Entries()) out.push_back(e.name);
    return out;
  }

  // Removes the files only; the exports behind them are left for Endpoint::Stop, which StopServing
  // calls next. A cookie passed to Remove afterwards gives false.
  void RemoveAllMine() {
    std::map<DWORD, Mine> mine;
    {
      std::lock_guard lock(mu_);
      mine.swap(mine_);
    }
    for (auto& [c, m] : mine) ::unlink((folder_ + "/" + m.file).c_str());
  }

 private:
  struct Mine {
    std::string file;
    std::uint64_t id = 0;
  };

  // Entries in registration order; those of ended processes are removed on the way.
  std::vector<EntryFile> Entries() {
    std::vector<EntryFile> out;
    DIR* d = ::opendir(folder_.c_str());
    if (!d) return out;
    while (dirent* de = ::readdir(d)) {
      if (de->d_name[0] == '.') continue;
      EntryFile e;
      e.file = de->d_name;
      std::ifstream in(folder_ + "/" + e.file, std::ios::binary);
      std::string pid, id, name;
      if (!std::getline(in, pid) || !std::getline(in, e.endpoint) || !std::getline(in, id) ||
          !std::getline(in, name))
        continue;
      e.pid = std::strtol(pid.c_str(), nullptr, 10);
      e.id = std::strtoull(id.c_str(), nullptr, 10);
      e.name = platform::FromUtf8(name);
      if (!ProcessAlive(e.pid)) {
        ::unlink((folder_ + "/" + e.file).c_str());
        continue;
      }
      out.push_back(std::move(e));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const EntryFile& a, const EntryFile& b) { return a.file < b.file; });
    return out;
  }

  // A counter shared by the user's processes, under an advisory lock.
  std::uint64_t NextSequence() {
    const std::string path = folder_ + "/.sequence";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return static_cast<std::uint64_t>(::time(nullptr)) << 20;
    ::flock(fd, LOCK_EX);
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    // A file holding 41 yields 42 and is rewritten as 42; a new, empty one yields 1.
    std::uint64_t seq = n > 0 ? std::strtoull(buf, nullptr, 10) : 0;
    ++seq;
    const std::string text = std::to_string(seq);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) {
      // The next registration reads the same number; the pid in the file name keeps names apart.
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return seq;
  }

  std::string folder_;
  std::mutex mu_;
  DWORD next_cookie_ = 1;
  std::map<DWORD, Mine> mine_;
};

std::mutex g_shared_mu;
std::shared_ptr<SharedRot>& SharedSlot() {
  static auto* s = new std::shared_ptr<SharedRot>();
  return *s;
}

void StopAtExit() { StopServing(); }

// Makes a single level, so the parent has to exist. A folder that was already there is accepted at
// first and then held to the same tests as a new one.
bool MakePrivateFolder(const std::string& path, std::string* why) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why) *why = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link to a folder is turned down too.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = path + " is no folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    if (why) *why = path + " belongs to another user";
    return false;
  }
  // The mask covers all rights of group and others: 0700 & 077 is 0 and passes, while 0750 & 077
  // is 050 and fails.
  if (st.st_mode & 077) {
    if (why) *why = path + " is open to other users";
    return false;
  }
  return true;
}

}  // namespace

// The first variable that is set and not empty wins, and if its folder fails the checks the next
// choice is not tried. Endpoint and table both ask here, so processes meet only when their
// environments lead to the same folder.
std::string RuntimeFolder(std::string* why) {
  std::string path;
  if (const char* own = std::getenv("TARNWELL_XPROC_DIR"); own && *own) {
    path = own;
  } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    path = std::string(run) + "/tarnwell-xproc";
  } else {
    path = "/tmp/tarnwell-xproc-" + std::to_string(::geteuid());
  }
  if (!MakePrivateFolder(path, why)) return {};
  return path;
}

void SetCallRunner(CallRunner runner) {
  std::lock_guard lock(g_runner_mu);
  RunnerSlot() = std::move(runner);
}

bool UseSharedRunningObjectTable(std::string* why) {
  std::lock_guard lock(g_shared_mu);
  if (SharedSlot()) return true;
  const std::string folder = RuntimeFolder(why);
  if (folder.empty()) return false;
  const std::string table = folder + "/rot";
  if (!MakePrivateFolder(table, why)) return false;
  SharedSlot() = std::make_shared<SharedRot>(table);
  platform::com::SetRotBackend(SharedSlot());
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(StopAtExit); });
  return true;
}

// Entries go first, so others stop finding the names before the socket behind them closes. The
// shared table stays installed, and a later Add starts the endpoint again.
void StopServing() {
  std::shared_ptr<SharedRot> shared;
  {
    std::lock_guard lock(g_shared_mu);
    shared = SharedSlot();
  }
  if (shared) shared->RemoveAllMine();
  Endpoint::Get().Stop();
}

int ServingConnections() { return Endpoint::Get().Connections(); }

bool IsProxy(IUnknown* obj) {
  void* p = nullptr;
  return obj && obj->QueryInterface(kXprocProxyIid, &p) == S_OK && p;
}

long ProxyServerPid(IUnknown* obj) {
  void* p = nullptr;
  if (!obj || obj->QueryInterface(kXprocProxyIid, &p) != S_OK || !p) return 0;
  return static_cast<Proxy*>(p)->ServerPid();
}

// Asks for a running object first, otherwise starts the class's program and polls until its object
// can be found, the program has ended or the wait is over. The shared table has to be in use
// beforehand, as that is where another process's registration becomes visible.
HRESULT GetLocalServerObject(REFCLSID clsid, REFIID riid, void** ppv, std::chrono::milliseconds wait) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!UseSharedRunningObjectTable()) return E_FAIL;
  // Only MK_E_UNAVAILABLE means that the server is not there yet; any other result, such as
  // E_NOINTERFACE from a running one, is final and is returned without starting a program.
  auto active = [&]() -> HRESULT {
    IUnknown* o = nullptr;
    if (GetActiveObject(clsid, nullptr, &o) != S_OK || !o) return MK_E_UNAVAILABLE;
    const HRESULT hr = o->QueryInterface(riid, ppv);
    o->Release();
    return hr;
  };
  if (const HRESULT hr = active(); hr != MK_E_UNAVAILABLE) return hr;
  // Not running: start the class's program as the classes root names it.
  const std::wstring key = L"CLSID\\" + GuidToString(clsid) + L"\\LocalServer32";
  std::wstring program;
  // ServerExecutable is preferred and taken as it stands; the key's default value may be wrapped
  // in one pair of quotes, which is stripped. The text goes to posix_spawn whole as the path, so
  // it cannot carry arguments.
  if (!platform::com::ReadClassesString(key, L"ServerExecutable", &program) || program.empty()) {
    if (!platform::com::ReadClassesString(key, L"", &program)) return REGDB_E_CLASSNOTREG;
    if (program.size() >= 2 && program.front() == L'"' && program.back() == L'"')
      program = program.substr(1, program.size() - 2);
  }
  if (program.empty()) return REGDB_E_CLASSNOTREG;
  const std::string exe = platform::ToUtf8(program);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("-Embedding"), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return kServerExecFailure;
  // The server outlives the wait; its end is reaped here so that no zombie stays.
  std::thread([pid] {
    int status = 0;
    // ProcessAlive depends on this too: an ended child that is not reaped still answers signal 0,
    // and the loop below would then run on to its deadline.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    // Alive is asked first: a server that ends because another caller's server registered
    // first has let that one in before it ended, so the look that follows finds it.
    const bool alive = ProcessAlive(pid);
    if (const HRESULT hr = active(); hr != MK_E_UNAVAILABLE) return hr;
    if (!alive) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return kServerExecFailure;
}

}  // namespace platform::xproc
