/*
 * Turns a JSON document into goals, faults and arms whose formulas can be evaluated again and
 * again. FromJson first refuses wrong shapes, then gathers the document's named numbers and
 * compiles each formula against their names. names_ and values_ run in parallel: a program is
 * compiled against the first and evaluated with the second, so an entry must keep the same
 * position in both. The evaluating methods do not change the model and return an empty result when
 * a formula or a range check fails. The geometry functions at the end work on the raw document and
 * give a text and hash that depend on the geometry alone.
 */
#include "standin/solver/standin_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"

namespace standin {

namespace {

// One named number that formulas may refer to. An empty owner means that it has no "Owner/name"
// form.
struct Binding {
  std::string owner;
  std::string name;
  double value = 0;
};

// Takes a number or a text that is a number from end to end: "12.5" gives 12.5, while "12.5 mm"
// fails because parsing stops early. ok is only ever cleared here, so callers must set it to true
// beforehand.
double NumberOf(const Json& v, bool& ok) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return d;
  }
  ok = false;
  return 0;
}

// A missing key, a value that is not text and a node that is not an object all give an empty
// string, so callers cannot tell these cases from a text that is really empty.
std::string Str(const Json& node, const char* key) {
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Searches depth first, a group's own materials before its subgroups, and the first match wins.
// The pointer leads into the tree itself, so it is valid only while the document lives unchanged.
const Json* FindInTree(const Json& tree, const std::string& uuid) {
  if (auto it = tree.find("materials"); it != tree.end() && it->is_array())
    for (const auto& m : *it)
      if (Str(m, "uuid") == uuid) return &m;
  if (auto it = tree.find("groups"); it != tree.end() && it->is_array())
    for (const auto& g : *it)
      if (const Json* m = FindInTree(g, uuid)) return m;
  return nullptr;
}

// Appends the bindings in a fixed order: variables, dimensions, design table, user parameters,
// feature parameters. The first value that cannot be read stops the work with an error; a missing
// value counts as 0.
bool Collect(const Json& doc, std::vector<Binding>& out, std::string& error) {
  auto plain = [&](const char* section, const char* owner_key) {
    if (auto it = doc.find(section); it != doc.end() && it->is_array())
      for (const auto& e : *it) {
        bool ok = true;
        Binding b{owner_key ? Str(e, owner_key) : std::string(), Str(e, "name"),
                  NumberOf(e.value("value", Json(0)), ok)};
        if (!ok) {
          error = std::string("value of '") + b.name + "' is not a number";
          return false;
        }
        out.push_back(b);
      }
    return true;
  };
  // Design table entries have no owner, so formulas can reach them by their plain name only.
  if (!plain("variables", "document") || !plain("dimensions", "document") || !plain("designTable", nullptr))
    return false;
  if (auto it = doc.find("userParameters"); it != doc.end() && it->is_array())
    for (const auto& e : *it) {
      bool ok = true;
      const std::string owner = e.contains("component") ? Str(e["component"], "name") : std::string();
      out.push_back({owner, Str(e, "name"), NumberOf(e.value("value", Json(0)), ok)});
      if (!ok) {
        error = "value of '" + Str(e, "name") + "' is not a number";
        return false;
      }
    }
  if (auto it = doc.find("features"); it != doc.end() && it->is_array())
    for (const auto& group : *it)
      for (const auto& item : group.value("items", Json::array()))
        for (const auto& p : item.value("parameters", Json::array())) {
          const int type = platform::JsonInteger<int>(p, "type", 0).value_or(0);
          Binding b{Str(item, "name"), Str(p, "name"), 0};
          if (IsMaterialKind(type)) {
            const Json* m = FindMaterial(doc, type, Str(p, "value"));
            const std::string prop = Str(p, "prop");
            // The property must be known to exist before it is indexed below, because operator[]
            // on a constant JSON object does not allow a missing key.
            if (m == nullptr || !m->contains("props") || !(*m)["props"].contains(prop)) {
              error = "material of '" + b.name + "' has no property '" + prop + "'";
              return false;
            }
            bool ok = true;
            b.name = prop;  // expressions see the material through the property it stands for
            b.value = NumberOf((*m)["props"][prop], ok);
          } else {
            bool ok = true;
            b.value = NumberOf(p.value("value", Json(0)), ok);
            if (!ok) {
              error = "value of '" + b.name + "' is not a number";
              return false;
            }
          }
          out.push_back(b);
        }
  return true;
}

}  // namespace

