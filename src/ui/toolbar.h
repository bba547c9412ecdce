#pragma once

#include "materialicon.h"

#include <QKeySequence>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace vexo {

// A white bar across the top of a page, with a hairline below it.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    QHBoxLayout* layout() const { return m_layout; }
    // A round icon button named `name`, appended at the end of the bar. Its tooltip is the
    // name, followed by the shortcut when it has one: "Open DMP (Ctrl+O)".
    QToolButton* addIconButton(MaterialIcon icon, const QString& name,
                               const QKeySequence& shortcut = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

} // namespace vexo
