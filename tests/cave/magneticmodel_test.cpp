#include "magneticmodel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vexo::cave {
namespace {

struct Published {
    double year, heightKm, latitude, longitude, x, y, z, declination;
};

std::vector<Published> publishedValues() {
    std::ifstream file(std::string(VEXO_CAVE_TEST_DATA_DIR) + "/wmm_test_values.csv");
    std::vector<Published> values;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        Published p{};
        double h, f, inclination;
        fields >> p.year >> p.heightKm >> p.latitude >> p.longitude >> p.x >> p.y >> p.z >> h >>
            f >> inclination >> p.declination;
        values.push_back(p);
    }
    return values;
}

TEST(MagneticModel, MatchesTheTestValuesPublishedWithBothModels) {
    const auto values = publishedValues();
    ASSERT_EQ(values.size(), 200u);
    int wmm2020 = 0;
    int wmm2025 = 0;
    for (const Published& p : values) {
        const auto d =
            worldMagneticDeclination(p.latitude, p.longitude, p.heightKm * 1000.0, p.year);
        ASSERT_TRUE(d) << p.year << " " << p.latitude << " " << p.longitude;
        EXPECT_NEAR(d->degrees, p.declination, 0.01)
            << p.year << " " << p.latitude << " " << p.longitude;
        (d->model == "WMM-2020" ? wmm2020 : wmm2025) += 1;
        EXPECT_EQ(d->model, p.year < 2025.0 ? "WMM-2020" : "WMM-2025");

        const auto files = worldMagneticModelFiles();
        const MagneticModel model = MagneticModel::fromCof(files[p.year < 2025.0 ? 0 : 1]);
        const auto field = model.field(p.latitude, p.longitude, p.heightKm * 1000.0, p.year);
        EXPECT_NEAR(field.north, p.x, 0.15) << p.year << " " << p.latitude << " " << p.longitude;
        EXPECT_NEAR(field.east, p.y, 0.15) << p.year << " " << p.latitude << " " << p.longitude;
        EXPECT_NEAR(field.down, p.z, 0.15) << p.year << " " << p.latitude << " " << p.longitude;
    }
    EXPECT_EQ(wmm2020, 100);
    EXPECT_EQ(wmm2025, 100);
}

// A second opinion: declinations the npm package geomagnetism 0.2.0 computes for days and
// places of our own choosing.
TEST(MagneticModel, AgreesWithAnIndependentEvaluationOnOtherDaysAndPlaces) {
    struct Case {
        int year, month, day;
        double latitude, longitude, heightKm, declination;
    };
    const Case cases[] = {
        {2026, 3, 14, 43.7, 3.8, 0.05, 2.4170},   {2023, 8, 1, -33.5, 150.2, 0.9, 12.2780},
        {2021, 1, 1, 64.1, -21.9, 0.0, -12.7105}, {2028, 11, 30, 20.5, -87.4, 0.01, -2.6319},
        {2020, 6, 15, 47.5, 13.6, 1.2, 4.0030},
    };
    for (const Case& c : cases) {
        const auto d = worldMagneticDeclination(c.latitude, c.longitude, c.heightKm * 1000.0,
                                                decimalYear(c.year, c.month, c.day));
        ASSERT_TRUE(d) << c.year;
        EXPECT_NEAR(d->degrees, c.declination, 0.005) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(MagneticModel, EachModelServesItsFiveYearsAndNoDateOutsideThem) {
    struct Case {
        double year;
        const char* model; // nullptr: unknown
    };
    const Case cases[] = {{2019.999, nullptr},  {2020.0, "WMM-2020"},   {2024.999, "WMM-2020"},
                          {2025.0, "WMM-2025"}, {2029.999, "WMM-2025"}, {2030.0, nullptr},
                          {1995.0, nullptr}};
    for (const Case& c : cases) {
        const auto d = worldMagneticDeclination(45.0, 10.0, 0.0, c.year);
        if (c.model)
            EXPECT_EQ(d ? d->model : "unknown", c.model) << c.year;
        else
            EXPECT_FALSE(d) << c.year;
    }
    EXPECT_FALSE(worldMagneticDeclination(90.0, 0.0, 0.0, 2026.0)) << "undefined at the pole";
}

TEST(MagneticModel, ADayIsItsShareOfTheYear) {
    EXPECT_DOUBLE_EQ(decimalYear(2025, 1, 1), 2025.0);
    EXPECT_DOUBLE_EQ(decimalYear(2024, 7, 2), 2024.5); // day 183 of a leap year's 366
    EXPECT_DOUBLE_EQ(decimalYear(2025, 3, 1), 2025.0 + 59.0 / 365.0);
    EXPECT_DOUBLE_EQ(decimalYear(2024, 3, 1), 2024.0 + 60.0 / 366.0);
    EXPECT_DOUBLE_EQ(decimalYear(2025, 12, 31), 2025.0 + 364.0 / 365.0);
}

TEST(MagneticModel, RefusesCoefficientFilesItCannotRead) {
    const char* bad[] = {
        "",
        "    2025.0  WMM-2025\n",
        "    2025.0  WMM-2025\n  1  0  -29351.8  0.0  12.0\n",
        "    2025.0  WMM-2025\n  1  2  -29351.8  0.0  12.0  0.0\n",
        "    twenty  WMM-2025\n  1  0  -29351.8  0.0  12.0  0.0\n",
        "    2025.0  WMM-2025\n  1  0  -29351.8x  0.0  12.0  0.0\n",
    };
    for (const char* text : bad)
        EXPECT_THROW(MagneticModel::fromCof(text), ModelFormatError) << text;
}

} // namespace
} // namespace vexo::cave
