#pragma once

#include "savedialog.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;
class QMessageBox;

namespace vexo {

// The platform's save-file dialog: a title, and the file type's filter and suffix when given; no
// suggested name or folder; and the question before files are replaced. Each is shown
// window-modal and awaited, so the event loop keeps running meanwhile.
class QtSaveDialog final : public SaveDialog {
public:
    explicit QtSaveDialog(QWidget* parent = nullptr);
    QCoro::Task<std::optional<QString>> getSaveFileName(QString title, QString nameFilter,
                                                        QString defaultSuffix) override;
    QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) override;
    // A window-modal message box naming each file, "Replace" or "No", No by default.
    QCoro::Task<bool> confirmReplace(QString title, QStringList existing) override;
    // A window-modal question, `yes` or "No", No by default.
    QCoro::Task<bool> confirm(QString title, QString question, QString yes) override;

private:
    QCoro::Task<std::optional<QString>> run(QFileDialog* dialog);
    // Shows the question, No by default and on Escape; true when `yes` was pressed.
    QCoro::Task<bool> ask(QMessageBox* box, QString yes);

    QPointer<QWidget> m_parent;
};

} // namespace vexo
