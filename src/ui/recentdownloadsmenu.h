#pragma once

#include <QMenu>

namespace vexo {

class MyHomePageState;

// The archived downloads, newest first, each with its date, the instrument's serial number and
// its section count; listed afresh each time the menu opens. Choosing one opens it as "Open DMP"
// does.
class RecentDownloadsMenu : public QMenu {
    Q_OBJECT
public:
    explicit RecentDownloadsMenu(MyHomePageState& state, QWidget* parent = nullptr);

    // Lists the archive now; the menu does so itself before it is shown.
    void fill();

private:
    MyHomePageState& m_state;
};

} // namespace vexo
