/*
 * Implements the user-parameters manager on top of a project document on disk. The document is
 * read anew for each query, and the parameters handed out are separate in-memory objects. Edits to
 * them reach the document only when SetParameters turns them back into records and writes them.
 * One units object, built around a converter, serves both the unit texts and the conversion of
 * typed values. The latest read or write error is kept for LastError until a write succeeds.
 */
#include "panels/results/user_params_panel/standin_manager.h"

#include <cwchar>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "standin/user_parameters.h"

namespace user_params_panel {

namespace {

using standin::UserParameterRecord;

// Wraps one record of the document and keeps the kind beside it, since the record has no field set
// from it. Kind 7 marks a formula; a record with an expression starts as 7, one without as 0.
class StandinParam : public user_params::IZNQUIExcelParam {
 public:
  // The kind is worked out from r_, not from the moved-from argument, so r_ must stay declared
  // before kind_.
  explicit StandinParam(UserParameterRecord record) : r_(std::move(record)), kind_(r_.expression.empty() ? 0 : 7) {}
  void GetValue(double& v) override { v = r_.value; }
  void GetQuantity(int& q) override { q = r_.quantity; }
  void GetTable(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c, std::vector<double>& d) override {
    a.clear(), b.clear(), c.clear(), d.clear();
  }
  std::wstring GetExpression() override { return r_.expression; }
  std::wstring GetId() override { return r_.uuid; }
  std::wstring GetDisplayName() override { return r_.name; }
  void SetValue(double v) override { r_.value = v; }
  int GetQuantityFlag() override { return 1; }
  int GetKind() override { return kind_; }
  void SetExpression(const std::wstring& text) override { r_.expression = text; }
  // The stand-in project keeps numbers and formulas only: tables and arrays have no place in it.
  void SetTable(const std::vector<double>&, const std::vector<double>&, const std::vector<double>&,
                const std::vector<double>&) override {}
  void SetKind(int kind) override { kind_ = kind; }
  void SetArrays(const std::vector<std::vector<double>>&) override {}
  void GetArrays(std::vector<std::vector<double>>& arrays) override { arrays.clear(); }
  void SetQuantity(int q) override { r_.quantity = q; }
  void SetName(const std::wstring& name) override { r_.name = name; }
  bool IsVisibleInRootAssembly() override { return (r_.visible & 1) != 0; }
  // Changes the lowest bit only and keeps the others: 6 becomes 7 when switched on and 6 again
  // when switched off.
  void SetVisibleInRootAssembly(bool on) override { r_.visible = on ? (r_.visible | 1) : (r_.visible & ~1); }

  /// What the document is to keep: a number drops the formula it may have had.
  UserParameterRecord Record() const {
    UserParameterRecord r = r_;
    // Clears the formula in the copy only. The parameter itself still has it, so switching the
    // kind back to 7 before saving brings the formula back.
    if (kind_ != 7) r.expression.clear();
    return r;
  }
  const UserParameterRecord& Raw() const { return r_; }

 private:
  UserParameterRecord r_;
  int kind_;
};

class Units : public IUnitsSystem {
 public:
  explicit Units(boost::shared_ptr<IZNQUIUnitsConverter> converter) : converter_(std::move(converter)) {}
  std::wstring UnitsText(int quantity) override {
    // Quantity 42 has no units text and does not reach the converter; ConvertValueText treats it
    // alike and leaves such numbers unconverted.
    return quantity == 42 ? std::wstring() : converter_->GetUnitText(quantity).str();
  }
  const boost::shared_ptr<IZNQUIUnitsConverter>& Converter() const { return converter_; }

 private:
  boost::shared_ptr<IZNQUIUnitsConverter> converter_;
};

// A reference the formulas may name: a dimension or a CAD variable of the project.
class Reference : public IUserParamsExternalItem {
 public:
  Reference(std::wstring token, std::wstring name) : token_(std::move(token)), name_(std::move(name)) {}
  // The token is what is answered as the name, while the record's name is answered as the value
  // text. The project argument is not used.
  std::wstring GetName() override { return token_; }
  std::wstring GetValueText(const boost::shared_ptr<IZNQGUIProject>&) override { return name_; }

 private:
  std::wstring token_, name_;
};

class Manager : public StandinUserParamsManager,
                public CZNQAPIBaseClass<Manager>,
                public boost::enable_shared_from_this<Manager> {
 public:
  Manager(std::filesystem::path document, boost::shared_ptr<IZNQUIUnitsConverter> converter)
      : document_(std::move(document)), units_(boost::make_shared<Units>(std::move(converter))) {}

  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUIUserParamsMgr, IZNQUnknown>(r); }

