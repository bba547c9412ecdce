#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace vexo {

// The native save-file dialog: given only a title, it yields the chosen path or nothing.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> getSaveFileName(QString title) = 0;
    // The open-file dialog with a name filter ("Dumps (*.dmp);;All files (*)"): an existing
    // file's path or nothing.
    virtual QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) = 0;
};

} // namespace vexo
