/*
 * Runs one calculation from a configuration file to its result files, evaluating each goal's
 * formula step by step in place of a real solve. Command-line text becomes options; the engine
 * layers settings from the project document, a support file and those options, prepares mesh and
 * start state, then loops over iterations. Each completed step goes into the histories and the
 * monitor feed, while other threads steer the loop through the atomic flags of the control object.
 * After the loop the histories become files, and the status is written last; crash and hang faults
 * return without one.
 */
#include "standin/solver/engine.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/finishing.h"
#include "standin/solver/goal_progress.h"
#include "standin/solver/panel_results.h"
#include "standin/solver/result_files.h"
#include "standin/solver/safe_files.h"
#include "standin/solver/standin_model.h"

namespace fs = std::filesystem;
using platform::core::FinishCode;
using platform::core::Outcome;
using platform::core::OutcomeFromName;
using platform::core::OutcomeName;

namespace standin {

namespace {

// Bytes of an event line with its newline: a text of 65535 bytes still passes, one of 65536 is
// left out.
constexpr std::size_t kMaxFeedLine = 64 * 1024;

// Processor time of the calling thread, not of the process, so an engine on a worker thread does
// not count the work of its host's other threads.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The monitor feed: one JSON object per line to the events descriptor, and a copy kept for
// the events file. A reader that went away does not stop the run.
class Feed {
 public:
  explicit Feed(int fd) : fd_(fd) {}
  /// False when the event is too long for one line and was left out.
  bool Emit(const Json& event) {
    std::string line = platform::DumpJson(event, -1, platform::JsonInvalidText::Replace);
    if (line.size() >= kMaxFeedLine) return false;
    line += '\n';
    // The copy is taken before anything is sent, so the events file gets this line even with no
    // descriptor or after the reader has gone.
    copy_ += line;
    if (fd_ < 0) return true;
    const char* p = line.data();
    std::size_t left = line.size();
    // One call may take just part of the line. The loop carries on from where it stopped, since
    // half an object would spoil the one-object-per-line framing.
    while (left > 0) {
      // A socket reader that went away must not end the process with SIGPIPE.
      ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
      // send() works on sockets alone; for a pipe or a plain file it fails with ENOTSOCK, and
      // write() takes over with the same bytes.
      if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // From here on events go to the copy alone. The result is still true, because false is
        // reserved for an event that was too long.
        fd_ = -1;
        return true;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }
  /// An event whose optional member `extra` may make it too long: without that member then.
  void EmitTrimmed(Json event, const char* extra) {
    // The event came by value, so erasing the member leaves the caller's object whole. If it is
    // too long even without the member, it is dropped.
    if (Emit(event)) return;
    event.erase(extra);
    Emit(event);
  }
  const std::string& copy() const { return copy_; }

 private:
  int fd_;
  std::string copy_;
};

struct RunConfig {
  fs::path folder;
  std::string project_file;
  GUID guid{};
  bool take_previous = false;
  std::string brp = "brp_files";
  std::string events = "events.ndjson";
};

// Fills `rc` and returns true, or sets `error` and returns false. A failure can leave `rc` partly
// filled, so RunEngine then takes the folder from the configuration's own path and not from `rc`.
bool ReadRunConfig(const fs::path& path, RunConfig& rc, std::string& error) {
  pugi::xml_document doc;
  // The system's reason for a file that cannot be opened; the reader's for one that is no XML.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    error = "the run configuration " + path.string() + " cannot be read: " + std::strerror(errno);
    return false;
  }
  if (const pugi::xml_parse_result parsed = doc.load_file(path.c_str()); !parsed) {
    error = "the run configuration " + path.string() + " cannot be read: " + parsed.description();
    return false;
  }
  const pugi::xml_node root = doc.child("standin-run");
  if (!root) {
    error = "the run configuration has no standin-run element";
    return false;
  }
  rc.folder = fs::absolute(path).parent_path();
  rc.project_file = root.child("project").attribute("file").as_string();
  const pugi::xml_node calc = root.child("calculation");
  const auto guid = platform::GuidFromString(platform::FromUtf8(calc.attribute("guid").as_string()));
  if (!guid) {
    error = "the run configuration has no valid calculation guid";
    return false;
  }
  rc.guid = *guid;
  rc.take_previous = calc.attribute("takePrevious").as_bool(false);
  // Without a paths element the defaults of RunConfig stay; with one, an absent attribute falls
  // back to the same names.
  if (const pugi::xml_node paths = root.child("paths")) {
    rc.brp = paths.attribute("brp").as_string("brp_files");
    rc.events = paths.attribute("events").as_string("events.ndjson");
  }
  // Everything the solver reads or writes stays below the configuration's folder.
  for (const std::string* name : {&rc.project_file, &rc.brp, &rc.events})
    if (!IsSafeName(*name)) {
      error = "the run configuration names a path outside its folder: '" + *name + "'";
      return false;
    }
  return true;
}

// Overrides settings from lines of the form key=value. A missing file, a line without '=', an
// unknown key, a value that is no number or one outside its range changes nothing. Keys must match
// exactly, so a blank before '=' makes a key unknown. Text after the number is ignored and
// fractions of whole settings are cut off: "iterations=250.9 x" gives 250.
void ApplySupportConfig(const fs::path& file, SolverSettings& s) {
  std::string text;
  if (!ReadWholeFile(file, text)) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    double v = 0;
    const char* b = line.data() + eq + 1;
    if (std::from_chars(b, line.data() + line.size(), v).ec != std::errc()) continue;
    if (key == "iterations" && v >= 1 && v <= 1e6) s.iterations = static_cast<int>(v);
    if (key == "msPerIteration" && v >= 0 && v <= 60000) s.ms_per_iteration = static_cast<int>(v);
    if (key == "startDelayMs" && v >= 0 && v <= 60000) s.start_delay_ms = static_cast<int>(v);
    if (key == "physTimeStep" && v > 0) s.phys_time_step = v;
  }
}

void SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Walks the arguments once from left to right, so a repeated path or number takes its last value.
// The first bad argument ends the parse; the comma expressions set `error` and return an empty
// result in one statement.
std::optional<EngineOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
  EngineOptions o;
  // The whole text must be the number: for "12x" from_chars reads 12 but stops before the end, so
  // it is refused, as is a value too large for int.
  auto number = [&](const std::string& text, int& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
  };
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument as the option's value and moves the loop index past it; fails
    // when the option stands last.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    int n = 0;
    if (a == "--config") {
      if (!next(o.config_path)) return error = "--config needs a path", std::nullopt;
    } else if (a.rfind("/config:", 0) == 0) {
      v = a.substr(8);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      o.config_path = v;
    } else if (a == "--events-fd" || a == "--gate-fd" || a == "--iterations" || a == "--ms-per-iteration" ||
               a == "--seed") {
      if (!next(v) || !number(v, n) || n < 0) return error = a + " needs a number", std::nullopt;
      if (a == "--events-fd") o.events_fd = n;
      if (a == "--gate-fd") o.gate_fd = n;
      if (a == "--iterations") o.iterations = n;
      if (a == "--ms-per-iteration") o.ms_per_iteration = n;
    } else if (a == "--fault") {
      if (!next(v)) return error = "--fault needs an outcome", std::nullopt;
      // "diverged@5" becomes fault "diverged" at iteration 5. Without '@' the iteration stays
      // unset and RunEngine uses 1. The name itself is not checked here but in RunEngine.
      const auto at = v.find('@');
      if (at != std::string::npos) {
        if (!number(v.substr(at + 1), n)) return error = "bad iteration in --fault", std::nullopt;
        o.fault_at = n;
        v = v.substr(0, at);
      }
      o.fault = v;
    } else if (a.rfind("/host:", 0) == 0) {
      o.dispatcher_host = a.substr(6);
    } else if (a.rfind("/port:", 0) == 0) {
      if (!number(a.substr(6), n) || n <= 0 || n > 65535) return error = "bad port in " + a, std::nullopt;
      o.dispatcher_port = n;
    } else if (a.rfind("/guid:", 0) == 0) {
      o.client_guid = a.substr(6);
    } else if (a.rfind("/processors:", 0) == 0 || a.rfind("/user:", 0) == 0) {
      // accepted (the dispatcher adds the client's user name to every launch)
    } else {
      return error = "unknown argument '" + a + "'", std::nullopt;
    }
  }
  if (o.config_path.empty()) return error = "no run configuration given", std::nullopt;
  return o;
}

