#include "qtsavedialog.h"

#include <QFileDialog>
#include <qcoro/qcorosignal.h>

namespace vexo {

QtSaveDialog::QtSaveDialog(QWidget* parent)
    : m_parent(parent) {}

QCoro::Task<std::optional<QString>> QtSaveDialog::getSaveFileName(QString title, QString nameFilter,
                                                                  QString defaultSuffix) {
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    // The dialog adds the suffix before it asks about replacing an existing file.
    if (!defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(defaultSuffix);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtSaveDialog::getOpenFileName(QString title, QString filter) {
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtSaveDialog::run(QFileDialog* dialog) {
    dialog->open();
    // The signal arrives queued and only while the dialog exists, so it is alive here.
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace vexo
