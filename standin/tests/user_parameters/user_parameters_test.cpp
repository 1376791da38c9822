// The stand-in project's user parameters: read from a copy of the heatsink example's document,
// written back with formulas evaluated and driven feature parameters set, and what the next
// solve makes of them; refused writes leave the document as it was.
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/build_dirs.h"
#include "platform/base/json_text.h"
#include "standin/solver/standin_model.h"
#include "standin/user_parameters.h"

namespace {

namespace fs = std::filesystem;
using standin::UserParameterRecord;

// The feature item the tests drive: the "CPU" component, whose parameter HeatPower starts at 10 in
// the example, with quantity 8.
constexpr const wchar_t* kCpu = L"3F2E1D0C-9B8A-4766-8554-433221100FED";

// Each test works on its own copy of the example in a fresh temporary folder, so a write in one
// test does not reach another or the source tree. Read and Model open the file anew on every call,
// so they show what a write really stored.
class UserParametersTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "user-parameters-XXXXXX").string();
    // mkdtemp puts the chosen name into the pattern in place, so the folder is taken from the
    // pattern after the call has succeeded.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder = pattern;
    document = folder / "standin.json";
    const fs::path example = fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json";
    // GTEST_SKIP returns from SetUp, so the copy is not tried and the test body does not run;
    // TearDown still runs and removes the folder.
    if (!fs::exists(example)) GTEST_SKIP() << "the heatsink example is not in the source tree";
    fs::copy_file(example, document);
  }
  void TearDown() override {
    // With an error code remove_all reports a filesystem error instead of throwing, so a folder
    // that will not go does not fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string Bytes() const {
    // Binary mode keeps the comparison exact: a refused write that merely reformatted the JSON
    // would show too.
    std::ifstream in(document, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<UserParameterRecord> Read() {
    std::string error;
    auto read = standin::ReadUserParameters(document, error);
    // ASSERT_ macros need a void function, so a failed read is recorded here and the caller gets
    // an empty list.
    EXPECT_TRUE(read) << error;
    return read ? *read : std::vector<UserParameterRecord>{};
  }
  standin::StandinModel Model() {
    std::ifstream in(document);
    std::string error;
    auto model = standin::StandinModel::FromJson(platform::ParseJson<standin::Json>(in), error);
    EXPECT_TRUE(model) << error;
    return *model;
  }
  // The result refers into `m`. A temporary model will do within one expression, but a test that
  // keeps the goal has to keep the model in a variable as well.
  const standin::GoalModel& Goal(const standin::StandinModel& m, const std::string& name) {
    for (const auto& g : m.goals())
      if (g.name == name) return g;
    ADD_FAILURE() << "no goal " << name;
    // Keeps the reference valid once the failure is recorded; the model must have at least one
    // goal.
    return m.goals().front();
  }
  // The uuid is fixed, so a list should hold one such record: a second would share its "{uuid}"
  // token. drivenQuantity stays 0 here, which lets a test see that reading fills it in.
  UserParameterRecord HeatPower(double watts) {
    UserParameterRecord p;
    p.uuid = L"7D1C0B2A-1111-4222-8333-944455566677";
    p.name = L"Heat power";
    p.quantity = 8;
    p.value = watts;
    p.component = L"CPU";
    p.drivesFeature = kCpu;
    p.drivesParameter = L"HeatPower";
    return p;
  }

  fs::path folder, document;
};

TEST_F(UserParametersTest, ReadsTheExamplesParameter) {
  const auto read = Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, L"Ambient");
  EXPECT_EQ(read[0].uuid, L"5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11");
  EXPECT_EQ(read[0].quantity, 20);
  EXPECT_DOUBLE_EQ(read[0].value, 293.15);
  EXPECT_EQ(read[0].component, L"Enclosure");
  EXPECT_EQ(read[0].visible, 3);
  EXPECT_TRUE(read[0].expression.empty());
  EXPECT_EQ(read[0].drivenQuantity, 0);
  std::string error;
  const auto project = standin::ReadUserParameterProject(document, error);
  ASSERT_TRUE(project) << error;
  EXPECT_EQ(project->name, L"Heatsink");
  ASSERT_EQ(project->dimensions.size(), 2u);
  EXPECT_EQ(project->dimensions[0].token, L"DIMENSION:FinHeight");
  EXPECT_EQ(project->dimensions[0].name, L"FinHeight");
  ASSERT_EQ(project->variables.size(), 1u);
  EXPECT_EQ(project->variables[0].token, L"CAD_VARIABLE:Heatsink.part:FinCount");
}

