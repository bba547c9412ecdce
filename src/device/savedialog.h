#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace vexo {

// The native file dialogs and the one question before files are replaced. The save dialog yields
// the chosen path or nothing; it offers `nameFilter` (e.g. "Dump files (*.dmp)") and
// `defaultSuffix`, "" for neither, and asks nothing itself: the caller decides the final name
// and then asks confirmReplace about every file that exists.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> getSaveFileName(QString title, QString nameFilter,
                                                                QString defaultSuffix) = 0;
    // The same with a file name filled in ("2026-12-07 Vexo-0042.dmp"); a dialog that cannot
    // suggest one shows the plain dialog.
    virtual QCoro::Task<std::optional<QString>> getSaveFileNameSuggesting(QString title,
                                                                          QString nameFilter,
                                                                          QString defaultSuffix,
                                                                          QString suggestedName) {
        (void)suggestedName;
        co_return co_await getSaveFileName(std::move(title), std::move(nameFilter),
                                           std::move(defaultSuffix));
    }
    // The open-file dialog with a name filter ("Dumps (*.dmp);;All files (*)"): an existing
    // file's path or nothing.
    virtual QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) = 0;
    // Asks whether to replace the existing files named, all in one question; true to go on.
    virtual QCoro::Task<bool> confirmReplace(QString title, QStringList existing) = 0;
    // Asks a question whose "yes" (labelled `yes`) would lose or stop something; false, the
    // default, leaves things as they are.
    virtual QCoro::Task<bool> confirm(QString title, QString question, QString yes) = 0;
};

} // namespace vexo
