#include "clock.h"
#include "libserialportbackend.h"
#include "myapp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const vexo::MyApp root(app);
    auto home = root.createHome(std::make_unique<vexo::LibSerialPortBackend>(),
                                std::make_unique<vexo::SystemClock>());
    home->show();
    // A saved dump named on the command line opens at once, as the desktop entry asks.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        home->openFile(arguments.at(1));
    return QApplication::exec();
}