TEST_F(UserParametersTest, WrittenValuesRoundTripAndTheNextSolveUsesThem) {
  // The goal comes from a second Model() and is evaluated by the first. Both temporaries last to
  // the end of the statement, by which time the number has been copied out.
  const double before = *Model().FinalValue(Goal(Model(), "Max Temperature (CPU)"));
  auto params = Read();
  params[0].value = 300;
  params.push_back(HeatPower(25));
  UserParameterRecord twice;
  twice.uuid = L"7D1C0B2A-2222-4222-8333-944455566677";
  twice.name = L"Twice the power";
  twice.quantity = 8;
  // Index 1 is still the heat power here; the insert below moves it to 2. Its 25 W make this
  // formula 50.
  twice.expression = L"2 * {" + params[1].uuid + L"}";
  twice.component = L"CPU";
  // The formula comes before the parameter it reads: the order of evaluation is the references'.
  params.insert(params.begin() + 1, twice);
  std::string error;
  ASSERT_TRUE(standin::WriteUserParameters(document, params, error)) << error;

  const auto back = Read();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_DOUBLE_EQ(back[0].value, 300);
  EXPECT_EQ(back[1].expression, twice.expression);
  EXPECT_DOUBLE_EQ(back[1].value, 50) << "the formula's value for the solver";
  EXPECT_EQ(back[2].drivesFeature, kCpu);
  EXPECT_EQ(back[2].drivesParameter, L"HeatPower");
  // The written record had 0 and the document does not store this field, so the 8 can only come
  // from looking up the driven feature parameter.
  EXPECT_EQ(back[2].drivenQuantity, 8) << "the heat power's own quantity";

  const auto model = Model();
  const auto& junction = Goal(model, "Junction <RC>");
  EXPECT_DOUBLE_EQ(*model.Value(junction.t0), 300) << "the ambient the solver binds";
  // From 10 W to 25 W at 1.5 + 0.4 = 1.9 per watt is a rise of 28.5. The ambient's change to 300
  // is no part of the expected difference.
  const double after = *model.FinalValue(Goal(model, "Max Temperature (CPU)"));
  // The goal grows by 1.5 + 20 * FinHeight per watt: 15 W more.
  EXPECT_NEAR(after - before, 15 * (1.5 + 20 * 0.02), 1e-9) << "the driven heat power";
}

