/*
 * Draws a panel's results as a picture and saves it as BMP, JPEG, PNG or GIF, or writes a small
 * VRML scene with a preview picture in a subfolder. An export takes format and size from the
 * current settings; picture formats go straight to the shared picture writer, while scene formats
 * write the scene first and its preview second. The exporter objects hand out their interfaces
 * through QueryInterface as pointers that share ownership through self_, so they have to come from
 * the Make functions, which set it.
 */
#include "standin/scene_export.h"

#include <gif_lib.h>

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace standin {
namespace {

// A blue-to-red ramp over 0..1.
QRgb Ramp(double t) {
  // Red peaks at t = 0.75, green at 0.5 and blue at 0.25, each with a flat top. At t = 0.5 green
  // is full and the other two are 1.5 - 1 = 0.5, giving (127, 255, 127); at t = 0 blue alone is
  // left at 127, so the ends are dark blue and dark red.
  t = std::clamp(t, 0.0, 1.0);
  const int r = static_cast<int>(255 * std::clamp(1.5 - std::abs(4 * t - 3), 0.0, 1.0));
  const int g = static_cast<int>(255 * std::clamp(1.5 - std::abs(4 * t - 2), 0.0, 1.0));
  const int b = static_cast<int>(255 * std::clamp(1.5 - std::abs(4 * t - 1), 0.0, 1.0));
  return qRgb(r, g, b);
}

// The view's picture: the base seen from above, coloured by the temperature along the sketch's
// profile and the probe points, fins as dark lines, a colour bar on the right.
QImage DrawResults(const PanelResults& r, int width, int height) {
  // The minimum of 16 keeps plotW and h / 2 above zero, as both are divisors below.
  QImage image(std::max(width, 16), std::max(height, 16), QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  double lo = 1e300, hi = -1e300;
  for (const auto& s : r.xy)
    if (s.kind == 20)
      for (double v : s.values) lo = std::min(lo, v), hi = std::max(hi, v);
  // With no values of kind 20 the start values are still crossed over, so the range falls back to
  // 0..1.
  if (lo > hi) lo = 0, hi = 1;
  const int w = image.width(), h = image.height();
  const int plotW = w * 5 / 6, bar = w - plotW;
  const std::vector<double>* profile = nullptr;
  // The last series of kind 20 gives the colours, though the range above spans them all.
  for (const auto& s : r.xy)
    if (s.kind == 20) profile = &s.values;
  for (int y = 0; y < h; ++y) {
    const double fy = (y - h / 2.0) / (h / 2.0);
    for (int x = 0; x < plotW; ++x) {
      double t = 0.5;
      if (profile && !profile->empty()) {
        // Stretches the profile over the plot's width by nearest lower index: with 10 values and
        // plotW = 533, x = 532 reads 5320 / 533 = 9, the last one.
        const std::size_t i = std::min(profile->size() - 1, static_cast<std::size_t>(x * profile->size() / plotW));
        // The floor of 1e-9 avoids dividing by zero on a flat profile, which then comes out as t =
        // 0. The exponential fades the colour from the middle row to exp(-1.5), about 0.22 of it,
        // at the top edge.
        t = ((*profile)[i] - lo) / std::max(hi - lo, 1e-9) * std::exp(-fy * fy * 1.5);
      }
      image.setPixel(x, y, Ramp(t));
    }
  }
  for (int fin = 1; fin < 12; ++fin) {
    const int x = fin * plotW / 12;
    for (int y = h / 10; y < h * 9 / 10; ++y) image.setPixel(x, y, qRgb(40, 40, 40));
  }
  // Row 0 is the hot end of the bar, and a quarter of the bar's width stays white on either side.
  for (int y = 0; y < h; ++y)
    for (int x = plotW + bar / 4; x < w - bar / 4; ++x) image.setPixel(x, y, Ramp(1.0 - static_cast<double>(y) / h));
  return image;
}

// Splits the picture into colour planes, reduces them to a palette with one index per pixel, then
// writes screen, image header and rows in the order giflib requires. The palette is freed on every
// path out.
bool WriteGif(const QImage& picture, const std::filesystem::path& file, std::string& error) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  const unsigned w = static_cast<unsigned>(rgb.width()), h = static_cast<unsigned>(rgb.height());
  std::vector<GifByteType> red(w * h), green(w * h), blue(w * h), indices(w * h);
  for (unsigned y = 0; y < h; ++y) {
    // Rows are fetched one by one because QImage pads each to a multiple of four bytes: a row 5
    // pixels wide holds 15 bytes of colour but takes 16.
    const uchar* line = rgb.constScanLine(static_cast<int>(y));
    for (unsigned x = 0; x < w; ++x) {
      red[y * w + x] = line[3 * x];
      green[y * w + x] = line[3 * x + 1];
      blue[y * w + x] = line[3 * x + 2];
    }
  }
  int colours = 256;
  ColorMapObject* map = GifMakeMapObject(colours, nullptr);
  if (!map) {
    error = "no colour map";
    return false;
  }
  if (GifQuantizeBuffer(w, h, &colours, red.data(), green.data(), blue.data(), indices.data(), map->Colors) ==
      GIF_ERROR) {
    GifFreeMapObject(map);
    error = "the picture cannot be reduced to 256 colours";
    return false;
  }
  int code = 0;
  GifFileType* gif = EGifOpenFileName(file.c_str(), false, &code);
  bool ok = gif != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, static_cast<int>(w), static_cast<int>(h), 8, 0, map) != GIF_ERROR &&
         EGifPutImageDesc(gif, 0, 0, static_cast<int>(w), static_cast<int>(h), false, nullptr) != GIF_ERROR;
    // A failed step stops the rows, but the file is still closed below to release giflib's handle,
    // and a failed close also counts as a failed write.
    for (unsigned y = 0; ok && y < h; ++y)
      ok = EGifPutLine(gif, indices.data() + y * w, static_cast<int>(w)) != GIF_ERROR;
    if (EGifCloseFile(gif, &code) == GIF_ERROR) ok = false;
  }
  GifFreeMapObject(map);
  if (!ok) error = std::string("the GIF cannot be written: ") + GifErrorString(code);
  return ok;
}

}  // namespace

