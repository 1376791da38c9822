// The CAD geometry container: bodies of triangles written as one text file.
#include <fstream>
#include <sstream>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/host_objects.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace ZNQVisu {
namespace {

class CADGeometryContainer : public ICADGeometryContainer {
 public:
  void AddBody(const std::wstring& name, const std::vector<double>& vertices,
               const std::vector<int>& triangles) override {
    bodies_.push_back({name, vertices, triangles});
  }

  // "cad_geom 1", then per body: "body <name>", "vertices <n>" with n lines of x y z,
  // "triangles <m>" with m lines of three vertex indices. CR LF line ends like every export file.
  bool Write(const std::wstring& path) const override {
    std::ostringstream out;
    out.precision(17);
    out << "cad_geom 1\r\n";
    for (const auto& body : bodies_) {
      out << "body " << cad_abstraction::ToUtf8(body.name) << "\r\n";
      out << "vertices " << body.vertices.size() / 3 << "\r\n";
      for (std::size_t i = 0; i + 2 < body.vertices.size(); i += 3)
        out << body.vertices[i] << ' ' << body.vertices[i + 1] << ' ' << body.vertices[i + 2] << "\r\n";
      out << "triangles " << body.triangles.size() / 3 << "\r\n";
      for (std::size_t i = 0; i + 2 < body.triangles.size(); i += 3)
        out << body.triangles[i] << ' ' << body.triangles[i + 1] << ' ' << body.triangles[i + 2] << "\r\n";
    }
    platform::files::ReplaceOptions options;
    options.sync = false;
    return platform::files::ReplaceFileAtomically(platform::PathFromWide(path), out.str(), options);
  }

 private:
  struct Body {
    std::wstring name;
    std::vector<double> vertices;
    std::vector<int> triangles;
  };
  std::vector<Body> bodies_;
};

}  // namespace

boost::shared_ptr<ICADGeometryContainer> CreateCADGeometryContainer() {
  return boost::shared_ptr<ICADGeometryContainer>(new CADGeometryContainer);
}

}  // namespace ZNQVisu
