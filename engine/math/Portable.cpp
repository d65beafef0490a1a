#include "engine/math/Portable.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Every value is computed in double from float arguments and rounded to float once at the end,
// so the double's rounding errors (a few units of 2^-53) stay far below a float's last place.
// The series are Taylor's, cut where the next term is below 2^-50 of the result.

namespace engine::portable {
namespace {

constexpr double kPiD = 0x1.921fb54442d18p+1;
constexpr double kHalfPiD = 0x1.921fb54442d18p+0;
constexpr double kQuarterPiD = 0x1.921fb54442d18p-1;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// ln 2 in two parts: the first has 21 significant bits, so k * kLn2Hi is exact for any k here.
constexpr double kLn2Hi = 0x1.62e42p-1;
constexpr double kLn2Lo = 0x1.fdf473de6af28p-22;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The bits of one type read as another (std::bit_cast is missing from some standard libraries
// the game is built with).
template <class To, class From>
To BitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

bool IsNan(float x) { return x != x; }
bool IsInf(float x) { return x == kInf || x == -kInf; }
bool SignBit(float x) { return (BitCast<std::uint32_t>(x) >> 31) != 0; }

// 2^e for -1022 <= e <= 1023, exactly.
double Pow2(int e) { return BitCast<double>(static_cast<std::uint64_t>(e + 1023) << 52); }

// The float nearest d, infinity past the largest float (a plain conversion would be undefined).
float ToFloat(double d) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // half-way between the largest float and 2^128
    if (d >= kOverflow) return kInf;
    if (d <= -kOverflow) return -kInf;
    return static_cast<float>(d);
}

// --- sine and cosine --------------------------------------------------------------------------

// Bits of 2/pi after the binary point, most significant first: enough for the largest float.
constexpr std::uint32_t kTwoOverPi[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                        0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

// 32 bits of 2/pi from bit `first` after the point (0 is the first bit); bits before the
// point are zero.
std::uint32_t TwoOverPiBits(int first) {
    if (first <= -32) return 0;
    if (first < 0) return kTwoOverPi[0] >> -first;
    int word = first / 32, shift = first % 32;
    std::uint32_t high = kTwoOverPi[word] << shift;
    return shift == 0 ? high : high | kTwoOverPi[word + 1] >> (32 - shift);
}

// x = quadrant * pi/2 + r (modulo 2 pi), |r| <= pi/4.
struct Reduced {
    int quadrant;
    double r;
};

// Exact reduction for any finite float past pi/4: |x| = mantissa * 2^shift multiplied by 128 bits of
// 2/pi in integers, starting where the product's bits above 4 stop mattering. The low 128 bits
// of the product hold x * 2/pi modulo 4, with 126 bits of fraction: more than the 53 a double
// keeps even when x lies within 2^-30 of a multiple of pi/2.
Reduced ReduceLarge(float x) {
    auto bits = BitCast<std::uint32_t>(x);
    std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    int shift = static_cast<int>((bits >> 23) & 0xffu) - 127 - 23;
    std::uint32_t window[4], limb[4];
    for (int k = 0; k < 4; ++k) window[k] = TwoOverPiBits(shift - 2 + 32 * k);
    std::uint64_t carry = 0;
    for (int k = 3; k >= 0; --k) {
        std::uint64_t t = mantissa * window[k] + carry;
        limb[k] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    std::uint64_t hi = std::uint64_t{limb[0]} << 32 | limb[1], lo = std::uint64_t{limb[2]} << 32 | limb[3];
    int quadrant = static_cast<int>(hi >> 62);
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 62) - 1;
    hi &= kFractionMask;
    // A fraction past one half belongs to the next quadrant, as fraction - 1.
    bool past = ((hi >> 61) & 1) != 0;
    if (past) {
        lo = ~lo + 1;
        hi = (~hi + (lo == 0 ? 1 : 0)) & kFractionMask;
        ++quadrant;
    }
    double fraction = 0;  // of a quarter turn, 0..1/2
    if (hi != 0) {
        int lz = std::countl_zero(hi);  // at least 2
        fraction = static_cast<double>(hi << lz | lo >> (64 - lz)) * Pow2(-62 - lz);
    } else if (lo != 0) {
        int lz = std::countl_zero(lo);
        fraction = static_cast<double>(lo << lz) * Pow2(-126 - lz);
    }
    double r = fraction * kHalfPiD;
    if (past) r = -r;
    if (SignBit(x)) {
        r = -r;
        quadrant = -quadrant;
    }
    return {quadrant & 3, r};
}

// pi/2 in three parts: the first two have 33 significant bits, so k times either is exact for
// |k| < 2^20, and x - k * kPio2A is exact too.
constexpr double kPio2A = 0x1.921fb544p+0;
constexpr double kPio2B = 0x1.0b4611a6p-34;
constexpr double kPio2C = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPiD = 0x1.45f306dc9c883p-1;

Reduced Reduce(float x) {
    double xd = x;
    if (xd <= kQuarterPiD && xd >= -kQuarterPiD) return {0, xd};
    // Up to half a million radians (every angle and clock the game turns into one), three
    // subtractions of k pi/2 in doubles lose nothing a float would keep.
    if (xd < 0x1p19 && xd > -0x1p19) {
        double v = xd * kTwoOverPiD;
        int k = static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
        double r = ((xd - k * kPio2A) - k * kPio2B) - k * kPio2C;
        return {k & 3, r};
    }
    return ReduceLarge(x);
}

// c[0] + x (c[1] + x (c[2] + ...)), innermost first.
template <std::size_t N>
double Horner(double x, const double (&c)[N]) {
    double p = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) p = c[i] + x * p;
    return p;
}

// sin r and cos r for |r| <= pi/4 (a little more after rounding).
constexpr double kSinTerms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,         1.0 / 362880,
                                -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000};
constexpr double kCosTerms[] = {-1.0 / 2,        1.0 / 24,          -1.0 / 720,         1.0 / 40320,
                                -1.0 / 3628800,  1.0 / 479001600,   -1.0 / 87178291200, 1.0 / 20922789888000};
double SinSeries(double r) { return r + r * (r * r) * Horner(r * r, kSinTerms); }
double CosSeries(double r) { return 1 + (r * r) * Horner(r * r, kCosTerms); }

struct SinCosD {
    double sin, cos;
};

SinCosD SinCosOf(const Reduced& red) {
    double s = SinSeries(red.r), c = CosSeries(red.r);
    switch (red.quadrant) {
        case 0: return {s, c};
        case 1: return {c, -s};
        case 2: return {-s, -c};
        default: return {-c, s};
    }
}

// --- arc tangent, exponential, logarithm ------------------------------------------------------

// atan(k/8) for k = 0..8.
constexpr double kAtanOfEighths[] = {0,
                                     0x1.fd5ba9aac2f6ep-4,
                                     0x1.f5b75f92c80ddp-3,
                                     0x1.6f61941e4def1p-2,
                                     0x1.dac670561bb4fp-2,
                                     0x1.1e00babdefeb4p-1,
                                     0x1.4978fa3269ee1p-1,
                                     0x1.700a7c5784634p-1,
                                     0x1.921fb54442d18p-1};

constexpr double kAtanTerms[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13, -1.0 / 15};

double AtanD(double t) {
    if (t == 0) return t;  // keeps the sign of a zero
    bool negative = t < 0;
    if (negative) t = -t;
    bool inverted = t > 1;
    if (inverted) t = 1 / t;
    // atan t = atan c + atan((t - c) / (1 + t c)) with c the nearest eighth: |u| <= 1/16.
    int k = static_cast<int>(t * 8 + 0.5);
    double c = k * 0.125;
    double u = (t - c) / (1 + t * c), u2 = u * u;
    double a = kAtanOfEighths[k] + (u + u * u2 * Horner(u2, kAtanTerms));
    if (inverted) a = kHalfPiD - a;
    return negative ? -a : a;
}

constexpr double kExpTerms[] = {1,           1,           1.0 / 2,        1.0 / 6,         1.0 / 24,
                                1.0 / 120,   1.0 / 720,   1.0 / 5040,     1.0 / 40320,     1.0 / 362880,
                                1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800};

// e^d for a d whose result lies about the range of floats; 0 or infinity beyond it.
double ExpD(double d) {
    if (d > 100) return std::numeric_limits<double>::infinity();
    if (d < -110) return 0;
    double v = d * kInvLn2;
    int k = static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
    double r = (d - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2 (a little more from rounding v)
    return Horner(r, kExpTerms) * Pow2(k);
}

constexpr double kLogTerms[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                                1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};

// ln x for a positive, finite, normal x.
double LogD(double x) {
    auto bits = BitCast<std::uint64_t>(x);
    int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    double m = BitCast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1023} << 52);  // 1..2
    if (m > kSqrt2) {
        m *= 0.5;
        ++e;
    }
    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.172.
    double s = (m - 1) / (m + 1), s2 = s * s;
    return e * kLn2 + 2 * (s + s * s2 * Horner(s2, kLogTerms));
}

