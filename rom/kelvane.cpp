// The exported wrapper: setters into the carrier, the engine's generate, load and save, the
// netlist and VHDL exports under sanitised names, the FMU export and the solve.
#include "rom/kelvane.h"

#include <filesystem>
#include <stdexcept>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "rom/internal.h"

namespace fs = std::filesystem;

namespace kelvane {
namespace {

// A positive count needs the elements it counts; a negative one is a length error, as when the
// list cannot take that many.
template <class T>
void Need(int32_t n, const T* p, const char* what) {
  // The sign is tested first, so a negative count is a length error whatever the pointer is. A
  // zero count passes with a null pointer, which is how a host hands over an empty list.
  if (n < 0) throw std::length_error(std::string(what) + ": negative count");
  if (n > 0 && !p) throw std::invalid_argument(std::string(what) + ": no data for a positive count");
}

// The target is emptied before the arguments are checked, so a rejected call leaves an empty list
// and not the values of an earlier one. With a count of 0 and a null pointer the assignment copies
// an empty range.
template <class T>
void CopyList(std::vector<T>& target, int32_t n, const T* p, const char* what) {
  target.clear();
  Need(n, p, what);
  target.assign(p, p + n);
}

// Four parallel arrays become one list: element i of each forms entry i. All four are checked
// before the first entry is built, so a missing array leaves the target empty.
void CopyResistances(std::vector<ResistanceEntry>& target, int32_t n, const int32_t* first,
                     const int32_t* second, const double* firstValues, const double* secondValues,
                     const char* what) {
  target.clear();
  Need(n, first, what);
  Need(n, second, what);
  Need(n, firstValues, what);
  Need(n, secondValues, what);
  target.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) target.push_back({first[i], second[i], firstValues[i], secondValues[i]});
}

// Builds a list of lists from a count array and an array of pointers: counts {2, 1} with cells {4,
// 5} and {7} give {{4, 5}, {7}}.
void CopyLists(std::vector<std::vector<int32_t>>& target, int32_t n, const int32_t* counts, const int32_t* const* cells,
               const char* what) {
  target.clear();
  Need(n, counts, what);
  if (n > 0) Need(n, cells, what);
  target.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // A list inside may be empty and then its pointer may be null. A bad one throws after the
    // earlier lists have been copied, so the target is partly filled at that point.
    Need(counts[i], cells[i], what);
    target.emplace_back(cells[i], cells[i] + counts[i]);
  }
}

void CopyNames(std::vector<std::wstring>& target, int32_t n, const wchar_t* const* names, const char* what) {
  target.clear();
  Need(n, names, what);
  for (int32_t i = 0; i < n; ++i) {
    // A null pointer must not reach the string constructor, so it is turned into an exception that
    // says which list it came from.
    if (!names[i]) throw std::invalid_argument(std::string(what) + ": null name");
    target.emplace_back(names[i]);
  }
}

// Gives the exported methods an owned copy of a host string. An empty string is accepted, a null
// one is not.
std::wstring Str(const wchar_t* s, const char* what) {
  if (!s) throw std::invalid_argument(std::string(what) + ": null string");
  return s;
}

// Restores the model's names when an export ends, also by an exception.
class NameRestorer {
 public:
  // Keeps references, not copies: the model and the carrier must outlive this object, and the
  // carrier must already hold the model's own names. Create it after pullModelNames and before the
  // first changed name is set.
  NameRestorer(rom_engine::IRomModel& m, const WrapperDiscrete& c) : m_(m), c_(c) {}
  // Runs after the return expression of the export has been evaluated, so the engine still sees
  // the changed names while it writes. Maximum-temperature probe names are not restored, as the
  // exports leave them alone.
  ~NameRestorer() {
    m_.setSourceNames(c_.sourceNames);
    m_.setProbeNames(c_.probeNames);
    m_.setHtcNames(c_.htcNames);
  }

 private:
  rom_engine::IRomModel& m_;
  const WrapperDiscrete& c_;
};

}  // namespace

// The random generator reads the system's random source for every value it makes and raises
// when that source fails.
WrapperDiscrete::WrapperDiscrete() : modelGuid(boost::uuids::to_string(boost::uuids::random_generator()())) {}

namespace {
template <class T>
void Release(std::vector<T>& list) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<T>().swap(list);
}
}  // namespace

