#include "panels/network1d/export_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <regex>
#include <thread>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/tests/log_capture.h"
#include "panels/network1d/elements_document.h"
#include "panels/network1d/tests/network_test_support.h"
#include "panels/network1d/tests/writer_support.h"
#include "platform/base/json_text.h"
#include "platform/files/crash_testing.h"

namespace yk = cad_abstraction::yk;
namespace fs = std::filesystem;
using namespace network1d_test;

namespace export_test {

// The names in the order in which the archive must list them; the comparison below is by position,
// so an entry moved or added in the packer has to be moved or added here too.
const char* const kTable[] = {"connectivity.ykdna",
                              "resources/geometricData.xml",
                              "resources/visuElements.xml",
                              "resources/skeletons.xml",
                              "resources/skeletons.csv",
                              "resources/skeletons.dot",
                              "resources/centerline.xml",
                              "resources/centerline.csv",
                              "resources/topology.dot",
                              "resources/yk_entities.dot",
                              "resources/geometry/triangulation.cad_geom",
                              "resources/one_dim_elements.json"};

// The same twelve files by the names they have while they lie loose in one folder, without the
// archive's subfolders. FailuresLoseNothing plants files of these names to show that an export
// does not touch them.
const char* const kLoose[] = {"connectivity.ykdna", "geometricData.xml", "visuElements.xml", "skeletons.xml",
                              "skeletons.csv",      "skeletons.dot",     "centerline.xml",   "centerline.csv",
                              "topology.dot",       "yk_entities.dot",   "triangulation.cad_geom",
                              "one_dim_elements.json"};

/// A network with everything the export writes: its topology, skeletons and samples.
struct Model {
  // Kept after the build because WriteText writes the topology graph from it.
  BuiltTopology topology;
  std::shared_ptr<yk::Entities> entities;
  cad_abstraction::SkeletonArray skeletons;
  cad_abstraction::SegmentSampleMap samples;
  std::string Name = "tee";

  // Three segments meet at the origin and the flow enters at (-2, 0, 0), which makes three lines
  // and one junction.
  static Model Tee() {
    Model m;
    m.topology = BuildTopology({Segment({-2, 0, 0}, {0, 0, 0}, 4, 0.1), Segment({0, 0, 0}, {2, 0, 0}, 4, 0.1),
                                Segment({0, 0, 0}, {0, 2, 0}, 4, 0.1)});
    return m.Finish({-2, 0, 0});
  }
  static Model StraightPipe() {
    Model m;
    m.topology = BuildTopology({Segment({0, 0, 0}, {2, 0, 0}, 8, 0.1)});
    return m.Finish({0, 0, 0});
  }
  // Sorts the joints from the inlet and makes the entities from that order. The skeletons and
  // samples do not come from the topology: both models get the same chain of two segments, enough
  // to fill the skeleton files. Returns a copy of the finished model.
  Model Finish(Point3 inlet) {
    auto sorted = cad_abstraction::topol::CreateTopolSortedJoints(topology.topology, {inlet});
    entities = yk::CreateNetworkEntities(*topology.topology, LevelRow(10), *sorted);
    auto skeleton = ChainSkeleton(2);
    skeletons = cad_abstraction::SkeletonArray{skeleton};
    samples.emplace(skeleton->segments[0], std::make_pair(Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1),
                                                          Straight(1, {1, 0, 0}, {1, 0, 0}, 0.1)));
    samples.emplace(skeleton->segments[1], std::make_pair(Straight(0, {1, 0, 0}, {1, 0, 0}, 0.1),
                                                          Straight(1, {2, 0, 0}, {1, 0, 0}, 0.1)));
    return *this;
  }
  // Writes every file of the set except the triangulation, which comes from a separate writer. The
  // entities must exist, so Finish has to run first.
  void WriteText(const fs::path& folder) const {
    yk::ExportHeader info{"1.0", Name, "Default", "/models/" + Name + ".asm", entities->lines(),
                          entities->junctions()};
    yk::WriteNetworkExportFiles(folder, entities->lines(), entities->junctions(), info, skeletons,
                                *topology.topology, samples,
                                one_dim_elements::make_document_text(*entities, {}));
  }
};