// The format number decides the encoding, not the file's extension: 6 is GIF, 1 JPEG, 0 BMP and
// anything else PNG. Quality matters for JPEG alone and is held to 1..100.
bool WriteResultsPicture(const PanelResults& results, const std::filesystem::path& file, int format, int width,
                         int height, int quality, std::string& error) {
  const QImage picture = DrawResults(results, width, height);
  if (format == 6) return WriteGif(picture, file, error);
  const char* kind = format == 1 ? "jpeg" : format == 0 ? "bmp" : "png";
  QImageWriter writer(QString::fromStdString(file.string()), kind);
  if (format == 1) writer.setQuality(std::clamp(quality, 1, 100));
  if (!writer.write(picture)) {
    error = writer.errorString().toStdString();
    return false;
  }
  return true;
}

std::filesystem::path ScenePreviewPath(const std::filesystem::path& scene) {
  std::filesystem::path name = scene.filename();
  // Appended to the whole name instead of replacing the extension: "view.wrl" becomes
  // "view.wrl.png".
  name += ".png";
  return scene.parent_path() / kScenePreviewFolder / name;
}

StandinSceneExporter::StandinSceneExporter(PanelResults results, std::filesystem::path folder, std::wstring stem)
    : results_(std::move(results)), path_(platform::WidePath(folder / platform::PathFromWide(stem + L".png"))) {
  settings_.format = 5;
  settings_.width = 640;
  settings_.height = 480;
  settings_.quality = 90;
  settings_.sizeMode = 6;
}

long StandinSceneExporter::QueryInterface(boost::any& request) {
  // The request carries the address of the caller's pointer, and its type names the interface
  // wanted; a cast to another type gives null and the next one is tried. The pointer filled in
  // counts as an owner of the whole exporter.
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQSceneExporter>*>(&request)) {
    **slot = boost::shared_ptr<IZNQSceneExporter>(self_.lock(), this);
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQImageExport>*>(&request)) {
    **slot = boost::shared_ptr<IZNQImageExport>(self_.lock(), this);
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQImageOrientation>*>(&request)) {
    **slot = boost::shared_ptr<IZNQImageOrientation>(self_.lock(), this);
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  // The cast settles on one base, so repeated requests for IZNQUnknown give the same address.
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQUnknown>*>(&request)) {
    **slot = boost::shared_ptr<IZNQUnknown>(self_.lock(), static_cast<IZNQSceneExporter*>(this));
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  return znq_result::not_supported;
}

