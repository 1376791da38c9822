// ZNQ3DPoint: a point of the model space, three doubles, as the host's view takes it.
#pragma once

struct ZNQ3DPoint {
  double x = 0;
  double y = 0;
  double z = 0;
};