// Works in phases, many of which can end the run early. Once the configuration has been read, an
// early end goes through end_run, so that the end event, log, events file and status are written.
// The crash and hang faults are the exceptions: they return directly after saving the log.
EngineResult RunEngine(const EngineOptions& options, EngineControl& control) {
  EngineResult result;
  RunConfig rc;
  std::string error;
  std::string log;
  auto say = [&](const std::string& line) { log += line + "\n"; };
  const fs::path config_path = fs::absolute(options.config_path);
  const bool have_config = ReadRunConfig(config_path, rc, error);
  const fs::path folder = have_config ? rc.folder : config_path.parent_path();
  ResultWriter out(folder, rc.guid);

  auto finish = [&](Outcome o) {
    result.outcome = o;
    out.WriteStatus(o);
    return result;
  };
  if (!have_config) {
    // Without a readable configuration nothing below the folder is trusted but the status.
    result.refusal = error;
    return finish(Outcome::kRefused);
  }
  const fs::path brp = folder / rc.brp;
  std::error_code ec;
  fs::create_directories(brp, ec);
  Feed feed(options.events_fd);
  // Each goal's last figures (by identifier), for their final status in the end event.
  std::vector<std::pair<std::string, GoalFigures>> figures;
  // The order matters: the end event is emitted before the feed's copy is saved, so the events
  // file contains it, and the status follows when log and events have been dealt with. `figures`
  // is captured by reference and is still empty for ends before the loop is set up, which then
  // carry no goals.
  auto end_run = [&](Outcome o) {
    Json end = {{"type", "end"}, {"outcome", std::string(OutcomeName(o))}, {"finish", FinishCode(o)}};
    if (!figures.empty()) {
      Json goals = Json::object();
      for (const auto& [uuid, f] : figures) goals[uuid] = FiguresJson(FinalFigures(f, o));
      end["goals"] = goals;
    }
    feed.EmitTrimmed(end, "goals");
    WriteFileAtomic(brp / "solver.log", log);
    WriteFileAtomic(brp / rc.events, feed.copy());
    return finish(o);
  };

  std::string text;
  if (!ReadWholeFile(folder / rc.project_file, text)) {
    say("project file missing: " + rc.project_file);
    return end_run(Outcome::kAbortedEarly);
  }
  Json doc = platform::ParseJson<Json>(text, false);
  auto model = StandinModel::FromJson(doc, error);
  if (!model) {
    say("project refused: " + error);
    return end_run(Outcome::kAbortedEarly);
  }
  // A reference into the model, so the overrides below change what the rest of the run reads.
  // Later sources win: document, support_config.txt, then the options. An iteration limit in the
  // options record replaces the count later still.
  SolverSettings& s = model->solver();
  ApplySupportConfig(folder / "support_config.txt", s);
  // The command line lets through 0 and very large counts; these leave the count as it was instead
  // of failing the run.
  if (options.iterations && *options.iterations >= 1 && *options.iterations <= 1000000)
    s.iterations = *options.iterations;
  if (options.ms_per_iteration) s.ms_per_iteration = *options.ms_per_iteration;

  // The fault of this run: the command line's, or the first document fault whose condition holds.
  std::string fault;
  int fault_at = 1;
  if (options.fault) {
    fault = *options.fault;
  } else {
    for (const auto& f : model->faults())
      if (auto v = model->Value(*f.when); v && *v != 0) {
        fault = f.outcome;
        fault_at = f.at;
        break;
      }
  }
  // An explicit iteration also moves a fault that came from the document, not just one given with
  // the options.
  if (options.fault_at) fault_at = *options.fault_at;
  // Three faults are not names of outcomes and are let through by hand. Any other name must be a
  // known outcome, so a misspelt fault refuses the run instead of having no effect.
  if (!fault.empty() && fault != "hang" && fault != "no-results" && fault != "bad-results" &&
      !OutcomeFromName(fault)) {
    say("unknown fault '" + fault + "'");
    return end_run(Outcome::kRefused);
  }

  Json goals = Json::array();
  // Each goal with its display unit, so that the monitor shows its values as the user reads them.
  const DisplayUnits display_units(doc.value("units", Json::object()));
  for (const auto& g : model->goals())
    goals.push_back(GoalAnnouncement(g.uuid, g.name, g.kind, display_units.Of(g.kind)));
  feed.Emit({{"type", "start"},
             {"guid", platform::ToUtf8(platform::GuidToString(rc.guid))},
             {"goals", goals},
             {"abscissae", {"Iteration", "PhysTime", "CPU", "Cells"}},
             {"solver", "Stand-in solver"},
             {"processors", 1}});
  feed.Emit({{"type", "status"}, {"text", "started"}});
  if (fault == "refused") {
    say("calculation refused");
    return end_run(Outcome::kRefused);
  }
  SleepMs(s.start_delay_ms);
  // Stop or kill ends the wait for the file but not the run: a stop set here takes effect after
  // the first iteration, so there is one step for the result files to hold.
  if (!s.start_after_file.empty()) {
    if (!IsSafeName(s.start_after_file)) {
      say("the start file names a path outside the folder: '" + s.start_after_file + "'");
      return end_run(Outcome::kRefused);
    }
    // Held until the file is there, or a minute has gone: a hold never outlives its caller.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code ec;
    while (!fs::exists(folder / s.start_after_file, ec) && std::chrono::steady_clock::now() < until &&
           !control.kill.load() && !control.stop.load())
      SleepMs(10);
  }

  // Mesh: reused when its hash matches the geometry's, otherwise made anew.
  const fs::path stem = fs::path(rc.project_file).stem();
  const std::string geom_hash = HashText(GeometryText(doc));
  if (fault == "mesh-failed") {
    say("mesh failed");
    feed.Emit({{"type", "log"}, {"code", log_code::kSolverError}, {"text", "mesh failed"}});
    return end_run(Outcome::kMeshFailed);
  }
  const std::int64_t cells = model->CellCount();
  std::string mesh;
  const fs::path mesh_path = folder / (stem.string() + ".msh");
  // The newline belongs to the search: without it a hash that is merely the beginning of the
  // stored one would match too.
  if (ReadWholeFile(mesh_path, mesh) && mesh.find("hash=" + geom_hash + "\n") != std::string::npos) {
    say("mesh reused");
  } else {
    if (!WriteFileAtomic(mesh_path, "cells=" + std::to_string(cells) + "\nhash=" + geom_hash + "\n")) {
      say("mesh cannot be written");
      return end_run(Outcome::kAbortedEarly);
    }
    say("mesh generated: " + std::to_string(cells) + " cells");
  }
  // At this point the log holds just the mesh line written above, as the earlier messages all end
  // the run. Both branches write one, so the log is not empty and dropping its last newline is
  // valid.
  feed.Emit({{"type", "log"}, {"code", log_code::kMeshFinished}, {"text", log.substr(0, log.size() - 1)}});

  // Continue from the last state of a copied run when asked to.
  int start = 0;
  if (rc.take_previous) {
    if (auto prev = ResultWriter::LastState(folder); prev && prev->step > 0) {
      start = prev->step;
      say("resumed at step " + std::to_string(start + 1));
    }
  }
  // A run that starts afresh, including one whose previous state is at step 0, records step 0
  // before the loop. A resumed run already has a state to start from and skips this.
  if (start == 0 && !out.WriteState(0, 0.0, Json::object(), true)) {
    say("initial state cannot be written");
    return end_run(Outcome::kAbortedEarly);
  }

  const double dt = s.phys_time_step;
  const double iterations_per_travel = IterationsPerTravel(cells);
  // The project's finishing conditions: the record's iteration limit sets the run's length,
  // and any condition may end it earlier.
  std::vector<std::string> goal_uuids;
  for (const auto& g : model->goals()) goal_uuids.push_back(g.uuid);
  std::string conditions_error;
  const auto conditions = FinishingConditions::FromFile(OptionsRecordFile(folder, stem.string()), goal_uuids,
                                                        {dt, iterations_per_travel}, conditions_error);
  if (!conditions_error.empty()) say(conditions_error);
  // Counts the iterations of this run, not the absolute step: resumed at step 100 with a limit of
  // 50, it runs steps 101 to 150. With the record's limit as the length, Check reports that limit
  // in the last iteration, if nothing ends the run sooner.
  const int n = conditions && conditions->iteration_limit() ? *conditions->iteration_limit() : s.iterations;
  // How each goal is judged in the monitor: by the record's criteria when it names any, else
  // automatically; and the watched parameters of the minimum/maximum list: every goal, and the
  // cell count (not watched until the user asks for it).
  const int interval = conditions ? conditions->interval() : 20;
  // Indexed like model->goals(), as are `figures`, `windows` and `history`. Once the record names
  // a criterion, goals without one are marked as not in use, which also takes them out of the
  // partial progress.
  std::vector<GoalJudgement> judgements(model->goals().size());
  if (conditions && !conditions->criteria().empty()) {
    for (auto& j : judgements) j.kind = GoalJudgement::Kind::kNotInUse;
    for (const auto& c : conditions->criteria())
      if (c.goal < judgements.size()) judgements[c.goal] = {GoalJudgement::Kind::kRecord, c.spread};
  }
  figures.clear();
  std::vector<GoalWindow> windows;
  std::vector<WatchedParameter> watched;
  for (std::size_t g = 0; g < model->goals().size(); ++g) {
    figures.emplace_back(model->goals()[g].uuid, GoalFigures{});
    windows.emplace_back(start + 1, interval);
    watched.push_back({model->goals()[g].name, model->goals()[g].kind, static_cast<int>(g) + 1});
  }
  // Must stay behind the goals: the loop gives entry p the value of goal p and gives whatever lies
  // past the last goal the cell count.
  watched.push_back({"Cells", 72, 100, false});
  auto emit_extremes = [&] {
    // The whole list in one line when it fits, else one line per parameter.
    if (!feed.Emit(MinMaxEvent(watched)))
      for (const auto& p : watched) {
        Json one = p.ToJson();
        one["type"] = "minmax";
        feed.Emit(one);
      }
  };
  emit_extremes();
  feed.Emit({{"type", "log"}, {"code", log_code::kCalculationStarted}, {"number", start + 1}, {"text", "calculation started"}});
  // The partial progress: the share of the goals in use that have met their criterion.
  auto goals_met = [&] {
    // With 4 goals in use and 1 at its criterion this gives 25; with none in use it gives 0 and
    // avoids a division by zero.
    int used = 0, met = 0;
    for (std::size_t g = 0; g < figures.size(); ++g) {
      if (judgements[g].kind == GoalJudgement::Kind::kNotInUse) continue;
      ++used;
      met += figures[g].second.progress >= kProgressAchieved ? 1 : 0;
    }
    return used ? 100.0 * met / used : 0.0;
  };
  const auto loop_start = std::chrono::steady_clock::now();
  std::vector<std::vector<double>> history(model->goals().size());
  std::vector<int> steps;
  Outcome outcome = Outcome::kSolved;
  bool broke = false;
  int last = start;
  // `k` counts within this run, `it` is the absolute step. Resumed at step 100 with a time step of
  // 0.5, k = 3 is step 103 at time 51.5.
  for (int k = 1; k <= n; ++k) {
    const int it = start + k;
    const double t = it * dt;
    // The fault's iteration is counted in `k`, and values below 1 mean the first iteration. One
    // beyond the last iteration run does not strike inside the loop.
    const bool fault_now = !fault.empty() && k == std::max(1, fault_at);
    // Returns at once, with no end event, events file or status. The caller learns from
    // abort_process that the process is to end by abort().
    if (fault_now && fault == "crash") {
      WriteFileAtomic(brp / "solver.log", log + "crash\n");
      result.abort_process = true;
      result.outcome = Outcome::kCrash;
      return result;
    }
    if (fault_now && fault == "hang") {
      say("hang");
      // Leaves a trace, as a crash does, of where the solver stopped answering.
      WriteFileAtomic(brp / "solver.log", log);
      if (control.on_hang) control.on_hang();
      while (!control.kill.load()) SleepMs(5);
      result.outcome = Outcome::kCrash;
      return result;
    }
    if (fault_now && fault == "aborted-early") {
      outcome = Outcome::kAbortedEarly;
      broke = true;
      break;
    }
    Json values = Json::object();
    bool nan = false;
    for (std::size_t g = 0; g < model->goals().size(); ++g) {
      auto v = model->ValueAt(model->goals()[g], t);
      // A formula without a value counts as NaN and so ends the run as diverged. The check waits
      // until the goals are all done, which keeps their histories equally long.
      double x = v ? *v : std::nan("");
      if (fault_now && fault == "diverged") x = std::nan("");
      nan = nan || std::isnan(x);
      history[g].push_back(x);
      values[model->goals()[g].uuid] = x;
    }
    steps.push_back(it);
    last = it;
    Json goal_figures = Json::object();
    for (std::size_t g = 0; g < history.size(); ++g) {
      // Last step's figures are handed to the window together with the new value, as the new
      // figures are worked out with regard to them.
      const GoalFigures before = figures[g].second;
      windows[g].Take(history[g].back());
      figures[g].second = windows[g].Figures(judgements[g], &before);
      goal_figures[model->goals()[g].uuid] = FiguresJson(figures[g].second);
    }
    // The values come first: a step too long with its figures goes without them.
    feed.EmitTrimmed({{"type", "step"},
                      {"it", it},
                      {"cpu", CpuSeconds()},
                      {"phys", t},
                      {"cells", cells},
                      {"travels", it / iterations_per_travel},
                      {"values", values},
                      {"goals", goal_figures}},
                     "goals");
    bool extremes_changed = false;
    for (std::size_t p = 0; p < watched.size(); ++p) {
      const double v = p < history.size() ? history[p].back() : static_cast<double>(cells);
      // Take stands before the || on purpose: the other way round, the first change would
      // short-circuit the rest and leave later parameters without this step's value.
      extremes_changed = watched[p].Take(v) || extremes_changed;
    }
    if (extremes_changed) emit_extremes();
    // Runs of fewer than 10 iterations report no progress, and the guard keeps n / 10 from being
    // 0. The step is rounded down: n = 25 reports at k = 2, 4 and so on to 24, that is 8 to 96
    // percent.
    if (n >= 10 && k % (n / 10) == 0)
      feed.Emit({{"type", "progress"}, {"value", 100.0 * k / n}, {"partial", goals_met()}});
    // Acted on after the step event, so the monitor and the goal histories include the step that
    // diverged.
    if (nan) {
      say("diverged at step " + std::to_string(it));
      feed.Emit({{"type", "log"}, {"code", log_code::kSolverError}, {"number", it}, {"text", "diverged"}});
      outcome = Outcome::kDiverged;
      broke = true;
      break;
    }
    // Uses the same flag as a caller's stop, so the fault takes the ordinary path just below.
    if (fault_now && fault == "stopped") control.stop = true;
    // Reads and clears the request in one operation. With a separate load and store, a request
    // arriving between the two would be lost.
    if (control.save_now.exchange(false)) {
      Json state = {{"it", it}};
      for (std::size_t g = 0; g < history.size(); ++g)
        state["values"][model->goals()[g].uuid] = history[g].back();
      if (out.WriteState(it, t, state, false)) say("state saved at step " + std::to_string(it));
    }
    // Stop is honoured after the step has been recorded in full, so the files written as stopped
    // end with a complete iteration.
    if (control.stop.load()) {
      say("stopped at step " + std::to_string(it));
      feed.Emit({{"type", "log"}, {"code", log_code::kStoppedByUser}, {"number", it}, {"text", "stopped by the user"}});
      outcome = Outcome::kStopped;
      break;
    }
    if (conditions) {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - loop_start).count();
      // `k` and the elapsed time belong to this run alone, while `t` includes the steps of the run
      // it resumes: a physical time limit that the earlier run had passed is met at the first
      // iteration. The outcome stays solved.
      if (auto reason = conditions->Check(k, t, elapsed, history)) {
        say("finishing condition: " + reason->text);
        feed.Emit({{"type", "log"},
                   {"code", reason->code},
                   {"number", it},
                   {"text", "finishing condition: " + reason->text}});
        break;
      }
    }
    SleepMs(s.ms_per_iteration);
  }
  // These faults colour the end of a completed run and ignore their iteration. "stopped" gets here
  // when its iteration was not reached in the loop.
  if (!broke && outcome == Outcome::kSolved) {
    if (fault == "solved-warn") outcome = Outcome::kSolvedWarn;
    if (fault == "odd-code") outcome = Outcome::kOddCode;
    if (fault == "stopped") outcome = Outcome::kStopped;
  }

  // Held here until released, so that callers can keep many solvers "running" at once.
  if (options.gate_fd >= 0 && !broke && !control.stop.load()) {
    char byte = 0;
    // A byte, the end of the stream or a read error other than an interruption releases the hold.
    // An interrupted read is retried unless a signal handler or another thread has set stop.
    for (;;) {
      const ssize_t r = ::read(options.gate_fd, &byte, 1);
      if (r >= 0 || errno != EINTR) break;
      if (control.stop.load()) break;
    }
    if (control.stop.load() && outcome == Outcome::kSolved) outcome = Outcome::kStopped;
  }

  // Leaves before any result is written, although earlier iterations may have produced histories.
  if (outcome == Outcome::kAbortedEarly) return end_run(outcome);
  // Goal histories and averages (over the last tenth of the iterations run).
  std::vector<GoalResult> results;
  for (std::size_t g = 0; g < history.size(); ++g) {
    GoalResult r{model->goals()[g].name, model->goals()[g].uuid, steps, {}, history[g], 0, model->goals()[g].kind};
    for (int it : steps) r.phys.push_back(it * dt);
    const std::size_t count = history[g].size();
    // A tenth rounded up, and at least one: 25 values average the last 3, 5 values the last 1.
    // With no values the sum runs over nothing and the average is NaN.
    const std::size_t tail = std::max<std::size_t>(1, (count + 9) / 10);
    double sum = 0;
    for (std::size_t i = count - std::min(tail, count); i < count; ++i) sum += history[g][i];
    r.average = count ? sum / static_cast<double>(std::min(tail, count)) : std::nan("");
    results.push_back(std::move(r));
  }
  bool ok = out.WriteGoalsDat(results);
  // A diverged run keeps its goal histories but gets no final state, fields or project results.
  // The test on `steps` also protects the back() calls below, which need at least one value.
  if (outcome != Outcome::kDiverged && !steps.empty()) {
    Json state = {{"it", last}};
    for (const auto& r : results) state["values"][r.uuid] = r.values.back();
    // The write stands before `&& ok`, so it is attempted even after an earlier failure; the
    // reverse order would skip the remaining files.
    ok = out.WriteState(last, last * dt, state, false) && ok;
    ok = out.WriteFields(stem.string(), last, last * dt, fault == "bad-results") && ok;
    const auto arms = model->SolveArms();
    if (!model->arms().empty() && !arms) say("the arms have no solution");
    // This fault leaves out the project results and the panel files, while the goal histories,
    // state and fields above are still written.
    if (fault != "no-results") {
      ok = out.WriteProjectResults(results, fault == "bad-results", arms ? &*arms : nullptr) && ok;
      // What the results panels read: points, surfaces, the sketch's XY data, trajectories.
      ok = WritePanelResults(folder, MakePanelResults(*model, results)) && ok;
    }
  }
  // One failed write turns even a solved run into an aborted one, so an outcome that promises
  // results is not reported without them.
  if (!ok) {
    say("result files cannot be written");
    return end_run(Outcome::kAbortedEarly);
  }
  say(std::string("finished: ") + std::string(OutcomeName(outcome)));
  return end_run(outcome);
}

}  // namespace standin
