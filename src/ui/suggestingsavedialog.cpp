#include "suggestingsavedialog.h"

#include "myhomepagestate.h"

#include <QFileInfo>

namespace vexo {

namespace {

// Names from the instrument or the disk as one file name: no folder separators, none of the
// characters Windows refuses, no control characters, no leading dot that would hide it.
QString fileNameSafe(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
                    ? u'_'
                    : c;
    safe = safe.trimmed();
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return safe;
}

} // namespace

QString suggestedSaveName(const MyHomePageState& state) {
    if (state.sectionList.sections.empty())
        return {};
    if (!state.openedDump.isEmpty()) {
        QString name = QFileInfo(state.openedDump).fileName();
        for (const QLatin1String suffix : {QLatin1String(".dmp"), QLatin1String(".bin")})
            if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
                name.chop(suffix.size());
        return fileNameSafe(name);
    }
    if (const auto& at = state.downloadedAt) {
        const QString device =
            state.deviceName.trimmed().isEmpty() ? QStringLiteral("Vexo") : state.deviceName;
        return fileNameSafe(QString::asprintf("%04d-%02d-%02d ", at->year, at->month, at->day) +
                            device);
    }
    return {};
}

SuggestingSaveDialog::SuggestingSaveDialog(std::unique_ptr<SaveDialog> dialog,
                                           std::function<QString()> baseName)
    : m_dialog(std::move(dialog))
    , m_baseName(std::move(baseName)) {}

QCoro::Task<std::optional<QString>>
SuggestingSaveDialog::getSaveFileName(QString title, QString nameFilter, QString defaultSuffix) {
    QString name = m_baseName();
    if (!name.isEmpty() && !defaultSuffix.isEmpty())
        name += u'.' + defaultSuffix;
    co_return co_await m_dialog->getSaveFileNameSuggesting(
        std::move(title), std::move(nameFilter), std::move(defaultSuffix), std::move(name));
}

QCoro::Task<std::optional<QString>>
SuggestingSaveDialog::getSaveFileNameSuggesting(QString title, QString nameFilter,
                                                QString defaultSuffix, QString suggestedName) {
    co_return co_await m_dialog->getSaveFileNameSuggesting(std::move(title), std::move(nameFilter),
                                                           std::move(defaultSuffix),
                                                           std::move(suggestedName));
}

QCoro::Task<std::optional<QString>> SuggestingSaveDialog::getOpenFileName(QString title,
                                                                          QString filter) {
    co_return co_await m_dialog->getOpenFileName(std::move(title), std::move(filter));
}

QCoro::Task<bool> SuggestingSaveDialog::confirmReplace(QString title, QStringList existing) {
    co_return co_await m_dialog->confirmReplace(std::move(title), std::move(existing));
}

QCoro::Task<bool> SuggestingSaveDialog::confirm(QString title, QString question, QString yes) {
    co_return co_await m_dialog->confirm(std::move(title), std::move(question), std::move(yes));
}

} // namespace vexo
