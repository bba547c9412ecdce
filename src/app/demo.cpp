// The window on the simulated instrument: answers come over a simulated USB link with the
// instrument's latency and speed, so every feature can be tried without a Vexo.
#include "clock.h"
#include "commandline.h"
#include "demoinstrument.h"
#include "myapp.h"
#include "simulatedrun.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    const vexo::CommandLine command{
        "vexo-link-demo", "Vexo Link on a simulated instrument, without a Vexo attached."};
    if (const auto status = vexo::answerHelpOrVersion(command, argc, argv))
        return *status;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vexo-link-demo"));
    // The installed icon, for window managers that do not take it from the desktop entry.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexo-link")));
    if (const auto status = vexo::rejectUnknownOptions(command, QApplication::arguments()))
        return *status;
    const vexo::MyApp root(app);
    // Its downloads are no surveys: they go to an archive of their own.
    vexo::setSimulatedRun(true);

    auto home = root.createHome(vexo::makeDemoInstrument(), std::make_unique<vexo::SystemClock>());
    home->show();
    return QApplication::exec();
}
