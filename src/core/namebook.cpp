/*
 * Claimed names are kept in a set in lower case, and a new name is accepted only once its
 * lower-case form is not in that set. A taken name gets a counter from 2 upward, with the base cut
 * again on each try so that the suffix still fits the limit.
 */
#include "namebook.h"

#include <algorithm>
#include <stdexcept>

namespace vexo {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

std::string fitted(std::string_view base, const std::string& suffix, std::size_t maxLength) {
    if (suffix.size() > maxLength)
        throw std::length_error("no unique name of " + std::to_string(maxLength) +
                                " characters is left");
    return std::string(base.substr(0, maxLength - suffix.size())) + suffix;
}

} // namespace

std::string NameBook::claim(std::string_view base, std::size_t maxLength) {
    std::string name = fitted(base, "", maxLength);
    // With "Shaft" taken and a limit of 5, counter 2 gives "Sha_2". The loop ends at a free name
    // or when fitted throws because the suffix alone exceeds the limit.
    for (std::size_t counter = 2; m_taken.contains(lowerCase(name)); ++counter)
        name = fitted(base, "_" + std::to_string(counter), maxLength);
    m_taken.insert(lowerCase(name));
    return name;
}

} // namespace vexo
