// Variations: the rule that gives a numeric study parameter its values across the scenarios
// of a study (a constant, an explicit list, regular ranges, the external engine's range),
// their validation, equality, copies, saved keys and the lazily generated, shared values.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

class CEditParamFlyoutDlg;
class CParameter;
class CParametricStudyDlg;
class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;

/// Kind number of a variation, shared with the study panel.
enum VaristadVariationType : int {
  vtDiscrete = 0,
  vtMinMaxStep = 1,
  vtMinMaxN = 2,
  vtStepOut = 3,
  vtMinMax = 4,
  vtConst = 5,
  vtVANTORMinMax = 6,
};

/// The most values one variation may give. Settings that would give more are refused by the
/// validators, by loading and by the discrete list's setter, and generate no values at all.
inline constexpr int kMaxVariationValues = 100000;

/// Relative tolerance of the min/max/step end point (ten times the spacing of doubles at 1).
inline constexpr double kMinMaxStepTolerance = 2.220446049250313e-15;

/// b - a > max(|a|, |b|, 1) * tolerance.
bool IsDefinitelyLess(double a, double b, double tolerance);

/// Base of the seven kinds: a cache of the values last generated and its generated flag.
class CVariation {
 public:
  /// A new variation of the same kind and settings (the cache is not copied).
  virtual boost::shared_ptr<CVariation> Clone() const = 0;
  virtual ~CVariation() = default;
  virtual VaristadVariationType GetKind() const = 0;
  /// A new flyout of the kind for the dialog and parameter; throws boost::bad_weak_ptr when
  /// this variation is not held by a shared pointer. The caller owns the result.
  virtual CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                                boost::shared_ptr<CParameter> parameter) = 0;
  /// The kind's rule; message receives the rule's text on failure and some notices.
  virtual bool Validate(CZNQString& message) const = 0;
  /// Writes "Class" and the kind's keys; always true.
  virtual bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;
  /// Same class and equal settings (reals by ==); the cache takes no part.
  virtual bool IsEqual(boost::shared_ptr<CVariation> other) const = 0;
  /// Empties values (detaching shared storage), then appends the kind's values.
  virtual void GenerateValues(znq_shared_array<double>& values) const = 0;

  /// The values, generated at most once between two changes; the array shares the cache.
  const znq_shared_array<double>& GetValues();
  /// Marks the cache stale; the next GetValues regenerates.
  void Invalidate() { m_generated = false; }

 private:
  znq_shared_array<double> m_values;
  bool m_generated = false;
};

/// One value.
class CVariationConst : public CVariation, public boost::enable_shared_from_this<CVariationConst> {
 public:
  explicit CVariationConst(double value) : m_value(value) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtConst; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString&) const override { return true; }
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetValue(double& value) const { value = m_value; }
  /// Always true.
  bool SetValue(double value);

 private:
  double m_value;
};

/// An explicit, non-empty list of values, run in its stored order.
class CVariationDiscrete : public CVariation, public boost::enable_shared_from_this<CVariationDiscrete> {
 public:
  /// The list shares the given array's storage.
  explicit CVariationDiscrete(const znq_shared_array<double>& values) : m_list(values) {}
  explicit CVariationDiscrete(double value) : m_list{value} {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtDiscrete; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString&) const override { return true; }
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  /// False for an empty list or one longer than kMaxVariationValues; else the list shares values.
  bool SetValues(const znq_shared_array<double>& values);

 private:
  znq_shared_array<double> m_list;
};

/// The two ends of a range.
class CVariationMinMax : public CVariation, public boost::enable_shared_from_this<CVariationMinMax> {
 public:
  CVariationMinMax(double min, double max) : m_min(min), m_max(max) {}
  explicit CVariationMinMax(double x) : m_min(x), m_max(x) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtMinMax; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString& message) const override;
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetSettings(double& min, double& max) const;
  bool SetSettings(double min, double max, CZNQString& message);

 private:
  double m_min, m_max;
};

