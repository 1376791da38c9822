// The colour computation of the palette schemes: formula schemes, piecewise-linear stop tables
// (interpolated per component on the 0..255 scale) and reverses.
#include "common/palette/palette_schemes.h"

#include <cmath>
#include <mutex>

namespace palette {
namespace {

// One stop of a colour table: p is the position on the 0..1 scale, the components run 0..255. Each
// table starts at p = 0, ends at p = 1 and rises strictly between, because Interpolate divides by
// the distance between neighbouring positions.
struct Stop {
  float p;
  float r, g, b;
};

constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

constexpr Stop k13[] = {{0, 0, 0, 0},      {0.25f, 75, 45, 255}, {0.4f, 5, 250, 50}, {0.53f, 255, 255, 0},
                        {0.7f, 255, 0, 0}, {0.9f, 255, 50, 200}, {1, 255, 255, 255}};
constexpr Stop k14[] = {
    {0, 0, 0, 0}, {0.23f, 75, 45, 255}, {0.55f, 255, 0, 0}, {0.85f, 255, 255, 0}, {1, 255, 255, 255}};
constexpr Stop k15[] = {{0, 0, 0, 0},          {0.18f, 0, 0, 255},   {0.27f, 0, 115, 195},
                        {0.5f, 255, 255, 255}, {0.75f, 255, 255, 0}, {1, 255, 0, 0}};
constexpr Stop k16[] = {{0, 0, 0, 0}, {0.35f, 255, 0, 0}, {0.75f, 255, 255, 0}, {1, 255, 255, 255}};
constexpr Stop k17[] = {{0, 255, 255, 255}, {1, 255, 0, 0}};
constexpr Stop k18[] = {{0, 255, 255, 255}, {1, 0, 255, 0}};
constexpr Stop k19[] = {{0, 255, 255, 255}, {1, 0, 0, 255}};
constexpr Stop k20[] = {{0, 255, 255, 255}, {1, 255, 255, 0}};
// Starts at a half-bright blue, not at black, so the low end already shows colour.
constexpr Stop k25[] = {{0, 0, 0, 127}, {0.1875f, 0, 0, 255}, {0.6875f, 0, 255, 255}, {1, 255, 255, 255}};
constexpr Stop k26[] = {{0, 0, 255, 255}, {0.75f, 255, 255, 0}, {1, 255, 0, 0}};
constexpr Stop k27[] = {{0, 0, 0, 0}, {0.328125f, 0, 0, 255}, {0.640625f, 255, 0, 255}, {1, 255, 0, 0}};
constexpr Stop k28[] = {
    {0, 255, 255, 255}, {0.25f, 0, 0, 255}, {0.5f, 0, 255, 0}, {0.75f, 255, 255, 0}, {1, 255, 0, 0}};
// The inner stops lie at exact thirds of the scale. Scheme 31 reads this same table at 1 - t, so a
// change here alters both schemes.
constexpr Stop k30[] = {{0, 255, 248, 242}, {kThird, 249, 174, 15}, {kTwoThirds, 156, 57, 0}, {1, 56, 8, 2}};
constexpr Stop k32[] = {{0, 35, 175, 75}, {1, 255, 200, 15}};
// The two ends of k32 exchanged, kept as a table of its own. Schemes 31 and 35 instead read
// another scheme's table at 1 - t, so an edit to k32 does not carry over to this one.
constexpr Stop k33[] = {{0, 255, 200, 15}, {1, 35, 175, 75}};
constexpr Stop k34[] = {{0, 172, 172, 255}, {1, 255, 104, 4}};
constexpr Stop k36[] = {{0, 28, 29, 138},
                        {0.13556953f, 17, 67, 130},
                        {0.290007f, 39, 118, 196},
                        {0.4129979f, 106, 186, 210},
                        {0.45772594f, 170, 213, 108},
                        {0.5052411f, 252, 253, 88},
                        {0.7631027f, 255, 128, 65},
                        {0.9098532f, 240, 60, 37},
                        {1, 136, 46, 16}};
// Schemes that are never offered: plain grey ramps, so that a number from an old file still draws.
constexpr Stop kGrey[] = {{0, 0, 0, 0}, {1, 255, 255, 255}};

// Deduces the length of a stop table from its type. It has to be constexpr because the result is
// the template argument of Table.
template <int N>
constexpr int Count(const Stop (&)[N]) {
  return N;
}

/// The piecewise-linear rule over separate position and component arrays (0..255 scale).
void Interpolate(float t, const float* pos, const float* const comp[3], int n, float rgb[3]) {
  // Below or on the first stop the first colour is held, so these table schemes clamp t instead of
  // extrapolating.
  if (t <= pos[0]) {
    for (int c = 0; c < 3; ++c) rgb[c] = comp[c][0] / 255.0f;
    return;
  }
  // This check must come before the bisection: for t at or past the last position FindStopInterval
  // answers n - 1, and v[i + 1] would then read past the arrays.
  if (t >= pos[n - 1]) {
    for (int c = 0; c < 3; ++c) rgb[c] = comp[c][n - 1] / 255.0f;
    return;
  }
  const int i = FindStopInterval(t, pos, n);
  for (int c = 0; c < 3; ++c) {
    const float* v = comp[c];
    // Slope times distance from the left stop, plus the left value. Scheme 16 at t = 0.55 lies
    // between 0.35 and 0.75, so green is (255 - 0) / 0.4 * 0.2 + 0 = 127.5, which the next line
    // scales to 0.5. On a stop the distance is zero and its own value comes out.
    const float value = (v[i + 1] - v[i]) / (pos[i + 1] - pos[i]) * (t - pos[i]) + v[i];
    rgb[c] = value / 255.0f;
  }
}

/// A stop table split into arrays once (the bisection reads positions alone).
template <int N>
struct Table {
  float p[N], r[N], g[N], b[N];
  // The members are value-initialised first because a constexpr constructor had to initialise
  // every member before C++20; the loop then overwrites them.
  constexpr explicit Table(const Stop (&s)[N]) : p{}, r{}, g{}, b{} {
    for (int i = 0; i < N; ++i) {
      p[i] = s[i].p;
      r[i] = s[i].r;
      g[i] = s[i].g;
      b[i] = s[i].b;
    }
  }
  // Hands Interpolate pointers to the member arrays, so nothing is copied or allocated per colour.
  void Color(float t, float rgb[3]) const {
    const float* comp[3] = {r, g, b};
    Interpolate(t, p, comp, N, rgb);
  }
};

// These tables are built at compile time, so drawing with them needs no first-use step. Each tNN
// belongs to the scheme of the same number, and t16 and t30 also serve the reverses 35 and 31.
constexpr Table<Count(k13)> t13(k13);
constexpr Table<Count(k14)> t14(k14);
constexpr Table<Count(k15)> t15(k15);
constexpr Table<Count(k16)> t16(k16);
constexpr Table<Count(k17)> t17(k17);
constexpr Table<Count(k18)> t18(k18);
constexpr Table<Count(k19)> t19(k19);
constexpr Table<Count(k20)> t20(k20);
constexpr Table<Count(k25)> t25(k25);
constexpr Table<Count(k26)> t26(k26);
constexpr Table<Count(k27)> t27(k27);
constexpr Table<Count(k28)> t28(k28);
constexpr Table<Count(k30)> t30(k30);
constexpr Table<Count(k32)> t32(k32);
constexpr Table<Count(k33)> t33(k33);
constexpr Table<Count(k34)> t34(k34);
constexpr Table<Count(k36)> t36(k36);
constexpr Table<Count(kGrey)> tGrey(kGrey);

// Scheme 3: six anchors, sixteen steps between neighbours, each anchor held.
struct Scheme3Table {
  // Entries 0..6 hold the first anchor. Then each of the five further anchors brings 16 steps and
  // a hold of 8 entries, 7 for the last: 7 + 5 * 16 + 4 * 8 + 7 = 126. Changing any of these
  // counts means changing the array size and the factor and clamp in Scheme3.
  unsigned char e[126][3];
  constexpr Scheme3Table() : e{} {
    constexpr int a[6][3] = {{9, 80, 236},   {15, 182, 229}, {0, 197, 59},
                             {243, 241, 43}, {248, 164, 44}, {255, 0, 0}};
    int n = 0;
    for (int i = 0; i < 7; ++i, ++n)
      for (int c = 0; c < 3; ++c) e[n][c] = static_cast<unsigned char>(a[0][c]);
    for (int k = 1; k <= 5; ++k) {
      for (int j = 1; j <= 16; ++j, ++n)
        for (int c = 0; c < 3; ++c) {
          // trunc(a + d / 17) of a non-negative real value: an integer division of a·17 + d.
          const int d = (a[k][c] - a[k - 1][c]) * j;
          // Dividing the whole sum keeps the truncation right on falling channels. Blue from 236
          // to 229 at j = 1 gives (4012 - 7) / 17 = 235, whereas -7 / 17 on its own would truncate
          // to 0 and leave 236. Dividing by 17 rather than 16 means the sixteenth step still stops
          // short of the anchor that follows.
          e[n][c] = static_cast<unsigned char>((a[k - 1][c] * 17 + d) / 17);
        }
      // The last anchor is held one entry less, which makes the total exactly 126.
      const int hold = k == 5 ? 7 : 8;
      for (int i = 0; i < hold; ++i, ++n)
        for (int c = 0; c < 3; ++c) e[n][c] = static_cast<unsigned char>(a[k][c]);
    }
  }
};
constexpr Scheme3Table t3;

// Scheme 12: black through violet, red, orange and yellow to white; each channel linear between
// its anchors (index, value).
struct Anchor {
  // i is an index 0..255 and v a channel value 0..255. The channels have anchors at different
  // indices, and each list must rise strictly in i and run from 0 to 255 so that Channel12 finds a
  // segment for every index.
  int i, v;
};
constexpr Anchor kRed12[] = {{0, 0},     {32, 55},   {53, 115},  {64, 145},  {96, 201},
                             {128, 231}, {160, 245}, {192, 254}, {214, 255}, {255, 255}};
constexpr Anchor kGreen12[] = {{0, 0},     {77, 0},    {96, 17},   {128, 72}, {160, 126},
                               {192, 183}, {224, 233}, {252, 255}, {255, 255}};
constexpr Anchor kBlue12[] = {{0, 0},    {32, 143}, {53, 157}, {64, 156}, {96, 134},
                              {128, 19}, {154, 0},  {199, 0},  {224, 67}, {255, 255}};

template <int N>
float Channel12(const Anchor (&a)[N], int i) {
  // Takes the first segment whose right end is not below i. An index on an inner anchor therefore
  // belongs to the segment that ends there, with f = 1, and yields that anchor's value exactly.
  for (int k = 0; k + 1 < N; ++k)
    if (i <= a[k + 1].i) {
      const double f = static_cast<double>(i - a[k].i) / (a[k + 1].i - a[k].i);
      // Rounds to a whole level, halves away from zero: red at index 16 is 0 + 55 * 0.5 = 27.5,
      // stored as 28.
      return static_cast<float>(std::lround(a[k].v + (a[k + 1].v - a[k].v) * f));
    }
  return static_cast<float>(a[N - 1].v);
}

// The same layout of separate arrays as Table, so Interpolate can read it, with one entry for each
// index at position i / 255.
struct Scheme12Table {
  float p[256], r[256], g[256], b[256];
};
Scheme12Table g12;
bool g12_filled = false;

void Fill12() {
  constexpr float kStep = 1.0f / 255.0f;
  for (int i = 0; i < 256; ++i) {
    g12.p[i] = static_cast<float>(i) * kStep;
    g12.r[i] = Channel12(kRed12, i);
    g12.g[i] = Channel12(kGreen12, i);
    g12.b[i] = Channel12(kBlue12, i);
  }
  g12_filled = true;
}

void Set(float rgb[3], float r, float g, float b) {
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
}

// One colour channel as a function of hue angle in degrees: it rises from 0.25 to 0.75 over 0..60,
// stays there to 180, falls back by 240 and rests at 0.25. A single wrap by 360 is enough because
// Scheme0 passes angles between -120 and 370.
double HueValue(double a) {
  if (a > 360) a -= 360;
  if (a < 0) a += 360;
  if (a < 60) return 0.25 + 0.5 * a / 60;
  if (a < 180) return 0.75;
  if (a < 240) return 0.25 + 0.5 * (240 - a) / 60;
  return 0.25;
}

void Scheme0(float t, float rgb[3]) {
  if (t < 0) return Set(rgb, 0, 0, 1);
  if (t >= 1) return Set(rgb, 1, 0, 0);
  // The hue falls from 250 degrees at t = 0 towards 0 at t = 1. At t = 0 the channels are read at
  // 370 (wrapped to 10), 250 and 130 degrees, giving 1/3, 0.25 and 0.75.
  const double h = static_cast<float>(250.0f - 250.0f * t);
  Set(rgb, static_cast<float>(HueValue(h + 120)), static_cast<float>(HueValue(h)),
      static_cast<float>(HueValue(h - 120)));
}

void Scheme1(float t, float rgb[3]) {
  if (t < 0) return Set(rgb, 0, 0, 1);
  if (t >= 1) return Set(rgb, 1, 0, 0);
  const float t1 = t + 1.0f;
  // Half-cosine ramps: red rises as blue falls, the two adding up to 1, while green peaks in the
  // middle. At t = 0.5 the colour is (0.5, 1, 0.5).
  Set(rgb, static_cast<float>((std::cos(M_PI * t1) + 1) / 2),
      static_cast<float>((1 - std::cos(2 * M_PI * t)) / 2), static_cast<float>((std::cos(M_PI * t) + 1) / 2));
}

void Scheme3(float t, float rgb[3]) {
  if (t < 0) return Set(rgb, 0, 0, 1);
  if (t >= 1) return Set(rgb, 1, 0, 0);
  // Picks one entry without blending, so the scale shows 126 flat steps: t = 0.5 gives entry 63.
  int k = static_cast<int>(std::floor(t * 126.0f));
  k = k < 0 ? 0 : k > 125 ? 125 : k;
  Set(rgb, t3.e[k][0] / 255.0f, t3.e[k][1] / 255.0f, t3.e[k][2] / 255.0f);
}

// Four equal quarters, one channel moving in each: blue to cyan, green, yellow, red. Neighbouring
// formulas agree at the joints, so which side takes the equality does not matter.
void Scheme4(float t, float rgb[3]) {
  if (t < 0) return Set(rgb, 0, 0, 1);
  if (t <= 0.25f) return Set(rgb, 0, 4 * t, 1);
  if (t <= 0.5f) return Set(rgb, 0, 1, 4 * (0.5f - t));
  if (t <= 0.75f) return Set(rgb, 4 * (t - 0.5f), 1, 0);
  if (t <= 1) return Set(rgb, 1, 4 * (1 - t), 0);
  Set(rgb, 1, 0, 0);
}

void Scheme5(float t, float rgb[3]) {
  if (t > 1) return Set(rgb, 1, 0, 0);
  // Positions are cut to 1024 whole steps before the colour is worked out. Cyan is held for k from
  // 256 to 320 and yellow from 704 to 768; t = 0.5 gives k = 512, which is pure green.
  const int k = t < 0 ? 0 : static_cast<int>(t * 1024.0f);
  if (k <= 255) return Set(rgb, 0, k / 256.0f, 1);
  if (k <= 320) return Set(rgb, 0, 1, 1);
  if (k <= 512) return Set(rgb, 0, 1, (512 - k) / 192.0f);
  if (k <= 704) return Set(rgb, (k - 512) / 192.0f, 1, 0);
  if (k <= 768) return Set(rgb, 1, 1, 0);
  Set(rgb, 1, (1024 - k) / 256.0f, 0);
}

void Scheme6(float t, float rgb[3]) {
  if (t > 1) return Set(rgb, 1, 0, 0);
  // The 688 steps are the sum of the stretches below: 24 + 128 + 64 + 128 + 128 + 64 + 128 + 24.
  // The limits in the chain are their running totals, so a changed width shifts every later limit
  // and this factor.
  const int k = t < 0 ? 0 : static_cast<int>(t * 688.0f);
  if (k <= 24)
    Set(rgb, 0, 0, 1);
  else if (k <= 152)
    Set(rgb, 0, (k - 24) / 128.0f, 1);
  else if (k <= 216)
    Set(rgb, 0, 1, 1);
  else if (k <= 344)
    Set(rgb, 0, 1, (344 - k) / 128.0f);
  else if (k <= 472)
    Set(rgb, (k - 344) / 128.0f, 1, 0);
  else if (k <= 536)
    Set(rgb, 1, 1, 0);
  else if (k <= 664)
    Set(rgb, 1, (664 - k) / 128.0f, 0);
  else
    Set(rgb, 1, 0, 0);
  // Dims green after the branch has chosen the colour, so it affects the plateaus and ramps alike:
  // t = 0.5 gives k = 344 and (0, 0.8, 0).
  rgb[1] *= 0.8f;
}

void Scheme7(float t, float rgb[3]) {
  const float s = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
  const double k32 = M_PI * static_cast<double>(3.2f), k255 = M_PI * static_cast<double>(2.55f),
               k5 = 5 * M_PI;
  // Maps a sine from -1..1 to 1..0, so a sine of 1 switches the channel off.
  auto half = [](double v) { return static_cast<float>(1 - v) * 0.5f; };
  // Green stays between 0.82 and 1 over the middle stretch, from about 0.99 at s = 0.3 down to
  // about 0.82 at s = 0.5.
  auto middle_green = [&] {
    const float a = static_cast<float>(std::fabs(std::sin(s * k255 + static_cast<double>(0.7f))));
    return 1.0f - a * 0.18f;
  };
  // Gives exact blue at the low end; the next formula would leave a trace of green there, about
  // 0.0006, since sin(1.62) is not quite 1.
  if (s <= 0) return Set(rgb, 0, 0, 1);
  if (s <= 0.3f) return Set(rgb, 0, half(std::sin(s * k32 + 1.62)), 1);
  if (s <= 0.5f) return Set(rgb, 0, middle_green(), half(std::sin(s * k5)));
  if (s <= 0.7f) return Set(rgb, half(std::sin(s * k5)), middle_green(), 0);
  Set(rgb, 1, half(std::sin(s * k32 + static_cast<double>(4.05f))), 0);
}

void Scheme8(float t, float rgb[3], int bands) {
  const float n = static_cast<float>(bands);
  if (t <= 0) return Set(rgb, 1, 1, 1);
  // The top end takes the colour of the last band. With 4 bands the last has index 3 and is black,
  // but floor(4 * 1) = 4 would be read as a white fifth band.
  if (t >= 1) {
    const bool even = std::fmod(static_cast<double>(bands), 2.0) == 0;
    return even ? Set(rgb, 0, 0, 0) : Set(rgb, 1, 1, 1);
  }
  // Even band indices are white and odd ones black: 4 bands at t = 1/3 give floor(1.33) = 1,
  // black.
  const float m = std::fmod(std::floor(n * t), 2.0f);
  if (m == 0)
    Set(rgb, 1, 1, 1);
  else
    Set(rgb, 0, 0, 0);
}

void Scheme9(float t, float rgb[3], int bands) {
  const float s = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
  // The phase grows by a tenth of pi per band, so 20 bands make one full wave over the scale. It
  // starts at mid grey; with 5 bands it ends at sin(pi / 2) = 1, white.
  const float g = static_cast<float>((std::sin(static_cast<double>(s) * M_PI * 0.1 * bands) + 1) * 0.5);
  Set(rgb, g, g, g);
}

void Scheme12(float t, float rgb[3]) {
  if (!g12_filled) Fill12();
  const float* comp[3] = {g12.r, g12.g, g12.b};
  // A position between two entries is blended: halfway between entries 32 and 33 red is 56.5, from
  // 55 and 58.
  Interpolate(t, g12.p, comp, 256, rgb);
}

}  // namespace

// Keeps the answer in [lo, hi) and halves it. For positions {0, 0.25, 0.5, 1} and t = 0.25, mid =
// 2 sets hi = 2, then mid = 1 sets lo = 1, and 1 is returned. Equality moves lo, so a stop opens
// its own interval; positions[0] is never compared.
int FindStopInterval(float t, const float* positions, int n) {
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (t < positions[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

void GetPaletteColor(float t, float rgb[3], int bandCount, TEQPaletteColoringScheme scheme) {
  switch (static_cast<int>(scheme)) {
    case 0:
      return Scheme0(t, rgb);
    case 1:
      return Scheme1(t, rgb);
    case 2:
      // Not clamped, unlike the table schemes: t = 1.5 gives -0.5 in every channel.
      return Set(rgb, 1 - t, 1 - t, 1 - t);
    case 3:
      return Scheme3(t, rgb);
    case 4:
      return Scheme4(t, rgb);
    case 5:
      return Scheme5(t, rgb);
    case 6:
      return Scheme6(t, rgb);
    case 7:
      return Scheme7(t, rgb);
    case 8:
      return Scheme8(t, rgb, bandCount);
    case 9:
      return Scheme9(t, rgb, bandCount);
    case 10:
      return Scheme5(1.0f - t, rgb);
    case 11: {
      // Scheme 2 read in reverse. In float arithmetic the two subtractions round, so a tiny t such
      // as 1e-9 becomes 0; t outside 0..1 passes through unclamped.
      const float v = 1 - (1 - t);
      return Set(rgb, v, v, v);
    }
    case 12:
      return Scheme12(t, rgb);
    case 13:
      return t13.Color(t, rgb);
    case 14:
      return t14.Color(t, rgb);
    case 15:
      return t15.Color(t, rgb);
    case 16:
      return t16.Color(t, rgb);
    case 17:
      return t17.Color(t, rgb);
    case 18:
      return t18.Color(t, rgb);
    case 19:
      return t19.Color(t, rgb);
    case 20:
      return t20.Color(t, rgb);
    case 21:
    case 22:
    case 23:
    case 24:
    case 29:
      return tGrey.Color(t, rgb);
    case 25:
      return t25.Color(t, rgb);
    case 26:
      return t26.Color(t, rgb);
    case 27:
      return t27.Color(t, rgb);
    case 28:
      return t28.Color(t, rgb);
    case 30:
      return t30.Color(t, rgb);
    case 31:
      return t30.Color(1.0f - t, rgb);
    case 32:
      return t32.Color(t, rgb);
    case 33:
      return t33.Color(t, rgb);
    case 34:
      return t34.Color(t, rgb);
    case 35:
      return t16.Color(1.0f - t, rgb);
    case 36:
      return t36.Color(t, rgb);
    default:
      return;
  }
}

const znq_shared_array<TEQPaletteColoringScheme>& GetOfferedPaletteSchemes() {
  static const znq_shared_array<TEQPaletteColoringScheme> offered = [] {
    // Item order, not number order: item 0 is scheme 36 and item 7 is scheme 0. An item index
    // therefore has to go through this list to become a scheme number. The five plain grey numbers
    // 21 to 24 and 29 are left out.
    const int order[] = {36, 5,  4,  3,  7,  6,  1,  0,  10, 11, 9,  2,  8,  12, 13, 14,
                         15, 16, 17, 18, 19, 20, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35};
    znq_shared_array<TEQPaletteColoringScheme> list;
    for (int s : order) list.push_back(static_cast<TEQPaletteColoringScheme>(s));
    return list;
  }();
  return offered;
}

}  // namespace palette
