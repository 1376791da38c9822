// A host's user-parameters manager for the panel's tests and pictures: it keeps its parameters
// in memory and records what the panel hands back.
#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "panels/results/user_params_panel/user_params_frame.h"

namespace user_params_panel::sample {

// Keeps its state in public fields, so a scene or test can set kind, expression or derived
// directly after making it. Tables and arrays are not kept: their setters ignore the input and
// their getters leave the caller's vectors as they were.
class Param : public user_params::IZNQUIExcelParam {
 public:
  Param(std::wstring id, std::wstring name, double value, std::wstring origin = L"Assembly")
      : id_(std::move(id)), name_(std::move(name)), value_(value), origin(std::move(origin)) {}
  void GetValue(double& v) override { v = value_; }
  void GetQuantity(int& q) override { q = quantity; }
  void GetTable(std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&) override {}
  std::wstring GetExpression() override { return expression; }
  std::wstring GetId() override { return id_; }
  std::wstring GetDisplayName() override { return name_; }
  void SetValue(double v) override { value_ = v; }
  int GetQuantityFlag() override { return 1; }
  int GetKind() override { return kind; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  void SetTable(const std::vector<double>&, const std::vector<double>&, const std::vector<double>&,
                const std::vector<double>&) override {}
  void SetKind(int k) override { kind = k; }
  void SetArrays(const std::vector<std::vector<double>>&) override {}
  void GetArrays(std::vector<std::vector<double>>&) override {}
  void SetQuantity(int q) override { quantity = q; }
  void SetName(const std::wstring& n) override { name_ = n; }
  bool IsVisibleInRootAssembly() override { return true; }
  void SetVisibleInRootAssembly(bool) override {}

  std::wstring id_, name_;
  double value_;
  std::wstring origin;
  std::wstring expression;
  int kind = 0, quantity = 42;
  // Makes the manager's GetHostValue report a quantity of 10 as known. With the default quantity
  // of 42 the two differ, which is how a scene brings up the units question.
  bool derived = false;
};

// Gives an empty units text for every quantity.
struct Units : IUnitsSystem {
  std::wstring UnitsText(int) override { return L""; }
};

// The host's manager: keeps its parameters and records what the panel hands back.
class Manager : public IUserParamsManager, public CZNQAPIBaseClass<Manager>, public boost::enable_shared_from_this<Manager> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUIUserParamsMgr, IZNQUnknown>(r); }
  znq_shared_array<ParamPtr> GetParameters() override { return params; }
  // Counts every call, refused ones included. A refusal passes its text to the caller and leaves
  // handedBack at the last accepted set; on acceptance the caller's text becomes empty.
  bool SetParameters(const znq_shared_array<ParamPtr>& p, std::wstring& why) override {
    ++setCalls;
    why = refusal;
    if (!refusal.empty()) return false;
    handedBack = p;
    return true;
  }
  // The copy takes over all fields, including id, origin and derived. The cast is unchecked, so
  // the manager must be given non-null parameters of this file's Param type; GetItemName and
  // GetHostValue rely on the same.
  ParamPtr Clone(const ParamPtr& p) override { return boost::make_shared<Param>(static_cast<Param&>(*p)); }
  void GetItemName(std::wstring& origin, const ParamPtr& p) override { origin = static_cast<Param&>(*p).origin; }
  bool IsParameterLocked(const ParamPtr&) override { return false; }
  bool IsNameTaken(const std::wstring&, const std::wstring& name) override { return name == L"taken"; }
  // Ids count up from NEW1, and the new parameter has no name and the value 0. It is not added to
  // params here.
  void CreateParameter(ParamPtr& p) override { p = boost::make_shared<Param>(L"NEW" + std::to_wstring(++created), L"", 0); }
  int GetHostValue(const ParamPtr& p, bool& known) override {
    known = static_cast<Param&>(*p).derived;
    // Returned whether or not it applies; the caller must look at known first.
    return 10;
  }
  boost::shared_ptr<IUnitsSystem> GetUnitsSystem() override { return units; }
  // Quantity and direction play no part: the number is parsed and formatted again without
  // conversion. Text that does not parse leaves the output untouched.
  bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>&, const std::wstring& in, int, bool, std::wstring& out) override {
    double v = 0;
    if (!user_params_logic::ParseWholeNumber(in, v)) return false;
    out = user_params_logic::FormatNumber(v);
    return true;
  }
  std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsA() override { return {}; }
  std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsB() override { return {}; }
  void PrepareParameterEdit(const ParamPtr& p) override { prepared.push_back(p); }
  // Only records the start of the edit. The completion is kept for a test to call when it wants
  // the edit to end, and the session is a dummy object.
  void BeginHostEdit(const ParamPtr& p, const Completion& c, Session& session, Cleanup& cleanup) override {
    // The project was told about this very parameter before its edit began.
    preparedFirst = !prepared.empty() && prepared.back() == p;
    completion = c;
    session = boost::make_shared<int>(1);
    // Holds a plain pointer to the manager, so the manager must outlive the cleanup.
    cleanup = [this](const Session&) { ++cleanups; };
  }

  znq_shared_array<ParamPtr> params;
  znq_shared_array<ParamPtr> handedBack;
  // Grows with each PrepareParameterEdit call; BeginHostEdit compares its last entry to set
  // preparedFirst.
  znq_shared_array<ParamPtr> prepared;
  bool preparedFirst = false;
  int setCalls = 0, created = 0, cleanups = 0;
  std::wstring refusal;  ///< non-empty: the host refuses every set handed back
  Completion completion;
  boost::shared_ptr<IUnitsSystem> units = boost::make_shared<Units>();
};

}  // namespace user_params_panel::sample
