#include "magneticmodel.h"

#include "trigonometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace vexo::cave {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// WGS 84, and the model's reference radius.
constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kReferenceRadius = 6371200.0;
constexpr double kSpan = 5.0;

std::size_t indexOf(int n, int m) {
    return static_cast<std::size_t>(n * (n + 1) / 2 + m);
}

double number(std::string_view field, std::string_view what) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size())
        throw ModelFormatError("magnetic model: " + std::string(what) + " \"" + std::string(field) +
                               "\" is not a number");
    return value;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

} // namespace

MagneticModel MagneticModel::fromCof(std::string_view text) {
    MagneticModel model;
    std::vector<std::vector<std::string_view>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto fields = fieldsOf(text.substr(start, end - start));
        if (!fields.empty())
            rows.push_back(std::move(fields));
        start = end + 1;
    }
    if (rows.empty() || rows.front().size() < 2)
        throw ModelFormatError("magnetic model: no header line (epoch and name)");
    model.m_epoch = number(rows.front()[0], "epoch");
    model.m_name = std::string(rows.front()[1]);
    struct Term {
        int n, m;
        double g, h, gDot, hDot;
    };
    std::vector<Term> terms;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& f = rows[r];
        if (f.front().starts_with("9999"))
            break;
        if (f.size() != 6)
            throw ModelFormatError("magnetic model: line " + std::to_string(r + 1) +
                                   " has not the six fields n m g h ġ ḣ");
        const Term t{static_cast<int>(number(f[0], "degree")),
                     static_cast<int>(number(f[1], "order")),
                     number(f[2], "g"),
                     number(f[3], "h"),
                     number(f[4], "ġ"),
                     number(f[5], "ḣ")};
        if (t.n < 1 || t.n > 20 || t.m < 0 || t.m > t.n)
            throw ModelFormatError("magnetic model: line " + std::to_string(r + 1) +
                                   " has degree and order out of range");
        model.m_degree = std::max(model.m_degree, t.n);
        terms.push_back(t);
    }
    if (terms.empty())
        throw ModelFormatError("magnetic model: no coefficients");
    const std::size_t size = indexOf(model.m_degree, model.m_degree) + 1;
    model.m_g.assign(size, 0.0);
    model.m_h.assign(size, 0.0);
    model.m_gDot.assign(size, 0.0);
    model.m_hDot.assign(size, 0.0);
    for (const Term& t : terms) {
        const std::size_t k = indexOf(t.n, t.m);
        model.m_g[k] = t.g;
        model.m_h[k] = t.h;
        model.m_gDot[k] = t.gDot;
        model.m_hDot[k] = t.hDot;
    }
    return model;
}

bool MagneticModel::covers(double decimalYear) const {
    return decimalYear >= m_epoch && decimalYear < m_epoch + kSpan;
}

// The model's own evaluation: geodetic to geocentric spherical coordinates, the field from the
// Schmidt semi-normalised harmonics there, then turned back to the geodetic vertical.
MagneticModel::Field MagneticModel::field(double latitude, double longitude, double height,
                                          double decimalYear) const {
    const double phi = latitude * kDegree;
    const double lambda = longitude * kDegree;
    const double e2 = kFlattening * (2.0 - kFlattening);
    const double rc = kSemiMajor / std::sqrt(1.0 - e2 * vexo::sine(phi) * vexo::sine(phi));
    const double p = (rc + height) * vexo::cosine(phi);
    const double z = (rc * (1.0 - e2) + height) * vexo::sine(phi);
    const double r = vexo::hypotenuse(p, z);
    const double phiC = std::asin(z / r);
    const double sinC = vexo::sine(phiC);
    const double cosC = vexo::cosine(phiC);
    const double dt = decimalYear - m_epoch;

    const int N = m_degree;
    const std::size_t size = indexOf(N, N) + 1;
    std::vector<double> P(size, 0.0), dP(size, 0.0); // dP: derivative along geocentric latitude
    P[0] = 1.0;
    for (int n = 1; n <= N; ++n) {
        const std::size_t nn = indexOf(n, n);
        const std::size_t prev = indexOf(n - 1, n - 1);
        const double k = n == 1 ? 1.0 : std::sqrt(1.0 - 1.0 / (2.0 * n));
        P[nn] = k * cosC * P[prev];
        dP[nn] = k * (cosC * dP[prev] - sinC * P[prev]);
        for (int m = 0; m < n; ++m) {
            const std::size_t k1 = indexOf(n - 1, m);
            const double a = (2.0 * n - 1.0) / std::sqrt(double(n * n - m * m));
            const double b = n - 1 > m ? std::sqrt(double((n - 1) * (n - 1) - m * m)) /
                                             std::sqrt(double(n * n - m * m))
                                       : 0.0;
            const double p2 = n - 1 > m ? P[indexOf(n - 2, m)] : 0.0;
            const double dp2 = n - 1 > m ? dP[indexOf(n - 2, m)] : 0.0;
            P[indexOf(n, m)] = a * sinC * P[k1] - b * p2;
            dP[indexOf(n, m)] = a * (cosC * P[k1] + sinC * dP[k1]) - b * dp2;
        }
    }

    double x = 0.0, y = 0.0, zc = 0.0;
    double ratio = kReferenceRadius / r;
    double power = ratio * ratio;
    for (int n = 1; n <= N; ++n) {
        power *= ratio;
        for (int m = 0; m <= n; ++m) {
            const std::size_t k = indexOf(n, m);
            const double g = m_g[k] + dt * m_gDot[k];
            const double h = m_h[k] + dt * m_hDot[k];
            const double c = vexo::cosine(m * lambda);
            const double s = vexo::sine(m * lambda);
            x -= power * (g * c + h * s) * dP[k];
            y += power * m * (g * s - h * c) * P[k];
            zc -= power * (n + 1) * (g * c + h * s) * P[k];
        }
    }
    y /= cosC;
    const double turn = phiC - phi;
    return {x * vexo::cosine(turn) - zc * vexo::sine(turn), y,
            x * vexo::sine(turn) + zc * vexo::cosine(turn)};
}

std::optional<double> MagneticModel::declination(double latitude, double longitude, double height,
                                                 double decimalYear) const {
    if (std::abs(latitude) >= 90.0 - 1e-9)
        return std::nullopt;
    const Field f = field(latitude, longitude, height, decimalYear);
    return vexo::angle(f.east, f.north) / kDegree;
}

std::optional<ModelDeclination> worldMagneticDeclination(double latitude, double longitude,
                                                         double height, double decimalYear) {
    static const std::vector<MagneticModel> models = [] {
        std::vector<MagneticModel> all;
        for (std::string_view text : worldMagneticModelFiles())
            all.push_back(MagneticModel::fromCof(text));
        return all;
    }();
    for (const MagneticModel& model : models) {
        if (!model.covers(decimalYear))
            continue;
        if (const auto d = model.declination(latitude, longitude, height, decimalYear))
            return ModelDeclination{*d, model.name()};
        return std::nullopt;
    }
    return std::nullopt;
}

double decimalYear(int year, int month, int day) {
    static constexpr int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int m = std::clamp(month, 1, 12);
    const int dayOfYear = before[m - 1] + day - 1 + (leap && m > 2 ? 1 : 0);
    return year + dayOfYear / (leap ? 366.0 : 365.0);
}

} // namespace vexo::cave
