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
    // The open-file dialog with a name filter ("Dumps (*.dmp);;All files (*)"): an existing
    // file's path or nothing.
    virtual QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) = 0;
    // Asks whether to replace the existing files named, all in one question; true to go on.
    virtual QCoro::Task<bool> confirmReplace(QString title, QStringList existing) = 0;
    // Asks `question`, answered by `yes` (the button that goes on) or No; true to go on. A
    // seam that shows no questions (the benchmarks') goes on.
    virtual QCoro::Task<bool> confirm(QString title, QString question, QString yes);
};

inline QCoro::Task<bool> SaveDialog::confirm(QString, QString, QString) {
    co_return true;
}

} // namespace vexo
