#include "plottest/block_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/base/product_log.h"
#include "fileio/report_printf.h"
#include "platform/base/text.h"
#include "plottest/plot_test.h"

namespace regression_tests {

namespace {

constexpr std::size_t kWordMax = 1024;  // longer words are cut; the rest is read as the next word

bool SameNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

class Cursor {
 public:
  explicit Cursor(const std::string& text) : t_(text) {}
  bool End() const { return p_ >= t_.size(); }
  void SkipSpace(bool nbsp) {
    while (p_ < t_.size() && (std::isspace(static_cast<unsigned char>(t_[p_])) || (nbsp && t_[p_] == '\xA0'))) ++p_;
  }
  // A word up to white space (and, inside a block, 0xA0 or "["); empty at the end.
  std::string Word(bool in_block) {
    SkipSpace(in_block);
    std::string w;
    while (p_ < t_.size() && w.size() < kWordMax) {
      const char c = t_[p_];
      if (std::isspace(static_cast<unsigned char>(c)) || (in_block && (c == '\xA0' || c == '['))) break;
      w.push_back(c);
      ++p_;
    }
    return w;
  }
  // Drops the rest of the line; false when that reaches the end.
  bool SkipLine() {
    const auto nl = t_.find('\n', p_);
    if (nl == std::string::npos) {
      p_ = t_.size();
      return false;
    }
    p_ = nl + 1;
    return true;
  }
  char Peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  void Take() { ++p_; }
  // An integer in C notation with base prefix, as strtol with base 0.
  bool Integer(long long& out, int base = 0) {
    SkipSpace(false);
    const char* start = t_.c_str() + p_;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(start, &end, base);
    if (end == start || errno == ERANGE) return false;
    p_ += std::size_t(end - start);
    return true;
  }
  bool Double(double& out) {
    SkipSpace(false);
    const char* start = t_.c_str() + p_;
    char* end = nullptr;
    out = std::strtod(start, &end);
    if (end == start) return false;
    p_ += std::size_t(end - start);
    return true;
  }
  // The text between an opening character (whatever it is) and the next double quote.
  bool Quoted(std::string& out) {
    SkipSpace(false);
    if (End()) return false;
    ++p_;
    const auto q = t_.find('"', p_);
    if (q == std::string::npos) return false;
    out = t_.substr(p_, std::min(q - p_, kWordMax));
    p_ = q + 1;
    return true;
  }

