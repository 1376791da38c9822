// Text in the one DejaVu face, edges, painting, PNG bitmaps and rendering windows into images.
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QGlyphRun>
#include <QImageReader>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/gdi/internal.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/internal/modules.h"

using namespace gdi::internal;

namespace gdi::internal {

int FontKeyOf(const Dc* dc) {
  const LOGFONTW lf = dc && dc->font ? dc->font->lf : LOGFONTW{};
  int px;
  if (lf.lfHeight < 0)
    px = -lf.lfHeight;
  else if (lf.lfHeight > 0)
    px = static_cast<int>(std::lround(lf.lfHeight * 2048.0 / 2384.0));  // cell height to em size
  else
    px = MulDiv(8, platform::winapi::LogPixels(), 72);
  return (std::max(px, 1) << 5) | (lf.lfWeight >= 600 ? 1 : 0) | (lf.lfItalic ? 2 : 0) | (lf.lfUnderline ? 4 : 0) |
         (lf.lfQuality == 3 ? 8 : 0);
}

QFont FontOf(const Dc* dc) {
  // Every measurement and layout rests on the one face: without it the program stops at once
  // with the reason, instead of laying out every dialog wrongly.
  static const bool loaded = [] {
    gdi::EnsureGuiApp();
    const char* dir_env = std::getenv("TARNWELL_FONT_DIR");
    const QString dir = dir_env && *dir_env ? QString::fromLocal8Bit(dir_env) : QStringLiteral("/usr/share/fonts/truetype/dejavu");
    QStringList missing;
    for (const char* f : {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      if (QFontDatabase::addApplicationFont(dir + "/" + f) < 0) missing << f;
    if (!missing.isEmpty()) {
      const std::string what = "fonts missing in " + dir.toStdString() + ": " + missing.join(", ").toStdString() +
                               " (install fonts-dejavu-core and fonts-dejavu-extra)";
      platform::WriteProductLog(platform::kLogFailure, what);
      std::fprintf(stderr, "fatal: %s\n", what.c_str());
      std::fflush(stderr);
      std::abort();
    }
    return true;
  }();
  (void)loaded;
  LOGFONTW lf = dc && dc->font ? dc->font->lf : LOGFONTW{};
  const int key = FontKeyOf(dc);
  const int px = key >> 5;
  // Fonts are made once per size and style; copies share Qt's font engine.
  thread_local std::map<int, QFont> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QFont f(QStringLiteral("DejaVu Sans Condensed"));
  f.setPixelSize(std::max(px, 1));
  f.setBold(lf.lfWeight >= 600);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferDefault);
  if (cache.size() > 256) cache.clear();
  cache.emplace(key, f);
  return f;
}

}  // namespace gdi::internal

namespace {

QString Str(LPCWSTR text, int count) {
  if (!text) return {};
  if (count < 0) count = static_cast<int>(std::wcslen(text));
  return QString::fromWCharArray(text, count);
}

// Drops the "&" marks ("&&" is one "&"); *accel gets the index of the access key in the result
// (the character after the last single "&"), or -1.
QString StripPrefix(const QString& s, int* accel = nullptr) {
  QString out;
  if (accel) *accel = -1;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (accel && s[i] != '&') *accel = static_cast<int>(out.size());
    } else if (s[i] == '&') {
      continue;
    }
    out += s[i];
  }
  return out;
}

// Texts measured afresh (shaped) by this thread; the remembered ones are not counted.
thread_local std::size_t t_measured = 0;

// The advance of a line in a font, remembered: a window's labels are measured again at every
// repaint, grids measure their texts for their column widths, and shaping is most of what text
// costs. Each (font, text) pair is measured once: a panel that mixes fonts (bold headers, plain
// cells) keeps the widths of both. Per thread, bounded (emptied when full); the font's key
// (FontKeyOf) fixes the face, size and style, so a width is never served for another font.
int CachedAdvance(const QFontMetrics* fm, const QFont* font, const QString& line, int fontKey) {
  if (line.size() > 256) {
    ++t_measured;
    return fm ? fm->horizontalAdvance(line) : QFontMetrics(*font).horizontalAdvance(line);
  }
  thread_local std::unordered_map<int, QHash<QString, int>> cache;
  thread_local std::size_t remembered = 0;
  auto& widths = cache[fontKey];
  if (auto it = widths.constFind(line); it != widths.constEnd()) return *it;
  if (remembered >= 16384) {
    cache.clear();
    remembered = 0;
  }
  ++t_measured;
  const int w = fm ? fm->horizontalAdvance(line) : QFontMetrics(*font).horizontalAdvance(line);
  cache[fontKey].insert(line, w);
  ++remembered;
  return w;
}

// Measures and draws lines with tabs expanded (when asked) on stops of `tab` pixels.
struct Layout {
  const QFontMetrics& fm;
  bool expand_tabs;
  int tab;
  int font;         // the font's key (FontKeyOf), for remembered advances
  QString font_key;  // the same as text, for remembered glyph runs

