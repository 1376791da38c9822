// The batch main job: one process that hosts the stand-in product core and the study module,
// opens a document, loads a study, runs it with real solver processes and reports. Exit codes:
// 0 every row solved and every asked output written, 1 some row failed or was refused or an
// asked output (workbook, surface, save, export) was not written, 2 set-up error, 3 stopped by
// a signal or the time limit (no solver is left behind).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "study/tools/study-batch/batch_exports.h"

/// What `study-batch run` was asked to do.
struct BatchOptions {
  std::filesystem::path document;
  std::filesystem::path study;
  std::wstring name;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> workbook;
  bool surface = false;
  bool viewer = false;
  bool save = false;
  /// "safe", "yes" or a policy file.
  std::string answers = "safe";
  int maxSolvers = 0;  // 0: what the study says
  bool inlineSolver = false;
  std::chrono::milliseconds timeout{0};  // 0: none
  /// The exchange folder of an external optimiser; it must exist.
  std::optional<std::filesystem::path> ioFolder;
  /// Exports after the run (component FMU, experiment file).
  BatchExportOptions exports;
  /// Serve the product API to other processes instead of running (study-batch serve).
  bool serve = false;
  /// The folder of this program (the solver and the viewer lie beside it).
  std::filesystem::path programFolder;
  /// The solver started for rows run on this computer (--solver-program); none: the
  /// environment's TARNWELL_STANDIN_SOLVER, else "standin-solver" beside this program.
  std::optional<std::filesystem::path> solverProgram;
};

class CMessageBoxPolicy;

/// Adds the rules of `answers` ("safe", "yes" or the name of a policy file: a JSON object of
/// message texts, or resource ids in digits, to "ok", "yes", "no" or "cancel") to `policy`;
/// false with `why` when the file cannot be read or holds something else.
bool ApplyAnswers(const std::string& answers, CMessageBoxPolicy& policy, std::string& why);

/// Reads the seconds of --timeout: false for text that is no number, a number not above 0, one
/// that is not finite, or one whose milliseconds no clock can count; below a millisecond counts
/// as one.
bool ParseTimeout(const char* text, std::chrono::milliseconds& timeout);

/// Runs the study; writes the JSON summary to standard output and progress lines to standard
/// error; returns the exit code.
int RunBatch(const BatchOptions& options);
