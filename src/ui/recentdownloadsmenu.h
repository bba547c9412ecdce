#pragma once

#include <QMenu>

namespace vexo {

class MyHomePageState;

// The newest archived downloads, newest first, each with its date in local time, the
// instrument's serial number and its section count; listed afresh from the file names each time
// the menu opens, without reading a file. Choosing one opens it as "Open DMP" does; the last
// entry, "Show all downloads…", opens the archive folder.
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
