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
    return QApplication::exec();
}
