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
    co_return co_await getSaveFileNameSuggesting(std::move(title), std::move(nameFilter),
                                                 std::move(defaultSuffix), QString());
}

QCoro::Task<std::optional<QString>> QtSaveDialog::getSaveFileNameSuggesting(QString title,
                                                                            QString nameFilter,
                                                                            QString defaultSuffix,
                                                                            QString suggestedName) {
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
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtSaveDialog::getOpenFileName(QString title, QString filter) {
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    co_return co_await run(dialog);
}

namespace {

// A window-modal question, plain text (file names are never markup), whose "yes" is labelled
// `yes` and whose other answer is the default; true when "yes" was chosen.
QCoro::Task<bool> ask(QWidget* parent, QMessageBox::Icon icon, QString title, QString text,
                      QString yes, QMessageBox::StandardButton other, QString details = {}) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Yes | other, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(other);
    box->setEscapeButton(other);
    box->button(QMessageBox::Yes)->setText(yes);
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    co_await qCoro(box, &QMessageBox::finished);
    const bool confirmed = box->clickedButton() == box->button(QMessageBox::Yes);
    box->deleteLater();
    co_return confirmed;
}

} // namespace

QCoro::Task<bool> QtSaveDialog::confirmReplace(QString title, QStringList existing) {
    QStringList names;
    for (const QString& path : existing)
        names << QFileInfo(path).fileName();
    const QString question = existing.size() == 1
                                 ? QStringLiteral("%1 already exists. Replace it?").arg(names[0])
                                 : QStringLiteral("These files already exist: %1. Replace them?")
                                       .arg(names.join(QStringLiteral(", ")));
    co_return co_await ask(m_parent, QMessageBox::Warning, title, question,
                           QStringLiteral("Replace"), QMessageBox::No,
                           existing.join(QLatin1Char('\n')));
}

QCoro::Task<bool> QtSaveDialog::confirm(QString title, QString question, QString yes) {
    co_return co_await ask(m_parent, QMessageBox::Question, title, question, yes, QMessageBox::No);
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