  int Width(const QString& line) const {
    if (!expand_tabs || !line.contains('\t')) return CachedAdvance(&fm, nullptr, line, font);
    int x = 0;
    const QStringList parts = line.split('\t');
    for (int i = 0; i < parts.size(); ++i) {
      x += fm.horizontalAdvance(parts[i]);
      if (i + 1 < parts.size()) x = (x / tab + 1) * tab;
    }
    return x;
  }

  // The line cut to fit `width` with "..." at its end; unchanged when it fits.
  QString Ellipsis(const QString& line, int width) const {
    if (Width(line) <= width) return line;
    const QString dots = QStringLiteral("...");
    int keep = static_cast<int>(line.size());
    while (keep > 0 && Width(line.left(keep) + dots) > width) --keep;
    return line.left(keep) + dots;
  }
};

// Words that do not fit start a new line; with `break_words` a word wider than the line is
// itself broken between characters, as a multi-line edit does.
QStringList Wrap(const QString& text, const Layout& lay, int width, bool break_words) {
  QStringList lines;
  for (const QString& para : text.split('\n')) {
    QString line;
    for (QString word : para.split(' ')) {
      QString next = line.isEmpty() ? word : line + ' ' + word;
      if (!line.isEmpty() && lay.Width(next) > width) {
        lines << line;
        line = word;
      } else {
        line = next;
      }
      while (break_words && line.size() > 1 && lay.Width(line) > width) {
        int keep = static_cast<int>(line.size()) - 1;
        while (keep > 1 && lay.Width(line.left(keep)) > width) --keep;
        lines << line.left(keep);
        line = line.mid(keep);
      }
    }
    lines << line;
  }
  return lines;
}

// One line of text at (x, y) (its top); `width` is its advance when the caller knows it.
// The shaped glyphs of a line in a font, remembered as CachedAdvance remembers its advance: a
// window's labels are drawn again at every repaint, and shaping is most of what drawing text
// costs. Per thread, bounded (emptied when full); null for a line not remembered.
const QList<QGlyphRun>* ShapedLine(const QString& line, const QFont& f, const QString& fontKey) {
  if (fontKey.isEmpty() || line.size() > 256 || f.underline() || f.strikeOut()) return nullptr;
  thread_local QHash<QString, QList<QGlyphRun>> cache;
  const QString key = fontKey + QChar(0x1F) + line;
  if (auto it = cache.constFind(key); it != cache.constEnd()) return &*it;
  if (cache.size() >= 4096) cache.clear();
  QTextLayout layout(line, f);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine one = layout.createLine();
  if (!one.isValid()) return nullptr;
  one.setNumColumns(static_cast<int>(line.size()) + 1);
  layout.endLayout();
  return &*cache.insert(key, layout.glyphRuns());
}

void Line(Dc* dc, QPainter* p, int x, int y, const QString& s, const QFont& f, int width = -1,
          const Layout* tabs = nullptr) {
  QFontMetrics fm(f);
  if (dc->bk_mode == OPAQUE)
    p->fillRect(QRect(x, y, width >= 0 ? width : fm.horizontalAdvance(s), fm.height()), Color(dc->bk));
  p->setFont(f);
  p->setPen(Color(dc->text));
  if (!tabs || !tabs->expand_tabs || !s.contains('\t')) {
    // The glyph runs' positions are from the line's top left, the baseline at the ascent.
    if (const QList<QGlyphRun>* runs = tabs ? ShapedLine(s, f, tabs->font_key) : nullptr) {
      for (const QGlyphRun& run : *runs) p->drawGlyphRun(QPointF(x, y), run);
      return;
    }
    p->drawText(QPoint(x, y + fm.ascent()), s);
    return;
  }
  int at = 0;
  const QStringList parts = s.split('\t');
  for (int i = 0; i < parts.size(); ++i) {
    p->drawText(QPoint(x + at, y + fm.ascent()), parts[i]);
    at += fm.horizontalAdvance(parts[i]);
    at = (at / tabs->tab + 1) * tabs->tab;
  }
}

}  // namespace

BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  QFont f = FontOf(dc);
  if (auto p = Painter(dc)) {
    Line(dc, p.get(), x, y, Str(text, count), f);
    p.reset();
    Finish(dc);
  }
  return TRUE;
}

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* r, LPCWSTR text, UINT count, const int* dx) {
  Dc* dc = DcOf(h);
  if (!dc) return FALSE;
  QFont f = FontOf(dc);
  if (auto p = Painter(dc)) {
    if (r && (options & ETO_OPAQUE)) p->fillRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), Color(dc->bk));
    if (r && (options & ETO_CLIPPED))
      p->setClipRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), Qt::IntersectClip);
    const QString s = Str(text, text ? static_cast<int>(count) : 0);
    const int saved_mode = dc->bk_mode;
    if (r && (options & ETO_OPAQUE)) dc->bk_mode = TRANSPARENT;  // the rectangle is the background
    if (!dx) {
      Line(dc, p.get(), x, y, s, f);
    } else {
      int at = x;
      for (int i = 0; i < s.size(); ++i) {
        Line(dc, p.get(), at, y, s.mid(i, 1), f);
        at += dx[i];
      }
    }
    dc->bk_mode = saved_mode;
    p.reset();
    Finish(dc);
  }
  return TRUE;
}

