#pragma once

#include <QLabel>

namespace vexo {

// A one-line plain-text label that, when narrower than its text, shows the text's start and end
// with "…" in the middle instead of cutting it off. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // What is drawn at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexo
