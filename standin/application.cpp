// The stand-in core's application object: the application as it runs in the stand-in CAD host.
#include <memory>

#include "standin/standin_core.h"

namespace standin {

namespace {

class StandinCADHost : public platform::core::IZNQCADHostObject {
 public:
  int GetCADKind() override { return 0; }
};

class StandinApplication : public platform::core::IZNQApplication {
 public:
  std::shared_ptr<platform::core::IZNQCADHostObject> GetCADHost() override { return host_; }
  int GetProductCode() override { return 1; }

 private:
  std::shared_ptr<platform::core::IZNQCADHostObject> host_ = std::make_shared<StandinCADHost>();
};

}  // namespace

std::shared_ptr<platform::core::IZNQApplication> StandinCore::GetApplication() {
  static const auto application = std::make_shared<StandinApplication>();
  return application;
}

}  // namespace standin
