// The stand-in product core's picture and scene export behind the save panels: it draws the
// solved heatsink's temperature field as the 3D view's picture and writes it in the chosen
// format (BMP, JPEG and PNG through the image writers, GIF through the GIF library), or writes
// a scene file with a picture of it beside.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/host/results_plots.h"
#include "standin/solver/panel_results.h"

namespace standin {

/// Writes the picture of the results at width x height in the format (0 BMP, 1 JPEG, 5 PNG,
/// 6 GIF) with the JPEG quality; false when it cannot be written.
bool WriteResultsPicture(const PanelResults& results, const std::filesystem::path& file, int format, int width,
                         int height, int quality, std::string& error);

/// The folder beside a scene file that holds the scenes' preview pictures.
inline constexpr const char* kScenePreviewFolder = ".scene-previews";
/// The preview picture of a scene file: "<folder>/.scene-previews/<scene file name>.png".
std::filesystem::path ScenePreviewPath(const std::filesystem::path& scene);

class StandinSceneExporter : public IZNQSceneExporter, public IZNQImageOrientation {
 public:
  /// Exports the picture of `results` to files in `folder` named `stem` with the format's extension.
  StandinSceneExporter(PanelResults results, std::filesystem::path folder, std::wstring stem);
  long QueryInterface(boost::any& request) override;
  int GetFormat() override { return format_; }
  void SetFormat(int format) override { format_ = format; }
  int GetQuality() override { return settings_.quality; }
  int GetSizeKind() override { return settings_.sizeMode; }
  CZNQString GetFilePath(const boost::shared_ptr<IZNQGUIProject>&) override { return path_; }
  void SetFilePath(const boost::shared_ptr<IZNQGUIProject>&, const CZNQString& path) override { path_ = path.str(); }
  void GetSavedFilePath(CZNQString& out) override { out = saved_; }
  void GetPictureFile(CZNQString& out) override { out = picture_; }
  void SetActive(bool active) override { active_ = active; }
  void GetExportSettings(const boost::shared_ptr<IZNQGUIProject>&, ImageExportSettings& out) override;
  void SetExportSettings(const boost::shared_ptr<IZNQGUIProject>&, const ImageExportSettings& in) override;
  int Export() override;
  void SetView(const boost::shared_ptr<IZNQViewService>& view) override { viewSet_ = static_cast<bool>(view); }
  bool Active() const { return active_; }
  int exports = 0;
  /// Makes the next exports fail (a disk that refuses, a view that cannot be drawn); with
  /// `throws` the export throws instead of answering.
  bool fail = false, throws = false;

 private:
  PanelResults results_;
  std::wstring path_, saved_, picture_;
  int format_ = 5;
  bool active_ = false, viewSet_ = false;
  ImageExportSettings settings_;
  boost::weak_ptr<StandinSceneExporter> self_;
  friend boost::shared_ptr<StandinSceneExporter> MakeSceneExporter(PanelResults, std::filesystem::path, std::wstring);
};

boost::shared_ptr<StandinSceneExporter> MakeSceneExporter(PanelResults results, std::filesystem::path folder,
                                                          std::wstring stem);

/// The plots' picture export: where the product saves pictures of its plots.
class StandinPlotExport : public IZNQImageExport {
 public:
  explicit StandinPlotExport(std::wstring path) : path_(std::move(path)) {}
  long QueryInterface(boost::any& request) override;
  CZNQString GetFilePath(const boost::shared_ptr<IZNQGUIProject>&) override {
    ++pathQueries;
    return path_;
  }
  int pathQueries = 0;

 private:
  std::wstring path_;
  boost::weak_ptr<StandinPlotExport> self_;
  friend boost::shared_ptr<StandinPlotExport> MakePlotExport(std::wstring path);
};
boost::shared_ptr<StandinPlotExport> MakePlotExport(std::wstring path);

}  // namespace standin
