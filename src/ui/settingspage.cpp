#include "settingspage.h"

#include "myhomepagestate.h"

namespace vexo {

SettingsPage::SettingsPage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {}

void SettingsPage::refreshFromState() {}

} // namespace vexo
