#include "sectiontext.h"

#include "text.h"

namespace vexo {

QString shownSectionName(std::string_view name) {
    // Only NULs at the end go; one inside the name stays and shows as \x00.
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Control characters would break the single line.
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString directionText(SurveyDirection direction) {
    return direction == SurveyDirection::SURVEY_IN ? QStringLiteral("in") : QStringLiteral("out");
}

QString shotCountText(const SectionGeometry& geometry) {
    const QString shots = geometry.shots == 1 ? QStringLiteral("1 shot")
                                              : QStringLiteral("%1 shots").arg(geometry.shots);
    return geometry.closingRecord ? shots + QStringLiteral(" + closing record") : shots;
}

QString sectionSummary(const Section& section, const SectionGeometry& geometry) {
    const LocalDateTime& d = section.dateSurvey;
    // Pads with zeros, so 9 hours 5 minutes reads 09:05.
    const auto twoDigits = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    // One pass over the pattern: a name holding "%4" stays as it is.
    return QStringLiteral("%1 · %2 · %3 %4:%5 · %6 · %7 m long, %8 m horizontal · deepest %9 m")
        .arg(shownSectionName(section.name), QString::fromLatin1(name(section.direction)),
             QString::fromStdString(formatDate(d)), twoDigits(d.hour), twoDigits(d.minute),
             shotCountText(geometry), QString::number(geometry.totalLength, 'f', 2),
             QString::number(geometry.horizontalLength, 'f', 2),
             QString::fromStdString(formatNumber(geometry.maxDepth)));
}

} // namespace vexo
