#pragma once

#include <QTextEdit>

class QMenu;

namespace vexo {

// The text of one console entry: read-only, selectable with the mouse and, once clicked, with
// the keyboard (Ctrl+C copies, Ctrl+A selects the entry). It wraps at word boundaries and,
// where a word is longer than the line, anywhere, so an entry is never wider than its card.
// Its height follows its width. The context menu adds "Copy all", which emits copyAllRequested.
class ConsoleText : public QTextEdit {
    Q_OBJECT
public:
    explicit ConsoleText(const QString& text, QWidget* parent = nullptr);

    // The entry as given; what is shown has its line breaks normalised.
    QString text() const { return m_text; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The context menu: the standard actions, then "Copy all".
    QMenu* createContextMenu(const QPoint& position);

signals:
    void copyAllRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Measure {
        int width = -1;
        int height = 0;
    };

    QString m_text;
    // A layout asks for the height at the widths with and without a scroll bar in turn; the
    // last two answers are kept.
    mutable Measure m_measures[2];
};

} // namespace vexo
