// The body of the response-surface model file: polynomial section, kriging section, design values of the
// runs and bounds. Every line ends in CR LF (the writer's line end); numbers keep their columns.
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/text.h"
#include "numerics/design_space.h"
#include "numerics/function.h"
#include "numerics/model_builder.h"
#include "numerics/model_file.h"
#include "numerics/text_writer.h"
#include "numerics/zor_log.h"

namespace ZOR {

namespace {

// A run's design value in its 20-character column: ten decimals where they give the value back,
// else as many more as give it back exactly and fit the column (kriging models interpolate
// through these points, so a rounded point moves every value of the model).
std::string designValueText(double value) {
  std::string text = formatFixedColumn(value, 20, 10);
  for (int decimals = 11; decimals <= 20; ++decimals) {
    double back = 0;
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) break;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + text.size(), back);
    if (error == std::errc() && back == value) break;
    const std::string more = formatFixedColumn(value, 20, decimals);
    if (more == text) break;  // the column holds no more decimals
    text = more;
  }
  return text;
}

// Writes one model section: heading, count, names, then one block per response of that kind.
void writeSection(ZORWriter& writer, const char* heading, const std::vector<int>& responses,
                  DesignSpace& space, const std::vector<std::unique_ptr<ModelRecord>>& records,
                  const std::vector<std::string>& padded, bool emptyLineAfterNames) {
  writer.writeText(heading);
  writer.writeNewlines(2);
  writer.writeLong(static_cast<long>(responses.size()));
  writer.writeNewlines(1);
  for (int i : responses) {
    writer.writeText(space.getResponseName(i));
    writer.writeNewlines(1);
  }
  if (emptyLineAfterNames) writer.writeNewlines(1);
  for (int i : responses) {
    writer.writeText("Response " + space.getResponseName(i));
    writer.writeNewlines(2);
    records[i]->model->write(writer, padded);
  }
}

}  // namespace

void BasicCMO::exportModelsToViewer(const std::wstring& fileName) {
  zorPrint(512, "BasicCMO: exporting models to viewer\n");
  if (!designSpace_) {
    ZORWriteException error(4);
    error.setMessage("No design space is attached: the model file %s is not written. \n",
                     platform::ToUtf8(fileName).c_str());
    throw error;
  }
  DesignSpace& space = *designSpace_;
  const int n = space.designParameterCount();
  std::vector<std::string> padded;
  for (int j = 0; j < n; ++j) padded.push_back(padModelName(space.getDesignParameterName(j)));

  // A response stands in the section of its flag; a record without a model (a failed build) stands in
  // neither, so the counts always match the blocks that follow.
  std::vector<int> polynomials, krigings;
  for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
    if (!records_[i]->model) continue;
    if (polynomialFlag_[i]) {
      polynomials.push_back(i);
    } else if (krigingFlag_[i]) {
      krigings.push_back(i);
    }
  }

  ZORWriter writer(fileName, 0);
  writeSection(writer, "Polynomial Models:", polynomials, space, records_, padded, true);
  writeSection(writer, "Kriging Models:", krigings, space, records_, padded, false);
  writer.writeNewlines(1);

  writer.writeText("Design values:");
  writer.writeNewlines(1);
  for (int j = 0; j < n; ++j) {
    writer.writeText(space.getDesignParameterName(j));
    writer.writeText(";");
  }
  writer.writeNewlines(1);
  for (const auto& design : space.runDesigns()) {
    for (int j = 0; j < n; ++j) {
      writer.writeText(designValueText(j < static_cast<int>(design.size()) ? design[j] : 0.0));
    }
    writer.writeNewlines(1);
  }
  writer.writeNewlines(1);

  writer.writeText("Bounds");
  writer.writeNewlines(1);
  const auto& parameters = space.designParameters();
  for (const auto& p : parameters) {
    writer.writeText(p.name);
    writer.writeText(";");
    writer.writeText(formatFixedColumn(p.lower, 14, 7));
    writer.writeText(";");
    writer.writeText(formatFixedColumn(p.upper, 14, 7));
    writer.writeNewlines(1);
  }
}

}  // namespace ZOR