// Whatever reads these four lists has to run before this call, since they are empty afterwards.
// The resistances and thermal masses must be set again before another use.
void WrapperDiscrete::releaseNetworkData() {
  Release(htcData);
  Release(externalResistances);
  Release(internalResistances);
  Release(cellThermalMasses);
}

// The probes' cell lists and names stay; their weights and the cell volumes go.
void WrapperDiscrete::releaseVolumeData() {
  Release(cellVolumes);
  Release(probeWeights);
}

// The carrier exists from the start because the setters use it without a check.
Kelvane::Kelvane() : carrier_(std::make_unique<WrapperDiscrete>()) {}
Kelvane::~Kelvane() {
  // The model goes first, so the carrier that was handed to the engine at generation still exists
  // while the model is destroyed.
  model_.reset();
  carrier_.reset();
}

// The value belongs to the carrier, not to the loaded model. The methods that create a new
// carrier, such as solveModel and exportFMU, therefore change what is returned here.
std::string Kelvane::getModelGuid() const { return carrier_ ? carrier_->modelGuid : std::string(); }

// This and the setters below write to the current carrier, so what they store is lost when a
// method replaces it.
void Kelvane::setInitialTemperature(double t) { carrier_->initialTemperature = t; }
void Kelvane::setCellVolumeData(int32_t n, const double* v) { CopyList(carrier_->cellVolumes, n, v, "cell volumes"); }
void Kelvane::setCellThermalMassData(int32_t n, const double* v) { CopyList(carrier_->cellThermalMasses, n, v, "thermal masses"); }
void Kelvane::setInternalResistanceData(int32_t n, const int32_t* first, const int32_t* second,
                                        const double* firstValues, const double* secondValues) {
  CopyResistances(carrier_->internalResistances, n, first, second, firstValues, secondValues,
                  "internal resistances");
}
void Kelvane::setExternalResistanceData(int32_t n, const int32_t* first, const int32_t* second,
                                        const double* firstValues, const double* secondValues) {
  CopyResistances(carrier_->externalResistances, n, first, second, firstValues, secondValues,
                  "external resistances");
}
// Cells and weights share the counts: weight k of probe i belongs to cell k of probe i, and both
// inner lists end up equally long.
void Kelvane::setProbeData(int32_t n, const int32_t* counts, const int32_t* const* cells, const double* const* weights) {
  carrier_->probeCells.clear();
  // Cleared before the cells are copied, since that copy can throw and would otherwise leave new
  // cells beside old weights.
  carrier_->probeWeights.clear();
  CopyLists(carrier_->probeCells, n, counts, cells, "probes");
  if (n > 0) Need(n, weights, "probe weights");
  carrier_->probeWeights.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // The counts were checked with the cells, but the weights have pointers of their own that may
    // be null.
    Need(counts[i], weights[i], "probe weights");
    carrier_->probeWeights.emplace_back(weights[i], weights[i] + counts[i]);
  }
}
void Kelvane::setMaxTempProbeData(int32_t n, const int32_t* counts, const int32_t* const* cells) {
  CopyLists(carrier_->maxTempProbeCells, n, counts, cells, "maximum-temperature probes");
}
void Kelvane::setSourceData(int32_t n, const int32_t* counts, const int32_t* const* cells) {
  CopyLists(carrier_->sourceCells, n, counts, cells, "sources");
}
void Kelvane::setHTCData(int32_t n, const int32_t* counts, const int32_t* const* cells) {
  CopyLists(carrier_->htcData, n, counts, cells, "htc surfaces");
}
void Kelvane::setSourceNames(int32_t n, const wchar_t* const* names) { CopyNames(carrier_->sourceNames, n, names, "source names"); }
void Kelvane::setProbeNames(int32_t n, const wchar_t* const* names) { CopyNames(carrier_->probeNames, n, names, "probe names"); }
void Kelvane::setMaxTempProbeNames(int32_t n, const wchar_t* const* names) {
  CopyNames(carrier_->maxTempProbeNames, n, names, "maximum-temperature probe names");
}
void Kelvane::setHtcNames(int32_t n, const wchar_t* const* names) { CopyNames(carrier_->htcNames, n, names, "htc names"); }
void Kelvane::setHTCValues(int32_t n, const double* v) { CopyList(carrier_->htcValues, n, v, "htc values"); }
void Kelvane::setHTCAmbients(int32_t n, const double* v) { CopyList(carrier_->htcAmbients, n, v, "htc ambients"); }
void Kelvane::setSourceValues(int32_t n, const double* v) { CopyList(carrier_->sourceValues, n, v, "source values"); }
// Pairs lows[i] with highs[i]; lows {5, 10} and highs {50, 100} give the ranges (5, 50) and (10,
// 100). The order of the two bounds is not checked.
void Kelvane::setHTCRanges(int32_t n, const double* lows, const double* highs) {
  carrier_->htcRanges.clear();
  Need(n, lows, "htc ranges");
  Need(n, highs, "htc ranges");
  for (int32_t i = 0; i < n; ++i) carrier_->htcRanges.emplace_back(lows[i], highs[i]);
}

