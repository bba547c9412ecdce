#include "trigonometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

namespace vexo {
namespace {

// A value as the unevaluated sum hi + lo with |lo| at most half an ulp of hi.
struct Wide {
    double hi;
    double lo;
};

Wide twoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

Wide quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product, without a fused multiply-add (which not every runtime rounds alike).
Wide twoProduct(double a, double b) {
    constexpr double split = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ca = split * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = split * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Wide add(Wide a, Wide b) {
    const Wide s = twoSum(a.hi, b.hi);
    const Wide t = twoSum(a.lo, b.lo);
    Wide r = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(r.hi, r.lo + t.lo);
}

Wide negate(Wide a) {
    return {-a.hi, -a.lo};
}

Wide multiply(Wide a, Wide b) {
    const Wide p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Wide divide(Wide a, double b) {
    const double q1 = a.hi / b;
    const Wide p = twoProduct(q1, b);
    const Wide rest = add(a, negate(p));
    const double q2 = rest.hi / b;
    return quickTwoSum(q1, q2);
}

Wide divide(Wide a, Wide b) {
    const double q1 = a.hi / b.hi;
    Wide rest = add(a, negate(multiply(b, {q1, 0.0})));
    const double q2 = rest.hi / b.hi;
    rest = add(rest, negate(multiply(b, {q2, 0.0})));
    const double q3 = rest.hi / b.hi;
    return add(quickTwoSum(q1, q2), {q3, 0.0});
}

// One Newton step from the double square root doubles its precision.
Wide squareRoot(Wide a) {
    if (!(a.hi > 0.0))
        return {0.0, 0.0};
    const double x = std::sqrt(a.hi);
    const Wide rest = add(a, negate(twoProduct(x, x)));
    return quickTwoSum(x, rest.hi / (2.0 * x));
}

// π/2 as three doubles: 159 bits, enough to reduce any survey angle exactly.
constexpr double kHalfPi1 = 1.5707963267948966;
constexpr double kHalfPi2 = 6.123233995736766e-17;
constexpr double kHalfPi3 = -1.4973849048591698e-33;
constexpr int kTerms = 30; // 1/n! for n < 30: the series' rest is below 1e-36 for |r| <= π/4

const std::array<Wide, kTerms>& inverseFactorials() {
    static const std::array<Wide, kTerms> table = [] {
        std::array<Wide, kTerms> t{};
        t[0] = {1.0, 0.0};
        for (int n = 1; n < kTerms; ++n)
            t[n] = divide(t[n - 1], n);
        return t;
    }();
    return table;
}

// sin r or cos r for |r| <= π/4 (a little more is harmless) by its Taylor series, summed from
// the smallest term: the odd terms for the sine, the even ones for the cosine.
Wide series(Wide r, bool wantSine) {
    const auto& f = inverseFactorials();
    const auto coefficient = [&](int n) { return (n / 2) % 2 == 0 ? f[n] : negate(f[n]); };
    const Wide r2 = multiply(r, r);
    int n = kTerms - 1;
    if ((n % 2 == 1) != wantSine)
        --n;
    Wide sum = coefficient(n);
    for (n -= 2; n >= 0; n -= 2)
        sum = add(coefficient(n), multiply(sum, r2));
    return wantSine ? multiply(sum, r) : sum;
}

struct Reduced {
    Wide r;
    long quadrant;
};

Reduced reduce(double x) {
    const double k = std::nearbyint(x / kHalfPi1);
    Wide r = {x, 0.0};
    r = add(r, negate(twoProduct(k, kHalfPi1)));
    r = add(r, negate(twoProduct(k, kHalfPi2)));
    r = add(r, negate(twoProduct(k, kHalfPi3)));
    long q = static_cast<long>(std::fmod(k, 4.0));
    if (q < 0)
        q += 4;
    return {r, q};
}

// Where glibc 2.36 rounds the sine or cosine of a plan angle (±h·2π/3600 for a heading h in
// tenths of a degree, any 16-bit h) the other way from the exact value, its result: the plan
// keeps the coordinates it has always had on Linux. Found by comparing every such angle.
struct Exception {
    double radians;
    double value;
};

constexpr Exception kSineExceptions[] = {
    {-0x1.c79d5dac167aep+5, -0x1.91c0d23346e4ep-2}, {-0x1.c26bad24e9ab9p+5, 0x1.f2ec6d637c2d4p-3},
    {-0x1.a93ef8a64419cp+5, -0x1.fd511fa1c073p-3},  {-0x1.a7e7d35a17812p+5, -0x1.a07f921061aep-2},
    {-0x1.a66cef80a6434p+5, -0x1.22bc6a547b86p-1},  {-0x1.9c465262748a7p+5, -0x1.e8d66852bc12ep-1},
    {-0x1.8f468602640d4p+5, 0x1.64f0121e3017ap-2},  {-0x1.8ee60384f7825p+5, 0x1.91c0d23346e94p-2},
    {-0x1.874d857ffacc5p+5, 0x1.f3dd11fb974b8p-1},  {-0x1.7e56bc12908fdp+5, 0x1.3d53ad609d014p-1},
    {-0x1.72bff4454efdfp+5, -0x1.682359b98061ep-1}, {-0x1.63c4960f3c89bp+5, -0x1.e0bd27424503ep-2},
    {-0x1.6230acd2e80b7p+5, -0x1.2641d60baa0e6p-2}, {-0x1.5e59b4a6084bap+5, 0x1.7fc1c65037b0ep-3},
    {-0x1.4ed6825724306p+5, 0x1.b2ac6ac331b52p-1},  {-0x1.4a9b749eb76ecp+5, 0x1.dd94759e345c8p-2},
    {-0x1.403480823d594p+5, -0x1.749ea1821d6b6p-1}, {-0x1.34327d0d2dd7ap+5, -0x1.7846b9cf0b57cp-1},
    {-0x1.2bf5927e5bc33p+5, 0x1.9f4ef20ccdd5p-3},   {-0x1.24d3094b8e61ap+5, 0x1.c7619537a0478p-1},
    {-0x1.159ae7255407bp+5, 0x1.241aa36dd3fdcp-3},  {-0x1.023d299b6fb5cp+5, -0x1.8553ee43def14p-1},
    {-0x1.fd13dff7a9366p+4, -0x1.901bd2298ff94p-2}, {-0x1.f175f20e26b69p+4, 0x1.469d44e8c2872p-2},
    {-0x1.d1114207f0f9ap+4, 0x1.6c8ead8adcf02p-1},  {-0x1.c198c8e36e432p+4, -0x1.63a1a7e0b73aap-3},
    {-0x1.be4d37dd80a16p+4, -0x1.7c47d991e5f3p-2},  {-0x1.8e4c50258388ap+4, 0x1.e50b65de607c4p-3},
    {-0x1.67e69e64c60aep+4, 0x1.ed50d5cbfa94ep-2},  {-0x1.6282e317d2babp+4, 0x1.52047aaba341p-3},
    {-0x1.35291fdbede55p+4, -0x1.d27a5d39b58fp-2},  {-0x1.2f12abcca35afp+4, -0x1.7a5994c31fe36p-4},
    {-0x1.2b63053b28b75p+4, 0x1.197c86b1f1e6ap-3},  {-0x1.298b31f26b658p+4, 0x1.00639da3f1d88p-2},
    {-0x1.20861c4c7f4d6p+4, 0x1.753b603d2b814p-1},  {-0x1.20292cdd33396p+4, 0x1.7d16672a322cep-1},
    {-0x1.00216c4649906p+4, 0x1.2ece175069948p-2},  {-0x1.e30d211b474e3p+3, -0x1.266716a11bb62p-1},
    {-0x1.79f0c9b09e3b3p+3, 0x1.5f239549a3ab4p-1},  {-0x1.2a215243bee84p+3, -0x1.ba5d884bf16d7p-4},
    {-0x1.24c4bd130c85ep+3, -0x1.16d0a2118b566p-2}, {-0x1.083a9847d6ffap+3, -0x1.d6f2d7e24f29cp-1},
    {-0x1.88121d88f4591p+2, 0x1.4060b67a8537ep-3},  {-0x1.533c74b916851p+2, 0x1.a9f5e404a547dp-1},
    {-0x1.4bc08f251d867p+2, 0x1.c83201d3d2c6ep-1},  {-0x1.ad6100fbcd9adp+1, 0x1.b0cb0e0ce0c4p-3},
    {-0x1.a4715daaa44c4p+1, 0x1.241aa36dd4046p-3},  {0x1.a4715daaa44c4p+1, -0x1.241aa36dd4046p-3},
    {0x1.ad6100fbcd9adp+1, -0x1.b0cb0e0ce0c4p-3},   {0x1.4bc08f251d867p+2, -0x1.c83201d3d2c6ep-1},
    {0x1.533c74b916851p+2, -0x1.a9f5e404a547dp-1},  {0x1.88121d88f4591p+2, -0x1.4060b67a8537ep-3},
    {0x1.083a9847d6ffap+3, 0x1.d6f2d7e24f29cp-1},   {0x1.24c4bd130c85ep+3, 0x1.16d0a2118b566p-2},
    {0x1.2a215243bee84p+3, 0x1.ba5d884bf16d7p-4},   {0x1.79f0c9b09e3b3p+3, -0x1.5f239549a3ab4p-1},
    {0x1.e30d211b474e3p+3, 0x1.266716a11bb62p-1},   {0x1.00216c4649906p+4, -0x1.2ece175069948p-2},
    {0x1.20292cdd33396p+4, -0x1.7d16672a322cep-1},  {0x1.20861c4c7f4d6p+4, -0x1.753b603d2b814p-1},
    {0x1.298b31f26b658p+4, -0x1.00639da3f1d88p-2},  {0x1.2b63053b28b75p+4, -0x1.197c86b1f1e6ap-3},
    {0x1.2f12abcca35afp+4, 0x1.7a5994c31fe36p-4},   {0x1.35291fdbede55p+4, 0x1.d27a5d39b58fp-2},
    {0x1.6282e317d2babp+4, -0x1.52047aaba341p-3},   {0x1.67e69e64c60aep+4, -0x1.ed50d5cbfa94ep-2},
    {0x1.8e4c50258388ap+4, -0x1.e50b65de607c4p-3},  {0x1.be4d37dd80a16p+4, 0x1.7c47d991e5f3p-2},
    {0x1.c198c8e36e432p+4, 0x1.63a1a7e0b73aap-3},   {0x1.d1114207f0f9ap+4, -0x1.6c8ead8adcf02p-1},
    {0x1.f175f20e26b69p+4, -0x1.469d44e8c2872p-2},  {0x1.fd13dff7a9366p+4, 0x1.901bd2298ff94p-2},
    {0x1.023d299b6fb5cp+5, 0x1.8553ee43def14p-1},   {0x1.159ae7255407bp+5, -0x1.241aa36dd3fdcp-3},
    {0x1.24d3094b8e61ap+5, -0x1.c7619537a0478p-1},  {0x1.2bf5927e5bc33p+5, -0x1.9f4ef20ccdd5p-3},
    {0x1.34327d0d2dd7ap+5, 0x1.7846b9cf0b57cp-1},   {0x1.403480823d594p+5, 0x1.749ea1821d6b6p-1},
    {0x1.4a9b749eb76ecp+5, -0x1.dd94759e345c8p-2},  {0x1.4ed6825724306p+5, -0x1.b2ac6ac331b52p-1},
    {0x1.5e59b4a6084bap+5, -0x1.7fc1c65037b0ep-3},  {0x1.6230acd2e80b7p+5, 0x1.2641d60baa0e6p-2},
    {0x1.63c4960f3c89bp+5, 0x1.e0bd27424503ep-2},   {0x1.72bff4454efdfp+5, 0x1.682359b98061ep-1},
    {0x1.7e56bc12908fdp+5, -0x1.3d53ad609d014p-1},  {0x1.874d857ffacc5p+5, -0x1.f3dd11fb974b8p-1},
    {0x1.8ee60384f7825p+5, -0x1.91c0d23346e94p-2},  {0x1.8f468602640d4p+5, -0x1.64f0121e3017ap-2},
    {0x1.9c465262748a7p+5, 0x1.e8d66852bc12ep-1},   {0x1.a66cef80a6434p+5, 0x1.22bc6a547b86p-1},
    {0x1.a7e7d35a17812p+5, 0x1.a07f921061aep-2},    {0x1.a93ef8a64419cp+5, 0x1.fd511fa1c073p-3},
    {0x1.c26bad24e9ab9p+5, -0x1.f2ec6d637c2d4p-3},  {0x1.c79d5dac167aep+5, 0x1.91c0d23346e4ep-2},
};

constexpr Exception kCosineExceptions[] = {
    {-0x1.a247541cfc4b3p+5, -0x1.bc112087aac8ap-2}, {-0x1.9511e9e904d63p+5, 0x1.ddac15f186b28p-1},
    {-0x1.8cd16c4c124aep+5, 0x1.9376253f463e6p-1},  {-0x1.56644731bf81ap+5, 0x1.82e8b1f9ebbd2p-2},
    {-0x1.5456d6151b37fp+5, 0x1.0b5150f6da1f2p-3},  {-0x1.517680b6fb85ep+5, -0x1.d02e8f884ba7ap-3},
    {-0x1.47a5acebd4f32p+5, -0x1.fc9b5ae9fb472p-1}, {-0x1.3bd5b43c8bf26p+5, -0x1.a9cd9ac42582ep-3},
    {-0x1.2793332a89e56p+5, 0x1.75d7d475b7d2ap-1},  {-0x1.1fc1844385c09p+5, -0x1.43e86073a71dcp-3},
    {-0x1.1f812d453d64p+5, -0x1.834478bbb6b72p-3},  {-0x1.0711eab350711p+5, 0x1.a509c97c62b1cp-4},
    {-0x1.040dd6c7ec19bp+5, 0x1.d8d4a0e34576ep-2},  {-0x1.db580aa546e0dp+4, -0x1.15f20bc94e5cep-3},
    {-0x1.d91c21d0fc8d3p+4, -0x1.16d0a2118b554p-2}, {-0x1.b7520046185bfp+4, -0x1.5e7cf55112014p-1},
    {-0x1.b5cff65066305p+4, -0x1.39cef40ddac1cp-1}, {-0x1.a9d518f7979c7p+4, 0x1.6c1c6d1d7a08p-4},
    {-0x1.9f551f783a468p+4, 0x1.5b37be87195bp-1},   {-0x1.750dbc603ba43p+4, -0x1.f2ec6d637c26ap-3},
    {-0x1.72917c8da8f3ep+4, -0x1.901bd2298ffd6p-2}, {-0x1.6976f492fa123p+4, -0x1.a67546c52fd6ep-1},
    {-0x1.686e727d97b1fp+4, -0x1.b83e8e93ccbd6p-1}, {-0x1.e71290ffcd18p+3, -0x1.c47cedbd1e9a4p-1},
    {-0x1.d00fe60ecf873p+3, -0x1.6d4cb9e145e5ep-2}, {-0x1.bcbce1af4c99fp+3, 0x1.e50b65de607b6p-3},
    {-0x1.9bac9f030090bp+3, 0x1.e95db3b89baf8p-1},  {-0x1.7c57972e6e21ep+3, 0x1.8de613515a324p-1},
    {-0x1.043528635135ep+3, -0x1.1888c3f2e308p-2},  {-0x1.e691e3033c5ecp+2, 0x1.fd511fa1c07acp-3},
    {-0x1.3cc8c3fd2b893p+2, 0x1.e192302d80fp-3},    {-0x1.09bca23d892b5p+2, -0x1.1013798057902p-1},
    {-0x1.f26901cec64d5p+1, -0x1.75d7d475b7d3cp-1}, {-0x1.6b79ac853cf71p+1, -0x1.e8d66852bc126p-1},
    {-0x1.df6bc6c24e865p+0, -0x1.308309fb43cc4p-2}, {-0x1.c581a056f0558p+0, -0x1.984e37318b212p-3},
    {-0x1.54e963584e43dp+0, 0x1.e50b65de6077ep-3},  {-0x1.8681c75ac051cp-1, 0x1.7228bfef87324p-1},
    {0x1.8681c75ac051cp-1, 0x1.7228bfef87324p-1},   {0x1.54e963584e43dp+0, 0x1.e50b65de6077ep-3},
    {0x1.c581a056f0558p+0, -0x1.984e37318b212p-3},  {0x1.df6bc6c24e865p+0, -0x1.308309fb43cc4p-2},
    {0x1.6b79ac853cf71p+1, -0x1.e8d66852bc126p-1},  {0x1.f26901cec64d5p+1, -0x1.75d7d475b7d3cp-1},
    {0x1.09bca23d892b5p+2, -0x1.1013798057902p-1},  {0x1.3cc8c3fd2b893p+2, 0x1.e192302d80fp-3},
    {0x1.e691e3033c5ecp+2, 0x1.fd511fa1c07acp-3},   {0x1.043528635135ep+3, -0x1.1888c3f2e308p-2},
    {0x1.7c57972e6e21ep+3, 0x1.8de613515a324p-1},   {0x1.9bac9f030090bp+3, 0x1.e95db3b89baf8p-1},
    {0x1.bcbce1af4c99fp+3, 0x1.e50b65de607b6p-3},   {0x1.d00fe60ecf873p+3, -0x1.6d4cb9e145e5ep-2},
    {0x1.e71290ffcd18p+3, -0x1.c47cedbd1e9a4p-1},   {0x1.686e727d97b1fp+4, -0x1.b83e8e93ccbd6p-1},
    {0x1.6976f492fa123p+4, -0x1.a67546c52fd6ep-1},  {0x1.72917c8da8f3ep+4, -0x1.901bd2298ffd6p-2},
    {0x1.750dbc603ba43p+4, -0x1.f2ec6d637c26ap-3},  {0x1.9f551f783a468p+4, 0x1.5b37be87195bp-1},
    {0x1.a9d518f7979c7p+4, 0x1.6c1c6d1d7a08p-4},    {0x1.b5cff65066305p+4, -0x1.39cef40ddac1cp-1},
    {0x1.b7520046185bfp+4, -0x1.5e7cf55112014p-1},  {0x1.d91c21d0fc8d3p+4, -0x1.16d0a2118b554p-2},
    {0x1.db580aa546e0dp+4, -0x1.15f20bc94e5cep-3},  {0x1.040dd6c7ec19bp+5, 0x1.d8d4a0e34576ep-2},
    {0x1.0711eab350711p+5, 0x1.a509c97c62b1cp-4},   {0x1.1f812d453d64p+5, -0x1.834478bbb6b72p-3},
    {0x1.1fc1844385c09p+5, -0x1.43e86073a71dcp-3},  {0x1.2793332a89e56p+5, 0x1.75d7d475b7d2ap-1},
    {0x1.3bd5b43c8bf26p+5, -0x1.a9cd9ac42582ep-3},  {0x1.47a5acebd4f32p+5, -0x1.fc9b5ae9fb472p-1},
    {0x1.517680b6fb85ep+5, -0x1.d02e8f884ba7ap-3},  {0x1.5456d6151b37fp+5, 0x1.0b5150f6da1f2p-3},
    {0x1.56644731bf81ap+5, 0x1.82e8b1f9ebbd2p-2},   {0x1.8cd16c4c124aep+5, 0x1.9376253f463e6p-1},
    {0x1.9511e9e904d63p+5, 0x1.ddac15f186b28p-1},   {0x1.a247541cfc4b3p+5, -0x1.bc112087aac8ap-2},
};

std::optional<double> exception(std::span<const Exception> table, double x) {
    const auto at = std::lower_bound(table.begin(), table.end(), x,
                                     [](const Exception& e, double v) { return e.radians < v; });
    if (at != table.end() && at->radians == x)
        return at->value;
    return std::nullopt;
}

double evaluate(double x, bool wantSine) {
    if (!std::isfinite(x))
        return x - x; // NaN
    if (x == 0.0)
        return wantSine ? x : 1.0;
    if (const auto known = exception(wantSine ? std::span<const Exception>(kSineExceptions)
                                              : std::span<const Exception>(kCosineExceptions),
                                     x))
        return *known;
    const Reduced red = reduce(x);
    // sin(r + qπ/2) and cos(r + qπ/2) from sin r and cos r.
    const long q = wantSine ? red.quadrant : (red.quadrant + 1) % 4;
    const Wide v = series(red.r, q % 2 == 0);
    return q >= 2 ? -(v.hi + v.lo) : v.hi + v.lo;
}

// atan t for 0 <= t <= 1: the angle halved (t / (1 + sqrt(1 + t²))) until t is below 0.03,
// then the series t - t³/3 + t⁵/5 …, whose rest is then below 1e-34.
Wide arcTangent(Wide t) {
    int halvings = 0;
    while (t.hi > 0.03) {
        const Wide root = squareRoot(add({1.0, 0.0}, multiply(t, t)));
        t = divide(t, add({1.0, 0.0}, root));
        ++halvings;
    }
    constexpr int kOddTerms = 14;
    const Wide t2 = multiply(t, t);
    Wide sum = divide(Wide{1.0, 0.0}, 2.0 * kOddTerms - 1.0);
    for (int n = kOddTerms - 2; n >= 0; --n) {
        sum = add(divide(Wide{1.0, 0.0}, 2.0 * n + 1.0), negate(multiply(sum, t2)));
    }
    sum = multiply(sum, t);
    const double scale = std::ldexp(1.0, halvings);
    return {sum.hi * scale, sum.lo * scale};
}

} // namespace

double angle(double y, double x) {
    // Infinite and NaN arguments have exact answers (or NaN) in every library.
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::atan2(y, x);
    const Wide halfPi{kHalfPi1, kHalfPi2};
    const Wide pi{2.0 * kHalfPi1, 2.0 * kHalfPi2};
    Wide a{0.0, 0.0};
    if (y == 0.0) {
        a = std::signbit(x) ? pi : Wide{0.0, 0.0};
    } else if (x == 0.0) {
        a = halfPi;
    } else {
        const double ax = std::fabs(x);
        const double ay = std::fabs(y);
        const bool steep = ay > ax;
        a = arcTangent(divide(Wide{steep ? ax : ay, 0.0}, Wide{steep ? ay : ax, 0.0}));
        if (steep)
            a = add(halfPi, negate(a));
        if (x < 0.0)
            a = add(pi, negate(a));
    }
    const double r = a.hi + a.lo;
    return std::signbit(y) ? -r : r;
}

double hypotenuse(double x, double y) {
    if (std::isinf(x) || std::isinf(y))
        return INFINITY;
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    x = std::fabs(x);
    y = std::fabs(y);
    // Scaled by a power of two (exactly) where the squares would leave the double range.
    const double big = std::fmax(x, y);
    const int shift = big > 0x1p500 ? -600 : (big > 0.0 && big < 0x1p-500 ? 600 : 0);
    x = std::ldexp(x, shift);
    y = std::ldexp(y, shift);
    const Wide r = squareRoot(add(twoProduct(x, x), twoProduct(y, y)));
    return std::ldexp(r.hi + r.lo, -shift);
}

double sine(double radians) {
    return evaluate(radians, true);
}

double cosine(double radians) {
    return evaluate(radians, false);
}

} // namespace vexo
