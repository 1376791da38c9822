#include "calculator/app/startup.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  char path[4096] = {};          // the dump file, named when the signal comes
  char fallback[4096] = {};      // "<folder>/Veltra MiniDump 0xc0000005 " before the time
  char suffix[32] = {};          // " <random hex>": only when the timed name is taken
  long utc_offset = 0;           // seconds east of UTC at installation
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

// "yyyy.MM.dd HH.mm.ss" of the local time `seconds` after the epoch, by calendar arithmetic
// alone (localtime is not safe in a signal handler); 19 characters and a NUL into `out`.
void FormatStamp(long long seconds, char* out) {
  long long days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long parts[6] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
  const char separators[6] = {'.', '.', ' ', '.', '.', '\0'};
  int at = 0;
  for (int i = 0; i < 6; ++i) {
    const int width = i == 0 ? 4 : 2;
    long long v = parts[i] < 0 ? 0 : parts[i];
    for (int d = width - 1; d >= 0; --d, v /= 10) out[at + d] = static_cast<char>('0' + v % 10);
    at += width;
    out[at++] = separators[i];
  }
}

bool Append(char (&to)[4096], std::size_t& at, const char* text) {
  const std::size_t n = std::strlen(text);
  if (at + n >= sizeof to) return false;
  std::memcpy(to + at, text, n + 1);
  at += n;
  return true;
}

// The dump file under the name of the time of the fault; when a file of that name is there
// already, the name with the random suffix. -1 when neither can be made.
int OpenDump() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char stamp[32];
  FormatStamp(static_cast<long long>(now.tv_sec) + crash_state.utc_offset, stamp);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::size_t at = 0;
    if (!Append(crash_state.path, at, crash_state.fallback) || !Append(crash_state.path, at, stamp) ||
        (attempt == 1 && !Append(crash_state.path, at, crash_state.suffix)) || !Append(crash_state.path, at, ".dmp"))
      return -1;
    const int fd = open(crash_state.path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void CrashHandler(int signal_number, siginfo_t* info, void* /*context*/) {
  int expected = 0;
  if (crash_state.enabled && dump_written.compare_exchange_strong(expected, 1)) {
    const int saved_errno = errno;
    const int fd = OpenDump();
    errno = saved_errno;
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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    crash_state.utc_offset = local.tm_gmtoff;
    const std::string stem = std::string(folder) + "/Veltra MiniDump 0xc0000005 ";
    if (!Copy(crash_state.folder, folder) || !Copy(crash_state.fallback, stem)) return false;
    std::memcpy(crash_state.suffix, (" " + suffix).c_str(), suffix.size() + 2);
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