// y is a whole number, and an odd one.
bool IsWhole(float y) { return std::fabs(y) >= 0x1p23f || static_cast<float>(static_cast<std::int32_t>(y)) == y; }
bool IsOdd(float y) { return std::fabs(y) < 0x1p24f && IsWhole(y) && (static_cast<std::int32_t>(y) & 1) != 0; }

}  // namespace

SineCosine SinCos(float radians) {
    if (IsNan(radians) || IsInf(radians)) return {kNan, kNan};
    if (radians == 0) return {radians, 1};  // keeps the sign of a zero
    SinCosD sc = SinCosOf(Reduce(radians));
    return {static_cast<float>(sc.sin), static_cast<float>(sc.cos)};
}

float Sin(float radians) { return SinCos(radians).sin; }
float Cos(float radians) { return SinCos(radians).cos; }

float Tan(float radians) {
    if (radians == 0 || IsNan(radians) || IsInf(radians)) return radians == 0 ? radians : kNan;
    Reduced red = Reduce(radians);
    double s = SinSeries(red.r), c = CosSeries(red.r);
    return static_cast<float>((red.quadrant & 1) == 0 ? s / c : -c / s);
}

float Asin(float x) {
    if (!(x >= -1 && x <= 1)) return kNan;
    double xd = x;
    return static_cast<float>(AtanD(xd / std::sqrt(1 - xd * xd)));
}

