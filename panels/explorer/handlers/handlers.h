// The explorer's column handlers, made by the logic while it builds its columns.
#pragma once

#include <memory>

#include "panels/explorer/column_handler.h"

/// One check-box column per mesh kind: whether the component is exported to that mesh.
std::unique_ptr<ColumnHandler> MakeMeshExportHandler(ColumnHandlerClient& client, znq_shared_array<qjMeshType_e> kinds);
/// The columns of one feature kind (0 solid material conditions, 1 volume sources, 2 surface
/// sources, 3 PCBs, 4 two-resistor features, 5 LEDs).
std::unique_ptr<ColumnHandler> MakeFeatureHandler(ColumnHandlerClient& client, int kind);
/// The read-only component temperature column.
std::unique_ptr<ColumnHandler> MakeTemperatureHandler(ColumnHandlerClient& client);
