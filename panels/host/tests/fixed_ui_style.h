// A product UI style for tests: pictures of one size, one colour for every entry, no flags set
// and the plain look.
#pragma once

#include "panels/host/tabrix_app.h"

namespace tabrix_test {

class FixedUIStyle : public IZNQProductUIStyle {
 public:
  explicit FixedUIStyle(int iconSize = 16, int colourOfAll = 0) : icon(iconSize), colour(colourOfAll) {}
  int icon;
  int colour;
  bool GetColor(int, int& c) override {
    c = colour;
    return true;
  }
  bool GetFlag(int, bool& flag) override {
    flag = false;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& width, int& height) override { width = height = icon; }
};

}  // namespace tabrix_test
