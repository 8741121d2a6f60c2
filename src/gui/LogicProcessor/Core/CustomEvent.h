// An event an object posts to itself to run work later on its own thread.
#pragma once

#include <QEvent>

#include <cstdint>

class CustomEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 100);

    CustomEvent(int id, int64_t p1 = 0, int64_t p2 = 0, int64_t p3 = 0, int64_t p4 = 0)
        : QEvent(kType), m_id(id), m_payload{p1, p2, p3, p4}
    {
    }
    int id() const { return m_id; }
    int64_t payload(int index) const { return index >= 0 && index < 4 ? m_payload[index] : 0; }

private:
    int m_id;
    int64_t m_payload[4];
};