TEST_F(UserParametersTest, RefusedWritesLeaveTheDocument) {
  // `change` turns a freshly read list into one to refuse. `error` is a piece of the message,
  // which shows that the intended check refused it and not an earlier one.
  struct Case {
    const char* what;
    std::function<void(std::vector<UserParameterRecord>&)> change;
    std::string error;
  } cases[] = {
      {"a formula on itself",
       [](auto& p) {
         // The parameter's own token is not declared while its formula is open, so no round gives
         // it a value.
         p[0].expression = L"{" + p[0].uuid + L"} + 1";
       },
       "depends on itself"},
      {"two formulas on each other",
       [this](auto& p) {
         p.push_back(HeatPower(5));
         p[0].expression = L"{" + p[1].uuid + L"}";
         p[1].expression = L"{" + p[0].uuid + L"}";
       },
       "depends on itself"},
      {"a driven parameter the project lacks",
       [this](auto& p) {
         // The CPU item exists, so the search gets as far as its parameters and fails on the id.
         p.push_back(HeatPower(5));
         p[1].drivesParameter = L"NoSuchParameter";
       },
       "does not have"},
      {"a goal's parameter renamed", [](auto& p) { p[0].name = L"Outside"; }, "would not load"},
  };
  const std::string original = Bytes();
  for (const auto& c : cases) {
    auto params = Read();
    c.change(params);
    std::string error;
    EXPECT_FALSE(standin::WriteUserParameters(document, params, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Bytes(), original) << c.what;
  }
  std::string error;
  EXPECT_FALSE(standin::ReadUserParameters(folder / "none.json", error));
  EXPECT_FALSE(error.empty());
  // The write reads the document first and gives up there, before anything could create the file.
  EXPECT_FALSE(standin::WriteUserParameters(folder / "none.json", {}, error));
  EXPECT_FALSE(fs::exists(folder / "none.json"));
}

TEST_F(UserParametersTest, FormulasOverTheProjectsValues) {
  auto params = Read();
  // No user parameter has this uuid, so the formula compiles neither in the rounds nor in the
  // closing check. That is no error: it is stored with the value it came with.
  params[0].expression = L"{A1B2C3D4-0001-4000-8000-000000000001} - 10";
  auto geometry = HeatPower(0);
  // FinHeight is 0.02 and FinCount 12: 1000 * 0.02 + 12 = 32.
  geometry.expression = L"1000 * {DIMENSION:FinHeight} + {CAD_VARIABLE:Heatsink.part:FinCount}";
  params.push_back(geometry);
  std::string error;
  ASSERT_TRUE(standin::WriteUserParameters(document, params, error)) << error;
  const auto back = Read();
  EXPECT_DOUBLE_EQ(back[0].value, 293.15) << "a goal has a value after a solve only";
  EXPECT_EQ(back[0].expression, params[0].expression);
  EXPECT_DOUBLE_EQ(back[1].value, 32) << "the dimension and the CAD variable";
}

TEST_F(UserParametersTest, ParameterMadeOfAFeatureParameterDrivesIt) {
  std::string error;
  ASSERT_TRUE(standin::AddDrivingUserParameter(document, kCpu, L"HeatPower", L"Heat power", error)) << error;
  auto params = Read();
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[1].name, L"Heat power");
  EXPECT_EQ(params[1].quantity, 8);
  EXPECT_DOUBLE_EQ(params[1].value, 10);
  EXPECT_EQ(params[1].component, L"CPU");
  EXPECT_EQ(params[1].drivenQuantity, 8);
  params[1].value = 12;
  ASSERT_TRUE(standin::WriteUserParameters(document, params, error)) << error;
  // With P = 12 and h = 0.02 the goal is 293.15 + 1.5 P - 400 h + 9000 h * h + 20 P h = 293.15 +
  // 18 - 8 + 3.6 + 4.8 = 311.55.
  EXPECT_NEAR(*Model().FinalValue(Goal(Model(), "Max Temperature (CPU)")) -
                  293.15 - 1.5 * 12 + 400 * 0.02 - 9000 * 0.02 * 0.02 - 20 * 12 * 0.02,
              0, 1e-9);
  const std::string before = Bytes();
  EXPECT_FALSE(standin::AddDrivingUserParameter(document, kCpu, L"NoSuch", L"x", error));
  EXPECT_FALSE(standin::AddDrivingUserParameter(document, L"9C1E2A44-6B3D-4F1A-8E27-5D4C3B2A1F00", L"SolidMaterial",
                                                L"Material", error))
      << "a material is no number";
  EXPECT_EQ(Bytes(), before);
}

TEST_F(UserParametersTest, NamesTheSolverBindsAreTaken) {
  // Case matters: "Heat Power" is taken and "Heat power" is not. "Ambient" counts as free because
  // user parameters are not searched.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"FinCount", true},  {L"FinHeight", true}, {L"FinPitch", true}, {L"Heat Power", true},
      {L"conductivity", true}, {L"Ambient", false}, {L"Heat power", false}, {L"", false},
  };
  for (const auto& [name, taken] : cases)
    EXPECT_EQ(standin::IsProjectNameTaken(document, name), taken) << std::string(name, name + std::wcslen(name));
  const auto uuid = standin::NewUserParameterUuid();
  // 32 hex digits and 4 hyphens, without the braces that formulas put around a uuid.
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_NE(uuid, standin::NewUserParameterUuid());
}

}  // namespace
