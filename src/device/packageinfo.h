#pragma once

#include <QString>

namespace vexo {

// The application's own version information; only `version` is shown.
struct PackageInfo {
    QString appName = QStringLiteral("Unknown");
    QString packageName = QStringLiteral("Unknown");
    QString version = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
    QString buildSignature = QStringLiteral("Unknown");
    QString installerStore = QStringLiteral("Unknown");
};

} // namespace vexo
