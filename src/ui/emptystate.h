#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class MyHomePageState;

// What the window shows while no survey is shown: a line saying so and the ways to one —
// downloading from the instrument while it is connected, opening a saved dump, dropping one on
// the window — centred in the area it fills. Without the instrument it asks to connect it.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(MyHomePageState& state, QWidget* parent = nullptr);

    void refreshFromState();
    // Adds a line under the ways to a survey, such as what the last attempt came to.
    void addLine(QWidget* line);

    QLabel* headline() const { return m_headline; }
    QLabel* connectRequest() const { return m_connect; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* openButton() const { return m_open; }
    QLabel* dropHint() const { return m_dropHint; }

private:
    MyHomePageState& m_state;
    QVBoxLayout* m_column;
    QLabel* m_headline;
    QLabel* m_connect;
    QPushButton* m_download;
    QPushButton* m_open;
    QLabel* m_dropHint;
};

} // namespace vexo
