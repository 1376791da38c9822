// The generated C sources of the response-surface FMU as their readers take them: the size
// macros of modelDescription.h and the probe functions of the response headers.
#include "study/rsm/fmu_c_sources.h"

#include <gtest/gtest.h>

#include "platform/testgroup/virtual_slot.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// rfind with position 0 can match only at the start of the line, so this is a prefix test;
// matching lines come back whole and in text order.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace

// The 4 reals agree with two inputs plus a value and a derivative for the single output, the pairs
// that the start values of the model source also show.
TEST(FmuCSources, ModelDescriptionDefinesTheEightSizeMacros) {
  fmu::ModelInfo model;
  model.inputs.resize(2);
  model.outputs.resize(1);
  std::ostringstream out;
  fmu::c_src::WriteModelDescriptionHeader(out, model, 2, 5);
  const auto defines = Lines(out.str(), "#define NUMBER_OF_");
  // Comparing the whole list fixes the order, the exact spelling and the count, so an additional
  // NUMBER_OF_ macro fails the test as well.
  EXPECT_EQ(defines, (std::vector<std::string>{"#define NUMBER_OF_REALS 4", "#define NUMBER_OF_INTEGERS 0",
                                               "#define NUMBER_OF_BOOLEANS 0", "#define NUMBER_OF_STRINGS 0",
                                               "#define NUMBER_OF_STATES 1", "#define NUMBER_OF_EVENT_INDICATORS 0",
                                               "#define NUMBER_OF_PARAMETERS 2", "#define NUMBER_OF_EXPERIMENTS 5"}));
}

