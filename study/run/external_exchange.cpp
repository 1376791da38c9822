/*
 * Turns the exchange files of a study and its outside optimiser into structures and back. Incoming
 * data passes through ReadExchangeFile, which fetches the bytes under a size limit, and then
 * through ParseInputData or ParseResultData; outgoing points become text in FormatOutputData and
 * reach the disk through WriteExchangeFile. Number texts are converted by strict helpers that take
 * the whole text or nothing. The functions share no state, and bad content or a missing file is
 * told by the return value.
 */
#include "study/run/external_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <thread>

#include <pugixml.hpp>

#include "platform/base/text.h"
#include "platform/runtime/clock.h"
#include "fileio/project_settings_text_internal.h"

namespace exchange {

namespace {

// The ASCII form of a text; false when it holds anything else (no number does).
bool Narrow(std::wstring_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (wchar_t c : text) {
    // Zero and, where wchar_t is signed, negative values are refused along with everything above
    // 0x7F. out then holds the characters before the refused one, so it is of use only after true.
    if (c <= 0 || c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

std::wstring Wide(const char* utf8) { return platform::FromUtf8(utf8 ? utf8 : ""); }

int IntAttribute(const pugi::xml_node& node, const char* name) {
  // A missing attribute, a text that is no integer and a written "-1" all give the same -1.
  int value = -1;
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute || !ParseInt(Wide(attribute.value()), value)) return -1;
  return value;
}

bool Load(pugi::xml_document& doc, std::string_view bytes, unsigned options) {
  return static_cast<bool>(doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto));
}

}  // namespace

bool ParseInt(std::wstring_view text, int& out) {
  std::string narrow;
  if (!Narrow(text, narrow) || narrow.empty()) return false;
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  // std::from_chars takes a leading "-" but no "+", so one "+" is skipped by hand. The next test
  // then refuses "+", "++7" and "+-7"; without it the last would be read as -7.
  if (*first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && narrow[0] == '+')) return false;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Refuses a rest after the digits ("12a") and values beyond int. out is written only on success,
  // so a caller's default survives a failure.
  if (error != std::errc() || end != last) return false;
  out = value;
  return true;
}

bool ParseNumber(std::wstring_view text, double& out) {
  std::string narrow;
  if (!Narrow(text, narrow) || narrow.empty()) return false;
  // Every comma becomes a point: "2,5" gives 2.5, and "1,234" gives 1.234, not a thousand.
  // "1,234.5" turns into "1.234.5" and is refused, because the conversion stops at the second
  // point.
  for (char& c : narrow)
    if (c == ',') c = '.';
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  if (*first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && narrow[0] == '+')) return false;
  double value = 0;
  // Does not depend on the locale. It also accepts "inf" and "nan", which is why finiteness is
  // tested separately.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // A value that is not finite would reach the solver as nonsense: the file is damaged.
  if (error != std::errc() || end != last || !std::isfinite(value)) return false;
  out = value;
  return true;
}

std::string FormatNumber(double value) {
  char buffer[64];
  // 15 digits hide binary rounding, so 0.1 + 0.2 is written as 0.3, but doubles that differ only
  // beyond them come out alike. The buffer is far longer than such a text can be, so the error
  // code needs no test.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

bool ParseInputData(std::string_view bytes, std::vector<InputPoint>& points, std::string& why) {
  points.clear();
  // Points read before the fault are dropped too: the caller gets the whole file or nothing.
  auto fail = [&](std::string reason) {
    points.clear();
    why = std::move(reason);
    return false;
  };
  if (bytes.size() > kMaxFileBytes) return fail("the file is larger than the exchange limit");
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed)
    return fail(std::string("not well-formed XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")");
  // Found by name, so a comment before the root does no harm here, unlike in ParseResultData.
  const pugi::xml_node root = doc.child("InputData");
  if (!root) return fail("no InputData element");
  for (const pugi::xml_node point : root.children("Point")) {
    // Tested before adding: 10000 points pass, and one more refuses the whole file.
    if (points.size() == kMaxPoints) return fail("more than " + std::to_string(kMaxPoints) + " points");
    InputPoint p;
    p.index = IntAttribute(point, "index");
    p.pointnum = IntAttribute(point, "pointnum");
    const pugi::xml_node parameters = point.child("InputParameters");
    const std::string where = "point " + std::to_string(points.size() + 1);
    if (!parameters) return fail(where + " has no InputParameters");
    for (const pugi::xml_node parameter : parameters.children("InputParameter")) {
      if (p.values.size() == kMaxValuesPerPoint)
        return fail(where + " has more than " + std::to_string(kMaxValuesPerPoint) + " values");
      const pugi::xml_attribute value = parameter.attribute("value");
      // Only the presence of the attribute is required; its text is kept as it is, number or not.
      if (!value) return fail(where + " has an InputParameter without value");
      p.values.push_back({IntAttribute(parameter, "index"), Wide(value.value())});
    }
    points.push_back(std::move(p));
  }
  why.clear();
  return true;
}

ResultParse ParseResultData(std::string_view bytes, ResultData& out) {
  // This default means "continue, no points", and each early return below leaves it so.
  out = ResultData{};
  if (bytes.size() > kMaxFileBytes) return ResultParse::kMalformed;
  pugi::xml_document doc;
  // Comments are nodes: one before the root makes the file one of another root.
  if (!Load(doc, bytes, pugi::parse_default | pugi::parse_comments)) return ResultParse::kMalformed;
  const pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element || std::string_view(root.name()) != "ResultData")
    return ResultParse::kOtherRoot;
  const pugi::xml_attribute status = root.attribute("status");
  if (status) {
    const std::wstring text = Wide(status.value());
    int code = 0;
    // Numbers 1 to 5 and 100 stop the study, others such as 0 or 6 let it go on. A text that is no
    // integer stops it only when it is exactly "stop"; "Stop" does not.
    if (ParseInt(text, code))
      out.stop = (code >= 1 && code <= 5) || code == 100;
    else
      out.stop = text == L"stop";
  }
  for (const pugi::xml_node point : root.child("ParetoPoints").children("ParetoPoint")) {
    // Points beyond the limit are left out and the verdict stays valid, whereas ParseInputData
    // refuses the file.
    if (out.pareto.size() == kMaxPoints) break;
    out.pareto.emplace_back(IntAttribute(point, "pointnum"), IntAttribute(point, "index"));
  }
  return ResultParse::kVerdict;
}