// Materials are filed under their kind written as decimal text, so kind 5 is looked up under "5".
// An unknown kind and an unknown uuid both give null.
const Json* FindMaterial(const Json& doc, int kind, const std::string& uuid) {
  auto it = doc.find("materials");
  if (it == doc.end() || !it->is_object()) return nullptr;
  auto t = it->find(std::to_string(kind));
  return t == it->end() ? nullptr : FindInTree(*t, uuid);
}

namespace {

// The sections and settings that the core reads by name must have the shape it reads them in,
// so that a malformed document is refused here rather than failing later.
bool CheckShapes(const Json& doc, std::string& error) {
  using V = Json::value_t;
  // Types are compared loosely where the readers allow it: number_float accepts whole numbers too,
  // and number_integer asks whether the value can be read as an int instead of looking at how JSON
  // stored it.
  auto is = [](const Json& v, V t) {
    if (t == V::number_float) return v.is_number();
    if (t == V::number_unsigned) return v.is_number_unsigned();
    if (t == V::number_integer) return platform::JsonInteger<int>(v).has_value();
    return v.type() == t;
  };
  // Absent keys pass, since the readers have defaults for them; only a key that is present with
  // the wrong type is refused.
  auto check = [&](const Json& node, const char* where,
                   std::initializer_list<std::pair<const char*, V>> keys) {
    for (const auto& [key, type] : keys)
      if (auto it = node.find(key); it != node.end() && !is(*it, type)) {
        // A number that was refused gets the message about whole numbers and range; a text or
        // another type in its place is reported as a wrong type.
        const bool number = type == V::number_integer && it->is_number();
        error = std::string(where) + key + (number ? " is not a whole number within range" : " has the wrong type");
        return false;
      }
    return true;
  };
  if (!check(doc, "",
             {{"document", V::object},
              {"units", V::object},
              {"variables", V::array},
              {"dimensions", V::array},
              {"designTable", V::array},
              {"userParameters", V::array},
              {"features", V::array},
              {"materials", V::object},
              {"goals", V::array},
              {"arms", V::array},
              {"solver", V::object},
              {"faults", V::array},
              {"coreFaults", V::object}}))
    return false;
  // The entry checks further down call value() on these entries, which throws on anything but an
  // object, so this loop has to run before them.
  for (const char* list :
       {"variables", "dimensions", "designTable", "userParameters", "features", "goals", "arms", "faults"})
    if (auto it = doc.find(list); it != doc.end())
      for (const auto& e : *it)
        if (!e.is_object()) {
          error = std::string("an entry of ") + list + " is not an object";
          return false;
        }
  if (auto it = doc.find("document"); it != doc.end()) {
    if (!check(*it, "document.",
               {{"name", V::string},
                {"configurations", V::array},
                {"activeConfiguration", V::string},
                {"measurementTime", V::number_float},
                {"hostProject", V::string},
                {"solverLimit", V::number_integer},
                {"newConfigurationFlag", V::boolean}}))
      return false;
    for (const auto& c : it->value("configurations", Json::array()))
      if (!c.is_string()) {
        error = "document.configurations holds a name that is not a text";
        return false;
      }
  }
  if (auto it = doc.find("coreFaults"); it != doc.end())
    if (!check(*it, "coreFaults.",
               {{"setupStatus", V::number_integer},
                {"noCalculation", V::boolean},
                {"copyFails", V::boolean},
                {"applyFails", V::boolean},
                {"freeBytes", V::number_unsigned},
                {"prepareRefuses", V::boolean},
                {"refusesRuns", V::boolean}}))
      return false;
  if (auto it = doc.find("solver"); it != doc.end())
    if (!check(*it, "solver.",
               {{"iterations", V::number_integer},
                {"msPerIteration", V::number_integer},
                {"startDelayMs", V::number_integer},
                {"physTimeStep", V::number_float}}))
      return false;
  for (const auto& g : doc.value("goals", Json::array()))
    if (!check(
            g, "goal.",
            {{"uuid", V::string}, {"name", V::string}, {"kind", V::number_integer}, {"history", V::object}}))
      return false;
  for (const auto& f : doc.value("faults", Json::array()))
    if (!check(f, "fault.", {{"outcome", V::string}, {"at", V::number_integer}})) return false;
  // The whole numbers that the core and its host data files read of the other entries.
  for (const char* list : {"variables", "dimensions", "designTable"})
    for (const auto& e : doc.value(list, Json::array()))
      if (!check(e, "parameter.", {{"kind", V::number_integer}})) return false;
  for (const auto& u : doc.value("userParameters", Json::array()))
    if (!check(u, "userParameter.",
               {{"kind", V::number_integer}, {"type", V::number_integer}, {"visible", V::number_integer}}))
      return false;
  for (const auto& a : doc.value("arms", Json::array()))
    if (!check(a, "arm.",
               {{"id", V::number_integer}, {"kind", V::number_integer}, {"boundaryType", V::number_integer}}))
      return false;
  for (const auto& group : doc.value("features", Json::array())) {
    if (!check(group, "feature.", {{"type", V::number_integer}, {"items", V::array}})) return false;
    // An item that is not an object is passed over here. Collect calls value() on it later, which
    // throws, and FromJson turns that into an error.
    for (const auto& item : group.value("items", Json::array()))
      if (item.is_object()) {
        if (!check(item, "feature item.", {{"parameters", V::array}})) return false;
        for (const auto& p : item.value("parameters", Json::array()))
          if (p.is_object() && !check(p, "feature parameter.",
                                      {{"type", V::number_integer},
                                       {"kind", V::number_integer},
                                       {"visible", V::number_integer},
                                       {"valueType", V::number_integer}}))
            return false;
      }
  }
  return true;
}

}  // namespace

