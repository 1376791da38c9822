// A study of the stand-in core for the tools that show the study panel (ui-host, the snapshot
// and the presenter): the core opens a private copy of a document, the study module opens its
// controller over it and asks its container for the panel, which the caller makes; the
// solvers' ends come back to the controller on the main executor. The study's own headers stay
// out of the callers' units.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <boost/shared_ptr.hpp>

class IZNQParametricStudyDlg;
class IZNQUnknown;

namespace ParametricStudy {

class StandinStudy {
 public:
  /// Makes the panel of the study the module opens, titled title; false with the reason in error
  /// when it could not (the study module then lets the controller go).
  using PanelMaker = std::function<bool(const boost::shared_ptr<IZNQParametricStudyDlg>& study,
                                        const std::wstring& title, std::string& error)>;
  /// Opens a copy of the document folder on the stand-in core (solvers spawned from the
  /// standin-solver program beside the running one), its study with the panel makePanel makes
  /// and, when given, the study file; null with the reason in error when something failed.
  static std::unique_ptr<StandinStudy> Open(const std::filesystem::path& document,
                                            const std::filesystem::path& studyFile, const std::wstring& title,
                                            const PanelMaker& makePanel, std::string& error);
  ~StandinStudy();
  StandinStudy(const StandinStudy&) = delete;
  StandinStudy& operator=(const StandinStudy&) = delete;

  boost::shared_ptr<IZNQParametricStudyDlg> Controller() const;
  /// The controller as the host object a panel host probes.
  static boost::shared_ptr<IZNQUnknown> HostObject(const boost::shared_ptr<IZNQParametricStudyDlg>& controller);
  bool IsRunning() const;
  /// Whether a panel is registered with the controller (between its SetUI and ReleaseUI).
  bool HasPanel() const;
  /// Sends what the panel's run button sends; false when the study has no events handler.
  bool PressRun();
  /// Makes a page of the panel current (the pages' numbering of the view: 2 the scenarios);
  /// false without a panel or for a page it does not show.
  bool SelectTab(int tab);
  /// Lets the main loop run until the study has stopped running or limit has passed.
  bool WaitForRun(std::chrono::milliseconds limit);
  /// The rows with status 2 (solved), and all rows.
  int Solved() const;
  int Rows() const;
  /// One line per row: "row N status S <parameter values> | <goal values>".
  void PrintRows(std::ostream& out) const;
  /// Stops a run, lets go of the study and the core and removes the copy.
  void Close();
  /// Removes the copy of the document and nothing else (at the exit of a process that keeps
  /// its study to the end).
  void RemoveCopy();

 private:
  StandinStudy();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

/// The examples' folder: TARNWELL_EXAMPLES_DIR when set, else the source tree's examples.
std::filesystem::path ExamplesFolder();

}  // namespace ParametricStudy
