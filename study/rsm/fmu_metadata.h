// The characterisation metadata of an exported component ("metadata.xml" of the FMU): the kind of
// characterisation, the working fluid, the reference arm and its pressure, every other arm with
// its area, inputs and outputs, the net-heat-flow outputs and the arms' topological identifiers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "study/rsm/fmu_host.h"
#include "study/rsm/fmu_records.h"

namespace fmu {

struct MetadataVariable {
  double minimum = 0, maximum = 0;
  int kind = 0;
  std::uint64_t valueReference = 0;
};

struct MetadataOutput {
  int kind = 0;
  std::uint64_t valueReference = 0;
};

struct MetadataArm {
  std::wstring name;
  double area = 0;
  std::vector<std::array<unsigned char, 16>> uuids;
  bool pressureIsVariable = false;
  double referenceValue = 0;
  MetadataVariable referenceVariable;
};

struct MetadataOtherArm {
  std::vector<MetadataVariable> inputs;
  std::vector<MetadataOutput> outputs;
  MetadataArm arm;
};

/// The record behind "metadata.xml"; the study controller sets the model name, the generator
/// texts and the project, FillCharacterisationMetadata the rest.
struct CharacterisationMetadata {
  std::wstring modelName;
  bool scalable = false;
  std::uint64_t numberOfArms = 0;
  std::wstring workingFluid;
  int characterisationType = 0;  ///< 0 hydraulic, 1 thermal
  std::wstring generatorName, generatorVersion, generatorProject;
  MetadataArm referenceArm;
  std::vector<MetadataOtherArm> otherArms;
  std::vector<MetadataOutput> outputs;
};

/// Completes metadata from the model (value references already assigned), the host and the
/// arm-area function. Throws on a UUID text that is not a UUID and on an empty area function.
void FillCharacterisationMetadata(const HostProject* host, const ModelInfo& model,
                                  CharacterisationMetadata& metadata,
                                  const std::function<double(const std::wstring&)>& armArea);

/// Writes the document; throws when the stream fails.
void WriteCharacterisationXml(std::ostream& out, const CharacterisationMetadata& metadata);

/// The 16 bytes of an 8-4-4-4-12 hexadecimal text (either case); throws std::invalid_argument.
std::array<unsigned char, 16> ParseUuid(const std::wstring& text);
/// Appends the parsed UUID of every text to uuids, in order.
void ParseUuids(const std::vector<std::wstring>& texts, std::vector<std::array<unsigned char, 16>>& uuids);

}  // namespace fmu
