#pragma once

#include "savedialog.h"

#include <functional>
#include <memory>

namespace vexo {

class MyHomePageState;

// The base of the name a save dialog suggests for what `state` shows: the opened file's name
// without its dump suffix, or the download's date and the instrument's name
// ("2026-12-07 Vexo-0042"); "" when nothing is shown. Characters that would make the name a
// path or unwritable on some system become "_".
QString suggestedSaveName(const MyHomePageState& state);

// A save dialog that fills in a file name: `baseName()` and the suffix the caller gives. The
// other dialogs and the question pass through.
class SuggestingSaveDialog final : public SaveDialog {
public:
    SuggestingSaveDialog(std::unique_ptr<SaveDialog> dialog, std::function<QString()> baseName);

    QCoro::Task<std::optional<QString>> getSaveFileName(QString title, QString nameFilter,
                                                        QString defaultSuffix) override;
    QCoro::Task<std::optional<QString>> getSaveFileNameSuggesting(QString title, QString nameFilter,
                                                                  QString defaultSuffix,
                                                                  QString suggestedName) override;
    QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) override;
    QCoro::Task<bool> confirmReplace(QString title, QStringList existing) override;
    QCoro::Task<bool> confirm(QString title, QString question, QString yes) override;

private:
    std::unique_ptr<SaveDialog> m_dialog;
    std::function<QString()> m_baseName;
};

} // namespace vexo
