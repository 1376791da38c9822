// A scenario-table view that takes every change, for runs with no panel (the demo, benchmarks).
#pragma once

#include "study/run/scenario_table.h"

/// A table view that takes every change (no panel is shown).
class AcceptingView : public IZNQParametricStudyScenarioTable, public IUIProvider {
 public:
  IZNQParametricStudyScenarioTable* GetScenarioTableView() override { return this; }
  int AddParameterColumn(const CZNQString&) override { return 0; }
  int UpdateParameterColumn(int, const CZNQString&) override { return 0; }
  int RemoveParameterColumn(int) override { return 0; }
  int AddGoalColumn(const VaristadGoalRow&) override { return 0; }
  int UpdateGoalColumn(int, const VaristadGoalRow&) override { return 0; }
  int RemoveGoalColumn(int) override { return 0; }
  int AddRow(const ScenarioRow&) override { return 0; }
  int InsertRow(int, const ScenarioRow&) override { return 0; }
  int UpdateRow(int, const ScenarioRow&) override { return 0; }
  int RemoveRow(int) override { return 0; }
  int SetParetoPoint(int, int) override { return 0; }
  int SetTargetColumn(const VaristadGoalRow&) override { return 0; }
  int RemoveAllRows() override { return 0; }
  int SetCellText(int, int, const CZNQString&) override { return 0; }
  int AddSummaryColumn(const CZNQString&, const CZNQString&) override { return 0; }
  int UpdateSummaryColumn(int, const CZNQString&, const CZNQString&) override { return 0; }
  int RemoveSummaryColumn(int) override { return 0; }
};
