#pragma once

#include "localdatetime.h"
#include "shot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Codes are the byte values the instrument's dump uses for the directions.
enum class SurveyDirection : std::uint8_t { SURVEY_IN = 0, SURVEY_OUT = 1 };

std::optional<SurveyDirection> surveyDirectionFromCode(int code);
constexpr int code(SurveyDirection d) {
    return static_cast<int>(d);
}
std::string_view name(SurveyDirection d);
std::string_view textForm(SurveyDirection d);

struct Section {
    SurveyDirection direction = SurveyDirection::SURVEY_IN;
    std::vector<Shot> shots;
    std::string name; // UTF-8; three characters from a dump, NUL included
    LocalDateTime dateSurvey = LocalDateTime::now();
};

} // namespace vexo
