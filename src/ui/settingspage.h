#pragma once

#include <QWidget>

namespace vexo {

class MyHomePageState;

// The "Settings" tab: nine setting cards driving the instrument's settings operations.
// Built once; refreshFromState() updates every control from the page state.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(MyHomePageState& state, QWidget* parent = nullptr);
    void refreshFromState();

private:
    MyHomePageState& m_state;
};

} // namespace vexo