// The content does not matter here, but the file must exist, since a missing triangulation stops
// the pack.
void WriteGeometry(const fs::path& folder) { WriteFile(folder / yk::kTriangulationFile, "solid\n"); }

// A line break at the very end adds no empty line, so a listing gives exactly one item per entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The export picks the folder and passes it to both callbacks, so the model never learns where it
// is written. The default packer is a temporary that lives until the call is over.
void Export(const Model& model, const fs::path& archive, const yk::ArchivePacker& packer = yk::ZipPacker()) {
  yk::ExportNetworkArchive(
      archive, [&](const fs::path& folder) { model.WriteText(folder); }, WriteGeometry, packer);
}

/// Every file under the folder, with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const auto rel = fs::relative(e.path(), folder).string();
    // Folders are recorded too, so even an empty one left behind changes the snapshot.
    files[rel] = e.is_regular_file() ? ReadFile(e.path()) : "<dir>";
  }
  return files;
}

TEST(ExportArchive, EntriesMatchTheTableAndLeaveOnlyTheArchive) {
  if (!HaveTool("zipinfo")) GTEST_SKIP() << "zipinfo is not installed";
  TempFolder dir;
  const fs::path archive = dir.path() / "pump.cad2yk";
  Export(Model::Tee(), archive);
  // The option -1 prints bare entry names, one to a line, in archive order.
  auto [code, listing] = RunCommand("zipinfo -1 '" + archive.string() + "'");
  ASSERT_EQ(code, 0);
  EXPECT_EQ(Lines(listing), std::vector<std::string>(std::begin(kTable), std::end(kTable)));
  // Only the archive is left beside it.
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u);
}

TEST(ExportArchive, DocumentsPassTheirChecks) {
  TempFolder dir;
  const auto model = Model::Tee();
  model.WriteText(dir.path());
  for (const char* xml : {"connectivity.ykdna", "geometricData.xml", "visuElements.xml", "skeletons.xml",
                          "centerline.xml"}) {
    const std::string text = ReadFile(dir.path() / xml);
    EXPECT_NE(text.find("\r\n"), std::string::npos) << xml;
    // Finds a line feed with no carriage return before it, so one stray Unix line end in a
    // document is enough to fail.
    EXPECT_EQ(std::regex_search(text, std::regex("[^\r]\n")), false) << xml;
    if (HaveTool("xmllint")) {
      EXPECT_EQ(RunCommand("xmllint --noout '" + (dir.path() / xml).string() + "'").first, 0) << xml;
    }
  }
  const std::string json = ReadFile(dir.path() / "one_dim_elements.json");
  ASSERT_GE(json.size(), 2u);
  EXPECT_EQ(json.substr(json.size() - 2), "\r\n");
  // The first line feed is also the last character, so the whole JSON text stands on one line. The
  // two closing characters are cut off before parsing.
  EXPECT_EQ(json.find('\n'), json.size() - 1);
  auto doc = platform::ParseJson<nlohmann::json>(json.substr(0, json.size() - 2));
  ASSERT_EQ(doc["Chains"].size(), 3u);
  // Component ids 1 to 3, the junction 4: ends and chains numbered after the components.
  EXPECT_EQ(doc["Chains"][0]["Components"][0]["Id"], 4);
  EXPECT_EQ(doc["Chains"][0]["Id"], 6);
  EXPECT_EQ(doc["Chains"][2]["Id"], 12);
  EXPECT_EQ(doc["Chains"][0]["Components"][1]["Type"], "Pipe");
}

