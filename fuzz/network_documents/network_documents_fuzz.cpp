// Builds a network line from the input (a text line of model texts, then samples as groups of
// five doubles: L, x, y, radius, radius slope), writes its connectivity, geometric data, visual
// elements and centre-line documents and its elements document, and reads every one back: each
// XML document must parse with one document element, the JSON must parse and hold one line.
// Malformed samples may be refused with the library's error, never with anything else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "fuzz/fuzz_support.h"
#include "panels/network1d/centerline_files.h"
#include "panels/network1d/connectivity.h"
#include "panels/network1d/elements_document.h"
#include "panels/network1d/geometric_data.h"
#include "panels/network1d/network_building.h"
#include "panels/network1d/segmentation.h"

using fuzz_support::Check;
namespace yk = cad_abstraction::yk;

namespace {

void CheckXml(const std::string& text) {
  pugi::xml_document doc;
  Check(static_cast<bool>(doc.load_string(text.c_str())));
  Check(!doc.document_element().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string texts = input.substr(0, line_end);
  const std::string rest = line_end == std::string::npos ? std::string() : input.substr(line_end + 1);

  std::vector<cad_abstraction::Sample> samples;
  for (std::size_t at = 0; at + 5 * sizeof(double) <= rest.size() && samples.size() < 64; at += 5 * sizeof(double)) {
    double v[5];
    std::memcpy(v, rest.data() + at, sizeof v);
    cad_abstraction::SegmentCoord coord;
    coord.Value = {v[1], v[2], 0};
    coord.FirstDer = {1, 0, 0};
    samples.emplace_back(v[0], coord, cad_abstraction::CrossSection{v[3], v[4], true});
  }
  const cad_abstraction::Tolerances level{0.05, 0.05, 2.5, 0.1, 2.5, 0.785, 0.1745};
  yk::EntityLines lines;
  try {
    auto line = yk::QualifyLineEntities(
        yk::SplitSamplesIntoEntities(yk::LinearizeRadius(std::move(samples)), level), level);
    int node = 0, component = 0;
    for (auto& e : line) {
      if (yk::downcast<yk::Node>(e)) {
        e->SetId(++node);
      } else {
        e->SetId(++component);
      }
    }
    lines.push_back(std::move(line));
  } catch (const cad_abstraction::error&) {
    return 0;  // a sample the network refuses (a NaN position, a zero diameter)
  }
  yk::JunctionMap junctions;
  yk::Entities entities(yk::EntityLines(lines), yk::JunctionMap{});

  std::ostringstream connectivity, geometry, visu, centerline;
  yk::WriteConnectivityDocument(connectivity, lines, junctions);
  yk::ExportHeader info{"1.0", texts, texts, texts, lines, junctions};
  yk::WriteGeometricDataDocument(geometry, info);
  yk::WriteVisuElementsDocument(visu, lines, junctions);
  yk::WriteCenterlineDocument(centerline, lines);
  for (const auto* text : {&connectivity, &geometry, &visu, &centerline}) CheckXml(text->str());

  std::string json;
  try {
    json = one_dim_elements::make_document_text(entities, {});
  } catch (const cad_abstraction::error&) {
    return 0;  // a component beside a non-node: refused, not written
  }
  Check(json.find('\n') == std::string::npos);
  Check(nlohmann::json::accept(json));
  return 0;
}
