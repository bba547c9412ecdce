#pragma once

#include <QSignalSpy>
#include <QStringList>

namespace vexo::test {

// The texts of the notices a spy on MyHomePageState::notice caught, oldest first.
inline QStringList notices(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

} // namespace vexo::test