TEST(ExportArchive, GraphsDrawAndCount) {
  if (!HaveTool("dot") || !HaveTool("gc") || !HaveTool("ccomps")) GTEST_SKIP() << "graphviz is not installed";
  // In the entity graph a line of node, pipe and node gives 3 nodes and 2 edges. The tee has three
  // such lines, hence 9 and 6, and they stay 3 separate components because its junction does not
  // connect them.
  struct Case {
    Model model;
    int nodes, edges, components;
  } cases[] = {{Model::StraightPipe(), 3, 2, 1}, {Model::Tee(), 9, 6, 3}};
  for (const auto& c : cases) {
    TempFolder dir;
    c.model.WriteText(dir.path());
    // Drawing each graph and throwing the picture away shows that Graphviz accepts its syntax.
    for (const char* dot : {"yk_entities.dot", "skeletons.dot", "topology.dot"}) {
      EXPECT_EQ(RunCommand("dot -Tsvg -o /dev/null '" + (dir.path() / dot).string() + "'").first, 0) << dot;
    }
    const std::string file = (dir.path() / "yk_entities.dot").string();
    auto [code, counts] = RunCommand("gc -n -e '" + file + "'");
    ASSERT_EQ(code, 0);
    std::istringstream in(counts);
    int nodes = 0, edges = 0;
    in >> nodes >> edges;
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(edges, c.edges);
    // The order of the redirections matters: the error stream goes to the pipe first and only then
    // is standard output discarded, so the counts reach the test without the graph. The number is
    // read from the text and the exit code is ignored.
    auto [ccode, components] = RunCommand("ccomps -v '" + file + "' -o /dev/null 2>&1 >/dev/null; ccomps -s -v '" + file + "' 2>&1");
    (void)ccode;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(components, m, std::regex("(\\d+) components")));
    EXPECT_EQ(std::stoi(m[1]), c.components);
  }
}

// Each run builds the model anew and replaces the previous archive. Anything that changes from run
// to run and got into the archive, such as the name of a staging folder, would break the equality.
TEST(ExportArchive, TwentyRunsGiveTheSameArchive) {
  TempFolder dir;
  std::string first;
  for (int run = 0; run < 20; ++run) {
    const fs::path archive = dir.path() / "same.cad2yk";
    Export(Model::Tee(), archive);
    const std::string bytes = ReadFile(archive);
    if (run == 0) {
      first = bytes;
    } else {
      ASSERT_EQ(bytes, first) << run;
    }
  }
}

TEST(ExportArchive, FailuresLoseNothing) {
  const auto model = Model::StraightPipe();
  // Throws a standard exception, while the handler below catches only the library's error, so the
  // export has to turn one into the other.
  auto failing = [](const std::vector<yk::ArchiveEntry>&, const fs::path&) {
    throw std::runtime_error("disk full");
  };
  // Each row names one way to run an export and whether a new archive may result. The archive
  // names test how the path is split: two dots, nothing before the extension, no extension, and a
  // stem that is also a folder.
  struct Case {
    const char* name;
    std::string archive;  // relative to the folder
    bool read_only;
    bool fail_pack;
    bool stem_folder;
    bool expect_archive;
  } cases[] = {
      {"double dot", "..cad2yk", false, false, false, true},
      {"dot only", ".cad2yk", false, false, false, true},
      {"stem folder", "pump.cad2yk", false, false, true, true},
      {"no extension", "pump", false, false, false, true},
      {"pack failure", "pump.cad2yk", false, true, false, false},
      {"read-only folder", "pump.cad2yk", true, false, false, false},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    // The user's own files: an old archive, files of the export's names, a folder of the stem.
    WriteFile(dir.path() / c.archive, "old archive");
    for (const char* name : kLoose) WriteFile(dir.path() / name, std::string("mine: ") + name);
    if (c.stem_folder) {
      fs::create_directory(dir.path() / "pump");
      WriteFile(dir.path() / "pump" / "notes.txt", "keep");
    }
    const auto before = Snapshot(dir.path());
    // Without write permission nothing can be created or renamed in the folder, so the export must
    // fail and leave the old archive.
    if (c.read_only) fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;
    bool failed = false;
    try {
      if (c.fail_pack) {
        Export(model, dir.path() / c.archive, failing);
      } else {
        Export(model, dir.path() / c.archive);
      }
    } catch (const cad_abstraction::error&) {
      failed = true;
    }
    // Write permission has to come back before the folder is removed at the end of the pass, and
    // before the skip below.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    if (c.read_only && root) continue;  // the superuser writes anywhere
    EXPECT_EQ(failed, !c.expect_archive) << c.name;
    // Not const, because indexing a lost path inserts an empty text. That text differs from the
    // recorded content, so a deleted file fails the comparison.
    auto after = Snapshot(dir.path());
    for (const auto& [path, content] : before) {
      if (path == c.archive && c.expect_archive) {
        EXPECT_NE(after[path], content) << c.name;  // replaced by the new archive
        // Zip archives begin with the letters PK, so this tells the new archive from the old text.
        EXPECT_EQ(after[path].substr(0, 2), "PK") << c.name;
      } else {
        EXPECT_EQ(after[path], content) << c.name << ": " << path;
      }
    }
    EXPECT_EQ(after.size(), before.size()) << c.name;  // no staging folder left behind
  }
}