// On failure the result is empty and error holds the reason. Pass error in empty: some later steps
// fill in a general message only when it is still empty.
std::optional<StandinModel> StandinModel::FromJson(const Json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "the document is not a JSON object";
    return std::nullopt;
  }
  if (!CheckShapes(doc, error)) return std::nullopt;
  // Whatever shape check is missing above, a malformed document is refused, never thrown out.
  try {
    return FromCheckedJson(doc, error);
  } catch (const Json::exception& e) {
    error = std::string("malformed document: ") + e.what();
    return std::nullopt;
  }
}

std::optional<StandinModel> StandinModel::FromCheckedJson(const Json& doc, std::string& error) {
  StandinModel m;
  m.doc_ = doc;
  std::vector<Binding> bindings;
  if (!Collect(doc, bindings, error)) return std::nullopt;
  // A plain name is usable only when a single binding has it. With A/L = 5, B/L = 7 and an
  // ownerless W = 2, the table becomes A/L, B/L, W with the values 5, 7, 2, and L alone is
  // unknown. With A/L as the only L, both L and A/L are entered with the value 5.
  std::map<std::string, int> count;
  for (const auto& b : bindings) ++count[b.name];
  teq_expr::SymbolTable symbols;
  std::map<std::string, bool> seen;
  for (const auto& b : bindings) {
    if (count[b.name] == 1) {
      m.names_.push_back(platform::FromUtf8(b.name));
      m.values_.push_back(b.value);
    }
    // Ownerless bindings that share a name get no entry at all. That is not an error in itself; a
    // formula that uses the name will fail to compile.
    if (!b.owner.empty()) {
      const std::string q = b.owner + "/" + b.name;
      if (seen[q]) {
        error = "parameter '" + q + "' is defined twice";
        return std::nullopt;
      }
      seen[q] = true;
      m.names_.push_back(platform::FromUtf8(q));
      m.values_.push_back(b.value);
    }
  }
  // From here on the table is fixed: adding or moving entries in names_ or values_ would make the
  // programs compiled below read the wrong numbers.
  symbols.variables = m.names_;
  // Numbers are turned into text first, so that constants and formulas take the same path through
  // the compiler. A null result means that error has been set.
  auto compile = [&](const Json& v, const std::string& what) -> std::shared_ptr<const teq_expr::Program> {
    std::string text;
    if (v.is_number()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.get<double>());
      text = buf;
    } else if (v.is_string()) {
      text = v.get<std::string>();
    } else {
      error = what + ": not a number or formula";
      return nullptr;
    }
    auto r = teq_expr::compile(platform::FromUtf8(text), symbols);
    if (!r) {
      error = what + ": " + platform::ToUtf8(r.error.message) + " at " + std::to_string(r.error.position);
      // When the failing text contains a braced name that several bindings share, the compiler's
      // message is replaced by one that tells the user how to qualify the name.
      for (const auto& b : bindings)
        if (count[b.name] > 1 && text.find("{" + b.name + "}") != std::string::npos)
          error = what + ": the name '" + b.name + "' is ambiguous; write {Owner/" + b.name + "}";
      return nullptr;
    }
    return r.program;
  };
  // Settles a term in one of three ways: a missing key takes the default, a number is stored
  // directly, and the rest must compile as a formula. A term without a program is therefore a
  // constant.
  auto term = [&](const Json& node, const char* key, double dflt, HistoryTerm& out, const std::string& what) {
    auto it = node.find(key);
    if (it == node.end()) {
      out.value = dflt;
      return true;
    }
    if (it->is_number()) {
      out.value = it->get<double>();
      return true;
    }
    out.program = compile(*it, what);
    return out.program != nullptr;
  };
  for (const auto& g : doc.value("goals", Json::array())) {
    GoalModel goal;
    goal.uuid = Str(g, "uuid");
    goal.name = Str(g, "name");
    goal.kind = platform::JsonInteger<int>(g, "kind", 0).value_or(0);
    const Json h = g.value("history", Json::object());
    const std::string what = "goal '" + goal.name + "'";
    // The mere presence of "stages" selects the staged form; "expr" is then neither needed nor
    // read.
    if (h.contains("stages")) {
      goal.rc = true;
      if (!h["stages"].is_array() ||
          !std::all_of(h["stages"].begin(), h["stages"].end(), [](const Json& e) { return e.is_object(); })) {
        error = what + ": the stages are malformed";
        return std::nullopt;
      }
      if (!term(h, "power", 0, goal.power, what) || !term(h, "T0", 0, goal.t0, what)) return std::nullopt;
      for (const auto& s : h["stages"]) {
        HistoryTerm r, c;
        // A stage without R or C is accepted with 0 here, but ValueAt gives no result for it,
        // because it needs a positive product of the two.
        if (!term(s, "R", 0, r, what) || !term(s, "C", 0, c, what)) return std::nullopt;
        goal.stages.emplace_back(r, c);
      }
    } else {
      if (!g.contains("expr") || !(goal.expr = compile(g["expr"], what))) {
        // compile leaves its own message, so this text appears when "expr" is missing altogether.
        if (error.empty()) error = what + " has no formula";
        return std::nullopt;
      }
      if (!term(h, "tau", 1e-3, goal.tau, what) || !term(h, "v0", 0, goal.v0, what)) return std::nullopt;
    }
    m.goals_.push_back(std::move(goal));
  }
  for (const auto& f : doc.value("faults", Json::array())) {
    FaultModel fault;
    fault.outcome = Str(f, "outcome");
    // A fault that does not say at which point it applies gets 1.
    fault.at = platform::JsonInteger<int>(f, "at", 1).value_or(1);
    // A fault without an outcome is named by its place in the list.
    const std::string what = fault.outcome.empty() ? "fault " + std::to_string(m.faults_.size() + 1)
                                                   : "fault '" + fault.outcome + "'";
    if (!f.contains("when")) {
      error = what + " has no condition (\"when\")";
      return std::nullopt;
    }
    if (!(fault.when = compile(f["when"], what))) {
      if (error.empty()) error = what + ": its condition cannot be read";
      return std::nullopt;
    }
    m.faults_.push_back(std::move(fault));
  }
  for (const auto& a : doc.value("arms", Json::array())) {
    ArmModel arm;
    arm.name = Str(a, "name");
    arm.id = platform::JsonInteger<int>(a, "id", 0).value_or(0);
    arm.kind = platform::JsonInteger<int>(a, "kind", 200).value_or(200);
    // An area that is not a number makes value() throw, which FromJson reports as a malformed
    // document.
    arm.area = a.value("area", 0.0);
    const std::string what = "arm '" + arm.name + "'";
    if (!term(a, "massFlow", 0, arm.mass_flow, what) ||
        !term(a, "temperature", 293.15, arm.temperature, what))
      return std::nullopt;
    // The negated comparison also refuses a NaN, which "area < 0" would let through.
    if (!(arm.area >= 0)) {
      error = what + ": the area must not be negative";
      return std::nullopt;
    }
    m.arms_.push_back(std::move(arm));
  }
  if (!term(doc, "armsHeat", 0, m.arms_heat_, "armsHeat")) return std::nullopt;
  const Json s = doc.value("solver", Json::object());
  m.solver_.iterations = platform::JsonInteger<int>(s, "iterations", 20).value_or(20);
  m.solver_.ms_per_iteration = platform::JsonInteger<int>(s, "msPerIteration", 0).value_or(0);
  m.solver_.start_delay_ms = platform::JsonInteger<int>(s, "startDelayMs", 0).value_or(0);
  m.solver_.phys_time_step = s.value("physTimeStep", 1.0);
  // The shape check does not cover this key, so its type is tested here; without it
  // start_after_file keeps its initial value.
  if (const auto gate = s.find("startAfterFile"); gate != s.end()) {
    if (!gate->is_string()) {
      error = "startAfterFile must be a file name";
      return std::nullopt;
    }
    m.solver_.start_after_file = gate->get<std::string>();
  }
  // The default of 20 applies only to a missing entry; an explicit 0 is refused here.
  if (m.solver_.iterations < 1 || m.solver_.iterations > 1000000) {
    error = "iterations must lie in 1..1000000";
    return std::nullopt;
  }
  return m;
}

