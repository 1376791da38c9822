// Project-side fakes of the options dialog's tests: a project answering the calculation-control
// queries from plain fields, settings in memory, and a capturing message-box sink.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/message_box.h"
#include "platform/core/calculation_control.h"
#include "platform/core/core_interfaces.h"
#include "platform/units/units_converter.h"

namespace stabivo_test {

// Answers the project's interfaces from public fields, so a test sets up a situation by assigning
// members before it runs the code. FakeProject is the entry point: it hands out the analysis, the
// settings service and the units converter, and the settings hand out the product configuration.
// They are held by shared pointers, so a test can keep one and change it later or put a derived
// fake in its place. The settings live in maps and can be told to fail after some number of
// writes. The two helpers at the end supply a real units converter and collect message boxes.
struct FakeAnalysis : platform::core::IZNQAnalysis {
  bool td = false, testA = false, rad = false, testB = false, testC = false, testD = false, comp = false;
  bool testE = false, testF = false, testG = false, testH = false, testI = false, testJ = false, testK = false;
  int model = 0, mode = 0;
  bool IsTimeDependent() override { return td; }
  bool TestA() override { return testA; }
  bool IsRadiationEnabled() override { return rad; }
  int GetRadiationModel() override { return model; }
  bool TestB() override { return testB; }
  bool TestC() override { return testC; }
  int GetModeValue() override { return mode; }
  bool TestD() override { return testD; }
  bool IsCompressible() override { return comp; }
  bool TestE() override { return testE; }
  bool TestK() override { return testK; }
  bool TestF() override { return testF; }
  bool TestG() override { return testG; }
  bool TestH() override { return testH; }
  bool TestI() override { return testI; }
  bool TestJ() override { return testJ; }
};

// Starts as a product with its traits off and both values 0, so a test switches on just what it is
// about.
struct FakeConfiguration : platform::core::IZNQProductConfiguration {
  bool traitA = false, traitB = false, traitC = false, traitD = false, traitE = false, traitF = false;
  bool traitG = false, traitH = false, traitI = false, traitJ = false, traitK = false;
  int valueA = 0, valueB = 0;
  bool TraitG() override { return traitG; }
  bool TraitA() override { return traitA; }
  bool TraitH() override { return traitH; }
  bool TraitI() override { return traitI; }
  bool TraitJ() override { return traitJ; }
  bool TraitK() override { return traitK; }
  int GetTraitValueA() override { return valueA; }
  int GetTraitValueB() override { return valueB; }
  bool TraitB() override { return traitB; }
  bool TraitC() override { return traitC; }
  bool TraitD() override { return traitD; }
  bool TraitE() override { return traitE; }
  bool TraitF() override { return traitF; }
  // Unlike the traits, this is on from the start; a test about a product without refinement has to
  // clear it.
  bool refinement = true;
  bool IsRefinementAvailable() override { return refinement; }
};

struct FakeSettings : platform::core::IZNQSettingsService {
  std::shared_ptr<FakeConfiguration> config = std::make_shared<FakeConfiguration>();
  std::map<std::wstring, bool> bools;  // "key|name"
  std::map<std::wstring, std::wstring> strings;
  // Counts successful writes only; a refused one leaves it unchanged.
  int writes = 0;
  int fail_after = -1;  // writes that succeed before one fails; -1 never fails
  std::shared_ptr<platform::core::IZNQProductConfiguration> GetProductConfiguration() override { return config; }
  bool ReadBool(const std::wstring& name, const std::wstring& key, bool& v) override {
    auto it = bools.find(key + L"|" + name);
    // The comma expression makes the result tell whether the entry exists, not what it holds: a
    // stored false returns true with v set to false. A missing entry returns false and leaves v
    // untouched.
    return it != bools.end() && (v = it->second, true);
  }
  bool ReadString(const std::wstring& name, const std::wstring& key, std::wstring& v) override {
    // The arguments come as name and then key, but the map's text puts the key first. A test that
    // fills the maps directly has to use that order.
    auto it = strings.find(key + L"|" + name);
    return it != strings.end() && (v = it->second, true);
  }
  bool WriteBool(const std::wstring& name, const std::wstring& key, bool v) override {
    // With fail_after at 2, the first two writes pass with the counter at 0 and 1. The third is
    // refused, and so are those after it, as the counter stays at 2. A value of 0 refuses the very
    // first write.
    if (fail_after >= 0 && writes >= fail_after) return false;
    ++writes;
    bools[key + L"|" + name] = v;
    return true;
  }
};

struct FakeProject : platform::core::IZNQGUIProject {
  // A test may assign an object of a derived type here, and GetAnalysis() then hands that one out.
  std::shared_ptr<FakeAnalysis> analysis = std::make_shared<FakeAnalysis>();
  std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
  // Null until a test supplies a converter, for example the one from CelsiusConverter().
  std::shared_ptr<IZNQUIUnitsConverter> units;
  bool no_settings = false;
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() override { return nullptr; }
  std::shared_ptr<platform::core::IZNQCalculationSetup> GetSetup() override { return nullptr; }
  std::wstring GetLastError() const override { return {}; }
  std::shared_ptr<platform::core::IZNQPathObject> GetPathObject() override { return nullptr; }
  bool ApplyParameterFile(const std::wstring&, const std::wstring&, int) override { return false; }
  bool WriteDataFile(int, const std::wstring&) override { return false; }
  bool GetModelValue(const std::wstring&, const std::wstring&, double&) override { return false; }
  bool GetDesignTableValue(const std::wstring&, double&) override { return false; }
  std::wstring ScenarioIdentity() const override { return {}; }
  std::shared_ptr<platform::core::IZNQSettingsService> GetSettingsService() override {
    // no_settings plays a project without a settings service, while the settings object itself
    // stays there for the test to look at.
    return no_settings ? nullptr : settings;
  }
  std::shared_ptr<platform::core::IZNQAnalysis> GetAnalysis() override { return analysis; }
  std::shared_ptr<IZNQUIUnitsConverter> GetOptionsUnitsConverter() override { return units; }
};

/// The project's units: a real converter (temperature shown in °C).
inline std::shared_ptr<IZNQUIUnitsConverter> CelsiusConverter() {
  boost::shared_ptr<IZNQUIUnitsConverterExt> c = znq_units::MakeUnitsConverter();
  c->SetUnit(20, L"°C", 2);
  // Bridges two kinds of shared pointer. The new pointer refers to the same object, and its
  // deleter holds the boost pointer and resets it instead of deleting, so the boost side stays the
  // owner. The lambda is mutable because the reset changes its captured copy.
  return std::shared_ptr<IZNQUIUnitsConverter>(c.get(), [keep = c](IZNQUIUnitsConverter*) mutable { keep.reset(); });
}

/// Captures message boxes while alive, answering `answer`.
struct CapturedBoxes {
  // Installs the sink and remembers the one before it. The sink holds `this`, so the object has to
  // stay in place until its destructor has run; `answer` is copied and needs no such care.
  explicit CapturedBoxes(int answer = IDOK) {
    previous = platform::SetMessageBoxSink([this, answer](const platform::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return answer;
    });
  }
  // Puts back the sink found at construction, so captures that overlap must end in the reverse
  // order of their start.
  ~CapturedBoxes() { platform::SetMessageBoxSink(previous); }
  std::vector<std::wstring> texts;
  platform::MessageBoxSink previous;
};

}  // namespace stabivo_test
