#pragma once

#include <QWidget>

class QLabel;

namespace vexo {

class BusyIndicator;
class MyHomePageState;

// The window's app bar: title and version at the start; at the end either the busy indicator
// and the connection lines, or "Vexo Not detected".
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);

    void refreshFromState(const MyHomePageState& state);

    QLabel* titleLabel() const { return m_title; }
    QLabel* versionLabel() const { return m_version; }
    BusyIndicator* busyIndicator() const { return m_busy; }
    QLabel* connectionLabel() const { return m_connection; }
    QLabel* serialLabel() const { return m_serial; }
    QLabel* notDetectedLabel() const { return m_notDetected; }

private:
    QLabel* m_title;
    QLabel* m_version;
    BusyIndicator* m_busy;
    QLabel* m_connection;
    QLabel* m_serial;
    QLabel* m_notDetected;
};

} // namespace vexo