bool Kelvane::generateModel(int32_t order, double tolerance, int32_t n, const double* lows, const double* highs, void* comm,
                            const wchar_t* logFile) {
  // The engine works on the carrier directly, so the setters must have been called before this.
  rom_engine::RomEngine engine(carrier_.get());
  // A null or empty file name leaves the engine's log setting untouched.
  if (logFile && *logFile) engine.setLogFile(logFile, true);
  // Replaces ranges stored by an earlier setHTCRanges call, also when n is 0.
  setHTCRanges(n, lows, highs);
  // The old model is released before the new one is built, so the two do not occupy memory
  // together and a failed generation leaves no model behind.
  model_.reset();
  model_ = engine.generateModel(order, tolerance, carrier_->getHtcRanges(), comm);
  return model_ != nullptr;
}

// Both counts are written on success alone. The previous model is dropped before the path is
// looked at, so after a failure or a null path no model is held. The carrier is not touched.
bool Kelvane::loadModel(const wchar_t* path, int32_t& probeCount, int32_t& faceCount) {
  rom_engine::RomEngine engine;
  model_.reset();
  model_ = engine.loadModel(Str(path, "model path"));
  if (!model_) return false;
  probeCount = model_->getProbeCount();
  faceCount = model_->getFaceCount();
  return true;
}

bool Kelvane::saveModel(const wchar_t* path, bool writeNetlist, bool writeMatrices, bool writeSummary, bool skipTemplate,
                        const wchar_t*) {
  if (!model_ || !carrier_) return false;
  const std::wstring folder = Str(path, "model path");
  WrapperDiscrete& c = *carrier_;
  // The template is written from the carrier, while the valid data is in the model, which may have
  // been loaded and not generated here. So names, values, ranges and the initial temperature are
  // pulled over first.
  model_->getHtcNames(c.htcNames);
  model_->getSourceNames(c.sourceNames);
  model_->getProbeNames(c.probeNames);
  model_->getMaxTempProbeNames(c.maxTempProbeNames);
  model_->getHtcAmbients(c.htcAmbients);
  model_->getHtcValues(c.htcValues);
  model_->getHtcRanges(c.htcRanges);
  model_->getSourceValues(c.sourceValues);
  c.initialTemperature = model_->getInitialTemperature();
  // The first two flags reach the engine in swapped order: the host's first asks for the
  // netlist, its second for the matrices.
  const bool result = model_->save(folder, writeMatrices, writeNetlist, writeSummary, skipTemplate);
  // The carrier writes the template, not the engine, and the returned result is that of the
  // engine's save.
  if (!skipTemplate) c.writeInputTemplate(folder);
  return result;
}

// Needs both a model and a carrier, which the callers ensure beforehand. It fills the lists that
// NameRestorer later writes back.
void Kelvane::pullModelNames() {
  model_->getHtcNames(carrier_->htcNames);
  model_->getSourceNames(carrier_->sourceNames);
  model_->getProbeNames(carrier_->probeNames);
}

namespace {
// Takes the list by value, so the names in the carrier keep their original form for the restorer.
std::vector<std::wstring> Prefixed(const std::wstring& p, std::vector<std::wstring> names) {
  for (auto& n : names) n = p + n;
  return names;
}
}  // namespace

bool Kelvane::saveNetlistVHDL(const wchar_t* name, const wchar_t* path, int32_t n, const double* values) {
  if (!model_) return false;
  Need(n, values, "netlist values");
  const std::wstring file = Str(path, "netlist path");
  const std::wstring project = sanitizeEntityName(Str(name, "project name"), L"project_", L"project_unnamed");
  // An existing carrier is kept here, with the data the setters put in it; just its name lists are
  // refreshed.
  if (!carrier_) carrier_ = std::make_unique<WrapperDiscrete>();
  pullModelNames();
  NameRestorer restore(*model_, *carrier_);
  // Reserves the project's own prefixed name. With project "board", a probe "Board" would become
  // "p_board" too and is numbered "p_board_2" instead.
  std::set<std::wstring> taken{L"p_" + project};
  // The "p_" goes on before sanitising, so that the uniqueness test sees the final names.
  model_->setProbeNames(sanitizeEntityNames(Prefixed(L"p_", carrier_->probeNames), L"probe_", L"probe_unnamed", &taken));
  return model_->saveNetlistVHDL(platform::ToUtf8(project), file, std::vector<double>(values, values + n), "extracted_tnetlist_");
}

