#include "svgthumbnail.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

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

std::optional<double> number(std::string_view text) {
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(spaces) + 1 - first);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string_view attribute(std::string_view element, std::string_view name) {
    const auto span = attributeValue(element, name);
    return span ? element.substr(span->begin, span->end - span->begin) : std::string_view();
}

std::optional<double> numberAttribute(std::string_view element, std::string_view name) {
    return number(attribute(element, name));
}

// The numbers of a list such as a view box or a polyline's points, up to the first that is not
// one.
std::vector<double> numbers(std::string_view list) {
    constexpr std::string_view separators = " \t\r\n,";
    std::vector<double> values;
    std::size_t i = list.find_first_not_of(separators);
    while (i != std::string_view::npos) {
        const std::size_t end = std::min(list.find_first_of(separators, i), list.size());
        const auto value = number(list.substr(i, end - i));
        if (!value)
            break;
        values.push_back(*value);
        i = list.find_first_not_of(separators, end);
    }
    return values;
}

// What SVG paints a shape with when its style says nothing: a black fill and no outline.
struct Paint {
    std::optional<QColor> fill = QColor(Qt::black);
    std::optional<QColor> stroke;
    double strokeWidth = 1.0;
    double fillOpacity = 1.0;
    double strokeOpacity = 1.0;

    QPen pen() const {
        if (!stroke || !(strokeWidth > 0.0))
            return Qt::NoPen;
        QColor colour = *stroke;
        colour.setAlphaF(colour.alphaF() * std::clamp(strokeOpacity, 0.0, 1.0));
        // SVG's defaults: butt ends, mitred corners up to four times the width.
        QPen pen(colour, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(4.0);
        return pen;
    }
    QBrush brush() const {
        if (!fill)
            return Qt::NoBrush;
        QColor colour = *fill;
        colour.setAlphaF(colour.alphaF() * std::clamp(fillOpacity, 0.0, 1.0));
        return colour;
    }
};

// A colour value: "none", a name or a #rgb/#rrggbb form; anything else leaves `current`.
std::optional<QColor> colour(std::string_view value, const std::optional<QColor>& current) {
    if (value == "none")
        return std::nullopt;
    const QColor parsed = QColor::fromString(QLatin1StringView(value.data(), value.size()));
    return parsed.isValid() ? std::optional<QColor>(parsed) : current;
}

// The properties of a `style` attribute ("fill:none;stroke:red;stroke-width:2").
Paint paintOf(std::string_view element) {
    Paint paint;
    const std::string_view style = attribute(element, "style");
    std::size_t pos = 0;
    while (pos <= style.size()) {
        const std::size_t end = std::min(style.find(';', pos), style.size());
        const std::string_view declaration = style.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto trimmed = [](std::string_view text) {
            const std::size_t first = text.find_first_not_of(spaces);
            if (first == std::string_view::npos)
                return std::string_view();
            return text.substr(first, text.find_last_not_of(spaces) + 1 - first);
        };
        const std::string_view key = trimmed(declaration.substr(0, colon));
        const std::string_view value = trimmed(declaration.substr(colon + 1));
        if (key == "fill")
            paint.fill = colour(value, paint.fill);
        else if (key == "stroke")
            paint.stroke = colour(value, paint.stroke);
        else if (key == "stroke-width")
            paint.strokeWidth = number(value).value_or(paint.strokeWidth);
        else if (key == "fill-opacity")
            paint.fillOpacity = number(value).value_or(paint.fillOpacity);
        else if (key == "stroke-opacity")
            paint.strokeOpacity = number(value).value_or(paint.strokeOpacity);
    }
    return paint;
}

void setPaint(QPainter& painter, const Paint& paint) {
    painter.setPen(paint.pen());
    painter.setBrush(paint.brush());
}

// The view box of the first `svg` start tag, or its width and height from the origin: the
// drawing's own coordinates. None when the document has no such tag or no positive size.
std::optional<QRectF> viewBoxOf(std::string_view svg) {
    for (std::size_t open = svg.find('<'); open != std::string_view::npos;
         open = svg.find('<', open + 1)) {
        const std::size_t close = svg.find('>', open);
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view element = svg.substr(open, close + 1 - open);
        if (!isElement(element, "svg"))
            continue;
        const std::vector<double> box = numbers(attribute(element, "viewBox"));
        if (box.size() == 4 && box[2] > 0.0 && box[3] > 0.0)
            return QRectF(box[0], box[1], box[2], box[3]);
        const auto width = numberAttribute(element, "width");
        const auto height = numberAttribute(element, "height");
        if (width && height && *width > 0.0 && *height > 0.0)
            return QRectF(0, 0, *width, *height);
        return std::nullopt;
    }
    return std::nullopt;
}

// Paints the shapes of `svg`, in its own coordinates, in document order.
void paintShapes(QPainter& painter, std::string_view svg) {
    for (std::size_t open = svg.find('<'); open != std::string_view::npos;
         open = svg.find('<', open + 1)) {
        const std::size_t close = svg.find('>', open);
        if (close == std::string_view::npos)
            return;
        const std::string_view element = svg.substr(open, close + 1 - open);
        if (isElement(element, "rect")) {
            const double width = numberAttribute(element, "width").value_or(0.0);
            const double height = numberAttribute(element, "height").value_or(0.0);
            if (!(width > 0.0) || !(height > 0.0))
                continue;
            setPaint(painter, paintOf(element));
            painter.drawRect(QRectF(numberAttribute(element, "x").value_or(0.0),
                                    numberAttribute(element, "y").value_or(0.0), width, height));
        } else if (isElement(element, "polyline")) {
            const std::vector<double> values = numbers(attribute(element, "points"));
            QPolygonF line;
            for (std::size_t i = 0; i + 1 < values.size(); i += 2)
                line << QPointF(values[i], values[i + 1]);
            if (line.isEmpty())
                continue;
            const Paint paint = paintOf(element);
            setPaint(painter, paint);
            if (paint.fill)
                painter.drawPolygon(line);
            else
                painter.drawPolyline(line);
        } else if (isElement(element, "circle")) {
            const auto cx = numberAttribute(element, "cx");
            const auto cy = numberAttribute(element, "cy");
            const double r = numberAttribute(element, "r").value_or(0.0);
            if (!cx || !cy || !(r > 0.0))
                continue;
            setPaint(painter, paintOf(element));
            painter.drawEllipse(QPointF(*cx, *cy), r, r);
        }
    }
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

QPicture renderSvgPicture(std::string_view svg, const QSizeF& box, SvgTurn turn) {
    QPicture picture;
    const QRect bounds = QRectF(QPointF(0, 0), box).toAlignedRect();
    picture.setBoundingRect(bounds);
    const std::string renderable = renderableSvg(svg);
    const std::optional<QRectF> view = viewBoxOf(renderable);
    if (!view)
        return picture;

    const qreal scale = std::min(box.width() / view->width(), box.height() / view->height());
    const QSizeF size = view->size() * scale;
    const QRectF target(
        QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(target);
    if (turn == SvgTurn::half) {
        painter.translate(target.center());
        painter.rotate(180.0);
        painter.translate(-target.center());
    }
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.translate(-view->topLeft());
    paintShapes(painter, renderable);
    painter.end();
    picture.setBoundingRect(bounds);
    return picture;
}

} // namespace vexo