int DrawTextExW(HDC h, LPWSTR text, int count, RECT* r, UINT format, DRAWTEXTPARAMS* params) {
  if (!r) return 0;
  if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
  RECT inner = *r;
  if (params) {
    inner.left += params->iLeftMargin;
    inner.right -= params->iRightMargin;
  }
  const int height = DrawTextW(h, text, count, &inner, format);
  if (format & DT_CALCRECT) {
    r->right = inner.right + (params ? params->iRightMargin : 0);
    r->bottom = inner.bottom;
  }
  if (params) params->uiLengthDrawn = static_cast<UINT>(count < 0 && text ? static_cast<int>(std::wcslen(text)) : std::max(count, 0));
  return height;
}

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, SIZE* out) {
  Dc* dc = DcOf(h);
  if (!dc || !out) return FALSE;
  // The height is the font's; the width is remembered per font and text.
  const QFont f = FontOf(dc);
  const int key = FontKeyOf(dc);
  out->cx = CachedAdvance(nullptr, &f, Str(text, count), key);
  thread_local std::unordered_map<int, int> heights;
  auto height = heights.find(key);
  if (height == heights.end()) {
    if (heights.size() > 256) heights.clear();
    height = heights.emplace(key, QFontMetrics(f).height()).first;
  }
  out->cy = height->second;
  return TRUE;
}

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* out) {
  Dc* dc = DcOf(h);
  if (!dc || !out) return FALSE;
  QFont f = FontOf(dc);
  QFontMetrics fm(f);
  out->tmAscent = fm.ascent();
  out->tmDescent = fm.descent();
  out->tmHeight = fm.height();
  out->tmInternalLeading = fm.height() - f.pixelSize();
  out->tmExternalLeading = 0;
  out->tmAveCharWidth = fm.averageCharWidth();
  out->tmMaxCharWidth = fm.maxWidth();
  out->tmWeight = f.bold() ? 700 : 400;
  return TRUE;
}

int DrawTextW(HDC h, LPCWSTR text, int count, RECT* r, UINT format) {
  Dc* dc = DcOf(h);
  if (!dc || !r) return 0;
  QFont f = FontOf(dc);
  QFontMetrics fm(f);
  const int font_key = FontKeyOf(dc);
  const Layout lay{fm, (format & DT_EXPANDTABS) != 0, 8 * std::max(1, fm.averageCharWidth()), font_key,
                   QString::number(font_key)};
  QString s = Str(text, count);
  int accel = -1;
  if (!(format & DT_NOPREFIX)) s = StripPrefix(s, &accel);
  if (format & DT_HIDEPREFIX) accel = -1;
  const int box_w = r->right - r->left;
  QStringList lines;
  if (format & DT_SINGLELINE) {
    lines << s;
  } else if (format & DT_WORDBREAK) {
    lines = Wrap(s.remove('\r'), lay, box_w, (format & DT_EDITCONTROL) != 0);
  } else {
    lines = s.remove('\r').split('\n');
  }
  // Where each line starts in the text, to find the access key's line.
  std::vector<int> starts;
  if (accel >= 0) {
    int cursor = 0;
    for (const auto& l : lines) {
      const int at = static_cast<int>(s.indexOf(l, cursor));
      starts.push_back(at);
      if (at >= 0) cursor = at + static_cast<int>(l.size());
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& l : lines) {
      const QString full = l;
      l = lay.Ellipsis(l, box_w);
      if (l != full) accel = -1;  // not underlined in shortened text
    }
  // A multi-line edit shows only whole lines.
  if ((format & DT_EDITCONTROL) && !(format & DT_SINGLELINE) && !(format & DT_CALCRECT)) {
    const int fit = std::max(0, (r->bottom - r->top) / std::max(1, fm.height()));
    if (lines.size() > fit) lines = lines.mid(0, fit);
  }
  // Each line is measured once: shaping is most of what text costs.
  std::vector<int> widths;
  widths.reserve(static_cast<std::size_t>(lines.size()));
  int widest = 0;
  for (const auto& l : lines) {
    widths.push_back(lay.Width(l));
    widest = std::max(widest, widths.back());
  }
  const int height = fm.height() * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    r->right = r->left + widest;
    r->bottom = r->top + height;
    return height;
  }
  if (auto p = Painter(dc)) {
    // Clipped to the rectangle only when the text does not fit in it (clipping is not free).
    if (widest > box_w || height > r->bottom - r->top)
      p->setClipRect(QRect(r->left, r->top, box_w, r->bottom - r->top), Qt::IntersectClip);
    int y = r->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = r->top + (r->bottom - r->top - height) / 2;
    if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = r->bottom - height;
    for (int i = 0; i < lines.size(); ++i) {
      const int w = widths[static_cast<std::size_t>(i)];
      int x = r->left;
      if (format & DT_CENTER) x = r->left + (box_w - w) / 2;
      if (format & DT_RIGHT) x = r->right - w;
      Line(dc, p.get(), x, y, lines[i], f, w, &lay);
      // The access key's underline, one pixel below the baseline.
      const int k = accel >= 0 && starts[static_cast<std::size_t>(i)] >= 0 ? accel - starts[static_cast<std::size_t>(i)] : -1;
      if (k >= 0 && k < lines[i].size()) {
        const int x0 = x + lay.Width(lines[i].left(k));
        const int x1 = x + lay.Width(lines[i].left(k + 1));
        p->fillRect(QRect(x0, y + fm.ascent() + 1, std::max(1, x1 - x0), 1), Color(dc->text));
        accel = -1;
      }
      y += fm.height();
    }
    p.reset();
    Finish(dc);
  }
  return height;
}