float Acos(float x) {
    if (!(x >= -1 && x <= 1)) return kNan;
    double xd = x;
    if (x == 0) return static_cast<float>(kHalfPiD);
    double a = AtanD(std::sqrt(1 - xd * xd) / xd);
    return static_cast<float>(x < 0 ? a + kPiD : a);
}

float Atan(float x) { return IsNan(x) ? x : static_cast<float>(AtanD(x)); }

float Atan2(float y, float x) {
    if (IsNan(x) || IsNan(y)) return kNan;
    bool down = SignBit(y), back = SignBit(x);
    double a;
    if (IsInf(y) && IsInf(x)) a = back ? 3 * kQuarterPiD : kQuarterPiD;
    else if (y == 0) a = back ? kPiD : 0;
    else if (x == 0 || IsInf(y)) a = kHalfPiD;
    else if (IsInf(x)) a = back ? kPiD : 0;
    else {
        a = AtanD(static_cast<double>(y) / x);
        if (back) a = down ? a - kPiD : a + kPiD;
        return static_cast<float>(a);
    }
    return static_cast<float>(down ? -a : a);
}

float Exp(float x) {
    if (IsNan(x)) return x;
    return ToFloat(ExpD(x));
}

float Log(float x) {
    if (IsNan(x) || x == kInf) return x;
    if (x == 0) return -kInf;
    if (x < 0) return kNan;
    return static_cast<float>(LogD(x));
}

float Pow(float x, float y) {
    if (y == 0 || x == 1) return 1;
    if (IsNan(x) || IsNan(y)) return kNan;
    float ax = std::fabs(x);
    if (IsInf(y)) {
        if (ax == 1) return 1;
        return (ax > 1) == (y > 0) ? kInf : 0;
    }
    bool negate = SignBit(x) && IsOdd(y);
    float magnitude;
    if (ax == 0 || IsInf(x)) {
        magnitude = (ax == 0) == (y < 0) ? kInf : 0;
    } else {
        if (x < 0 && !IsWhole(y)) return kNan;
        magnitude = ToFloat(ExpD(y * LogD(ax)));
    }
    return negate ? -magnitude : magnitude;
}

}  // namespace engine::portable
