// The picture static: frames decoded by Qt's image readers.
#include "platform/kits/picture_static.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <fstream>
#include <iterator>

#include "platform/base/text.h"

namespace ui {

BEGIN_MESSAGE_MAP(PictureStatic, mfc::CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

PictureStatic::~PictureStatic() { UnLoad(); }

// Stops the timer, then deletes the bitmaps, which this object owns. Load and the destructor both
// come through here.
void PictureStatic::UnLoad() {
  Stop();
  for (auto& f : frames_) ::DeleteObject(f.bitmap);
  frames_.clear();
  current_ = 0;
  width_ = height_ = 0;
}

bool PictureStatic::Load(const std::uint8_t* data, std::size_t size, COLORREF background) {
  // The old picture goes before the new data is looked at, so a failed load leaves the control
  // empty. Playback stops too, and Draw must be called to start it again.
  UnLoad();
  if (!data || size == 0) return false;
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The default argument means the button face colour; RGB() leaves the top byte zero and can't
  // produce this value.
  if (background == 0xFFFFFFFF) background = ::GetSysColor(COLOR_BTNFACE);
  for (;;) {
    QImage image = reader.read();
    if (image.isNull()) break;
    const int delay = reader.nextImageDelay();
    // Each frame goes through PNG into a bitmap on the background, as picture resources do.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    HBITMAP bmp = gdi::BitmapFromPng(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                     static_cast<std::size_t>(png.size()), background);
    // A frame that can't be converted ends the reading, but the frames before it are kept and
    // count as success.
    if (!bmp) break;
    // Browsers treat very short delays as 100 ms; so do we, so a damaged delay cannot spin.
    frames_.push_back({bmp, delay > 10 ? delay : 100});
    width_ = std::max(width_, image.width());
    height_ = std::max(height_, image.height());
    if (!reader.canRead()) break;
  }
  if (m_hWnd) Invalidate();
  return !frames_.empty();
}

bool PictureStatic::LoadFile(const std::wstring& path, COLORREF background) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  // A file that can't be opened leaves the present picture in place, unlike unreadable contents,
  // which reach Load.
  if (!in) return false;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Load(bytes.data(), bytes.size(), background);
}

bool PictureStatic::Draw() {
  if (frames_.empty() || !m_hWnd) return false;
  Invalidate();
  // The playing check keeps a repeated Draw from restarting the current frame's delay.
  if (frames_.size() > 1 && !playing_) {
    playing_ = true;
    SetTimer(kTimer, static_cast<UINT>(frames_[static_cast<std::size_t>(current_)].delay_ms));
  }
  return true;
}

void PictureStatic::Stop() {
  if (playing_ && m_hWnd) KillTimer(kTimer);
  playing_ = false;
}

void PictureStatic::OnTimer(UINT_PTR id) {
  if (id != kTimer || frames_.empty()) return;
  current_ = (current_ + 1) % FrameCount();
  // The timer is set anew for every frame because each has its own delay.
  KillTimer(kTimer);
  SetTimer(kTimer, static_cast<UINT>(frames_[static_cast<std::size_t>(current_)].delay_ms));
  Invalidate(FALSE);
}

void PictureStatic::OnDestroy() {
  // The timer must be killed while the window handle is still valid.
  Stop();
  Default();
}

void PictureStatic::OnPaint() {
  mfc::CPaintDC dc(this);
  RECT r;
  GetClientRect(&r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  if (frames_.empty()) return;
  HDC mem = ::CreateCompatibleDC(dc);
  // The bitmap is only lent to the memory DC and is selected out again, since a bitmap still
  // selected couldn't be deleted by UnLoad.
  HGDIOBJ old = ::SelectObject(mem, frames_[static_cast<std::size_t>(current_)].bitmap);
  ::BitBlt(dc, 0, 0, width_, height_, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

}  // namespace ui
