/*
 * Filters SVG text for coordinates that are not finite numbers and records the drawing in a
 * QPicture. renderableSvg walks the text tag by tag and copies it, leaving out or shortening the
 * circles and polylines that the attribute and number helpers refuse. renderSvgPicture runs that
 * filter first, hands the result to QSvgRenderer and fits the view box into the caller's box. The
 * filter matches plain text between '<' and '>' and does not build an XML tree.
 */
#include "svgthumbnail.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cmath>
#include <optional>

namespace vexo {

namespace {

constexpr std::string_view spaces = " \t\r\n";

bool isFiniteNumber(std::string_view text) {
    double value = 0;
    // from_chars ignores the locale and accepts "nan" and "inf", hence the isfinite test. The end
    // must be the end of the text, so "12px" is refused, and an empty text or an overflowing
    // number such as "1e999" comes back with an error code.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Whether `element` (from "<" to ">") is a start or empty tag named `name`.
bool isElement(std::string_view element, std::string_view name) {
    // The 2 counts the '<' and the character after the name, so the index used below is in range.
    // That character keeps "<circles>" from passing as a circle.
    if (element.size() < name.size() + 2 || element.substr(1, name.size()) != name)
        return false;
    const char next = element[name.size() + 1];
    return spaces.find(next) != std::string_view::npos || next == '/' || next == '>';
}

// Where the value of attribute `name` lies inside `element`, without its quotes.
struct Span {
    std::size_t begin;
    std::size_t end;
};

std::optional<Span> attributeValue(std::string_view element, std::string_view name) {
    for (std::size_t at = element.find(name); at != std::string_view::npos;
         at = element.find(name, at + 1)) {
        // White space must come before the name, so looking for "cx" does not stop inside
        // "data-cx".
        if (at == 0 || spaces.find(element[at - 1]) == std::string_view::npos)
            continue;
        std::size_t i = element.find_first_not_of(spaces, at + name.size());
        if (i == std::string_view::npos || element[i] != '=')
            continue;
        i = element.find_first_not_of(spaces, i + 1);
        // Only a value in double quotes is recognised; otherwise the search goes on to the next
        // occurrence of the name.
        if (i == std::string_view::npos || element[i] != '"')
            continue;
        const std::size_t end = element.find('"', i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        // The offsets count from the start of `element`, which lets renderableSvg splice a new
        // value in between the quotes.
        return Span{i + 1, end};
    }
    return std::nullopt;
}

bool hasFiniteAttribute(std::string_view element, std::string_view name) {
    const auto span = attributeValue(element, name);
    return span && isFiniteNumber(element.substr(span->begin, span->end - span->begin));
}

// The pairs of a points list up to the first pair that is not two finite numbers.
std::string finitePrefix(std::string_view points) {
    // Commas and white space count alike, so "1,2 3,4" and "1 2 3 4" give the same pairs. "1,2
    // 3,nan 5,6" gives "1,2": nothing after the bad pair is kept, and a last x without a y is
    // dropped too.
    constexpr std::string_view separators = " \t\r\n,";
    std::string kept;
    std::size_t i = points.find_first_not_of(separators);
    while (i != std::string_view::npos) {
        // The last number has no separator after it; find_first_of then gives npos, which min
        // turns into the end of the text.
        const std::size_t xEnd = std::min(points.find_first_of(separators, i), points.size());
        const std::size_t j = points.find_first_not_of(separators, xEnd);
        if (j == std::string_view::npos)
            break;
        const std::size_t yEnd = std::min(points.find_first_of(separators, j), points.size());
        const std::string_view x = points.substr(i, xEnd - i);
        const std::string_view y = points.substr(j, yEnd - j);
        if (!isFiniteNumber(x) || !isFiniteNumber(y))
            break;
        if (!kept.empty())
            kept += ' ';
        kept.append(x).append(",").append(y);
        i = points.find_first_not_of(separators, yEnd);
    }
    return kept;
}

} // namespace

std::string renderableSvg(std::string_view svg) {
    std::string out;
    out.reserve(svg.size());
    std::size_t pos = 0;
    while (pos < svg.size()) {
        const std::size_t open = svg.find('<', pos);
        const std::size_t close = open == std::string_view::npos ? open : svg.find('>', open);
        // Without another complete tag the rest of the text is copied as it is and the walk ends.
        if (close == std::string_view::npos) {
            out.append(svg.substr(pos));
            break;
        }
        out.append(svg.substr(pos, open - pos));
        const std::string_view element = svg.substr(open, close + 1 - open);
        pos = close + 1;
        if (isElement(element, "circle")) {
            if (hasFiniteAttribute(element, "cx") && hasFiniteAttribute(element, "cy"))
                out.append(element);
        } else if (isElement(element, "polyline")) {
            const auto span = attributeValue(element, "points");
            if (!span) {
                out.append(element);
                continue;
            }
            const std::string points =
                finitePrefix(element.substr(span->begin, span->end - span->begin));
            // Not even the first pair was usable, so there is no line to draw and the tag is left
            // out.
            if (points.empty())
                continue;
            // The first part ends with the opening quote and the last part starts at the closing
            // one, so only the value between them changes.
            out.append(element.substr(0, span->begin)).append(points);
            out.append(element.substr(span->end));
        } else {
            out.append(element);
        }
    }
    return out;
}

QPicture renderSvgPicture(std::string_view svg, const QSizeF& box) {
    QPicture picture;
    const QRect bounds = QRectF(QPointF(0, 0), box).toAlignedRect();
    // Set before the early returns below, so that they too hand back a picture with the size of
    // the box.
    picture.setBoundingRect(bounds);
    const std::string renderable = renderableSvg(svg);
    // fromRawData does not copy the bytes, so `renderable` has to live as long as the renderer may
    // read them.
    QSvgRenderer renderer(
        QByteArray::fromRawData(renderable.data(), static_cast<qsizetype>(renderable.size())));
    if (!renderer.isValid())
        return picture;
    QRectF view = renderer.viewBoxF();
    // A document without a usable view box is fitted by its default size instead.
    if (view.isEmpty())
        view = QRectF(QPointF(0, 0), renderer.defaultSize());
    if (view.isEmpty())
        return picture;

    // The smaller ratio makes both sides fit. A 100 x 100 view in a 200 x 100 box gets scale 1 and
    // is drawn from x = 50 to 150.
    const qreal scale = std::min(box.width() / view.width(), box.height() / view.height());
    const QSizeF size = view.size() * scale;
    const QRectF target(
        QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(target);
    renderer.render(&painter, target);
    painter.end();
    // Overrides the bounds QPicture works out from the drawing, so the empty margins beside the
    // target still count.
    picture.setBoundingRect(bounds);
    return picture;
}

} // namespace vexo
