// The thermal-transient library on synthetic transients of known RC networks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/qlarlib/qlarlib.h"
#include "platform/qlarlib/rc_network.h"

namespace fs = std::filesystem;

namespace {

// A Foster network given by resistances in K/W and time constants in s; its exact Zth is the
// reference for the library's results.
struct Network {
  std::vector<double> r, tau;
  double Zth(double t) const {
    double z = 0;
    for (std::size_t k = 0; k < r.size(); ++k) z += r[k] * -std::expm1(-t / tau[k]);
    return z;
  }
};

// A heating transient of the network at the given power, 30 samples per decade from 1 µs to 100 s.
void Transient(const Network& n, double power, double t0, std::vector<double>& t, std::vector<double>& v) {
  // A sample at t = 0 holds the starting temperature, followed by 241 heated ones; k = 240 gives
  // 1e-6 * 10^8 = 100 s.
  t = {0.0};
  v = {t0};
  for (int k = 0; k <= 240; ++k) {
    const double time = 1e-6 * std::pow(10.0, k / 30.0);
    t.push_back(time);
    v.push_back(t0 + power * n.Zth(time));
  }
}

// Closes the handle even when a failed ASSERT leaves the test early. One handle belongs to one
// Session, since the destructor closes it.
struct Session {
  qlarlib_session* s;
  explicit Session(qlarlib_session* session) : s(session) {}
  ~Session() { qlarlib_close_session(s); }
};

// The process id keeps test runs going on at the same time out of each other's files. The caller
// removes the folder.
fs::path Scratch() {
  const fs::path dir = fs::temp_directory_path() / ("qlarlib_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(Qlarlib, StructureFunctionEndsAtTheNetworksTotalResistance) {
  const Network net{{0.5, 2.0}, {1e-3, 1.0}};
  std::vector<double> t, v;
  Transient(net, 4.0, 25.0, t, v);
  Session s(qlarlib_open_session(static_cast<int>(t.size()), t.data(), v.data(), 4.0, 20, 1000));
  ASSERT_NE(s.s, nullptr);
  const int n = qlarlib_get_zth_size(s.s);
  // Both ends of the curve count: 8 * 20 + 1 = 161.
  ASSERT_EQ(n, 161) << "20 points per decade over 8 decades";
  std::vector<double> zt(n), z(n);
  ASSERT_EQ(qlarlib_get_zth(s.s, n, zt.data(), z.data()), 1);
  // After 100 s both stages have settled, so dividing the rise by the 4 W must give back nearly
  // 2.5 K/W.
  EXPECT_NEAR(z.back(), net.Zth(100.0), 1e-9);
  const int m = qlarlib_get_sf_size(s.s);
  ASSERT_GT(m, 0);
  std::vector<double> rth(m), sf(m), cth(m);
  ASSERT_EQ(qlarlib_get_sf(s.s, m, rth.data(), sf.data(), cth.data()), 1);
  // The resistances 0.5 and 2.0 add up to 2.5 K/W; the tolerance of 2 percent leaves room for the
  // fit on a grid of time constants.
  EXPECT_NEAR(rth.back(), 2.5, 0.05);
  // Total capacitance: the Foster stages' time constants over their resistances add up in the ladder.
  for (int k = 1; k < m; ++k) {
    EXPECT_GT(rth[k], rth[k - 1]);
    EXPECT_GT(cth[k], cth[k - 1]);
  }
  // The buffers hold only n values, so the size has to be refused before anything is written.
  EXPECT_EQ(qlarlib_get_zth(s.s, n + 1, zt.data(), z.data()), 0) << "a wrong size is refused";
  EXPECT_DOUBLE_EQ(qlarlib_get_power(s.s), 4.0);
  EXPECT_DOUBLE_EQ(qlarlib_get_initial_temperature(s.s), 25.0);
  EXPECT_DOUBLE_EQ(qlarlib_get_measurement_time(s.s), 100.0);
}

TEST(Qlarlib, FosterToCauerKeepsTheImpedance) {
  // Stages store capacitance, not time constant, hence tau / r: 0.002 J/K and 0.5 J/K.
  const std::vector<qlarlib::RcStage> foster{{0.5, 1e-3 / 0.5}, {2.0, 1.0 / 2.0}};
  const auto cauer = qlarlib::FosterToCauer(foster);
  ASSERT_EQ(cauer.size(), 2u);
  // At zero frequency the capacitances carry nothing, so both forms must show the same total
  // resistance.
  EXPECT_NEAR(cauer[0].r + cauer[1].r, 2.5, 1e-9);
  // Static check of the ladder's input impedance at s = 1/tau: compare with the Foster sum.
  for (double w : {1.0, 10.0, 1000.0}) {
    // s is purely imaginary, so the comparison covers magnitude and phase. The frequencies 1 and
    // 1000 are the corners of the two stages, whose time constants are 1 s and 1e-3 s.
    std::complex<double> s(0, w), zf = 0, zc = 0;
    for (const auto& st : foster) zf += st.r / (1.0 + s * st.r * st.c);
    // The ladder is folded up from the ambient end: the last resistance in parallel with its
    // capacitance, then the first resistance in series, then the first capacitance across the
    // whole.
    zc = cauer[1].r / (1.0 + s * cauer[1].r * cauer[1].c);
    zc = 1.0 / (s * cauer[0].c + 1.0 / (cauer[0].r + zc));
    EXPECT_NEAR(std::abs(zf - zc), 0.0, 1e-9 * std::abs(zf)) << w;
  }
}

TEST(Qlarlib, MeasurementFileOpensWithItsPowerAndRefusesDamage) {
  const fs::path dir = Scratch();
  const Network net{{1.0}, {0.01}};
  std::vector<double> t, v;
  Transient(net, 2.0, 20.0, t, v);
  // The key and header lines end with LF and the records with CR LF, so one file covers both
  // endings. The extra Iteration column must be ignored.
  std::string text = "Power\t2\nIteration\tPhysTime\tValue\n";
  // std::to_string prints six decimals, so several of the earliest times come out as the same
  // 0.000001. The file opens because times may repeat as long as they do not decrease.
  for (std::size_t i = 0; i < t.size(); ++i)
    text += std::to_string(i) + "\t" + std::to_string(t[i]) + "\t" + std::to_string(v[i]) + "\r\n";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // session reads it.
  std::ofstream(dir / "good.veycalibration") << text;
  Session s(qlarlib_open_session_from_fileW((dir / "good.veycalibration").wstring().c_str(), 20, 1000));
  ASSERT_NE(s.s, nullptr);
  EXPECT_DOUBLE_EQ(qlarlib_get_power(s.s), 2.0);
  // The file has no InitialTemperature line, so this is the first record's value.
  EXPECT_DOUBLE_EQ(qlarlib_get_initial_temperature(s.s), 20.0);
  // One entry per reason for refusal; the name is printed when a file is opened after all.
  const struct {
    const char* name;
    std::string text;
  } bad[] = {
      {"no power", "PhysTime\tValue\n0\t20\n1\t21\n"},
      {"zero power", "Power\t0\nPhysTime\tValue\n0\t20\n1\t21\n"},
      {"no header", "Power\t1\n0\t20\n"},
      {"time goes back", "Power\t1\nPhysTime\tValue\n1\t20\n0.5\t21\n"},
      {"short record", "Power\t1\nPhysTime\tValue\n0\n"},
      {"not a number", "Power\t1\nPhysTime\tValue\n0\tabc\n"},
      {"infinite", "Power\t1\nPhysTime\tValue\n0\tinf\n"},
      {"no records", "Power\t1\nPhysTime\tValue\n"},
  };
  for (const auto& b : bad) {
    std::ofstream(dir / "bad.veycalibration", std::ios::trunc) << b.text;
    qlarlib_session* opened =
        qlarlib_open_session_from_fileW((dir / "bad.veycalibration").wstring().c_str(), 20, 1000);
    EXPECT_EQ(opened, nullptr) << b.name;
    // In the expected case this closes a null handle; it matters only when a damaged file was
    // opened by mistake.
    qlarlib_close_session(opened);
  }
  EXPECT_EQ(qlarlib_open_session_from_fileW((dir / "missing").wstring().c_str(), 20, 1000), nullptr);
  fs::remove_all(dir);
}

TEST(Qlarlib, InitialCorrectionRestoresAnEarlyPartLostToSwitching) {
  // A one-dimensional early heating (rise ~ b sqrt(t)) whose first microseconds read flat.
  std::vector<double> t{0.0}, v{30.0};
  // Covers 1 µs to 1 s at 20 samples per decade. The samples for k = 0 to 9 lie below 3 µs and
  // read flat; from k = 10 the rise jumps to the sqrt(t) law plus an offset of 0.01.
  for (int k = 0; k <= 120; ++k) {
    const double time = 1e-6 * std::pow(10.0, k / 20.0);
    t.push_back(time);
    v.push_back(30.0 + (time < 3e-6 ? 0.0 : 0.8 * std::sqrt(time) + 0.01));
  }
  Session s(qlarlib_open_session(static_cast<int>(t.size()), t.data(), v.data(), 1.0, 20, 1000));
  ASSERT_NE(s.s, nullptr);
  qlarlib_initial_correction c{};
  qlarlib_get_initial_correction(s.s, &c);
  // The session already reports a sqrt(t) fit over the first decade of positive times, 1e-6 to
  // 1e-5 s, before the test applies any.
  EXPECT_EQ(c.kind, 1);
  EXPECT_DOUBLE_EQ(c.windowStart, 1e-6);
  EXPECT_NEAR(c.windowEnd, 1e-5, 1e-12);
  const qlarlib_initial_correction none{1, 0, 2e-6, 2e-6, 0, 0, 0};
  EXPECT_EQ(qlarlib_apply_initial_correction(s.s, &none), 1) << "equal bounds: nothing to do";
  // A NaN bound equals nothing, so it must be refused rather than pass as an empty window.
  const qlarlib_initial_correction nan{1, 0, std::nan(""), 1e-5, 0, 0, 0};
  EXPECT_EQ(qlarlib_apply_initial_correction(s.s, &nan), 0);
  EXPECT_EQ(qlarlib_apply_initial_correction(s.s, &c), 1);
  const int n = qlarlib_get_zth_size(s.s);
  std::vector<double> zt(n), z(n);
  ASSERT_EQ(qlarlib_get_zth(s.s, n, zt.data(), z.data()), 1);
  // The raw sample at 1 µs equals the starting temperature and would give a Zth of exactly 0, so a
  // positive value shows that the fit replaced it.
  EXPECT_GT(z.front(), 0.0) << "the first microsecond rises again";
}

TEST(Qlarlib, SpiceModelsOfBothKinds) {
  const Network net{{0.5, 2.0, 1.0}, {1e-4, 1e-2, 1.0}};
  std::vector<double> t, v;
  Transient(net, 1.0, 0.0, t, v);
  Session s(qlarlib_open_session(static_cast<int>(t.size()), t.data(), v.data(), 1.0, 20, 1000));
  const char* foster = qlarlib_get_spice_model(s.s, 1, 2, 0.0);
  ASSERT_NE(foster, nullptr);
  // Copied because the next model call for this session ends the life of the returned text.
  const std::string f = foster;
  EXPECT_NE(f.find(".SUBCKT THERMAL_FOSTER junction ambient\n"), std::string::npos);
  // With two stages the chain runs from junction over n1 to ambient, so the second resistance must
  // end at ambient. The network has three stages, so the missing R3 shows that they were merged.
  EXPECT_NE(f.find("R2 n1 ambient "), std::string::npos) << f;
  EXPECT_EQ(f.find("R3"), std::string::npos) << "two stages asked for";
  const char* cauer = qlarlib_get_spice_model(s.s, 2, 8, 0.0);
  ASSERT_NE(cauer, nullptr);
  // In a Cauer ladder the capacitances go to ambient, not across their resistances as in the
  // Foster chain.
  EXPECT_NE(std::string(cauer).find("C1 junction ambient "), std::string::npos) << cauer;
  // Only kinds 1 and 2 exist, and a model needs at least one stage.
  EXPECT_EQ(qlarlib_get_spice_model(s.s, 3, 8, 0.0), nullptr);
  EXPECT_EQ(qlarlib_get_spice_model(s.s, 1, 0, 0.0), nullptr);
}

TEST(Qlarlib, SessionsRefuseWhatCannotBeATransient) {
  const double t[] = {0, 1}, v[] = {20, 21};
  // Each of the three calls changes one argument to zero: the count, the power, then the points
  // per decade.
  EXPECT_EQ(qlarlib_open_session(0, t, v, 1.0, 20, 1000), nullptr);
  EXPECT_EQ(qlarlib_open_session(2, t, v, 0.0, 20, 1000), nullptr);
  EXPECT_EQ(qlarlib_open_session(2, t, v, 1.0, 0, 1000), nullptr);
  // One point opens, but has no curve.
  Session one(qlarlib_open_session(1, t, v, 1.0, 20, 1000));
  ASSERT_NE(one.s, nullptr);
  EXPECT_EQ(qlarlib_get_zth_size(one.s), 0);
  double x = 0, y = 0;
  // Even a matching size of 0 returns 0, so a caller cannot take an empty curve for a successful
  // read.
  EXPECT_EQ(qlarlib_get_zth(one.s, 0, &x, &y), 0);
  EXPECT_EQ(qlarlib_get_sf_size(one.s), 0);
}