std::optional<double> StandinModel::Value(const teq_expr::Program& program) const {
  return program.evaluate(values_);
}

// A term with a program is evaluated and may fail; a constant always yields its value.
std::optional<double> StandinModel::Value(const HistoryTerm& term) const {
  return term.program ? Value(*term.program) : std::optional<double>(term.value);
}

// Gives the value that ValueAt approaches for large t, once the exponentials have died out. For
// stages this is T0 + power * sum of R: with T0 = 20, power = 10 and R = 0.5 and 1.5 it is 20 + 10
// * 2 = 40. C does not affect the end value and is not evaluated.
std::optional<double> StandinModel::FinalValue(const GoalModel& goal) const {
  if (!goal.rc) return Value(*goal.expr);
  auto p = Value(goal.power), t0 = Value(goal.t0);
  if (!p || !t0) return std::nullopt;
  double sum = 0;
  for (const auto& [r, c] : goal.stages) {
    auto rv = Value(r);
    if (!rv) return std::nullopt;
    sum += *rv;
  }
  return *t0 + *p * sum;
}

// A plain goal starts at v0 for t = 0 and closes in on its formula's value: v0 = 0, a target of
// 100 and tau = 2 give about 63.2 at t = 2. In the staged form each stage rises on its own time
// constant R * C: T0 = 20, power = 10, R = 2, C = 3 give about 32.6 at t = 6.
std::optional<double> StandinModel::ValueAt(const GoalModel& goal, double t) const {
  if (!goal.rc) {
    auto g = Value(*goal.expr), tau = Value(goal.tau), v0 = Value(goal.v0);
    // tau is a divisor below and has to be positive for the curve to settle; the product R * C is
    // held to the same rule for stages.
    if (!g || !tau || !v0 || *tau <= 0) return std::nullopt;
    return *g + (*v0 - *g) * std::exp(-t / *tau);
  }
  auto p = Value(goal.power), t0 = Value(goal.t0);
  if (!p || !t0) return std::nullopt;
  double sum = 0;
  for (const auto& [r, c] : goal.stages) {
    auto rv = Value(r), cv = Value(c);
    if (!rv || !cv || *rv * *cv <= 0) return std::nullopt;
    sum += *rv * (1 - std::exp(-t / (*rv * *cv)));
  }
  return *t0 + *p * sum;
}

