// What the tests of the export writers share: a private temporary folder, shell commands with
// their output, and a small skeleton standing in for the skeleton builder's objects.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/skeleton_samples.h"

namespace network1d_test {

// Ties a fresh folder to the object's lifetime: the constructor makes it, and the destructor
// deletes it with all a test left inside.
class TempFolder {
 public:
  TempFolder() {
    // An unset and an empty TMPDIR are treated alike, and both fall back to /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/network1d-XXXXXX";
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
    // writable buffer. If it fails, path_ stays empty.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    // Every call below takes the error code, so a failed cleanup does not throw out of the
    // destructor.
    std::error_code ec;
    // Give back write access to anything a test made read-only, then remove it all.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Done before the iterator moves on, so that a directory without read access is opened up
      // before the walk enters it.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    // The walk does not yield its own root, and deleting entries needs write access to the
    // directory that holds them.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Exit code and standard output of a shell command.
inline std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  // Error output is discarded, so the caller sees standard output alone.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {-1, out};
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // Called after the output is read to its end; closing earlier could cut off a command that is
  // still writing.
  const int status = ::pclose(pipe);
  // A shell ended by a signal gives -1, the same as a pipe that could not be opened.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool HaveTool(const std::string& name) { return RunCommand("command -v " + name).first == 0; }

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// just like an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces any earlier content. The stream closes on return, so the text can be read back at once.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Answers with constants whatever it is asked. They are independent of each other: the area of 1
// does not follow from the radius of 1.
class TestSegment : public cad_abstraction::ISkeletonSegment {
 public:
  bool EvaluateLength(double, double, double, double& length) const override {
    length = 1;
    return true;
  }
  // Reports success but leaves the coordinate as the caller passed it.
  bool Evaluate(double, int, cad_abstraction::SegmentCoord&) const override { return true; }
  bool GetParameterRange(double& a, double& b) const override {
    a = 0;
    b = 1;
    return true;
  }
  bool EvaluateCrossSectionArea(double, double& area) const override {
    area = 1;
    return true;
  }
  bool EvaluateIsCircle(double, bool& circle) const override {
    circle = true;
    return true;
  }
  bool EvaluateRadius(double, double& r, double& d) const override {
    r = 1;
    d = 0;
    return true;
  }
};

// The test fills `segments` itself. All nodes lie at the origin, so they differ by their
// connections and not by position.
class TestNode : public cad_abstraction::ISkeletonNode {
 public:
  std::vector<boost::shared_ptr<cad_abstraction::ISkeletonSegment>> segments;
  void GetConnectedSegments(
      znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonSegment>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonSegment>>(segments);
  }
  cad_abstraction::Vector3 GetPosition() const override { return {0, 0, 0}; }
};

class TestSkeleton : public cad_abstraction::ISkeleton {
 public:
  std::vector<boost::shared_ptr<cad_abstraction::ISkeletonSegment>> segments;
  std::vector<boost::shared_ptr<cad_abstraction::ISkeletonNode>> nodes;
  void GetSegments(znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonSegment>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonSegment>>(segments);
  }
  void GetNodes(znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonNode>>& out) const override {
    out = znq_shared_array<boost::shared_ptr<cad_abstraction::ISkeletonNode>>(nodes);
  }
};

/// A chain of `count` segments between count + 1 nodes.
inline boost::shared_ptr<TestSkeleton> ChainSkeleton(int count) {
  // For a count of 2 the nodes hold {s0}, {s0, s1} and {s1}; a count of 0 gives one node without
  // segments. The segments are made first because neighbouring nodes share the same objects.
  auto skeleton = boost::make_shared<TestSkeleton>();
  for (int i = 0; i < count; ++i) skeleton->segments.push_back(boost::make_shared<TestSegment>());
  for (int i = 0; i <= count; ++i) {
    auto node = boost::make_shared<TestNode>();
    if (i > 0) node->segments.push_back(skeleton->segments[i - 1]);
    if (i < count) node->segments.push_back(skeleton->segments[i]);
    skeleton->nodes.push_back(node);
  }
  return skeleton;
}

}  // namespace network1d_test
