#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace vexo {

// The native save-file dialog: it yields the chosen path or nothing. It offers `nameFilter`
// (e.g. "Dump files (*.dmp)") and adds `defaultSuffix` to a name typed without one, so that its
// question about replacing a file is about the file that will be written; "" for neither.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> getSaveFileName(QString title, QString nameFilter,
                                                                QString defaultSuffix) = 0;
    // The open-file dialog with a name filter ("Dumps (*.dmp);;All files (*)"): an existing
    // file's path or nothing.
    virtual QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) = 0;
};

} // namespace vexo
