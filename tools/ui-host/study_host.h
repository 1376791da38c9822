// A study of the stand-in core shown in the study panel of the panel host, for ui-host's
// "study" and "run" lines. The study's own headers stay out of the host's main unit.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/recording_host.h"

namespace ui_host {

class StudySession {
 public:
  /// Opens a copy of the document on the stand-in core, its study in a site of the host's task
  /// pane named site (the panel host loaded into modules) and, when given, the study file; null
  /// with the reason in error when something could not be made.
  static std::unique_ptr<StudySession> Open(host::RecordingContainer& host, std::vector<HMODULE>& modules,
                                            const std::filesystem::path& document,
                                            const std::filesystem::path& studyFile, const std::string& site,
                                            std::string& error);
  ~StudySession();
  /// Presses the study's run and lets the loop run until the study has stopped running.
  bool Run(std::chrono::milliseconds limit, std::string& error);
  /// The rows the study holds with status 2 (solved).
  int Solved() const;
  /// One line per row: "row N status S <parameter values> | <goal values>".
  void PrintRows(std::ostream& out) const;
  HWND Panel() const { return panel_; }
  /// Stops a run, lets go of the study and the core and removes the copy.
  void Close();

 private:
  StudySession();
  struct Parts;
  std::unique_ptr<Parts> parts_;
  HWND panel_ = nullptr;
};

}  // namespace ui_host
