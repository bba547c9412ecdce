#pragma once

#include "myhomepage.h"

#include <memory>

class QApplication;

namespace vexo {

// The application root: names the application "Vexo Link", sets the English (United States)
// locale and the light theme, and creates the home window.
class MyApp {
public:
    static inline const QString title = QStringLiteral("Vexo Link");

    explicit MyApp(QApplication& app);

    std::unique_ptr<MyHomePage> createHome(std::unique_ptr<SerialBackend> serial,
                                           std::unique_ptr<Clock> clock,
                                           std::unique_ptr<SaveDialog> saveDialog = nullptr) const;
};

} // namespace vexo