/// The staging folders in a folder.
std::vector<fs::path> StagingFolders(const fs::path& folder) {
  // Matches names that begin with the staging prefix, and looks only at the folder itself, not
  // below it.
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(yk::kStagingPrefix, 0) == 0) found.push_back(e.path());
  return found;
}

// An export killed before or after its archive is in place keeps the old archive or leaves the
// complete new one; its staging folder goes with the next export into the same folder, while
// the folder of an export still running there stays.
TEST(ExportArchive, AKilledExportLeavesAWholeArchiveAndTheNextExportSweepsItsFolder) {
  TempFolder dir;
  const auto model = Model::StraightPipe();
  const fs::path archive = dir.path() / "pump.cad2yk";
  WriteFile(archive, "old archive");
  // The export runs in a child process that dies at the named point, so no destructor or handler
  // can tidy up after it. Here the new archive is packed but not yet renamed over the old one.
  const int before = platform::files::RunInChildStoppedAt(yk::kCrashBeforeArchiveRename, [&] { Export(model, archive); });
  // Makes sure that the child ended at the crash point; an export that failed earlier would also
  // leave the old archive and prove nothing.
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(before)) << before;
  EXPECT_EQ(ReadFile(archive), "old archive");
  const auto first = StagingFolders(dir.path());
  ASSERT_EQ(first.size(), 1u) << "the killed export left its staging folder";
  const int after = platform::files::RunInChildStoppedAt(yk::kCrashAfterArchiveRename, [&] { Export(model, archive); });
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(after)) << after;
  const std::string killed = ReadFile(archive);
  EXPECT_EQ(killed.substr(0, 2), "PK");
  const auto second = StagingFolders(dir.path());
  ASSERT_EQ(second.size(), 1u) << "the second export swept the first one's folder and left its own";
  // One folder again, but a different one: the second export removed the first leftover before it
  // was killed itself.
  EXPECT_NE(second, first);

  // Another export is under way in the same folder while this one runs.
  yk::ExportStaging live(dir.path() / "other.cad2yk");
  Export(model, archive);
  EXPECT_EQ(ReadFile(archive), killed) << "the same network gives the same archive";
  EXPECT_EQ(StagingFolders(dir.path()), std::vector<fs::path>{live.folder()});
}

// Killed at any moment of an export, the archive is the old one or a whole new one, and the
// next export leaves nothing but the archive.
TEST(ExportArchive, KillsDuringExportsLoseNothingAndLeaveNothing) {
  TempFolder dir;
  const auto model = Model::StraightPipe();
  const fs::path archive = dir.path() / "pump.cad2yk";
  Export(model, archive);
  // The reference for a complete archive. Comparing whole contents works only because the same
  // network gives the same bytes, as TwentyRunsGiveTheSameArchive checks.
  const std::string whole = ReadFile(archive);
  WriteFile(archive, "old archive");
  // The delays go from 0 to 19 * 250 = 4750 microseconds. The old text is planted only once, so
  // after the first completed export later runs find the whole archive.
  for (int run = 0; run < 20; ++run) {
    // The pipe lets the child report that an export has begun; without it the early kills could
    // fall before any work started.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(gate[0]);
      // Says when its first export is under way, then exports until it is killed.
      bool told = false;
      // Never ends by itself, so the child cannot return into the test framework and run the
      // remaining tests a second time.
      for (;;) {
        yk::ExportNetworkArchive(
            archive, [&](const fs::path& folder) {
              if (!told) {
                told = ::write(gate[1], "x", 1) == 1;
              }
              model.WriteText(folder);
            },
            WriteGeometry);
      }
    }
    ::close(gate[1]);
    // Blocks until the child reports. The parent has already closed its own write end, so if the
    // child dies early the read returns 0 and the test fails instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(gate[0], &byte, 1), 1);
    ::close(gate[0]);
    // A little later each run, so the kill falls at another step of an export; whatever step
    // it falls at, the checks below hold.
    std::this_thread::sleep_for(std::chrono::microseconds(run * 250));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing is still writing when the archive is read
    // and the next run starts.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = ReadFile(archive);
    EXPECT_TRUE(now == "old archive" || now == whole) << run << ": " << now.size() << " bytes";
  }
  Export(model, archive);
  EXPECT_EQ(ReadFile(archive), whole);
  EXPECT_TRUE(StagingFolders(dir.path()).empty());
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u) << "only the archive is left";
}

