#include "qtsavedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <qcoro/qcorosignal.h>

namespace vexo {

QtSaveDialog::QtSaveDialog(QWidget* parent)
    : m_parent(parent) {}

QCoro::Task<std::optional<QString>> QtSaveDialog::getSaveFileName(QString title, QString nameFilter,
                                                                  QString defaultSuffix) {
    // Made on the heap because it must outlive the suspension; run() schedules its deletion. If
    // the parent widget is gone, m_parent is null and the dialog has no parent.
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    if (!defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(defaultSuffix);
    // Its own question would miss a suffix it does not add ("cave 12.05.24") and the companion
    // files: the caller asks confirmReplace once the final names are known.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtSaveDialog::getOpenFileName(QString title, QString filter) {
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    co_return co_await run(dialog);
}

QCoro::Task<bool> QtSaveDialog::confirmReplace(QString title, QStringList existing) {
    QStringList names;
    for (const QString& path : existing)
        names << QFileInfo(path).fileName();
    auto* box = new QMessageBox(QMessageBox::Warning, title,
                                existing.size() == 1
                                    ? QStringLiteral("%1 already exists. Replace it?").arg(names[0])
                                    : QStringLiteral("These files already exist: %1. Replace them?")
                                          .arg(names.join(QStringLiteral(", "))),
                                QMessageBox::Yes | QMessageBox::No, m_parent);
    box->setDetailedText(existing.join(QLatin1Char('\n')));
    co_return co_await ask(box, QStringLiteral("Replace"));
}

QCoro::Task<bool> QtSaveDialog::confirm(QString title, QString question, QString yes) {
    auto* box = new QMessageBox(QMessageBox::Question, title, question,
                                QMessageBox::Yes | QMessageBox::No, m_parent);
    box->setTextFormat(Qt::PlainText);
    co_return co_await ask(box, yes);
}

QCoro::Task<bool> QtSaveDialog::ask(QMessageBox* box, QString yes) {
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(yes);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    co_await qCoro(box, &QMessageBox::finished);
    const bool accepted = box->clickedButton() == box->button(QMessageBox::Yes);
    box->deleteLater();
    co_return accepted;
}

QCoro::Task<std::optional<QString>> QtSaveDialog::run(QFileDialog* dialog) {
    dialog->open();
    // The signal arrives queued and only while the dialog exists, so it is alive here.
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    // The selection is copied out before the dialog is scheduled for deletion.
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // Cancelling and accepting without a usable name both come back as no value, so callers have
    // one case to handle.
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace vexo
