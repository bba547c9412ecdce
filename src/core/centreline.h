#pragma once

#include "section.h"
#include "sectionlist.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// One shot as a survey leg from station `from` to `from + 1`, in the terms survey software
// takes: diving-style data with depths growing downward.
//
// A leg whose depth change exceeds its length (gauge noise on a near-vertical shot) has no
// horizontal extent to give. Every export writes it vertical: the next station straight below
// or above, at the depth the gauge measured, the length raised to the depth change and the
// length as sent kept in a note on the leg. A leg whose depth change equals its length is
// written vertical too (without a note), so that no reader weighs one against the other.
struct Leg {
    std::size_t from = 0;
    double tape = 0.0;              // metres as written: |length|, raised to |depth change|
    std::int64_t compassTenths = 0; // headingOut brought into 0 to 3599
    double fromDepth = 0.0;         // depthIn
    double toDepth = 0.0;           // depthOut
    double measuredLength = 0.0;    // the length as the instrument sent it
    bool vertical = false;          // written straight down or up
    bool raised = false;            // |depth change| > |length|: the length was raised
};

// A section's traverse, named for survey software.
struct Centreline {
    std::string surveyName;  // letters, digits, '_' and '-', unique within the list
    std::string sectionName; // the section's own name as text (no NUL padding)
    std::string description; // the original name, direction and date, fit for a comment line
    LocalDateTime date;
    std::vector<Leg> legs;
};

// What the survey files say beyond the legs, where the format has a place for it.
struct SurveyMetadata {
    std::optional<double> declination; // degrees, east positive; none when unknown
    std::string instrumentName;        // the instrument's own name, "" when not known
    std::string serialNumber;          // its serial number, "" when not known
};

// Letters, digits, '_' and '-' (not first) are kept; trailing NUL padding is dropped and any
// other character becomes '_'. An empty result is "section".
std::string surveyNameBase(std::string_view sectionName);

// One centreline per section, in order; names made unique by "_2", "_3", … ignoring case.
std::vector<Centreline> buildCentrelines(const SectionList& list);

// The leg survey software gets for shot `index`.
Leg legOf(std::size_t index, const Shot& shot);

// How many shots of the list become legs whose length was raised to the depth change.
std::size_t countRaisedLegs(const SectionList& list);

// What the user is told about them: "" for none, else "2 legs shorter than their depth change
// were written vertical".
std::string verticalLegsNotice(std::size_t count);

// The note a leg carries in every format: the length as sent where it was negative or raised,
// "" where the leg is written as measured.
std::string legNote(const Leg& leg);

// "Vexo NAME, serial SN" from what is known of the instrument, "" when nothing is.
std::string instrumentText(const SurveyMetadata& metadata);

// Degrees east of true north as typed or given on the command line: a decimal number from
// -180 to 180, white space around it allowed. Nothing when the text is not one.
std::optional<double> parseDeclination(std::string_view text);

// Tenths of a degree as decimal text: 900 -> "90.0".
std::string formatTenths(std::int64_t tenths);

} // namespace vexo
