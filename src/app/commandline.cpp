#include "commandline.h"

#include <cstdio>
#include <string>

namespace vexo {

namespace {

constexpr int kExitUsage = 2;

void printHelp(const CommandLine& command) {
    std::printf("Usage: %.*s [OPTION]...%s%.*s\n"
                "%.*s\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n"
                "%.*s"
                "\n"
                "Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n"
                "Exit status: 0 when the window was closed, 2 on a usage error.\n",
                static_cast<int>(command.program.size()), command.program.data(),
                command.operand.empty() ? "" : " ", static_cast<int>(command.operand.size()),
                command.operand.data(), static_cast<int>(command.purpose.size()),
                command.purpose.data(), static_cast<int>(command.options.size()),
                command.options.data());
}

} // namespace

std::optional<int> answerHelpOrVersion(const CommandLine& command, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--" the rest are operands, so "-- --help" prints no help here.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            printHelp(command);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%.*s (Vexo Link) %s\n", static_cast<int>(command.program.size()),
                        command.program.data(), VEXO_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> rejectUnknownOptions(const CommandLine& command, const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--"))
            break;
        // A lone "-" passes as an operand; "-x" and "--x" are refused.
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            // A string_view promises no terminating NUL, which %s needs, hence the copy.
            const std::string program(command.program);
            std::fprintf(stderr, "%s: unknown option %s\nTry '%s --help' for more information.\n",
                         program.c_str(), arg.toLocal8Bit().constData(), program.c_str());
            return kExitUsage;
        }
    }
    return std::nullopt;
}

} // namespace vexo