 private:
  const std::string& t_;
  std::size_t p_ = 0;
};

}  // namespace

bool ReadConfigBlockText(ConfigBlockRow* rows, int row_count, const std::string& text, const std::wstring& path,
                         bool note_unknown) {
  // Each error also goes to the product log: the library installs no report sink, and a broken
  // file must not end a run without a word.
  auto error = [&](const char* what) {
    report_printf("\tERROR: %s\n", what);
    platform::WriteProductLog(platform::kLogFailure, path + L": " + platform::FromUtf8(what));
    return false;
  };
  auto loaded = [] {
    report_printf("Config file successfully loaded.\n");
    return true;
  };
  Cursor in(text);
  for (;;) {
    const std::string word = in.Word(false);
    if (word.empty()) return loaded();
    if (word[0] == '#' || word[0] == ':' || word[0] == ';') {
      if (!in.SkipLine()) return loaded();
      continue;
    }
    if (!SameNoCase(word, "Block_begin")) return error("Unknown token found. Can not process further.");
    const std::string name = in.Word(false);
    if (name.empty()) return error("Bad format. Can not process further.");
    ConfigBlockRow* row = nullptr;
    for (int i = 0; i < row_count && !row; ++i)
      if (rows[i].name && SameNoCase(name, rows[i].name)) row = &rows[i];
    if (!row) {
      report_printf(note_unknown ? "\tNOTE: Unknown block: %s. This block will be skipped\n"
                                 : "\tERROR: Unknown block: %s. This block will be skipped\n",
                    name.c_str());
      if (!note_unknown)
        platform::WriteProductLog(platform::kLogProblem,
                                  path + L": Unknown block: " + platform::FromUtf8(name) + L". This block will be skipped");
      for (;;) {
        const std::string w = in.Word(false);
        if (w.empty()) return error("Unknown format. Can not process further.");
        if (SameNoCase(w, "Block_end")) break;
      }
      continue;
    }
    report_printf("\tReading block %s...\n", name.c_str());
    for (;;) {
      const std::string w = in.Word(true);
      if (w.empty()) return error("Unknown format. Can not process further.");
      if (w[0] == '#' || w[0] == ':' || w[0] == ';') {
        if (!in.SkipLine()) return loaded();
        continue;
      }
      if (SameNoCase(w, "Block_end")) {
        report_printf("\tOK\n");
        if (row->handler) row->handler(*row);
        break;
      }
      const char type = char(std::tolower(static_cast<unsigned char>(w[0])));
      if (type != 'd' && type != 'i' && type != 's') return error("Unknown data type. Can not process further.");
      in.SkipSpace(false);
      while (in.Peek() == '[') in.Take();
      long long index = 0;
      if (!in.Integer(index, 10) || index < 0) return error("Bad format. Can not process further.");
      while (!in.End() && in.Peek() != '=') in.Take();
      while (in.Peek() == '=') in.Take();
      const long long capacity = type == 'd' ? row->double_count : type == 'i' ? row->int_count : row->string_count;
      if (index >= capacity) return error("Too big index. Can not process further.");
      if (type == 'd') {
        double v = 0;
        if (!in.Double(v)) return error("Bad format. Can not process further.");
        row->doubles[index] = v;
        report_printf("\tD[%d]=%g\n", int(index), v);
      } else if (type == 'i') {
        long long v = 0;
        if (!in.Integer(v) || v < INT32_MIN || v > INT32_MAX) return error("Bad format. Can not process further.");
        row->ints[index] = std::int32_t(v);
        report_printf("\tI[%d]=%d\n", int(index), row->ints[index]);
      } else {
        std::string s;
        if (!in.Quoted(s)) return error("Bad format. Can not process further.");
        std::free(row->strings[index]);
        row->strings[index] = static_cast<char*>(std::malloc(s.size() + 1));
        std::memcpy(row->strings[index], s.c_str(), s.size() + 1);
        report_printf("\tS[%d]=%s\n", int(index), row->strings[index]);
      }
    }
  }
}

bool ReadConfigBlocks(ConfigBlockRow* rows, int row_count, const std::wstring& path, bool note_unknown) {
  std::ifstream file(platform::PathFromWide(path), std::ios::binary);
  if (!file) return false;
  report_printf("Reading additional config file...\n");
  std::ostringstream all;
  all << file.rdbuf();
  return ReadConfigBlockText(rows, row_count, all.str(), path, note_unknown);
}

namespace {

void ReadWithTable(const std::wstring& path, const std::vector<IRTBase*>& objects, int ints, int doubles,
                   int strings) {
  std::vector<std::int32_t> int_values(std::size_t(ints), 0);
  std::vector<double> double_values(std::size_t(doubles), 0.0);
  std::vector<char*> string_values(std::size_t(strings), nullptr);
  std::vector<ConfigBlockRow> rows;
  for (IRTBase* object : objects) {
    if (!object) continue;
    ConfigBlockRow row;
    row.name = object->GetName();
    row.ints = int_values.data();
    row.int_count = ints;
    row.doubles = double_values.data();
    row.double_count = doubles;
    row.strings = string_values.data();
    row.string_count = strings;
    row.handler = [object](const ConfigBlockRow& r) { object->ReadBlock(r); };
    rows.push_back(std::move(row));
  }
  ReadConfigBlocks(rows.data(), int(rows.size()), path, true);
  for (char* s : string_values) std::free(s);
}

}  // namespace

void ReadManagerConfigBlocks(const std::wstring& path, const std::vector<IRTBase*>& objects) {
  ReadWithTable(path, objects, 1, 0, 1024);
}

void ReadTestConfigBlocks(const std::wstring& path, const std::vector<IRTBase*>& objects) {
  ReadWithTable(path, objects, 1024, 0, 2);
}

}  // namespace regression_tests
