/*
 * Turns numbered requests into calls on named queues and encodes the replies. dispatch_command
 * reads its arguments in order from the request bytes, finds or creates the queue in the registry
 * and returns reply bytes, or nullopt for no reply. The registry's map and creation order are
 * globals under one mutex, filled together and not emptied here, so a queue stays registered after
 * it is closed.
 */
#include "remote/queue/commands.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/guid.h"
#include "remote/queue/calculation_queue.h"
#include "remote/queue/events.h"
#include "wire/queue_log.h"

namespace calvora {

namespace {
// Not recursive: code that holds it may call first_queue, but not find_queue, get_or_create_queue
// or all, which lock it themselves.
std::mutex g_registry_mutex;
std::map<std::wstring, std::shared_ptr<calculation_queue_impl>> g_queues;
// Needed because the map sorts by name, while first_queue and all go by age.
std::vector<std::wstring> g_order;  // creation order
void default_end(int code) { ::_exit(code); }
void (*g_end)(int) = default_end;

// Little-endian: bytes 2C 01 00 00 give 300. The caller must make sure that four bytes are there.
std::uint32_t get32(const std::string& in, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[pos + static_cast<std::size_t>(i)]);
  return v;
}
std::string int_reply(std::int32_t v) {
  std::string s;
  put_int32(s, v);
  return s;
}
}  // namespace

queue_registry& queue_registry::instance() {
  static queue_registry r;
  return r;
}

std::shared_ptr<calculation_queue_impl> queue_registry::find_queue(const std::wstring& name) {
  std::lock_guard g(g_registry_mutex);
  auto it = g_queues.find(name);
  return it == g_queues.end() ? nullptr : it->second;
}

std::shared_ptr<calculation_queue_impl> queue_registry::get_or_create_queue(const std::wstring& name) {
  std::lock_guard g(g_registry_mutex);
  auto it = g_queues.find(name);
  if (it != g_queues.end()) return it->second;
  if (g_queues.size() >= kMaxQueues) {
    log_line() << "too many queues; not created: " << name;
    return nullptr;
  }
  // Created with the mutex held, so two requests for the same new name cannot make two queues. A
  // failed creation leaves no trace in the registry.
  auto q = calculation_queue_impl::create(name);
  if (!q) return nullptr;
  g_queues.emplace(name, q);
  g_order.push_back(name);
  return q;
}

// Takes no lock itself; the caller holds g_registry_mutex.
std::shared_ptr<calculation_queue_impl> queue_registry::first_queue() {
  for (const auto& n : g_order) {
    auto it = g_queues.find(n);
    if (it != g_queues.end() && it->second) return it->second;
  }
  return nullptr;
}

std::vector<std::shared_ptr<calculation_queue_impl>> queue_registry::all() {
  std::lock_guard g(g_registry_mutex);
  std::vector<std::shared_ptr<calculation_queue_impl>> out;
  for (const auto& n : g_order) out.push_back(g_queues[n]);
  return out;
}

void queue_registry::close_all() {
  // Works on the copy from all(), so the registry mutex is free while close() waits for workers.
  for (auto& q : all()) q->close();
}

void set_end_process(void (*end)(int)) { g_end = end ? end : default_end; }

// A request whose arguments cannot be read mostly gets no reply; command 7 has an exception.
std::optional<std::string> dispatch_command(std::uint32_t number, const std::string& request) {
  auto& reg = queue_registry::instance();
  std::size_t pos = 0;
  switch (number) {
    case 0: {
      auto text = get_pipe_string(request, pos);
      if (!text) return std::nullopt;
      std::lock_guard g(g_registry_mutex);
      if (auto q = reg.first_queue()) q->remove_projects(*text);
      return std::nullopt;
    }
    case 1: {
      std::vector<std::wstring> list;
      {
        std::lock_guard g(g_registry_mutex);
        if (auto q = reg.first_queue()) list = q->waiting_projects();
      }
      std::string out;
      put_pipe_string_list(out, list);
      return out;
    }
    case 2: {
      // Subscriptions are dropped first, then a short pause, then the end. The default end is
      // _exit, which runs no destructors, so the return is reached only with a replacement that
      // comes back.
      for (auto& q : reg.all()) q->stop_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      g_end(1);
      return std::nullopt;
    }
    case 3:
    case 4:
    case 5: {
      auto name = get_pipe_string(request, pos);
      auto folder = name ? get_pipe_string(request, pos) : std::nullopt;
      if (!name || !folder) return std::nullopt;
      // Removing looks the queue up without creating it; commands 3 and 5 create a missing one.
      if (number == 4) {
        if (auto q = reg.find_queue(*name)) q->remove_projects(*folder);
      } else if (auto q = reg.get_or_create_queue(*name)) {
        if (number == 3)
          q->add_project(*folder);
        else
          q->attach_calculation(*folder);
      }
      return std::nullopt;
    }
    case 6: {
      // An unreadable or unknown name still gets a reply, an empty list.
      std::vector<std::wstring> list;
      if (auto name = get_pipe_string(request, pos))
        if (auto q = reg.find_queue(*name)) list = q->waiting_projects();
      std::string out;
      put_pipe_string_list(out, list);
      return out;
    }
    case 7: {
      auto name = get_pipe_string(request, pos);
      if (!name) {
        // An unreadable name is answered with 0 if the request has at least 20 bytes, and with
        // silence if it is shorter.
        if (request.size() >= 20) return int_reply(0);
        return std::nullopt;
      }
      // After a successful read pos is at most the request size, so the subtraction cannot wrap.
      if (request.size() - pos < 16) return std::nullopt;
      const GUID guid = platform::GuidFromBytes(reinterpret_cast<const std::uint8_t*>(request.data() + pos));
      auto q = reg.find_queue(*name);
      return int_reply(q ? q->running_state(guid) : 0);
    }
    case 8: {
      auto name = get_pipe_string(request, pos);
      if (!name || request.size() - pos < 4) return std::nullopt;
      if (auto q = reg.get_or_create_queue(*name)) q->set_max_simultaneous(get32(request, pos));
      return std::nullopt;
    }
    case 9: {
      auto name = get_pipe_string(request, pos);
      auto q = name ? reg.find_queue(*name) : nullptr;
      // 0 stands for an unknown queue as well as for a limit of 0. Limits above 2147483647 appear
      // negative: 4294967295 is sent as -1.
      return int_reply(q ? static_cast<std::int32_t>(q->max_simultaneous() & 0xFFFFFFFFu) : 0);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace calvora
