#pragma once

#include <QLabel>
#include <QTimer>

namespace vexo {

// A Material snackbar: one short message at the bottom of its parent that goes away by
// itself. It has nothing to press and lets every click through to what lies under it.
class Snackbar : public QLabel {
    Q_OBJECT
public:
    static constexpr int minimumShownMs = 4000;

    explicit Snackbar(QWidget* parent);

    // Shows `text`, replacing whatever was shown, and announces it to assistive technology.
    void showMessage(const QString& text);
    // How long the current message stays: longer messages stay longer.
    int shownMs() const;
    // Until the message goes by itself; -1 when none is shown.
    int remainingMs() const { return m_timer.remainingTime(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QTimer m_timer;
};

} // namespace vexo