void StandinSceneExporter::GetExportSettings(const boost::shared_ptr<IZNQGUIProject>&, ImageExportSettings& out) {
  const std::wstring fileName = out.fileName.str();
  out = settings_;
  out.format = format_;
  // Callers see the last path component alone, whichever separator is used: "out/view.png" gives
  // "view.png".
  const auto sep = path_.find_last_of(L"\\/");
  out.fileName = sep == std::wstring::npos ? path_ : path_.substr(sep + 1);
  (void)fileName;
}

void StandinSceneExporter::SetExportSettings(const boost::shared_ptr<IZNQGUIProject>&, const ImageExportSettings& in) {
  // Replaces all settings at once and keeps format_ in step, since Export and GetExportSettings go
  // by format_. The target in path_ is not changed here.
  settings_ = in;
  format_ = in.format;
}

// Returns 0 on success and 3 on failure. The saved paths change only on success, so after a
// failure they still name the previous export.
int StandinSceneExporter::Export() {
  if (throws) throw std::runtime_error("the view cannot be drawn");
  if (fail) return 3;
  // Counts attempts that get this far, including those that fail while writing.
  ++exports;
  const std::filesystem::path target = platform::PathFromWide(path_);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string error;
  const int width = settings_.width, height = settings_.height;
  const bool scene = format_ == 2 || format_ == 3 || format_ == 4 || format_ == 7 || format_ == 9;
  if (!scene) {
    if (!WriteResultsPicture(results_, target, format_, width, height, settings_.quality, error)) return 3;
    // For a picture format the saved file is its own preview.
    saved_ = picture_ = platform::WidePath(target);
    return 0;
  }
  // A scene: the base plate as a box the viewer can turn, with its picture beside it.
  if (!platform::files::ReplaceFileAtomically(
          target, "#VRML V2.0 utf8\n# heatsink base\nShape { geometry Box { size 0.1 0.004 0.1 } }\n"))
    return 3;
  // The picture goes into a hidden folder of its own, named after the whole scene file name:
  // a picture saved in the folder ("view.png") is never taken for a scene's preview, and the
  // scenes of two formats ("view.wrl", "view.stl") keep a picture each.
  const std::filesystem::path preview = ScenePreviewPath(target);
  std::filesystem::create_directories(preview.parent_path(), ec);
  // The preview is a 320 by 240 PNG whatever the settings say. If it fails the export reports 3,
  // though the scene file is already in place.
  if (ec || !WriteResultsPicture(results_, preview, 5, 320, 240, 100, error)) return 3;
  saved_ = platform::WidePath(target);
  picture_ = platform::WidePath(preview);
  return 0;
}

boost::shared_ptr<StandinSceneExporter> MakeSceneExporter(PanelResults results, std::filesystem::path folder,
                                                          std::wstring stem) {
  auto exporter = boost::make_shared<StandinSceneExporter>(std::move(results), std::move(folder), std::move(stem));
  // Set after construction, as no shared pointer to the object exists while its constructor runs.
  exporter->self_ = exporter;
  return exporter;
}

long StandinPlotExport::QueryInterface(boost::any& request) {
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQImageExport>*>(&request)) {
    **slot = boost::shared_ptr<IZNQImageExport>(self_.lock(), this);
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  if (auto** slot = boost::any_cast<boost::shared_ptr<IZNQUnknown>*>(&request)) {
    **slot = boost::shared_ptr<IZNQUnknown>(self_.lock(), static_cast<IZNQImageExport*>(this));
    return **slot ? znq_result::ok : znq_result::not_supported;
  }
  return znq_result::not_supported;
}

// The path is handed over as given, and self_ must be set before the first QueryInterface, as for
// the scene exporter.
boost::shared_ptr<StandinPlotExport> MakePlotExport(std::wstring path) {
  auto e = boost::make_shared<StandinPlotExport>(std::move(path));
  e->self_ = e;
  return e;
}

}  // namespace standin