// Only numbers and fixed words go into the markup, so nothing has to be escaped.
std::string FormatOutputData(const std::vector<OutputPoint>& points) {
  std::string text;
  auto line = [&text](const std::string& content) {
    text += content;
    text += "\r\n";
  };
  line("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
  line("<OutputData>");
  for (const OutputPoint& p : points) {
    line("<Point index=\"" + std::to_string(p.index) + "\" pointnum=\"" + std::to_string(p.pointnum) +
         "\" status=\"" + (p.normal ? "normal" : "abnormal") + "\">");
    line("<InputParameters>");
    for (const auto& [k, value] : p.inputs)
      line("<InputParameter index=\"" + std::to_string(k) + "\" value=\"" + FormatNumber(value) + "\"/>");
    line("</InputParameters>");
    // An abnormal point still reports its inputs, but gets no OutputParameters element. Inputs
    // carry their own column number, outputs are numbered from 0 by position.
    if (p.normal) {
      line("<OutputParameters>");
      for (std::size_t k = 0; k < p.outputs.size(); ++k)
        line("<OutputParameter index=\"" + std::to_string(k) + "\" value=\"" + FormatNumber(p.outputs[k]) +
             "\"/>");
      line("</OutputParameters>");
    }
    line("</Point>");
  }
  line("</OutputData>");
  return text;
}

ReadOutcome ReadExchangeFile(const std::filesystem::path& path, int attempts, std::chrono::milliseconds pause,
                             std::string& bytes) {
  bytes.clear();
  // Three attempts make two pauses, since the first try does not wait. With attempts at 0 or less
  // the result is kMissing.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // The process clock's sleep, so that a test can stand in for the optimiser during the pause.
    if (attempt > 0) platform::runtime::ProcessClock()->sleep_for(pause);
    // No link is followed: the optimiser cannot make the study read a file elsewhere.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Every failure to open counts as absent and uses up an attempt. O_NONBLOCK keeps the open
    // from waiting on a named pipe, which the check for a regular file then turns down.
    if (fd < 0) continue;
    struct stat info {};
    // Asks the open descriptor, not the path, so the entry checked is the one that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      continue;
    }
    if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
      ::close(fd);
      return ReadOutcome::kTooLarge;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      // Checked again because the file may have grown since fstat.
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
        ::close(fd);
        bytes.clear();
        return ReadOutcome::kTooLarge;
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // An empty file is a successful read with no bytes. After a read error the partial bytes are
    // dropped and the next attempt starts over.
    if (ok) return ReadOutcome::kRead;
    bytes.clear();
  }
  return ReadOutcome::kMissing;
}

bool WriteExchangeFile(const std::filesystem::path& path, std::string_view bytes) {
  // Errors of the link check and the removal are not reported; the result of the replacement below
  // decides.
  std::error_code error;
  // The study owns this name: a link planted there is replaced, never written through.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
    std::filesystem::remove(path, error);
  return settings_internal::ReplaceFileAtomically(path, bytes);
}

bool CreateFolderTree(const std::wstring& path) {
  if (path.empty()) return false;
  const std::filesystem::path folder = platform::PathFromWide(path);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The folder's presence decides, not the error of the creation: an existing folder gives true, a
  // plain file at the path gives false.
  return std::filesystem::is_directory(folder, error);
}

}  // namespace exchange
