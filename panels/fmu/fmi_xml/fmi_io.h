// Reader and writer of FMI 2.0 model descriptions on pugixml documents. The reader is lenient:
// it takes what it recognises and gives every absent or unreadable attribute its default; the
// writer writes what the tree holds in the schema's order, leaving out default values.
#pragma once

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "panels/fmu/fmi_xml/fmi_model.h"

namespace fmi_xml {

/// Fills the model from the root element; an empty node leaves it as built.
void read(const std::shared_ptr<fmiModelDescription_t>& model, pugi::xml_node node);
/// Appends the root's children and attributes to the element; an empty node does nothing.
void write(const std::shared_ptr<fmiModelDescription_t>& model, pugi::xml_node node);

/// A pugixml writer that collects the saved bytes.
struct xml_string_writer : pugi::xml_writer {
  std::string result;
  void write(const void* data, size_t size) override;
};

/// What parsing a model description file found.
struct LoadResult {
  std::shared_ptr<fmiModelDescription_t> model;  ///< never empty
  bool complete = false;   ///< the document parsed to its end without error
  std::string error;       ///< the parser's description when it did not
};

/// Parses the bytes (the encoding the document declares is honoured; a byte-order mark is
/// skipped), reads the first top-level "fmiModelDescription" and its "ModelPath" child.
LoadResult parse_model_description(const void* data, std::size_t size);

/// The document text: declaration, tab indentation, UTF-8.
std::string model_description_text(const std::shared_ptr<fmiModelDescription_t>& model);

}  // namespace fmi_xml
