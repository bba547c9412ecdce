#include "recentdownloadsmenu.h"

#include "cavesession.h"
#include "myhomepagestate.h"

namespace vexo {

RecentDownloadsMenu::RecentDownloadsMenu(MyHomePageState& state, QWidget* parent)
    : QMenu(parent)
    , m_state(state) {
    setAccessibleName(QStringLiteral("Recent downloads"));
    connect(this, &QMenu::aboutToShow, this, &RecentDownloadsMenu::fill);
}

void RecentDownloadsMenu::fill() {
    clear();
    qDeleteAll(findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    const std::vector<ArchivedDump> dumps = m_state.recentDownloads();
    if (dumps.empty()) {
        addAction(QStringLiteral("No downloads archived yet"))->setEnabled(false);
        return;
    }
    // The same downloads straight into the open cave (or one asked for), as received.
    QMenu* toCave = new QMenu(QStringLiteral("Add to cave"), this);
    for (const ArchivedDump& dump : dumps) {
        const LocalDateTime& t = dump.when;
        QString text = QStringLiteral("%1 %2:%3")
                           .arg(QString::fromStdString(formatDate(t)))
                           .arg(t.hour, 2, 10, QLatin1Char('0'))
                           .arg(t.minute, 2, 10, QLatin1Char('0'));
        if (!dump.serial.empty())
            text += QStringLiteral(", SN ") + QString::fromStdString(dump.serial);
        text +=
            QStringLiteral(", %1 section%2").arg(dump.sections).arg(dump.sections == 1 ? "" : "s");
        const QString path = fromFsPath(dump.path);
        connect(addAction(text), &QAction::triggered, this,
                [this, path] { m_state.launch(m_state.openDumpFile(path)); });
        const cave::DumpOrigin origin{{}, dump.when, dump.serial};
        connect(toCave->addAction(text), &QAction::triggered, this,
                [this, path, origin] { m_state.launch(m_state.cave().onAddFile(path, origin)); });
    }
    addSeparator();
    addMenu(toCave);
}

} // namespace vexo
