// The host-views scenario: the stand-in CAD host showing the product-UI stand-ins a panel
// draws with: a chart of two series filling the view area, and a thumbnail list of three saved
// pictures with a progress strip under it in a site of the task pane. The stand-ins and their
// pictures live as long as the host window.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/host/product_views.h"
#include "platform/host/progress_strip.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"

namespace present {

namespace {

// What the scene keeps alive: released when the host window goes.
struct HostViewsKeep {
  std::unique_ptr<QTemporaryDir> pictures;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> chart;
  boost::shared_ptr<znq_controls::IZNQThumbnailCtrl> thumbnails;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress;
};

const wchar_t kHostViewsKeep[] = L"TarnwellHostViewsKeep";

LRESULT CALLBACK HostViewsRelease(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, &HostViewsRelease, id);
    delete static_cast<HostViewsKeep*>(RemovePropW(h, kHostViewsKeep));
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// The pictures' site lays itself out as the pane is dragged: the progress strip keeps its
// height at the site's foot, the thumbnail list takes the rest.
void LayOutPicturesSite(HWND site) {
  RECT r{};
  GetClientRect(site, &r);
  HWND strip = nullptr;
  int strip_height = 0;
  for (HWND c = GetWindow(site, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(c, cls, 64);
    if (std::wstring(cls) != L"TarnwellProgressStrip") continue;
    RECT s{};
    GetWindowRect(c, &s);
    strip = c;
    strip_height = s.bottom - s.top;
  }
  const LONG list_height = std::max<LONG>(0, r.bottom - strip_height);
  for (HWND c = GetWindow(site, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != strip) MoveWindow(c, 0, 0, r.right, list_height, TRUE);
  if (strip) MoveWindow(strip, 0, list_height, r.right, strip_height, TRUE);
}

LRESULT CALLBACK PicturesSiteLayout(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, &PicturesSiteLayout, id);
  const LRESULT answer = DefSubclassProc(h, msg, wp, lp);
  if (msg == WM_SIZE) LayOutPicturesSite(h);
  return answer;
}

std::wstring HostViewsPicture(const QTemporaryDir& dir, const char* name, QColor colour, int shape) {
  QImage img(160, 120, QImage::Format_RGB32);
  img.fill(QColor(236, 240, 245));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  if (shape == 0) p.drawEllipse(30, 15, 100, 90);
  else if (shape == 1) p.drawRect(25, 25, 110, 70);
  else p.drawPolygon(QPolygon({QPoint(80, 10), QPoint(145, 110), QPoint(15, 110)}));
  p.end();
  const QString path = dir.filePath(QString::fromLatin1(name));
  img.save(path, "PNG");
  return path.toStdWString();
}

}  // namespace

Scene HostViews() {
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  Scene scene;
  HWND host = container->HostWindow();
  scene.windows.push_back(host);
  auto keep = std::make_unique<HostViewsKeep>();

  // The chart: pressure drop against flow rate, measured and fitted.
  keep->chart = znq_controls::CreateChartCtrl(boost::any(container->ViewArea()));
  if (keep->chart) {
    znq_controls::ChartSeries measured{L"Measured", RGB(220, 90, 40), {}, {}};
    znq_controls::ChartSeries fitted{L"Fitted", RGB(40, 120, 210), {}, {}};
    for (int i = 0; i <= 20; ++i) {
      const double q = i * 0.5;
      fitted.x.push_back(q);
      fitted.y.push_back(0.8 * q * q + 2 * q);
      measured.x.push_back(q);
      measured.y.push_back(0.8 * q * q + 2 * q + 3 * std::sin(i * 1.7));
    }
    keep->chart->SetAutoFit(true);
    keep->chart->SetChartOption(true);
    keep->chart->SetColors(static_cast<int>(RGB(255, 255, 255)), static_cast<int>(RGB(226, 232, 240)));
    keep->chart->SetTextColor(static_cast<int>(RGB(30, 30, 30)));
    keep->chart->SetTitles(L"Flow rate [l/s]", L"dp [Pa]");
    keep->chart->SetCharts({measured, fitted});
    keep->chart->Show(true);
  } else {
    scene.notes.push_back("chart: not made");
  }

  // The saved pictures in a site of the task pane, the progress strip under them.
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  if (container->CreateSite(site, L"Pictures", L"IDB_A_SAVE") == znq_result::ok && site) {
    HWND pane = site->GetSiteWindow();
    keep->pictures = std::make_unique<QTemporaryDir>();
    keep->thumbnails = znq_controls::CreateThumbnailCtrl(boost::any(pane));
    if (keep->thumbnails && keep->pictures->isValid()) {
      const struct {
        const char* file;
        QColor colour;
        const wchar_t* caption;
      } saved[] = {{"velocity.png", QColor(40, 120, 210), L"Velocity"},
                   {"pressure.png", QColor(220, 90, 40), L"Pressure"},
                   {"temperature.png", QColor(60, 170, 90), L"Temperature"}};
      int shape = 0;
      for (const auto& s : saved) {
        const std::wstring picture = HostViewsPicture(*keep->pictures, s.file, s.colour, shape++);
        auto t = znq_controls::CreateThumbnail(nullptr);
        t->SetFilePath(picture.c_str());
        t->SetPictureFile(picture.c_str());
        t->SetCaption(s.caption);
        t->SetFormat(1);
        keep->thumbnails->Add(t);
      }
      keep->thumbnails->Show(true);
    } else {
      scene.notes.push_back("thumbnails: not made");
    }
    keep->progress = znq_controls::CreateProgressCtrl(boost::any(pane));
    if (keep->progress) {
      keep->progress->SetPos(0.6);
      keep->progress->SetText(L"Saving pictures 3 of 5");
    }
    LayOutPicturesSite(pane);
    SetWindowSubclass(pane, &PicturesSiteLayout, 1, 0);
  } else {
    scene.notes.push_back("task pane site: not made");
  }
  SetPropW(host, kHostViewsKeep, keep.release());
  SetWindowSubclass(host, &HostViewsRelease, 1, 0);
  return scene;
}

}  // namespace present
