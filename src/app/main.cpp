#include "clock.h"
#include "commandline.h"
#include "myapp.h"
#ifdef _WIN32
#include "win32serialbackend.h"
#else
#include "libserialportbackend.h"
#endif

#include <QApplication>
#include <QIcon>

namespace {
#ifdef _WIN32
using SystemSerialBackend = vexo::Win32SerialBackend;
#else
using SystemSerialBackend = vexo::LibSerialPortBackend;
#endif
} // namespace

int main(int argc, char** argv) {
    const vexo::CommandLine command{
        "vexo-link",
        "Desktop companion of the Vexo cave-survey instrument; opens FILE, a saved dump or a cave "
        "file (.vxcave), if given.",
        "[FILE]"};
    if (const auto status = vexo::answerHelpOrVersion(command, argc, argv))
        return *status;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vexo-link"));
    // The installed icon, for window managers that do not take it from the desktop entry.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexo-link")));
    if (const auto status = vexo::rejectUnknownOptions(command, QApplication::arguments()))
        return *status;
    const vexo::MyApp root(app);
    auto home = root.createHome(std::make_unique<SystemSerialBackend>(),
                                std::make_unique<vexo::SystemClock>());
    home->show();
    // A saved dump or a cave file named on the command line opens at once, as the desktop entry
    // asks.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        home->openFile(arguments.at(1));
    return QApplication::exec();
}