// Balances mass and heat over the arms, with inflow counted as positive. The massFlow of the last
// arm is not used: it takes whatever closes the sum, so flows of 2 and 1 give it -3. No arms, a
// failing formula or a temperature that is not positive give no result.
std::optional<ArmNetwork> StandinModel::SolveArms() const {
  if (arms_.empty()) return std::nullopt;
  constexpr double kCp = 1005, kGas = 287.05, kP = 101325, kVisc = 1.8e-5, kK = 0.026;
  ArmNetwork net;
  double net_flow = 0;
  for (std::size_t i = 0; i < arms_.size(); ++i) {
    ArmState a;
    a.name = arms_[i].name;
    a.id = arms_[i].id;
    a.area = arms_[i].area;
    const auto t = Value(arms_[i].temperature);
    // This holds for outflowing arms too, although their temperature is replaced further down.
    if (!t || !(*t > 0)) return std::nullopt;
    a.t = *t;
    if (i + 1 < arms_.size()) {
      const auto m = Value(arms_[i].mass_flow);
      if (!m) return std::nullopt;
      a.m = *m;
      net_flow += a.m;
    } else {
      a.m = -net_flow;  // closes the mass balance
    }
    net.arms.push_back(a);
  }
  const auto q = Value(arms_heat_);
  if (!q) return std::nullopt;
  // Only inflows count towards the mix. With 2 at 300 K and 1 at 330 K the mixed temperature is
  // 310 K; heat of 30150 adds 30150 / (1005 * 3) = 10 K and gives 320 K. Without any inflow there
  // is nothing to mix, and a fixed 293.15 K is used whatever the heat.
  double in_flow = 0, in_energy = 0;
  for (const auto& a : net.arms)
    if (a.m > 0) {
      in_flow += a.m;
      in_energy += a.m * kCp * a.t;
    }
  // Every outflow leaves at the mixed temperature that carries the heat away.
  const double t_out = in_flow > 0 ? (in_energy + *q) / (kCp * in_flow) : 293.15;
  // Strong cooling can push the mixed temperature to zero or below, where the density formula has
  // no meaning.
  if (!(t_out > 0)) return std::nullopt;
  double t_in = 0;
  for (auto& a : net.arms) {
    // The temperature must be replaced before the density and enthalpy are worked out from it. An
    // arm with zero flow keeps its own temperature.
    if (a.m < 0) a.t = t_out;
    a.p = kP;
    a.rho = kP / (kGas * a.t);
    a.visc = kVisc;
    a.cp = kCp;
    a.k = kK;
    a.h = kCp * a.t;
    // An arm without area gets zero velocity, which avoids a division by zero; ho then equals h.
    const double v = a.area > 0 ? std::abs(a.m) / (a.rho * a.area) : 0;
    a.ho = a.h + v * v / 2;
    net.contact_area += a.area;
    if (a.m > 0) t_in += a.m * a.t;
  }
  // The mean of the flow-weighted inlet temperature and the outlet temperature: 310 K and 320 K
  // give 315 K.
  net.ave_wall_temp = in_flow > 0 ? (t_in / in_flow + t_out) / 2 : t_out;
  return net;
}

// Derives a repeatable count from the geometry: the first four hex digits of the hash add 0 to
// 65535 to 10000. A hash starting with "00ff" gives 10255.
std::int64_t StandinModel::CellCount() const {
  const std::string h = HashText(GeometryText(doc_));
  return 10000 + static_cast<std::int64_t>(std::stoull(h.substr(0, 4), nullptr, 16));
}

// Picks out the sections that count as geometry, so edits to goals, variables or solver settings
// leave the text and its hash alone. A missing section gives the same result as an empty array.
Json GeometryJson(const Json& doc) {
  Json g = Json::object();
  g["dimensions"] = doc.value("dimensions", Json::array());
  g["designTable"] = doc.value("designTable", Json::array());
  return g;
}

std::string GeometryText(const Json& doc) { return platform::DumpJson(GeometryJson(doc)); }

// Mixes in one byte at a time, in order, with the product wrapping at 64 bits. Reading the bytes
// as unsigned keeps values from 0x80 up from being sign-extended.
std::string HashText(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen digits and the terminator. The zero padding keeps the length fixed, so the leading
  // digits that CellCount takes always stand for the same bits.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace standin
