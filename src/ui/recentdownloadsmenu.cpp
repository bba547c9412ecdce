#include "recentdownloadsmenu.h"

#include "cavesession.h"
#include "myhomepagestate.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

namespace vexo {
namespace {

// The download's time as the user's clock shows it: names made since they hold UTC.
QString shownTime(const ArchivedDump& dump) {
    const LocalDateTime& t = dump.when;
    QDateTime when(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second),
                   dump.utc ? Qt::UTC : Qt::LocalTime);
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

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
        QString text = shownTime(dump);
        if (!dump.serial.empty())
            text += QStringLiteral(", SN ") + QString::fromStdString(dump.serial);
        text += dump.counted ? QStringLiteral(", %1 section%2")
                                   .arg(dump.sections)
                                   .arg(dump.sections == 1 ? "" : "s")
                             : QStringLiteral(", sections not counted yet");
        const QString path = fromFsPath(dump.path);
        connect(addAction(text), &QAction::triggered, this,
                [this, path] { m_state.launch(m_state.openDumpFile(path)); });
        const cave::DumpOrigin origin{{}, dump.when, dump.serial};
        connect(toCave->addAction(text), &QAction::triggered, this,
                [this, path, origin] { m_state.launch(m_state.cave().onAddFile(path, origin)); });
    }
    addSeparator();
    addMenu(toCave);
    const QUrl folder = QUrl::fromLocalFile(fromFsPath(m_state.archiveFolder()));
    QAction* all = addAction(QStringLiteral("Show all downloads\u2026"));
    all->setData(folder);
    connect(all, &QAction::triggered, this, [folder] { QDesktopServices::openUrl(folder); });
}

} // namespace vexo