// An empty path, an existing folder, a missing parent folder and a path ending in two dots are all
// refused on construction, before any file is written.
TEST(ExportArchive, RefusedArchivePaths) {
  TempFolder dir;
  fs::create_directory(dir.path() / "folder.cad2yk");
  const fs::path paths[] = {"", dir.path() / "folder.cad2yk", dir.path() / "missing" / "x.cad2yk",
                            dir.path() / ".."};
  for (const auto& p : paths) {
    // The object needs a name: a type followed by (p) alone would declare a new variable p instead
    // of using the path.
    EXPECT_THROW(yk::ExportStaging staging(p), cad_abstraction::error) << p;
  }
  // The loop has already required the empty path to throw; this part checks only the wording.
  try {
    yk::ExportStaging staging(fs::path{});
  } catch (const cad_abstraction::error& e) {
    EXPECT_STREQ(e.what(), "Empty archive file.");
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.cad2yk"));
}

TEST(ExportArchive, UnwritableFileFailsAndLogsEveryDocument) {
  TempFolder dir;
  const auto model = Model::StraightPipe();
  // A folder where a text file should go: its stream cannot open.
  fs::create_directory(dir.path() / "centerline.csv");
  {
    // The capture is limited to this block, so the export further down is not recorded.
    cad_abstraction::testing::LogCapture log;
    EXPECT_THROW(model.WriteText(dir.path()), cad_abstraction::error);
    // The failure, then every document under its label, in the order of the file set.
    const auto& lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // Looks for the failure message first, since other lines may come before it. The bound is
    // asserted before the line is read.
    std::size_t at = 0;
    while (at < lines.size() && lines[at].second != L"Attempt to write text files has failed.") ++at;
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at].first, 2);
    const wchar_t* labels[] = {L"YKDNA:", L"Geometry Data:", L"Visu Elements XML:", L"Skeletons XML:",
                               L"Skeletons CSV:", L"Center Lines XML:", L"Center Lines CSV:",
                               L"Connections of MorVANT entities:", L"Connections of skeletons:",
                               L"Connections of topology:", L"1D Elements Document: "};
    // One failure line and eleven documents make 12 lines from that position, and nothing may
    // follow. The failure has level 2, the documents level 0.
    ASSERT_EQ(lines.size(), at + 12);
    for (std::size_t i = 0; i < 11; ++i) {
      EXPECT_EQ(lines[at + 1 + i].second.rfind(labels[i], 0), 0u) << i;
      EXPECT_EQ(lines[at + 1 + i].first, 0);
    }
    EXPECT_FALSE(log.ContainsText(L"Text files written successfully."));
  }
  // A missing triangulation stops the pack.
  TempFolder other;
  // The geometry writer does nothing here, so the text files are complete and only the
  // triangulation is absent. The export must throw and create no archive.
  EXPECT_THROW(yk::ExportNetworkArchive(
                   other.path() / "a.cad2yk", [&](const fs::path& f) { model.WriteText(f); },
                   [](const fs::path&) {}),
               cad_abstraction::error);
  EXPECT_FALSE(fs::exists(other.path() / "a.cad2yk"));
}

}  // namespace export_test
