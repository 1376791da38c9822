// The experiment XML ("VeyExperiment") of a study's flow results: per arm the solved data points
// of every scenario, the component's average wall temperatures, the contact area and the names of
// the generating product and the project.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "study/rsm/results_xml.h"

/// One XML element: attributes and text are kept escaped.
class Tag {
 public:
  explicit Tag(std::string name) : name_(std::move(name)) {}
  /// Appends an attribute; the value is escaped (& < > and both quotes).
  void AddAttribute(const std::string& name, const std::string& value);
  /// Appends an attribute holding the number as "%.17g" writes it.
  void AddNumberAttribute(const std::string& name, double value);
  /// Sets the element's text to the number.
  void SetNumberText(double value);
  void AddChild(std::shared_ptr<Tag> child) { children_.push_back(std::move(child)); }
  /// Writes the element on its own line (CR LF first) with depth tabs of indent, then its subtree.
  void Write(std::ostream& out, int depth) const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::shared_ptr<Tag>> children_;
  std::string text_;
};

/// A new element.
std::shared_ptr<Tag> MakeTag(const std::string& name);

/// & < > " ' replaced by their entities, so the text is safe in content and in attributes.
std::string EscapeXml(const std::string& text);

/// The number as "%.17g" writes it ("nan", "inf", "-inf" for the special values).
std::string NumberText(double value);

/// The flow results of several scenarios, collected arm by arm.
class ExperimentData {
 public:
  void SetProject(const std::wstring& project) { project_ = project; }
  void SetGenerator(const std::wstring& name, const std::wstring& version) {
    generatorName_ = name;
    generatorVersion_ = version;
  }
  /// Appends the scenario's data point to each of its arms, keeps its contact area and appends its
  /// average wall temperature. A null scenario is ignored.
  void AddRun(const boost::shared_ptr<MorVANT::Data>& run);
  /// True with at least two arms that all hold the same number of data points.
  bool IsComplete() const;

  std::map<boost::shared_ptr<MorVANT::Arm>, std::vector<boost::shared_ptr<MorVANT::DataPoint>>,
           MorVANT::ArmKeyLess>
      arms;
  std::wstring project_, generatorName_, generatorVersion_;
  double ContactArea = 0;
  std::vector<double> AveWallTemps;
};

/// Writes the whole document (declaration, then the tree with CR LF line ends).
void WriteExperimentXml(const ExperimentData& data, std::ostream& out);
