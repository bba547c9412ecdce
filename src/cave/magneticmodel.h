#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

class ModelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One spherical-harmonic model of the main field: Gauss coefficients (nT) at `epoch` and their
// yearly change, valid for five years from the epoch.
class MagneticModel {
public:
    // Reads the text layout the model's publishers use (WMM.COF); raises ModelFormatError.
    static MagneticModel fromCof(std::string_view text);

    const std::string& name() const { return m_name; }
    double epoch() const { return m_epoch; }
    bool covers(double decimalYear) const;

    // Declination in degrees, east positive, at a WGS 84 place (latitude, longitude in degrees,
    // height in metres) and a decimal year; nothing at the poles, where it is undefined.
    std::optional<double> declination(double latitude, double longitude, double height,
                                      double decimalYear) const;

    // The field's north, east and down components (nT), for checks against published values.
    struct Field {
        double north = 0.0;
        double east = 0.0;
        double down = 0.0;
    };
    Field field(double latitude, double longitude, double height, double decimalYear) const;

private:
    std::string m_name;
    double m_epoch = 0.0;
    int m_degree = 0;
    // Indexed n(n+1)/2 + m.
    std::vector<double> m_g, m_h, m_gDot, m_hDot;
};

// The coefficient files carried in the program (WMM2020, WMM2025).
const std::vector<std::string_view>& worldMagneticModelFiles();

// A computed declination and the model it came from.
struct ModelDeclination {
    double degrees = 0.0;
    std::string model;
};

// Declination from the World Magnetic Model whose span holds the date (WMM2020 for 2020–2025,
// WMM2025 for 2025–2030); nothing outside their spans or at a pole.
std::optional<ModelDeclination> worldMagneticDeclination(double latitude, double longitude,
                                                         double height, double decimalYear);

// A calendar day as a decimal year, at the day's start: 2024-07-02 is 2024.5.
double decimalYear(int year, int month, int day);

} // namespace vexo::cave