  // Each call makes new objects, so two calls do not share edits. A document that cannot be read
  // gives an empty list, and the reason is then found in LastError.
  znq_shared_array<ParamPtr> GetParameters() override {
    znq_shared_array<ParamPtr> out;
    if (auto project = Read())
      for (auto& r : project->parameters) out.push_back(boost::make_shared<StandinParam>(std::move(r)));
    return out;
  }
  bool SetParameters(const znq_shared_array<ParamPtr>& parameters, std::wstring& refusal) override {
    std::vector<UserParameterRecord> records;
    for (const auto& p : parameters)
      if (auto* own = dynamic_cast<StandinParam*>(p.get())) records.push_back(own->Record());
    std::string error;
    // On failure the same error goes to the caller as wide text and into error_, and writes_ is
    // not raised, so Writes counts successful writes only.
    if (!standin::WriteUserParameters(document_, records, error)) {
      error_ = error;
      refusal = platform::FromUtf8(error);
      return false;
    }
    error_.clear();
    refusal.clear();
    ++writes_;
    return true;
  }
  ParamPtr Clone(const ParamPtr& parameter) override {
    auto* own = dynamic_cast<StandinParam*>(parameter.get());
    if (!own) return {};
    auto copy = boost::make_shared<StandinParam>(own->Raw());
    // The constructor derives the kind from the expression. A parameter switched from formula to
    // number still has its expression, so without this line its copy would turn into a formula
    // again.
    copy->SetKind(own->GetKind());
    return copy;
  }
  void GetItemName(std::wstring& origin, const ParamPtr& parameter) override {
    auto* own = dynamic_cast<StandinParam*>(parameter.get());
    origin = own ? own->Raw().component : std::wstring();
  }
  bool IsParameterLocked(const ParamPtr&) override { return false; }
  bool IsNameTaken(const std::wstring&, const std::wstring& name) override {
    return standin::IsProjectNameTaken(document_, name);
  }
  // The new parameter exists in memory only until SetParameters is given it. Its component is the
  // project's name, or is left unset when the document cannot be read.
  void CreateParameter(ParamPtr& parameter) override {
    UserParameterRecord r;
    r.uuid = standin::NewUserParameterUuid();
    if (auto project = Read()) r.component = project->name;
    parameter = boost::make_shared<StandinParam>(std::move(r));
  }
  // A parameter that drives a feature parameter is of that parameter's quantity.
  int GetHostValue(const ParamPtr& parameter, bool& known) override {
    auto* own = dynamic_cast<StandinParam*>(parameter.get());
    // A driven quantity of 0 means that the parameter drives nothing; known is then false and 0 is
    // returned.
    known = own && own->Raw().drivenQuantity != 0;
    return known ? own->Raw().drivenQuantity : 0;
  }
  boost::shared_ptr<IUnitsSystem> GetUnitsSystem() override { return units_; }
  // Parses, converts in the asked direction and formats again. A failure in parsing or converting
  // returns early and leaves the output untouched. The manager's own converter is used, not the
  // units system passed in.
  bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>&, const std::wstring& in, int quantity, bool toDisplay,
                        std::wstring& out) override {
    double v = 0;
    if (!user_params_logic::ParseWholeNumber(in, v)) return false;
    const auto& converter = units_->Converter();
    if (quantity != 42 && !(toDisplay ? converter->ToDisplay(quantity, v) : converter->FromDisplay(quantity, v)))
      return false;
    // Twelve digits: a value converted there and back shows as typed, not with a tail of noise.
    wchar_t buffer[64];
    // For instance 0.30000000000000004 is printed as 0.3.
    std::swprintf(buffer, 64, L"%.12g", v);
    out = buffer;
    return true;
  }
  std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsA() override { return References(true); }
  std::vector<boost::shared_ptr<IUserParamsExternalItem>> GetExternalItemsB() override { return References(false); }
  // The stand-in project keeps nothing ready for an edit of its own.
  void PrepareParameterEdit(const ParamPtr&) override {}
  // The stand-in host has no editor of its own: the edit runs until the host ends it.
  void BeginHostEdit(const ParamPtr&, const Completion& completion, Session& session, Cleanup& cleanup) override {
    // Holds one edit at a time: beginning another replaces the completion of the one before, which
    // is then not called.
    completion_ = completion;
    session = boost::make_shared<int>(0);
    cleanup = nullptr;
  }
  bool EndHostEdit(bool accepted) override {
    if (!completion_) return false;
    // Moved out and cleared before the call, so a completion that begins a new edit does not lose
    // it on return. A second call for the same edit finds nothing and returns false.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(accepted);
    return true;
  }
  std::string LastError() const override { return error_; }
  int Writes() const override { return writes_; }

 private:
  std::optional<standin::UserParameterProject> Read() {
    std::string error;
    auto project = standin::ReadUserParameterProject(document_, error);
    // Recorded on failure only; a good read does not erase an earlier error.
    if (!project) error_ = error;
    return project;
  }
  // True lists the project's dimensions, false its variables. An unreadable document gives an
  // empty list.
  std::vector<boost::shared_ptr<IUserParamsExternalItem>> References(bool dimensions) {
    std::vector<boost::shared_ptr<IUserParamsExternalItem>> out;
    if (auto project = Read())
      for (const auto& r : dimensions ? project->dimensions : project->variables)
        out.push_back(boost::make_shared<Reference>(r.token, r.name));
    return out;
  }

  std::filesystem::path document_;
  // Kept as the concrete type because ConvertValueText needs its Converter, which the interface
  // handed out by GetUnitsSystem does not offer.
  boost::shared_ptr<Units> units_;
  std::string error_;
  int writes_ = 0;
  Completion completion_;
};

}  // namespace

boost::shared_ptr<StandinUserParamsManager> MakeStandinUserParamsManager(
    const std::filesystem::path& document, const boost::shared_ptr<IZNQUIUnitsConverter>& units) {
  // Without a given converter a new one is made, since Units and ConvertValueText use theirs
  // without a null check.
  return boost::make_shared<Manager>(document, units ? units : znq_units::MakeUnitsConverter());
}

}  // namespace user_params_panel
