#pragma once

#include "myhomepagestate.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexo {

struct MaterialShade {
    QString label; // "50" … "900", "A100" … "A700"
    Colour colour;
};

struct MaterialSwatch {
    QString name;
    std::vector<MaterialShade> shades;

    // The primary's representative colour, its 500 shade.
    Colour primary() const;
};

// The primary colours of the Material palette in their usual order, red to blue grey.
const std::vector<MaterialSwatch>& materialPrimaries();

// Index of the first primary that has `colour` among its shades.
std::optional<std::size_t> primaryContaining(Colour colour);

} // namespace vexo
