// Stand-in solver for the dispatcher's tests and demo: connects back to the dispatcher with
// its control connection, opens one data connection per request, echoes the frames that
// reach it over a data connection, writes a small result folder and ends.
// Options: /host:H /port:P /seconds:S (run time, default 1) /client:GUID (default: the
// launcher's TARNWELL_CLIENT_GUID) /processors:N /user:'name'.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/program_usage.h"
#include "platform/base/text.h"
#include "wire/client_lib.h"

namespace {
std::string option(int argc, char** argv, const std::string& name, const std::string& def) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name.c_str(), name.size()) == 0) return argv[i] + name.size();
  return def;
}

std::atomic<bool> finish{false};

void serve_data(std::string host, int port, GUID client) {
  wire_client c;
  if (!c.connect(host, port)) return;
  ZNQCoreMessageUtils::dispatcher_transfer_guid<44> g{client};
  c.send(44, g);
  wire_frame f;
  while (!finish && c.receive(f, 200000)) {
    if (f.id == 5 && f.tag == client) continue;  // the activation of a launch
    if (f.id == 100) finish = true;              // asked to end the run early
    c.send_raw(f.tag, f.id, f.body);             // echo
  }
}
}  // namespace

const char kUsage[] = "usage: dispatcher_stand_in_solver /host:H /port:P [/seconds:S] [/client:GUID] [/processors:N]\n";

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "%s"
          "Stands in for a solver that a dispatcher launched: connects back to the dispatcher at H:P,\n"
          "echoes what reaches it, writes a small result folder (result.txt) below the dispatcher's\n"
          "results folder and ends after S seconds (default 1). The client is TARNWELL_CLIENT_GUID\n"
          "unless /client: names it.\n",
          kUsage);
      return 0;
    }
  // Its options are /name:value words; a double-dash word is an option it does not know.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--", 2) == 0) {
      return platform::RefuseCommandLine("dispatcher_stand_in_solver", std::string("unknown option ") + argv[i], kUsage);
    }
  const std::string host = option(argc, argv, "/host:", "127.0.0.1");
  const int port = std::atoi(option(argc, argv, "/port:", "30951").c_str());
  const double seconds = std::atof(option(argc, argv, "/seconds:", "1").c_str());
  const char* env_guid = std::getenv("TARNWELL_CLIENT_GUID");
  const std::string guid_text = option(argc, argv, "/client:", env_guid ? env_guid : "");
  auto parsed = platform::GuidFromString(platform::FromUtf8(guid_text));
  if (!parsed) {
    std::fprintf(stderr, "stand-in solver: no client GUID\n");
    return 2;
  }
  const GUID client = *parsed;
  const char* results = std::getenv("PathForStandAloneResults");
  const std::string folder = std::string(results ? results : "/tmp") + "/" + guid_to_string(client);
  ::mkdir(folder.c_str(), 0755);
  // A second start of the same launch is recorded, so that tests can count duplicates.
  const int marker = ::open((folder + "/started").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (marker < 0) {
    const int dup = ::open((folder + "/duplicate").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (dup >= 0) {
      if (::write(dup, "x", 1) < 0) {
      }
      ::close(dup);
    }
  } else {
    ::close(marker);
  }

  std::vector<std::thread> data;
  std::thread control([&] {
    wire_client c;
    if (!c.connect(host, port)) return;
    ZNQCoreMessageUtils::dispatcher_transfer_guid<43> g{client};
    c.send(43, g);
    wire_frame f;
    while (!finish && c.receive(f, 200)) {
      if (f.id == 42) data.emplace_back(serve_data, host, port, client);
    }
    while (!finish) {
      if (c.receive(f, 100) && f.id == 42) data.emplace_back(serve_data, host, port, client);
      if (c.closed_by_peer(0)) break;
    }
  });

  {
    std::ofstream out(folder + "/result.txt");
    out << "stand-in result of " << guid_to_string(client) << "\n";
    for (int i = 0; i < 100; ++i) out << "step " << i << " residual " << 1.0 / (i + 1) << "\n";
  }
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (!finish && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    std::ofstream done(folder + "/done");
    done << "ok\n";
  }
  finish = true;
  // Threads blocked in a receive end with the process.
  std::_Exit(0);
}