BOOL DrawEdge(HDC h, RECT* rc, UINT edge, UINT flags) {
  if (!rc) return FALSE;
  RECT r = *rc;
  // Outer ring first, then the inner one; each a light and a dark colour.
  struct Ring {
    UINT raised, sunken;
    COLORREF rl, rd, sl, sd;  // raised: light top-left, dark bottom-right; sunken the other way
  };
  const Ring rings[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW),
       GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
       GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)},
  };
  if (flags & BF_DIAGONAL) {
    // One line from the corner opposite the named one to the named one, both corners included.
    // A line ending at the top takes the colour of the top and left sides, one ending at the
    // bottom that of the bottom and right; the inner ring lies one pixel further inside.
    const bool to_top = flags & BF_TOP;
    const bool to_left = flags & BF_LEFT;
    const int w = r.right - r.left;
    const int ht = r.bottom - r.top;
    if (w <= 0 || ht <= 0) return TRUE;
    const int n = std::max(w, ht);
    int inset = 0;
    for (const auto& ring : rings) {
      if (!(edge & (ring.raised | ring.sunken))) continue;
      const bool raised = edge & ring.raised;
      const COLORREF c = to_top ? (raised ? ring.rl : ring.sl) : (raised ? ring.rd : ring.sd);
      HBRUSH b = CreateSolidBrush(c);
      for (int i = 0; i < n; ++i) {
        // i runs from the origin corner to the end corner.
        const int dx = n == 1 ? 0 : static_cast<int>((static_cast<long long>(i) * (w - 1) * 2 + (n - 1)) / (2 * (n - 1)));
        const int dy = n == 1 ? 0 : static_cast<int>((static_cast<long long>(i) * (ht - 1) * 2 + (n - 1)) / (2 * (n - 1)));
        const int x = to_left ? r.right - 1 - dx : r.left + dx;
        const int y = (to_top ? r.bottom - 1 - dy : r.top + dy) + (to_top ? inset : -inset);
        if (y < r.top || y >= r.bottom) continue;
        RECT px{x, y, x + 1, y + 1};
        FillRect(h, &px, b);
      }
      DeleteObject(b);
      ++inset;
    }
    return TRUE;
  }
  for (const auto& ring : rings) {
    if (!(edge & (ring.raised | ring.sunken))) continue;
    const bool raised = edge & ring.raised;
    HBRUSH tl = CreateSolidBrush(raised ? ring.rl : ring.sl);
    HBRUSH br = CreateSolidBrush(raised ? ring.rd : ring.sd);
    RECT s;
    if (flags & BF_LEFT) { s = {r.left, r.top, r.left + 1, r.bottom}; FillRect(h, &s, tl); }
    if (flags & BF_TOP) { s = {r.left, r.top, r.right, r.top + 1}; FillRect(h, &s, tl); }
    if (flags & BF_RIGHT) { s = {r.right - 1, r.top, r.right, r.bottom}; FillRect(h, &s, br); }
    if (flags & BF_BOTTOM) { s = {r.left, r.bottom - 1, r.right, r.bottom}; FillRect(h, &s, br); }
    DeleteObject(tl);
    DeleteObject(br);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_MIDDLE) FillRect(h, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

namespace {

// A filled triangle pointing up, down, left or right (0..3), centred in r.
void Arrow(HDC h, const RECT& r, int direction, HBRUSH b, int shift) {
  const int size = std::max<LONG>(1, std::min(r.right - r.left, r.bottom - r.top) / 2 | 1);
  const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
  const int half = size / 2;
  for (int k = 0; k <= half; ++k) {
    RECT line;
    const int reach = direction == 0 || direction == 2 ? k : half - k;  // width at step k
    switch (direction) {
      case 0:
      case 1: line = {cx - reach, cy - half / 2 + k, cx + reach + 1, cy - half / 2 + k + 1}; break;
      default: line = {cx - half / 2 + k, cy - reach, cx - half / 2 + k + 1, cy + reach + 1}; break;
    }
    FillRect(h, &line, b);
  }
}

void CaptionGlyph(HDC h, const RECT& r, UINT kind, HBRUSH b, int shift) {
  const int w = r.right - r.left, ht = r.bottom - r.top;
  const int x0 = r.left + w / 4 + shift, y0 = r.top + ht / 4 + shift;
  const int x1 = r.right - w / 4 + shift, y1 = r.bottom - ht / 4 + shift;
  switch (kind) {
    case DFCS_CAPTIONCLOSE:
      for (int i = 0; i < std::min(x1 - x0, y1 - y0); ++i) {
        RECT a{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, c{x1 - i - 2, y0 + i, x1 - i, y0 + i + 1};
        FillRect(h, &a, b);
        FillRect(h, &c, b);
      }
      break;
    case DFCS_CAPTIONMIN: {
      RECT bar{x0, y1 - 2, x1, y1};
      FillRect(h, &bar, b);
      break;
    }
    case DFCS_CAPTIONMAX:
    case DFCS_CAPTIONRESTORE: {
      RECT box{x0, y0, x1, y1};
      if (kind == DFCS_CAPTIONRESTORE) box = {x0, y0 + 3, x1 - 3, y1};
      FrameRect(h, &box, b);
      RECT top{box.left, box.top, box.right, box.top + 2};
      FillRect(h, &top, b);
      if (kind == DFCS_CAPTIONRESTORE) {
        RECT back{x0 + 3, y0, x1, y0 + 2};
        FillRect(h, &back, b);
        RECT side{x1 - 1, y0, x1, y1 - 3};
        FillRect(h, &side, b);
      }
      break;
    }
    default: {
      SetBkMode(h, TRANSPARENT);
      RECT t = r;
      OffsetRect(&t, shift, shift);
      DrawTextW(h, L"?", 1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      break;
    }
  }
}

}  // namespace

BOOL DrawFrameControl(HDC h, RECT* rc, UINT type, UINT state) {
  if (!rc || (type != DFC_BUTTON && type != DFC_SCROLL && type != DFC_CAPTION)) return FALSE;
  RECT r = *rc;
  if (state & DFCS_FLAT) {
    FrameRect(h, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    FillRect(h, &r, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    DrawEdge(h, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  }
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  if (type != DFC_BUTTON) {
    // The glyph in button text (grey text when inactive), shifted by one pixel while pushed.
    HBRUSH b = CreateSolidBrush(GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    const UINT kind = state & 0xF;
    if (type == DFC_CAPTION)
      CaptionGlyph(h, r, kind, b, shift);
    else if (kind <= DFCS_SCROLLRIGHT || kind == DFCS_SCROLLCOMBOBOX)
      Arrow(h, r, kind == DFCS_SCROLLCOMBOBOX ? 1 : static_cast<int>(kind), b, shift);
    DeleteObject(b);
  }
  if (state & DFCS_ADJUSTRECT) *rc = r;
  return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  if (!ps || !IsWindow(h)) return nullptr;
  RECT update;
  const bool dirty = GetUpdateRect(h, &update, FALSE);
  if (!dirty) GetClientRect(h, &update);
  ps->hdc = GetDC(h);
  ps->rcPaint = update;
  // An update that was invalidated without erasing (or erased already, RDW_ERASENOW) is not
  // erased again.
  ps->fErase = FALSE;
  if (platform::winapi::TakeErase(h))
    ps->fErase = SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
  ValidateRect(h, nullptr);
  return ps->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) { return ps ? ReleaseDC(h, ps->hdc) : FALSE; }

namespace gdi {

HBITMAP BitmapFromPng(const std::uint8_t* data, std::size_t size, COLORREF bg) {
  if (!data || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage src;
  if (!ReadBoundedImage(reader, &src)) return nullptr;
  return CompositedBitmap(src, bg);
}

}  // namespace gdi

namespace gdi::internal {

HBITMAP CompositedBitmap(const QImage& image, COLORREF bg) {
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  BITMAPINFO bmi;
  bmi.bmiHeader.biWidth = src.width();
  bmi.bmiHeader.biHeight = src.height();  // bottom-up, as the platform gives bitmaps
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, 0, &bits, nullptr, 0);
  if (!bmp) return nullptr;
  Object* o = Obj(bmp);
  const int bgc[3] = {GetRValue(bg), GetGValue(bg), GetBValue(bg)};
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    std::uint8_t* out = o->image.scanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      const int a = qAlpha(in[x]);
      const int c[3] = {qRed(in[x]), qGreen(in[x]), qBlue(in[x])};
      int v[3];
      for (int k = 0; k < 3; ++k) v[k] = (c[k] * a + bgc[k] * (255 - a) + 127) / 255;
      out[3 * x] = static_cast<std::uint8_t>(v[2]);  // BGR
      out[3 * x + 1] = static_cast<std::uint8_t>(v[1]);
      out[3 * x + 2] = static_cast<std::uint8_t>(v[0]);
    }
  }
  SyncOut(o);
  return bmp;
}

}  // namespace gdi::internal

namespace gdi {

namespace {

COLORREF BrushColor(HBRUSH b, bool* has) {
  const auto v = reinterpret_cast<std::uintptr_t>(b);
  *has = v != 0;
  if (v > 0 && v <= 31) return GetSysColor(static_cast<int>(v) - 1);
  Object* o = Obj(b);
  if (o && !o->null) return o->color;
  *has = false;
  return 0;
}


// DefWindowProc's WM_NCPAINT: frame, caption with icon, title and buttons, client edges and the
// standard scroll bars.
void PaintNonClient(HWND h) {
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  RECT frame{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  // Thick and dialog frames: the button face, two raised rings on its outside; the caption
  // sits inside the frame.
  const bool thick = (style & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME);
  if (thick) FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
  platform::winapi::CaptionParts cap;
  if (platform::winapi::CaptionPartsOf(h, &cap)) {
    const bool active = GetActiveWindow() == h || !(style & WS_VISIBLE) || GetActiveWindow() == nullptr;
    HBRUSH b = CreateSolidBrush(GetSysColor(active ? 2 : 3));
    FillRect(dc, &cap.caption, b);
    DeleteObject(b);
    int text_left = cap.caption.left + 8;
    if (!IsRectEmpty(&cap.icon)) {
      HICON icon = reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, ICON_SMALL2, 0));
      if (!icon) {
        WNDCLASSEXW wc;
        wchar_t cls[256];
        GetClassNameW(h, cls, 256);
        if (GetClassInfoExW(nullptr, cls, &wc)) icon = wc.hIconSm ? wc.hIconSm : wc.hIcon;
      }
      if (icon) {
        DrawIconEx(dc, cap.icon.left, cap.icon.top, icon, cap.icon.right - cap.icon.left,
                   cap.icon.bottom - cap.icon.top, 0, nullptr, DI_NORMAL);
        text_left = cap.icon.right + 4;
      }
    }
    wchar_t title[256];
    GetWindowTextW(h, title, 256);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    LONG text_right = cap.caption.right;
    for (const RECT* r : {&cap.min, &cap.help, &cap.max, &cap.close})
      if (!IsRectEmpty(r)) text_right = std::min(text_right, r->left);
    RECT t{text_left, cap.caption.top, text_right - 2, cap.caption.bottom};
    DrawTextW(dc, title, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    struct Button {
      const RECT* r;
      UINT kind;
      int hit;
    };
    const Button buttons[] = {{&cap.close, DFCS_CAPTIONCLOSE, 20},
                              {&cap.max, IsZoomed(h) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, 9},
                              {&cap.min, DFCS_CAPTIONMIN, 8},
                              {&cap.help, DFCS_CAPTIONHELP, 21}};
    for (const auto& button : buttons) {
      if (IsRectEmpty(button.r)) continue;
      RECT r = *button.r;
      DrawFrameControl(dc, &r, DFC_CAPTION, button.kind | (cap.pressed == button.hit ? DFCS_PUSHED : 0));
    }
  }
  if (thick)
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  else if (style & WS_BORDER)
    FrameRect(dc, &frame, GetSysColorBrush(6));
  gdi::DrawMenuBarItems(h, dc);
  // The scroll bars lie between the client area and its edge.
  RECT inner{co.x - wr.left, co.y - wr.top, co.x - wr.left + cr.right, co.y - wr.top + cr.bottom};
  for (int bar : {SB_VERT, SB_HORZ}) {
    platform::winapi::ScrollBarParts parts;
    if (!platform::winapi::ScrollBarPartsOf(h, bar, &parts)) continue;
    gdi::DrawScrollBar(dc, parts, platform::winapi::PressedScrollBarPart(h, bar));
    UnionRect(&inner, &inner, &parts.bar);
  }
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    RECT corner{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.bottom - GetSystemMetrics(SM_CYHSCROLL),
                inner.right, inner.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  RECT edge = inner;
  if (ex & WS_EX_CLIENTEDGE) {
    InflateRect(&edge, 2, 2);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  } else if (ex & WS_EX_STATICEDGE) {
    InflateRect(&edge, 1, 1);
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  ReleaseDC(h, dc);
}

const bool g_nc_painter = [] {
  platform::winapi::SetNonClientPainter(&PaintNonClient);
  return true;
}();

void PaintTree(HWND h, QImage& image, QPoint window_origin, QRect clip) {
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  const QPoint client_origin = window_origin + QPoint(co.x - wr.left, co.y - wr.top);
  QRect window_clip = clip & QRect(window_origin, QSize(wr.right - wr.left, wr.bottom - wr.top));
  QRect client_clip = window_clip & QRect(client_origin, QSize(cr.right, cr.bottom));
  // Nothing of a window outside its ancestors' client areas (or of no size) shows, and its
  // children lie inside it; an empty clip would otherwise let it draw over the whole surface.
  if (window_clip.isEmpty()) return;
  SetRenderTarget(h, &image, client_origin, client_clip, window_origin, window_clip);
  // Non-client parts, for the windows that have any; the window may draw them itself.
  if (cr.right != wr.right - wr.left || cr.bottom != wr.bottom - wr.top) SendMessageW(h, WM_NCPAINT, 1, 0);
  if (!platform::winapi::RedrawEnabled(h) || client_clip.isEmpty()) {
    // WM_SETREDRAW FALSE, or no client area in view: its client area and children are left alone
    ClearRenderTarget(h);
    return;
  }
  // Client area: class background, then the window's own painting.
  WNDCLASSEXW wc;
  wchar_t cls[256];
  GetClassNameW(h, cls, 256);
  bool has = false;
  COLORREF bg = 0;
  if (GetClassInfoExW(nullptr, cls, &wc)) bg = BrushColor(wc.hbrBackground, &has);
  if (has) {
    if (QPainter* p = SharedPainter(&image)) {
      p->fillRect(client_clip, Color(bg));  // straight onto the surface: no DC, brush or state
    } else {
      HDC cdc = GetDC(h);
      HBRUSH b = CreateSolidBrush(bg);
      FillRect(cdc, &cr, b);
      DeleteObject(b);
      ReleaseDC(h, cdc);
    }
  }
  InvalidateRect(h, nullptr, TRUE);
  SendMessageW(h, WM_PAINT, 0, 0);
  ValidateRect(h, nullptr);
  ClearRenderTarget(h);
  // Children in the order their pictures come out on the platform: siblings paint from the top
  // of the z-order down, so a group box (made before its contents) lies under them; a window
  // with WS_CLIPSIBLINGS never covers the siblings above it, which painting those windows first,
  // bottom up, reproduces; WS_EX_TRANSPARENT windows paint after all their siblings.
  std::vector<HWND> kids;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  std::vector<HWND> order;
  order.reserve(kids.size());
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if ((GetWindowLongPtrW(*it, GWL_STYLE) & WS_CLIPSIBLINGS) &&
        !(GetWindowLongPtrW(*it, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
      order.push_back(*it);
  for (HWND c : kids)
    if (!(GetWindowLongPtrW(c, GWL_STYLE) & WS_CLIPSIBLINGS) &&
        !(GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
      order.push_back(c);
  for (HWND c : kids)
    if (GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT) order.push_back(c);
  for (HWND c : order) {
    if (!(GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT kr;
    GetWindowRect(c, &kr);
    PaintTree(c, image, client_origin + QPoint(kr.left - co.x, kr.top - co.y), client_clip);
  }
}

}  // namespace

void DrawScrollBar(HDC dc, const platform::winapi::ScrollBarParts& parts, int pressed) {
  // The track: the light face, darkened where a page area is held down.
  FillRect(dc, &parts.bar, GetSysColorBrush(COLOR_3DLIGHT));
  if (pressed == SB_PAGEUP || pressed == SB_PAGEDOWN) {
    RECT page = parts.bar;
    if (parts.vertical) {
      page.top = pressed == SB_PAGEUP ? parts.arrow1.bottom : parts.thumb.bottom;
      page.bottom = pressed == SB_PAGEUP ? parts.thumb.top : parts.arrow2.top;
    } else {
      page.left = pressed == SB_PAGEUP ? parts.arrow1.right : parts.thumb.right;
      page.right = pressed == SB_PAGEUP ? parts.thumb.left : parts.arrow2.left;
    }
    FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  const UINT inactive = parts.enabled ? 0 : DFCS_INACTIVE;
  RECT a1 = parts.arrow1, a2 = parts.arrow2;
  DrawFrameControl(dc, &a1, DFC_SCROLL,
                   (parts.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressed == SB_LINEUP ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &a2, DFC_SCROLL,
                   (parts.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive |
                       (pressed == SB_LINEDOWN ? DFCS_PUSHED : 0));
  if (!IsRectEmpty(&parts.thumb)) {
    RECT thumb = parts.thumb;
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

namespace {

// Renders h (a top-level window, or any window as if it were one) into an image of its size.
void RenderInto(HWND h, QImage& image) {
  // The render's own invalidations are not changes a presenter should see.
  platform::winapi::HoldVisualSerial(true);
  // A window whose class has no background shows the button face where it paints nothing.
  WNDCLASSEXW wc;
  wchar_t cls[256];
  GetClassNameW(h, cls, 256);
  bool has_background = false;
  if (GetClassInfoExW(nullptr, cls, &wc)) BrushColor(wc.hbrBackground, &has_background);
  // A background that the client area covers whole is filled once, by the painting below.
  RECT wr, cr;
  const bool client_is_window = GetWindowRect(h, &wr) && GetClientRect(h, &cr) &&
                                cr.right == wr.right - wr.left && cr.bottom == wr.bottom - wr.top;
  if (!(has_background && client_is_window && platform::winapi::RedrawEnabled(h)))
    image.fill(has_background ? Qt::white : Color(GetSysColor(COLOR_BTNFACE)));
  {
    QPainter painter(&image);
    SharedPainterScope lend(&image, &painter);
    PaintTree(h, image, QPoint(0, 0), image.rect());
  }
  platform::winapi::HoldVisualSerial(false);
}

}  // namespace

QImage RenderWindow(HWND h) {
  RECT wr;
  if (!GetWindowRect(h, &wr) || wr.right <= wr.left || wr.bottom <= wr.top) return {};
  QImage image(wr.right - wr.left, wr.bottom - wr.top, QImage::Format_RGB32);
  RenderInto(h, image);
  return image;
}

void KeepSurface(HWND top, bool keep) {
  std::lock_guard lock(Mu());
  if (keep)
    Lives()[top];
  else
    Lives().erase(top);
}

bool RepaintSurface(HWND top) {
  RECT wr;
  if (!GetWindowRect(top, &wr) || wr.right <= wr.left || wr.bottom <= wr.top) return false;
  const QSize size(wr.right - wr.left, wr.bottom - wr.top);
  QImage* image;
  bool whole, touched;
  {
    std::lock_guard lock(Mu());
    auto it = Lives().find(top);
    if (it == Lives().end()) return false;
    LiveSurface& live = it->second;
    if (live.image.size() != size) live.image = QImage(size, QImage::Format_RGB32);
    whole = live.serial != platform::winapi::VisualSerial() || live.image.size() != size || live.serial == 0;
    touched = live.touched;
    live.touched = false;
    image = &live.image;
  }
  if (whole) {
    RenderInto(top, *image);
    std::lock_guard lock(Mu());
    auto it = Lives().find(top);
    if (it != Lives().end()) {
      it->second.serial = platform::winapi::VisualSerial();
      it->second.touched = false;
    }
  }
  return whole || touched;
}

std::size_t TextMeasureCount() { return t_measured; }

QImage SurfaceOf(HWND top) {
  std::lock_guard lock(Mu());
  auto it = Lives().find(top);
  return it == Lives().end() ? QImage() : it->second.image;
}

}  // namespace gdi

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  const auto* e = platform::winapi::internal::FindEntry(module, name, RT_BITMAP);
  if (!e) e = platform::winapi::internal::FindEntry(module, name, L"PNG");
  if (!e) return nullptr;
  return gdi::BitmapFromPng(e->data.data(), e->data.size(), 0xFFFFFF);
}

namespace present {

namespace {

std::wstring ClassOf(HWND h) {
  wchar_t cls[64];
  const int n = GetClassNameW(h, cls, 64);
  std::wstring out(cls, static_cast<std::size_t>(n));
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

void CheckFit(HWND h, std::vector<std::string>& out) {
  const std::wstring cls = ClassOf(h);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const bool is_static = cls == L"static";
  const bool is_button = cls == L"button";
  const bool is_label = cls.size() >= 5 && cls.compare(cls.size() - 5, 5, L"label") == 0;
  if (!is_static && !is_button && !is_label) return;
  const int len = GetWindowTextLengthW(h);
  if (len <= 0) return;
  std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), len + 1)));
  DWORD type = style & 0x1F;
  if (is_static && type > 2 && type != 0xB && type != 0xC) return;  // pictures, frames, owner draw
  int room = 0;  // pixels the control itself takes beside its text
  if (is_button) {
    type = style & 0xF;
    if (type == 7 || type == 0xB) return;  // group boxes and owner-drawn buttons
    room = (type >= 2 && type <= 6) || type == 9 ? 16 : 6;
  }
  RECT client;
  GetClientRect(h, &client);
  HDC dc = GetDC(h);
  HGDIOBJ old = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
  // Labels and multi-line buttons break their texts between words.
  const bool wraps = (is_static && type <= 2) || (is_button && (style & 0x2000) != 0);
  RECT need{0, 0, std::max<LONG>(client.right - room, 1), 0};
  DrawTextW(dc, text.c_str(), -1, &need, (wraps ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  const int need_w = need.right - need.left + room, need_h = need.bottom - need.top;
  if (need_w <= client.right && (!wraps || need_h <= client.bottom)) return;
  std::string what = "label " + std::to_string(GetDlgCtrlID(h)) + " \"" + platform::ToUtf8(text) + "\" needs " +
                     std::to_string(need_w) + " x " + std::to_string(need_h) + " px, its rectangle is " +
                     std::to_string(client.right) + " x " + std::to_string(client.bottom) + " px";
  out.push_back(what);
}

void Walk(HWND parent, std::vector<std::string>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    CheckFit(c, out);
    Walk(c, out);
  }
}

}  // namespace

std::vector<std::string> TextOverflows(HWND root) {
  std::vector<std::string> out;
  if (IsWindow(root)) Walk(root, out);
  return out;
}

bool SaveWindowPng(HWND h, const std::string& path) {
  QImage img = gdi::RenderWindow(h);
  return !img.isNull() && img.save(QString::fromStdString(path), "PNG");
}
}  // namespace present
