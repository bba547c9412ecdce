#pragma once

class QString;
class QWidget;

namespace vexo {

// Makes `text` the accessible name of `widget`, a line that shows outcomes, and has it read out
// at once when it is not empty, as a screen reader reads a live region: the name change and
// an alert go to assistive technology.
void announceText(QWidget* widget, const QString& text);

} // namespace vexo
