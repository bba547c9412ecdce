/*
 * Applies the application-wide name, locale and theme in the constructor; since createHome() needs
 * a MyApp, the window's widgets are created with these already in place.
 */
#include "myapp.h"

#include "theme.h"

#include <QApplication>
#include <QLocale>

namespace vexo {

MyApp::MyApp(QApplication& app) {
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    Theme::apply(app);
}

std::unique_ptr<MyHomePage> MyApp::createHome(std::unique_ptr<SerialBackend> serial,
                                              std::unique_ptr<Clock> clock,
                                              std::unique_ptr<SaveDialog> saveDialog) const {
    // A null save dialog is passed on as it is; MyHomePage then creates a QtSaveDialog.
    return std::make_unique<MyHomePage>(std::move(serial), std::move(clock), std::move(saveDialog));
}

} // namespace vexo
