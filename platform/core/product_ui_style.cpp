#include "platform/core/product_ui_style.h"

#include <mutex>

#include <boost/make_shared.hpp>

namespace platform::core {

namespace {

class StandinUIStyle : public IZNQProductUIStyle {
 public:
  bool GetColor(int, int& colour) override {
    colour = 0xFFFFFF;
    return true;
  }
  bool GetFlag(int, bool& flag) override {
    flag = false;
    return true;
  }
  void GetCadLook(int& look, int& a, int& b) override { look = a = b = 0; }
  void GetIconSize(int& width, int& height) override { width = height = 16; }
};

std::mutex g_style_mutex;
// The stand-in serves until a host installs its own style (or none): a module linked into a
// program whose start-up never ran gets it on first use too.
ProductUIStyleProvider& Provider() {
  static ProductUIStyleProvider provider = [] { return MakeStandinUIStyle(); };
  return provider;
}

}  // namespace

boost::shared_ptr<IZNQProductUIStyle> MakeStandinUIStyle() { return boost::make_shared<StandinUIStyle>(); }

ProductUIStyleProvider SetProductUIStyleProvider(ProductUIStyleProvider provider) {
  std::lock_guard<std::mutex> lock(g_style_mutex);
  ProductUIStyleProvider previous = std::move(Provider());
  Provider() = std::move(provider);
  return previous;
}

bool StyleProviderInstalled() {
  std::lock_guard<std::mutex> lock(g_style_mutex);
  return static_cast<bool>(Provider());
}

boost::shared_ptr<IZNQProductUIStyle> ProductUIStyle() {
  if (!GetProductDependentFunctionsInterface()) return {};
  ProductUIStyleProvider provider;
  {
    std::lock_guard<std::mutex> lock(g_style_mutex);
    provider = Provider();
  }
  return provider ? provider() : nullptr;
}

}  // namespace platform::core