/// N values evenly spaced from min to max.
class CVariationMinMaxN : public CVariation, public boost::enable_shared_from_this<CVariationMinMaxN> {
 public:
  CVariationMinMaxN(double min, double max, int n) : m_min(min), m_max(max), m_n(n) {}
  explicit CVariationMinMaxN(double x) : m_min(x), m_max(x), m_n(1) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtMinMaxN; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString& message) const override;
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetSettings(double& min, double& max, int& n) const;
  bool SetSettings(double min, double max, int n, CZNQString& message);

 private:
  double m_min, m_max;
  int m_n;
};

/// min, min + step, ... up to max, which ends the list itself.
class CVariationMinMaxStep : public CVariation, public boost::enable_shared_from_this<CVariationMinMaxStep> {
 public:
  CVariationMinMaxStep(double min, double max, double step) : m_min(min), m_max(max), m_step(step) {}
  explicit CVariationMinMaxStep(double x) : m_min(x), m_max(x), m_step(0) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtMinMaxStep; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString& message) const override;
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetSettings(double& min, double& max, double& step) const;
  bool SetSettings(double min, double max, double step, CZNQString& message);

 private:
  double m_min, m_max, m_step;
};

/// Nm steps below and Np steps above a centre value.
class CVariationStepOut : public CVariation, public boost::enable_shared_from_this<CVariationStepOut> {
 public:
  CVariationStepOut(double value, double step, int nm, int np)
      : m_value(value), m_step(step), m_nm(nm), m_np(np) {}
  explicit CVariationStepOut(double x) : m_value(x), m_step(0), m_nm(0), m_np(0) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtStepOut; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString& message) const override;
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetSettings(double& value, int& nm, int& np, double& step) const;
  bool SetSettings(double value, int nm, int np, double step, CZNQString& message);

 private:
  double m_value, m_step;
  int m_nm, m_np;
};

/// The range handed to the external optimisation engine; its "values" are its four settings.
class CVariationVANTORMinMax : public CVariation,
                               public boost::enable_shared_from_this<CVariationVANTORMinMax> {
 public:
  CVariationVANTORMinMax(double min, double max, double baseline, int resolution)
      : m_min(min), m_max(max), m_baseline(baseline), m_resolution(resolution) {}
  explicit CVariationVANTORMinMax(double x) : m_min(x), m_max(x), m_baseline(x), m_resolution(101) {}
  boost::shared_ptr<CVariation> Clone() const override;
  VaristadVariationType GetKind() const override { return vtVANTORMinMax; }
  CEditParamFlyoutDlg* CreateEditFlyout(CParametricStudyDlg* dialog,
                                        boost::shared_ptr<CParameter> p) override;
  bool Validate(CZNQString& message) const override;
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const override;
  bool IsEqual(boost::shared_ptr<CVariation> other) const override;
  void GenerateValues(znq_shared_array<double>& values) const override;
  void GetSettings(double& min, double& max, double& baseline, int& resolution) const;
  bool SetSettings(double min, double max, double baseline, int resolution, CZNQString& message);

 private:
  double m_min, m_max, m_baseline;
  int m_resolution;
};

/// The kind's default variation around x; kinds other than 0-4 and 6 give a constant.
boost::shared_ptr<CVariation> MakeVariation(VaristadVariationType kind, double x);

/// Reads a saved variation; empty on a missing or malformed key, an unknown class or
/// settings the kind's acceptance test refuses (including more than kMaxVariationValues values).
boost::shared_ptr<CVariation> LoadVariation(CStudyLoader& loader, const CZNQProjectSettings& node);

/// The validators; each leaves its text in message when it refuses (and some notices).
bool ValidateMinMaxN(double min, double max, int n, CZNQString& message);
bool ValidateMinMaxStep(double min, double max, double step, CZNQString& message);
bool ValidateStepOut(double value, int nm, int np, double step, CZNQString& message);
bool ValidateMinMax(double min, double max, CZNQString& message);
bool ValidateVANTORRange(double min, double max, double baseline, int resolution, CZNQString& message);