bool Kelvane::saveNetlistWithTwoVariablesPerPort(const wchar_t* path, int32_t n, const double* values) {
  if (!model_) return false;
  Need(n, values, "netlist values");
  const std::wstring file = Str(path, "netlist path");
  if (!carrier_) carrier_ = std::make_unique<WrapperDiscrete>();
  pullModelNames();
  NameRestorer restore(*model_, *carrier_);
  std::set<std::wstring> taken;
  std::vector<std::wstring> probes, sources;
  // The upper-case prefix is added after sanitising, which would lower it. It also separates the
  // two lists, so a probe and a source both called "out" become "P_out" and "S_out" without a
  // number.
  for (const auto& s : sanitizeEntityNames(carrier_->probeNames, L"probe_", L"probe_unnamed")) probes.push_back(L"P_" + s);
  for (const auto& s : sanitizeEntityNames(carrier_->sourceNames, L"source_", L"source_unnamed")) sources.push_back(L"S_" + s);
  model_->setProbeNames(probes);
  model_->setSourceNames(sources);
  return model_->saveNetlistWithTwoVariablesPerPort(file, std::vector<double>(values, values + n));
}

// Loads the model and passes on to the overload below; the loaded model stays in place afterwards.
bool Kelvane::exportBCIVHDL(const wchar_t* modelPath, const wchar_t* name, const wchar_t* outputPath) {
  int32_t probes = 0, faces = 0;
  if (!loadModel(modelPath, probes, faces)) return false;
  return exportBCIVHDL(name, outputPath);
}

bool Kelvane::exportBCIVHDL(const wchar_t* name, const wchar_t* outputPath) {
  if (!model_) return false;
  const std::wstring file = Str(outputPath, "output path");
  const std::wstring project = sanitizeEntityName(Str(name, "project name"), L"project_", L"project_unnamed");
  // Starts from an empty carrier, so data set earlier through the setters is gone after this
  // export.
  carrier_ = std::make_unique<WrapperDiscrete>();
  pullModelNames();
  NameRestorer restore(*model_, *carrier_);
  // Every port of the entity needs its own name, and none may be the entity's.
  std::set<std::wstring> taken{project};
  // The three calls share one set, and their order decides who keeps a name: with a source "Chip"
  // and a probe "chip", the source gets "chip" and the probe "chip_2".
  const auto sources = sanitizeEntityNames(carrier_->sourceNames, L"source_", L"source_unnamed", &taken);
  const auto probes = sanitizeEntityNames(carrier_->probeNames, L"probe_", L"probe_unnamed", &taken);
  const auto htcs = sanitizeEntityNames(carrier_->htcNames, L"htc_", L"htc_unnamed", &taken);
  model_->setSourceNames(sources);
  model_->setProbeNames(probes);
  model_->setHtcNames(htcs);
  return model_->exportBCIVHDL(file, platform::ToUtf8(project));
}

bool Kelvane::exportFMU(const wchar_t* modelPath, const char* name, const wchar_t* outputFolder, const wchar_t* searchFolder) {
  int32_t probes = 0, faces = 0;
  // Tested before the load, so a null name does not cost the caller the model held so far.
  if (!name) throw std::invalid_argument("model name: null string");
  // Stops early if the folder holds no loadable model, before a log is opened or a work folder
  // made. The packaging step loads the model again through an engine of its own.
  if (!loadModel(modelPath, probes, faces)) return false;
  carrier_ = std::make_unique<WrapperDiscrete>();
  return exportFmuPackage(Str(modelPath, "model path"), name, Str(outputFolder, "output folder"),
                          Str(searchFolder, "search folder"));
}

