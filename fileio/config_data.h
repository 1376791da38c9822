// The solver's configuration record: 320 doubles and 100 int32 values at fixed
// positions, with the calculation settings derived from them, and a typed view over it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// Anything that can say how many bytes of data it holds.
class IMemoryCapacityEstimatable {
 public:
  virtual ~IMemoryCapacityEstimatable() = default;
  virtual std::uint64_t EstimateCapacity() const = 0;
};

namespace PRE {

/// One solver configuration: the two flat arrays and the records derived from them.
class CConfigData : public IMemoryCapacityEstimatable {
 public:
  static constexpr std::size_t kDoubleCount = 320;
  static constexpr std::size_t kIntCount = 100;

  /// Calculation settings; the members are opaque solver settings named by their position.
  class CalculationSettings {
   public:
    virtual ~CalculationSettings() = default;
    /// Copies all 49 members.
    virtual void CopyFrom(const CalculationSettings& other) { *this = other; }

    std::int32_t s01 = 0;
    bool s02 = false, s03 = false, s04 = false, s05 = false, s06 = false, s07 = false;
    std::int32_t s08 = 1, s09 = 0;
    bool s10 = false, s11 = true, s12 = false, s13 = false;
    std::int32_t s14 = 0, s15 = 0;
    bool s16 = false, s17 = false, s18 = false, s19 = false, s20 = false, s21 = false, s22 = false;
    std::int32_t s23 = 0;
    bool s24 = false;
    std::int32_t s25 = -1, s26 = 0;
    bool s27 = false, s28 = false;
    std::int32_t s29 = 0, s30 = 0;
    bool s31 = false, s32 = false;
    double s33 = -1.0;
    bool s34 = false, s35 = false, s36 = true;
    std::int32_t s37 = 0, s38 = 8, s39 = 0, s40 = 6, s41 = 2, s42 = 1, s43 = 0, s44 = 0, s45 = 0;
    std::uint64_t s46 = 0;
    bool s47 = false, s48 = false, s49 = false;
  };

  /// Support settings: one value, -1 when new.
  class SupportConfigSettings {
   public:
    virtual ~SupportConfigSettings() = default;
    std::int32_t value = -1;
  };

  CConfigData();
  ~CConfigData() override = default;
  CConfigData(const CConfigData& other);
  CConfigData& operator=(const CConfigData& other);

  /// 208 + 8 per double + 4 per int: 3168 for the standard sizes.
  std::uint64_t EstimateCapacity() const override;
  /// Derives the calculation settings from the arrays (and truncates d[119], d[100], d[101], d[103]).
  virtual void UpdateCalculationSettings();

  CalculationSettings& calculation() { return *m_calculation; }
  const CalculationSettings& calculation() const { return *m_calculation; }
  SupportConfigSettings& support() { return *m_support; }

 private:
  std::unique_ptr<CalculationSettings> m_calculation;
  std::unique_ptr<SupportConfigSettings> m_support;

 public:
  std::vector<double> doubles;
  std::vector<std::int32_t> ints;
};

/// A view over a configuration; it always sees the arrays' current storage and
/// must not outlive the record.
class CConfig {
 public:
  explicit CConfig(CConfigData& data) : m_data(data), m_ints(data.ints), m_doubles(data.doubles) {}
  virtual ~CConfig() = default;
  /// Sets calculation setting 19.
  virtual void SetCalculationFlag(bool flag) { m_data.calculation().s19 = flag; }
  /// Sets calculation setting 37.
  virtual void SetCalculationValue(std::int32_t value) { m_data.calculation().s37 = value; }

  double d(std::size_t i) const { return m_doubles.at(i); }
  std::int32_t n(std::size_t i) const { return m_ints.at(i); }

 private:
  CConfigData& m_data;
  const std::vector<std::int32_t>& m_ints;
  const std::vector<double>& m_doubles;
};

/// The view through which the dynamic calculation settings read solver arrays.
class CObsoleteConfig : public CConfig {
 public:
  using CConfig::CConfig;
};

/// Truncation toward zero to int32; NaN gives 0 and values beyond the range saturate,
/// so a damaged file cannot drive the conversion out of its defined range.
std::int32_t TruncToInt32(double value);

}  // namespace PRE
