#pragma once

#include "materialicon.h"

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
    // A round icon button with its tooltip, appended at the end of the bar.
    QToolButton* addIconButton(MaterialIcon icon, const QString& toolTip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

} // namespace vexo