TEST(FmuCSources, ProbesTakeTheInputsAlone) {
  // The sizes have to agree with the filters passed below: three coefficients in c go with the
  // three entries {0, 2, 5}, and one theta and one power go with the single entry {1}.
  fmu::KrigingModel kriging;
  kriging.c0 = 1;
  kriging.c = {1, 2, 3};
  kriging.theta = {0.5};
  kriging.p = {2};
  fmu::PolynomialModel polynomial;
  polynomial.constant = 1;
  polynomial.linear = {1, 2};
  // Triangular: row i holds i + 1 coefficients, here one and then two, for the two linear terms.
  polynomial.quadratic = {{1}, {1, 2}};
  struct Case {
    const char* what;
    std::string text;
    std::string body;
  };
  // One stream per writer, so a piece written by one cannot satisfy the search in another's text.
  std::ostringstream k, fk, p, fp;
  fmu::c_src::WriteKrigingResponse(k, "output_0", kriging);
  fmu::c_src::WriteFilteredKrigingResponse(fk, "output_1", kriging, {0, 2, 5}, {1});
  fmu::c_src::WritePolynomialResponse(p, "output_2", polynomial);
  fmu::c_src::WriteFilteredPolynomialResponse(fp, "output_3", polynomial, {1, 3});
  // The plain kriging probe refers to the shared full_design_space, the filtered one to its own
  // output_1_design_space_params. Both polynomial probes pass 2, the number of linear terms; the
  // filtered one has two entries, {1, 3}, to match. The newline at the start of each body makes
  // the function begin on a line of its own.
  const Case cases[] = {
      {"kriging", k.str(),
       "\nfmiReal probe_output_0(const fmiReal x[])\n{\n    return probeKriging(x, &full_design_space, "
       "&output_0_kriging_coeffs);\n}\n"},
      {"filtered kriging", fk.str(),
       "\nfmiReal probe_output_1(const fmiReal x[])\n{\n    return probeKriging(x, &output_1_design_space_params, "
       "&output_1_kriging_coeffs);\n}\n"},
      {"polynomial", p.str(),
       "\nfmiReal probe_output_2(const fmiReal x[])\n{\n    return probePolynomial(x, 2, &output_2_Coeffs);\n}\n\n"},
      {"filtered polynomial", fp.str(),
       "\nfmiReal probe_output_3(const fmiReal x[])\n{\n    return probePolynomial(x, 2, &output_3_Coeffs);\n}\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.text.find(c.body), std::string::npos) << c.what << ":\n" << c.text;
    // These three searches cover the whole header, not just the probe, so a reference to the model
    // instance anywhere in the text fails the case.
    EXPECT_EQ(c.text.find("comp->"), std::string::npos) << c.what;
    EXPECT_EQ(c.text.find("(void)comp"), std::string::npos) << c.what;
    EXPECT_EQ(c.text.find("ModelInstance"), std::string::npos) << c.what;
  }
  // The plain polynomial header ends with the probe and an empty line.
  EXPECT_EQ(p.str().substr(p.str().size() - cases[2].body.size()), cases[2].body);
}

// The model source's fixed pieces, word for word: the warning pragmas, the includes, the
// start values and the two event functions, which hold nothing but their comments.
TEST(FmuCSources, ModelSourceHasItsFixedText) {
  fmu::ModelInfo model;
  model.inputs.resize(1);
  // The two values differ on purpose of the check: the expected start value 5.0e-01 can come only
  // from firstValue, not from 1.5.
  model.inputs[0].firstValue = 0.5;
  model.inputs[0].secondValue = 1.5;
  model.outputs.resize(2);
  // The two kinds lead to different cases in the expected text: kind 2 calls
  // setParametersAndProbe, while kind 3 calls setSubParametersAndProbe with the output's own
  // design space.
  model.outputs[0].kind = 2;
  model.outputs[1].kind = 3;
  std::ostringstream out;
  // The number format is set before anything is written, since the start value is expected as
  // 5.00000000000000000e-01 and a stream's default format would print 0.5.
  fmu::c_src::SetSourceNumberFormat(out);
  fmu::c_src::WriteModelSource(out, model, {true, true});
  const std::string text = out.str();
  // Each piece is searched for on its own, so a change inside a piece fails, while the order of
  // the pieces and the text between them are not checked. A deliberate change to the generated
  // text has to be repeated here character by character, blank lines and indentation included.
  const char* const pieces[] = {
      "**********************************************/\n\n// disable warnings from FMU SDK\n"
      "#pragma warning (disable:4018)\n#pragma warning (disable:4090)\n#pragma warning (disable:4101)\n\n"
      "#include <math.h>\n\n#include \"modelDescription.h\"\n#include \"fmuTemplate.h\"\n"
      "#include \"Veltra_RSMFmu.h\"\n\n// include code that implements the FMI based on the above definitions\n"
      "#include \"fmuTemplate.c\"\n#include \"designSpace.h\"\n#include \"parameters.h\"\n#include \"probe.h\"\n"
      "#include \"polynomial.h\"\n#include \"kriging.h\"\n\n// include goals data\n#include \"output_0.h\"\n"
      "#include \"output_1.h\"\n\n",
      "void setStartValues(ModelInstance *comp)\n{\n    comp->r[output_0_] = 0;\n    comp->r[der_output_0_] = 0;\n"
      "    comp->r[output_1_] = 0;\n    comp->r[der_output_1_] = 0;\n"
      "    comp->r[input_0_] = 5.00000000000000000e-01;\n}\n",
      "\n// called by fmiInitialize() after setting eventInfo to defaults\n// Used to set the first time event, if "
      "any.\nvoid initialize(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
      "    //eventInfo->upcomingTimeEvent   = fmiTrue;\n    //eventInfo->nextEventTime       = 1 + comp->time;\n}\n",
      "        case output_0_ : return setParametersAndProbe(comp, probe_output_0);\n"
      "        case output_1_ : return setSubParametersAndProbe(comp, &output_1_design_space_params, probe_output_1);\n"
      "\n        case input_0_ : return comp->r[input_0_];\n\n        default: return 0.0;\n    }\n}\n",
      "\n// called by fmiEventUpdate() after setting eventInfo to defaults\n"
      "void eventUpdate(ModelInstance* comp, fmiEventInfo* eventInfo)\n{\n"
      "    // eventInfo->upcomingTimeEvent   = fmiTrue;\n    // eventInfo->nextEventTime       = 1 + comp->time;\n"
      "    // i(int_out_) += 1;\n    // b(bool_out_) = !b(bool_out_);\n"
      "    // if (i(int_out_)<12) copy(string_out_, month[i(int_out_)]);\n"
      "    // else eventInfo->terminateSimulation = fmiTrue;\n}\n",
  };
  for (const char* piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin:\n" << text;
  EXPECT_EQ(text.find("(void)"), std::string::npos);
  EXPECT_EQ(text.find("_MSC_VER"), std::string::npos);
}

// The writers' operations keep their slots: Write first after the destructor, then the kriging
// steps in the order of the text and the three names the filtered writers change.
TEST(FmuCSources, WriterOperationsKeepTheirSlots) {
  using fmu::c_src::KrigingResponseSourceWriter;
  using fmu::c_src::PolynomialResponseSurfaceWriter;
  using tarnwell_test::VirtualSlot;
  struct Row {
    const char* name;
    int slot;
    int expected;
  };
  // Write is 0 in the base and in both writers because an override keeps the slot of the function
  // it overrides. Each writer numbers its own additions from 1, which is why ParameterCountName is
  // 9 for kriging and 1 for polynomials.
  const Row rows[] = {
      {"SourceWriter::Write", VirtualSlot(&fmu::c_src::SourceWriter::Write), 0},
      {"KrigingResponseSourceWriter::Write", VirtualSlot(&KrigingResponseSourceWriter::Write), 0},
      {"WriteConstantDefine", VirtualSlot(&KrigingResponseSourceWriter::WriteConstantDefine), 1},
      {"WriteCoefficientArray", VirtualSlot(&KrigingResponseSourceWriter::WriteCoefficientArray), 2},
      {"WriteThetaArray", VirtualSlot(&KrigingResponseSourceWriter::WriteThetaArray), 3},
      {"WritePowerArray", VirtualSlot(&KrigingResponseSourceWriter::WritePowerArray), 4},
      {"WriteParams", VirtualSlot(&KrigingResponseSourceWriter::WriteParams), 5},
      {"WriteProbe", VirtualSlot(&KrigingResponseSourceWriter::WriteProbe), 6},
      {"DesignSpaceName", VirtualSlot(&KrigingResponseSourceWriter::DesignSpaceName), 7},
      {"ExperimentCountName", VirtualSlot(&KrigingResponseSourceWriter::ExperimentCountName), 8},
      {"KrigingResponseSourceWriter::ParameterCountName",
       VirtualSlot(&KrigingResponseSourceWriter::ParameterCountName), 9},
      {"PolynomialResponseSurfaceWriter::Write", VirtualSlot(&PolynomialResponseSurfaceWriter::Write), 0},
      {"PolynomialResponseSurfaceWriter::ParameterCountName",
       VirtualSlot(&PolynomialResponseSurfaceWriter::ParameterCountName), 1},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run names every operation that has
  // moved.
  for (const Row& r : rows) EXPECT_EQ(r.slot, r.expected) << r.name;
}
