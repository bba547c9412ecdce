// The window on the simulated instrument: answers come over a simulated USB link with the
// instrument's latency and speed, so every feature can be tried without a Vexo.
#include "clock.h"
#include "commandline.h"
#include "demoinstrument.h"
#include "myapp.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "siminstrument.h"
#include "simulatedrun.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char** argv) {
    const vexo::CommandLine command{
        .program = "vexo-link-demo",
        .purpose = "Vexo Link on a simulated instrument, without a Vexo attached.",
        .options = "      --download download the survey as soon as the Vexo is connected\n"};
    if (const auto status = vexo::answerHelpOrVersion(command, argc, argv))
        return *status;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vexo-link-demo"));
    // The installed icon, for window managers that do not take it from the desktop entry.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexo-link")));
    QStringList arguments = QApplication::arguments();
    const bool downloadAtStart = arguments.removeAll(QStringLiteral("--download")) > 0;
    if (const auto status = vexo::rejectUnknownOptions(command, arguments))
        return *status;
    const vexo::MyApp root(app);
    // Its downloads are no surveys: they go to an archive of their own.
    vexo::setSimulatedRun(true);

    auto home = root.createHome(vexo::makeDemoInstrument(), std::make_unique<vexo::SystemClock>());
    home->show();
    // For a look at a download with no hand on the window (a check of an installation).
    if (downloadAtStart) {
        auto* wait = new QTimer(home.get());
        QObject::connect(wait, &QTimer::timeout, home.get(), [wait, &state = home->state()] {
            if (!state.isConnected || state.busy)
                return;
            wait->stop();
            state.onReadData();
        });
        wait->start(100);
    }
    return QApplication::exec();
}
