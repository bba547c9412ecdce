#pragma once

// The command line of the window executables, read the GNU way: --help and --version answer on
// standard output before a window or a display is needed; an option that neither they nor Qt
// take is a usage error, reported on standard error with exit status 2.

#include <QStringList>

#include <optional>
#include <string_view>

namespace vexo {

struct CommandLine {
    std::string_view program;      // the executable's name, as the help shows it
    std::string_view purpose;      // one line under the usage
    std::string_view operand = {}; // what may follow the options, as in "[FILE]"
    std::string_view options = {}; // the help's lines for the program's own options
};

// The exit status when argv asks for help or the version, printed by then; nothing when the
// window should open.
std::optional<int> answerHelpOrVersion(const CommandLine& command, int argc, char** argv);

// The exit status of a usage error, reported by then, when `arguments` (what QApplication leaves
// once it has taken its own options) holds an option; nothing otherwise.
std::optional<int> rejectUnknownOptions(const CommandLine& command, const QStringList& arguments);

} // namespace vexo
