// A study controller on the windowless panel, and small parameters, goals and scenarios for
// the controller tests.
#pragma once

#include <filesystem>
#include <initializer_list>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "platform/units/units_converter.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"
#include "study/run/project_files.h"

namespace controller_test {

inline UnitsConverterPtr Units() {
  static UnitsConverterPtr units = znq_units::MakeUnitsConverter();
  return units;
}

/// A real numeric parameter whose variation is the discrete list values.
inline boost::shared_ptr<CNumericParameter> Discrete(const wchar_t* name,
                                                     std::initializer_list<double> values) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"),
                                 std::wstring(L"{F-") + name + L"}", L"Body");
  def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{P1}", L"Owner");
  def.Name = name;
  def.Type = 7;
  auto p = CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, *values.begin(),
      vtDiscrete);
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>(values)));
  return p;
}

inline boost::shared_ptr<CGoal> Goal(const wchar_t* name) {
  return CGoal::Create(CNumber(znq_units::kind_length, Units()), (std::wstring(L"{G-") + name + L"}").c_str(),
                       name);
}

inline double ValueOf(const ScenarioPtr& s, int column) {
  return boost::dynamic_pointer_cast<CNumericParamValue>(s->GetParameterValue(column))->GetDouble();
}

/// The rows of the table as (value of column 0, value of column 1, ...).
inline std::vector<std::vector<double>> Rows(CScenarioTable& table) {
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    std::vector<double> row;
    for (int c = 0; c < table.GetParameterCount(); ++c) row.push_back(ValueOf(table.GetScenario(r), c));
    rows.push_back(row);
  }
  return rows;
}

/// Names the study "Study 1" and makes it a what-if study of A (1, 2) with the goal Tmax whose
/// first row is solved in the folder "Study 1/Scenario 1" under host (made here); returns the row.
inline ScenarioPtr WithSolvedFirstRow(CParametricStudyDlg& study, const std::filesystem::path& host) {
  study.studyFolderName = L"Study 1";
  const auto folder = host / "Study 1" / "Scenario 1";
  std::filesystem::create_directories(folder);
  study.GetStudyDefinition().AddParameter(Discrete(L"A", {1, 2}));
  study.GetStudyDefinition().AddGoal(Goal(L"Tmax"));
  study.RebuildScenarioTable(1, 0);
  auto s = study.GetScenarioTable().GetScenario(0);
  s->goalValues[0]->state = 1;
  s->SetStatus(kSolved);
  s->projectFiles = boost::make_shared<CProjectFiles>();
  s->projectFiles->folder = folder.wstring();
  s->projectFiles->relativeFolder = L"Study 1/Scenario 1";
  return s;
}

/// A controller with the windowless panel attached.
struct StudyOnHeadlessView {
  CHeadlessStudyView view;
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  StudyOnHeadlessView() { study->SetUI(&view); }
  ~StudyOnHeadlessView() { study->ReleaseUI(); }
  CScenarioTable& table() { return study->GetScenarioTable(); }
  study_run::CStudyDefinition& definition() { return study->GetStudyDefinition(); }
  /// A what-if study of a (1, 2) and b (10, 20, 30), with its rows generated.
  void WhatIf2x3() {
    a = Discrete(L"A", {1, 2});
    b = Discrete(L"B", {10, 20, 30});
    definition().AddParameter(a);
    definition().AddParameter(b);
    definition().AddGoal(Goal(L"Tmax"));
    study->RebuildScenarioTable(1, 0);
  }
  /// Marks row r solved with a goal value.
  void Solve(int r, double goal = 300) {
    auto s = table().GetScenario(r);
    if (!s->goalValues.empty()) {
      s->goalValues[0]->state = 1;
      s->goalValues[0]->value = goal;
    }
    s->SetStatus(kSolved);
  }
  boost::shared_ptr<CNumericParameter> a, b;
};

}  // namespace controller_test
