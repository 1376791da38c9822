// The study's numerical road without the product core: a design of experiments over three
// parameters of a finned heat sink, "solved" by closed-form stand-ins for the solver, fitted
// response surfaces, the constrained optimum over them, and the model file the viewer opens.
//
//   rsm_demo <model file to write>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "examples/rsm_demo/viewer_sections.h"
#include "numerics/cmo_optimizer.h"
#include "numerics/zor_exception.h"

namespace {

// Stand-ins for two solver results, smooth but not quadratic, so that the fit has work to do.
double pressure_drop(const std::vector<double>& x) {
  const double v = x[0], h = x[1];
  return 0.6 * v * v * (1.0 + 0.02 * h);
}

double peak_temperature(const std::vector<double>& x) {
  const double v = x[0], h = x[1], q = x[2];
  return 25.0 + q * 1.8 / (0.3 + std::pow(v, 0.8) * (0.04 * h + 0.2));
}


const char* model_kind(int type) {
  switch (type) {
    case 0: return "linear polynomial";
    case 1: return "quadratic polynomial";
    case 2: return "kriging";
    default: return "none";
  }
}

}  // namespace

const char kUsage[] =
    "usage: rsm_demo MODEL-FILE\n"
    "Fits response surfaces to a 24-run design of the stand-in heatsink formulas, finds their\n"
    "optimum, and writes the models for the viewer into MODEL-FILE.\n";

int Run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    if (argc == 2) std::fprintf(stderr, "rsm_demo: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<std::string> params = {"inlet_velocity", "fin_height", "heat_load"};
  const std::vector<std::string> responses = {"pressure_drop", "peak_temperature"};

  const std::vector<double> lower = {1.0, 5.0, 10.0}, upper = {5.0, 25.0, 50.0};

  ZOR::CMOOptimizer optimizer;
  int rc = optimizer.constructDesignSpace(params, lower, upper, {0, 0, 0}, responses);
  if (rc == 0) rc = optimizer.addLinearResponseConstraints({1.0, 0.0}, 8.0, 0);  // pressure drop <= 8 Pa
  if (rc == 0) rc = optimizer.setLinearObjectiveFunction({0.0, 1.0}, 0);        // coolest peak temperature
  std::vector<std::vector<double>> designs;
  if (rc == 0) rc = optimizer.generateDoE(24, designs);
  if (rc != 0) {
    std::fprintf(stderr, "rsm_demo: setting up the study failed (code %d)\n", rc);
    return 1;
  }
  std::printf("Design of experiments: %zu runs over %zu parameters\n", designs.size(), params.size());
  std::vector<std::vector<double>> values;
  for (const auto& x : designs) {
    const std::vector<double> y = {pressure_drop(x), peak_temperature(x)};
    values.push_back(y);
    if ((rc = optimizer.addRun(x, y)) != 0) {
      std::fprintf(stderr, "rsm_demo: a run was refused (code %d)\n", rc);
      return 1;
    }
  }

  std::vector<double> errors(responses.size());
  std::vector<int> types(responses.size());
  if ((rc = optimizer.CMOcreateBestRSM(errors, types)) != 0) {
    std::fprintf(stderr, "rsm_demo: fitting the response surfaces failed (code %d)\n", rc);
    return 1;
  }
  for (std::size_t r = 0; r < responses.size(); ++r)
    std::printf("  %-18s %-22s error ratio %.3g\n", responses[r].c_str(), model_kind(types[r]), errors[r]);

  try {
    optimizer.writeModelsForViewing(platform::FromUtf8(argv[1]));
  } catch (const ZORException& e) {
    std::fprintf(stderr, "rsm_demo: cannot write the model file %s: %s\n", argv[1], e.message.c_str());
    return 1;
  }
  if (!append_viewer_sections(argv[1], params, lower, upper, responses, values, errors)) {
    std::fprintf(stderr, "rsm_demo: cannot complete the model file %s\n", argv[1]);
    return 1;
  }
  std::printf("Model file: %s\n", argv[1]);

  std::vector<double> design, predicted;
  double objective = 0.0;
  if ((rc = optimizer.CMOoptimizeRSM(design, predicted, objective)) != 0) {
    std::fprintf(stderr, "rsm_demo: optimisation over the surfaces failed (code %d)\n", rc);
    return 1;
  }
  std::printf("Optimum over the surfaces:\n");
  for (std::size_t i = 0; i < params.size(); ++i) std::printf("  %-18s %.4g\n", params[i].c_str(), design[i]);
  for (std::size_t r = 0; r < responses.size(); ++r)
    std::printf("  %-18s predicted %.4g, stand-in solver %.4g\n", responses[r].c_str(), predicted[r],
                r == 0 ? pressure_drop(design) : peak_temperature(design));
  return 0;
}

// Whatever a step throws (a file that cannot be read or written) is said and ends the run with
// exit 1, never with the runtime's abort.
int main(int argc, char** argv) {
  constexpr const char* kProgram = "rsm_demo";
  try {
    return Run(argc, argv);
  } catch (const ZORException& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
