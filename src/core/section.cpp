/*
 * Converts survey directions between dump codes and text. A code outside 0 to 1 gives nothing, so
 * the cast can only produce a declared enumerator.
 */
#include "section.h"

namespace vexo {

std::optional<SurveyDirection> surveyDirectionFromCode(int code) {
    if (code < 0 || code > 1)
        return std::nullopt;
    return static_cast<SurveyDirection>(code);
}

std::string_view name(SurveyDirection d) {
    return d == SurveyDirection::SURVEY_IN ? "SURVEY_IN" : "SURVEY_OUT";
}

std::string_view textForm(SurveyDirection d) {
    return d == SurveyDirection::SURVEY_IN ? "SurveyDirection.SURVEY_IN"
                                           : "SurveyDirection.SURVEY_OUT";
}

} // namespace vexo
