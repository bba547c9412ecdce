#pragma once

#include "cardframe.h"
#include "materialicon.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace vexo {

// The reusable controls of the Settings tab. None of them knows the instrument: each shows
// what it was last given and calls the operation it was given; an empty operation disables
// the control.

// A raised card: icon, title and subtitle, then one row of controls. A locked card hides
// its controls entirely and is shaded.
class SettingCard : public CardFrame {
    Q_OBJECT
public:
    SettingCard(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* content,
                QWidget* parent = nullptr);

    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    QWidget* content() const { return m_content; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QWidget* m_content;
    QWidget* m_contentRow;
    bool m_locked = false;
};

// A flat text button. With a width or height other than 0 it is boxed to that size and its
// label is aligned to the left, so that a column of such buttons lines up.
class SettingActionButton : public QPushButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit SettingActionButton(const QString& label, int width = 0, int height = 0,
                                 QWidget* parent = nullptr);
    void setAction(Action action);
    bool hasAction() const { return bool(m_action); }

protected:
    bool event(QEvent* event) override;

private:
    // In a box of fixed width, a label a little too wide is set a little tighter, not cut.
    void fitLabel();

    Action m_action;
    int m_boxWidth;
};

// A column of radio buttons, one per choice, each followed by its label. The radios show
// currentValue only: a click calls the operation with the clicked choice's value and the
// selection moves once the owner passes the new value back.
class SettingActionRadioList : public QWidget {
    Q_OBJECT
public:
    using Choices = std::vector<std::pair<QString, qint64>>;
    using Action = std::function<void(qint64)>;

    explicit SettingActionRadioList(Choices choices, QWidget* parent = nullptr);
    void setAction(Action action);
    void setCurrentValue(qint64 value);
    qint64 currentValue() const { return m_currentValue; }
    // The radio of the choice labelled `label`, or nullptr.
    QRadioButton* radio(const QString& label) const;
    const std::vector<QRadioButton*>& radios() const { return m_radios; }
    const std::vector<QLabel*>& labels() const { return m_labels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClicked(std::size_t index);
    void showCurrentValue();

    Choices m_choices;
    std::vector<QRadioButton*> m_radios;
    std::vector<QLabel*> m_labels;
    Action m_action;
    qint64 m_currentValue = 0;
};

// The known WIFI networks, one row each: a delete button, then the network's name.
class SettingWifiList : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const QString& name)>;

    explicit SettingWifiList(QWidget* parent = nullptr);
    void setNetworks(const QStringList& networks);
    void setAction(Action action);
    const QStringList& networks() const { return m_networks; }
    // The delete buttons of the shown rows, in list order.
    std::vector<QToolButton*> deleteButtons() const;

private:
    struct Row {
        QWidget* widget;
        QToolButton* remove;
        QLabel* name;
    };
    void onRemove(std::size_t index);

    QVBoxLayout* m_column;
    std::vector<Row> m_rows; // grown on demand, never shrunk: surplus rows are hidden
    QStringList m_networks;
    Action m_action;
};

// A button with "Name" and "Password" fields that adds a WIFI network. The fields keep what
// is typed across repaints and are emptied as soon as the button is pressed, so a password
// never lingers on screen; the password is always obscured. An action that refuses the entry
// says why with showMessage(), under the fields, which then keep their text.
class SettingWifiActionButton : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const QString& name, const QString& password)>;

    explicit SettingWifiActionButton(const QString& label, QWidget* parent = nullptr);
    void setAction(Action action);
    SettingActionButton* button() const { return m_button; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* passwordField() const { return m_password; }
    void showMessage(const QString& text);
    QLabel* message() const { return m_message; }

private:
    void onPressed();

    SettingActionButton* m_button;
    QLabel* m_message;
    QLineEdit* m_name;
    QLineEdit* m_password;
    Action m_action;
};

} // namespace vexo
