#include "calculator/app/startup.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace numaro {

CommandLine ParseCommandLine(std::string_view text) {
  CommandLine out;
  // Skip the tag: everything up to and including the second "/".
  std::size_t at = text.find('/');
  if (at == std::string_view::npos) return out;
  at = text.find('/', at + 1);
  if (at == std::string_view::npos) return out;
  std::string_view rest = text.substr(at + 1);
  const std::size_t selector_end = rest.find('/');
  const std::string selector(rest.substr(0, selector_end));
  int number = 0;
  if (std::sscanf(selector.c_str(), "%d", &number) == 1) out.database = number;
  if (selector_end == std::string_view::npos) return out;
  rest = rest.substr(selector_end + 1);
  std::size_t folder_end = std::string_view::npos;
  std::size_t help_start = std::string_view::npos;
  if (!rest.empty() && rest.front() == '/') {
    folder_end = rest.find("//", 1);
    if (folder_end != std::string_view::npos) help_start = folder_end + 2;
  } else {
    folder_end = rest.find('/');
    if (folder_end != std::string_view::npos) help_start = folder_end + 1;
  }
  out.folder = std::string(rest.substr(0, folder_end));
  if (help_start != std::string_view::npos) out.help_path = std::string(rest.substr(help_start));
  return out;
}

namespace {

// Everything the handler touches, prepared before any signal can arrive.
struct CrashState {
  char path[4096] = {};          // the dump file
  char reporter[4096] = {};      // the crash-report program, "" for none
  char folder[4096] = {};
  bool enabled = false;          // the variable is set
  bool mail = false;             // ... and is not "NoMail"
  struct sigaction previous_segv {};
  struct sigaction previous_bus {};
  bool installed = false;
};
CrashState crash_state;
std::atomic<int> dump_written{0};

void WriteText(int fd, const char* text) {
  const std::size_t n = std::strlen(text);
  if (n > 0) (void)!write(fd, text, n);
}

void WriteNumber(int fd, unsigned long long value, int base) {
  char digits[32];
  int n = 0;
  do {
    const int d = static_cast<int>(value % static_cast<unsigned>(base));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    value /= static_cast<unsigned>(base);
  } while (value != 0 && n < 31);
  char out[34];
  int k = 0;
  if (base == 16) {
    out[k++] = '0';
    out[k++] = 'x';
  }
  while (n > 0) out[k++] = digits[--n];
  (void)!write(fd, out, static_cast<std::size_t>(k));
}

void CrashHandler(int signal_number, siginfo_t* info, void* /*context*/) {
  int expected = 0;
  if (crash_state.enabled && dump_written.compare_exchange_strong(expected, 1)) {
    const int fd = open(crash_state.path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      WriteText(fd, "Numaro crash dump\nsignal ");
      WriteNumber(fd, static_cast<unsigned long long>(signal_number), 10);
      WriteText(fd, "\naddress ");
      WriteNumber(fd, reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr), 16);
      WriteText(fd, "\nprocess ");
      WriteNumber(fd, static_cast<unsigned long long>(getpid()), 10);
      WriteText(fd, "\nstack\n");
      void* frames[64];
      const int count = backtrace(frames, 64);  // loaded at installation: no allocation here
      backtrace_symbols_fd(frames, count, fd);
      close(fd);
      if (crash_state.mail && crash_state.reporter[0] != '\0') {
        const pid_t child = _Fork();  // unlike fork, runs no handlers: safe in a signal handler
        if (child == 0) {
          char* const args[] = {crash_state.reporter, crash_state.path, nullptr};
          execv(crash_state.reporter, args);
          _exit(127);
        }
      }
    }
  }
  // The signal takes its usual course: the default action once the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
}

bool Copy(char (&to)[4096], const std::string& from) {
  if (from.size() >= sizeof to) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

std::string RandomHex(std::size_t bytes) {
  unsigned char raw[16] = {};
  if (bytes > sizeof raw || getrandom(raw, bytes, 0) != static_cast<ssize_t>(bytes)) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) {
    out.push_back(hex[raw[i] >> 4]);
    out.push_back(hex[raw[i] & 15]);
  }
  return out;
}

}  // namespace

bool InstallCrashHandler(const std::string& dump_parent, const std::string& reporter) {
  if (crash_state.installed) return true;
  const char* variable = std::getenv("QJGENERATEDUMP");
  crash_state.enabled = variable != nullptr;
  crash_state.mail = crash_state.enabled && std::strcmp(variable, "NoMail") != 0;
  if (crash_state.enabled) {
    // A folder of our own, so that nobody can plant a file or a link where the dump goes.
    std::string pattern = dump_parent + "/numaro-dumps-XXXXXX";
    if (pattern.size() >= 4096) return false;
    char folder[4096];
    std::memcpy(folder, pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(folder) == nullptr) return false;
    chmod(folder, 0700);
    const std::string suffix = RandomHex(8);
    if (suffix.empty()) return false;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H.%M.%S", &local);
    const std::string path = std::string(folder) + "/Veltra MiniDump 0xc0000005 " + stamp + " " + suffix + ".dmp";
    if (!Copy(crash_state.folder, folder) || !Copy(crash_state.path, path)) return false;
    crash_state.reporter[0] = '\0';
    if (!reporter.empty() && access(reporter.c_str(), X_OK) == 0) Copy(crash_state.reporter, reporter);
    void* warm[2];
    backtrace(warm, 2);  // loads what backtrace needs now rather than in the handler
  }
  struct sigaction action {};
  action.sa_sigaction = &CrashHandler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGSEGV, &action, &crash_state.previous_segv) != 0) return false;
  if (sigaction(SIGBUS, &action, &crash_state.previous_bus) != 0) return false;
  crash_state.installed = true;
  return true;
}

void RemoveCrashHandler() {
  if (!crash_state.installed) return;
  sigaction(SIGSEGV, &crash_state.previous_segv, nullptr);
  sigaction(SIGBUS, &crash_state.previous_bus, nullptr);
  crash_state.installed = false;
}

std::string CrashDumpFolder() { return crash_state.enabled ? std::string(crash_state.folder) : std::string(); }

}  // namespace numaro
