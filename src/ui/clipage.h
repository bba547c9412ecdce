#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QMenu;

namespace vexo {

class CancelKey;
class CardList;
class ConsoleText;
class MyHomePageState;

// The "CLI" tab: a command field and the console, one card per console line. While shown, the
// console is attached to the page state's scroll controller and reports every change of its
// scroll offset and range, and every repaint while an exchange asks for the jump to the end,
// which drives that jump. Page Up and Down scroll it from the field and the console alike, Home
// and End (Ctrl+Home and Ctrl+End in the field) go to its ends. Each entry tells assistive
// technology whether it is a command or an answer.
class CliPage : public QWidget {
    Q_OBJECT
public:
    explicit CliPage(MyHomePageState& state, QWidget* parent = nullptr);
    ~CliPage() override;

    void refreshFromState();
    void focusCommandField();

    QLineEdit* commandField() const { return m_field; }
    QLabel* commandLabel() const { return m_label; }
    CardList* console() const { return m_console; }
    const std::vector<ConsoleText*>& consoleCards() const { return m_lines; }
    // "command getname" for an echo of a command, "answer: VEXO-7731" for anything else.
    static QString entryName(const QString& line);
    // Puts every console entry, oldest first, on the clipboard, one per line.
    void copyAll() const;
    // The console's own context menu: "Copy all".
    QMenu* consoleMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void setLabelColour(const QColor& colour);
    void syncConsole();
    // Scrolls the console for Home, End, Page Up or Down; false for any other key.
    bool scrollConsole(int key);

    MyHomePageState& m_state;
    CancelKey* m_cancelKey;
    QLabel* m_label;
    QLineEdit* m_field;
    CardList* m_console;
    std::vector<ConsoleText*> m_lines;
};

} // namespace vexo
