#pragma once

#include <QObject>

#include <functional>

namespace vexo {

// Scroll position of the console list. The console view attaches itself (how to read and set
// its offset) and reports every offset change; listeners run on each change.
class ScrollController : public QObject {
    Q_OBJECT
public:
    struct Client {
        std::function<int()> offset;
        std::function<int()> maxOffset;
        std::function<void(int)> jumpTo;
    };

    void attach(Client client) { m_client = std::move(client); }
    void detach() { m_client = {}; }
    bool hasClients() const { return static_cast<bool>(m_client.jumpTo); }
    int offset() const { return hasClients() ? m_client.offset() : 0; }
    int maxOffset() const { return hasClients() ? m_client.maxOffset() : 0; }
    void jumpTo(int offset) {
        if (hasClients())
            m_client.jumpTo(offset);
    }
    // Called by the attached view whenever its offset changed.
    void notifyOffsetChanged() { emit offsetChanged(); }

signals:
    void offsetChanged();

private:
    Client m_client;
};

} // namespace vexo
