#include "cancelkey.h"

#include "myhomepagestate.h"

#include <QWidget>

namespace vexo {

CancelKey::CancelKey(MyHomePageState& state, QWidget* page)
    : QShortcut(QKeySequence(Qt::Key_Escape), page)
    , m_state(state) {
    setEnabled(false);
    connect(this, &QShortcut::activated, this, [this] { m_state.onCancelUnderWay(); });
}

void CancelKey::refreshFromState() {
    setEnabled(m_state.cancellable() || m_state.exportProgress);
}

} // namespace vexo