bool Kelvane::solveModel(const wchar_t* modelFolder, const wchar_t* inputFile, const wchar_t* outputFolder,
                         int32_t formatCount, const RomSolverOutputFormat* formats, bool keepCurrentLog, bool transient) {
  // Arguments are checked before the log is opened and the current model dropped.
  Need(formatCount, formats, "output formats");
  const std::wstring model = Str(modelFolder, "model folder"), input = Str(inputFile, "input file"),
                     output = Str(outputFolder, "output folder");
  RomLog& log = RomLog::instance();
  // The solve's log is opened in the host's current working folder; a log that cannot be
  // created leaves the lines to the console.
  if (!keepCurrentLog) {
    // The overload with an error code does not throw when the working folder cannot be determined;
    // it returns an empty path.
    std::error_code error;
    log.open(platform::WidePath(fs::current_path(error)), L"RomSolver", true);
  }
  log.message("solving bci-rom extracted model at '%s' with user input at '%s' started", model, input);
  log.write("loading model ...");
  int32_t probeCount = 0, faceCount = 0;
  if (!loadModel(modelFolder, probeCount, faceCount)) {
    log.write("error: unable to load the model");
    return false;
  }
  log.message("loading model finished succesfully (nprobes = %d, nfaces = %d)", probeCount, faceCount);
  log.write("parsing user input ...");
  // A fresh carrier keeps the input of an earlier solve out of this one.
  carrier_ = std::make_unique<WrapperDiscrete>();
  WrapperDiscrete& c = *carrier_;
  // The names have to be in the carrier before the input is parsed, because the parser is given
  // the carrier and not the model.
  model_->getProbeNames(c.probeNames);
  model_->getMaxTempProbeNames(c.maxTempProbeNames);
  model_->getSourceNames(c.sourceNames);
  model_->getHtcNames(c.htcNames);
  if (!loadSolverInput(c, input, model, transient)) return false;
  log.write("parsing user input finished succesfully");
  // Solving is a separate interface that the loaded model need not implement; the cast gives null
  // if it does not.
  auto* solver = dynamic_cast<rom_engine::IRomModelSolver*>(model_.get());
  if (!solver) {
    log.write("wrong model pointer passed as input");
    return false;
  }
  const std::vector<RomSolverOutputFormat> wanted(formats, formats + formatCount);
  // The flat lists take the stationary result, one value per item; the nested ones below take the
  // transient result. The flag decides which set is filled, and the writers must be chosen by the
  // same flag.
  std::vector<double> probes, surfaces, rates, cells;
  std::vector<std::vector<double>> probeSeries, surfaceSeries, rateSeries, sourcePowers;
  std::vector<double> extra1, extra2;
  try {
    if (!transient) {
      log.write("solving stationary model ...");
      // A false result ends the solve without a line of its own here, unlike an exception, whose
      // text is logged below.
      if (!solver->solveStationary(c.htcValues, c.htcAmbients, c.sourceValues, probes, surfaces, rates, cells)) return false;
      log.write("solving stationary model finished successfully");
    } else {
      log.write("solving transient model ...");
      if (!solver->solveTransient(c.htcValueCurves, c.htcAmbientCurves, c.initialTemperature, c.solveTimeGrid,
                                  c.sourceFunctions, probeSeries, surfaceSeries, rateSeries, sourcePowers, extra1, extra2))
        return false;
      log.write("solving transient model finished successfully");
    }
  } catch (const std::exception& e) {
    // A solve the engine refuses is a failed solve, reported, not an exception through the host.
    log.message("error: %s", e.what());
    return false;
  }
  log.message("writing output to '%s' ...", output);
  // Formats are written in the order given. A value other than csv or json is passed over, and the
  // first writer that fails ends the call, leaving files already written in place.
  for (RomSolverOutputFormat f : wanted) {
    bool ok = true;
    if (f == csv)
      ok = transient ? writeTransientCsv(c, output, probeSeries, surfaceSeries, rateSeries, sourcePowers)
                     : writeStationaryCsv(c, output, probes, surfaces, rates);
    else if (f == json)
      ok = transient ? writeTransientJson(c, output, probeSeries, surfaceSeries, rateSeries, sourcePowers)
                     : writeStationaryJson(c, output, probes, surfaces, rates);
    if (!ok) return false;
  }
  // Without a format no writer runs, so a missing output folder would go unnoticed if it were not
  // tested here.
  if (wanted.empty() && !fs::is_directory(platform::PathFromWide(output))) {
    log.message("error: output folder '%s' does not exist", output);
    return false;
  }
  log.message("writing output to '%s' finished successfully", output);
  return true;
}

}  // namespace kelvane
