// Builds model files in the layout the numerics write (fixed-width columns, CR LF line
// ends) for the viewer's tests, so each test states only the numbers it cares about.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace plenaro::testing {

inline std::string fixed(double v, int width, int decimals) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, v);
  return buffer;
}
inline std::string padded(const std::string& name) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%30s", name.c_str());
  return buffer;
}
inline std::string general8(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%#.8g", v);
  return buffer;
}

struct Design {
  std::string name;
  double lower, upper;
};
struct Polynomial {
  std::string name;
  double c0;
  std::vector<double> linear;
  std::vector<std::vector<double>> quadratic;  // full symmetric matrix
};
struct Kriging {
  std::string name;
  double c0;
  std::vector<double> c;
  std::vector<double> theta, p;
};
struct ModelOutline {
  std::vector<Design> designs;
  std::vector<Polynomial> polynomials;
  std::vector<Kriging> krigings;
  std::vector<std::vector<double>> runs;  // design values per run
  std::vector<std::pair<std::string, double>> errors;
  bool optimum = true;
};

/// The model text, one entry per line (no line ends).
inline std::vector<std::string> modelLines(const ModelOutline& m) {
  std::vector<std::string> L;
  const size_t n = m.designs.size();
  L.insert(L.end(), {"Polynomial Models:", "", std::to_string(m.polynomials.size())});
  for (const auto& p : m.polynomials) L.push_back(p.name);
  L.push_back("");
  for (const auto& p : m.polynomials) {
    L.insert(L.end(), {"Response " + p.name, "", "Constant term", fixed(p.c0, 30, 15), "", "Linear terms",
                       std::string(19, ' ') + "Design par." + std::string(25, ' ') + "Value"});
    for (size_t i = 0; i < n; ++i) L.push_back(padded(m.designs[i].name) + fixed(p.linear[i], 30, 15));
    L.insert(L.end(), {"", "Quadratic terms"});
    std::string header(30, ' ');
    for (const auto& d : m.designs) header += padded(d.name);
    L.push_back(header);
    for (size_t i = 0; i < n; ++i) {
      std::string row = padded(m.designs[i].name);
      for (size_t j = 0; j < n; ++j) row += fixed(p.quadratic[i][j], 30, 15);
      L.push_back(row);
    }
    L.insert(L.end(), {"", ""});
  }
  L.insert(L.end(), {"Kriging Models:", "", std::to_string(m.krigings.size())});
  for (const auto& k : m.krigings) L.push_back(k.name);
  for (const auto& k : m.krigings) {
    L.insert(L.end(), {"Response " + k.name, "", "C_0", fixed(k.c0, 30, 15), "",
                       std::string(20, ' ') + "Experiment" + std::string(18, ' ') + "C(Experiment)"});
    for (size_t i = 0; i < k.c.size(); ++i)
      L.push_back(fixed(static_cast<double>(i), 30, 0) + " " + fixed(k.c[i], 30, 15));
    L.insert(L.end(), {"", std::string(19, ' ') + "Design par." + std::string(26, ' ') + "Theta"});
    for (size_t i = 0; i < n; ++i) L.push_back(padded(m.designs[i].name) + " " + fixed(k.theta[i], 30, 15));
    L.insert(L.end(), {"", "", std::string(19, ' ') + "Design par." + std::string(26, ' ') + "P"});
    for (size_t i = 0; i < n; ++i) L.push_back(padded(m.designs[i].name) + " " + fixed(k.p[i], 30, 15));
    L.insert(L.end(), {"", ""});
  }
  L.insert(L.end(), {"", "Design values:"});
  std::string names;
  for (const auto& d : m.designs) names += d.name + ";";
  L.push_back(names);
  for (const auto& run : m.runs) {
    std::string row;
    for (double v : run) row += fixed(v, 20, 10);
    L.push_back(row);
  }
  L.insert(L.end(), {"", "Bounds"});
  for (const auto& d : m.designs)
    L.push_back(d.name + ";" + fixed(d.lower, 14, 7) + ";" + fixed(d.upper, 14, 7));
  for (const auto& p : m.polynomials)
    L.push_back(p.name + ";     " + general8(-10) + ";     " + general8(10));
  for (const auto& k : m.krigings) L.push_back(k.name + ";     " + general8(-10) + ";     " + general8(10));
  L.insert(L.end(), {"", "Response Errors"});
  for (const auto& [name, error] : m.errors) L.push_back(name + ";     " + general8(error));
  if (m.optimum) {
    L.insert(L.end(), {"", "Optimum Values"});
    for (const auto& d : m.designs) L.push_back(d.name + ";     " + general8((d.lower + d.upper) * 0.5));
  }
  return L;
}

/// Writes the lines with CR LF line ends.
inline void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& l : lines) out << l << "\r\n";
}

/// The folders handed out by freshFolder, removed when the test program ends: a test may still
/// look into its folder after the call that made it returns, so none goes earlier.
class FreshFolders {
 public:
  static FreshFolders& instance() {
    static FreshFolders folders;
    return folders;
  }
  void add(const std::filesystem::path& dir) { dirs_.push_back(dir); }
  // For a child that ends with _exit, which runs no destructor.
  void removeAll() {
    std::error_code ec;
    for (const auto& d : dirs_) std::filesystem::remove_all(d, ec);
    dirs_.clear();
  }
  ~FreshFolders() { removeAll(); }

 private:
  std::vector<std::filesystem::path> dirs_;
};

/// A fresh, empty folder under the system's temporary folder, gone when the program ends.
inline std::filesystem::path freshFolder(const std::string& name) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("plenaro_test_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  FreshFolders::instance().add(dir);
  return dir;
}

/// Solves A x = b (dense, partial pivoting); A is row-major n x n.
inline std::vector<double> solve(std::vector<double> A, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::abs(A[r * n + c]) > std::abs(A[p * n + c])) p = r;
    for (size_t k = 0; k < n; ++k) std::swap(A[c * n + k], A[p * n + k]);
    std::swap(b[c], b[p]);
    for (size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = A[r * n + c] / A[c * n + c];
      for (size_t k = c; k < n; ++k) A[r * n + k] -= f * A[c * n + k];
      b[r] -= f * b[c];
    }
  }
  for (size_t i = 0; i < n; ++i) b[i] /= A[i * n + i];
  return b;
}

}  // namespace plenaro::testing
