#include "downloadnotice.h"

namespace vexo {

std::string downloadNotice(std::size_t sections, std::optional<std::size_t> newSections,
                           const std::optional<DecodeStop>& stop, const CountText& count) {
    if (sections == 0)
        return stop ? "No section could be read from the download: " + stop->message
                    : "The Vexo's memory holds no section";
    std::string text = "Downloaded " + count(sections) + (sections == 1 ? " section" : " sections");
    if (newSections)
        text += *newSections == 0 ? " (none new)" : " (" + count(*newSections) + " new)";
    if (stop)
        text += "; the dump stopped early: " + stop->message;
    return text;
}

} // namespace vexo
