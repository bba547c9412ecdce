#pragma once

// A file dialog that is always cancelled and never replaces, for benchmarks of the page state;
// its other questions go on.

#include "savedialog.h"

namespace vexo::bench {

class NoDialog final : public SaveDialog {
public:
    QCoro::Task<std::optional<QString>> getSaveFileName(QString, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> getOpenFileName(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> confirmReplace(QString, QStringList) override { co_return false; }
    QCoro::Task<bool> confirm(QString, QString, QString) override { co_return false; }
};

} // namespace vexo::bench
