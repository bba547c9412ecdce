#pragma once

#include <QShortcut>

namespace vexo {

class MyHomePageState;

// Esc stops what is under way (an export, a download, a command's answer, the wait before one),
// from whichever page the user is on. Enabled only while there is one to stop.
class CancelKey : public QShortcut {
    Q_OBJECT
public:
    CancelKey(MyHomePageState& state, QWidget* page);
    void refreshFromState();

private:
    MyHomePageState& m_state;
};

} // namespace vexo
