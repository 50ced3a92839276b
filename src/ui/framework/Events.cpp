/*
 * Events::on runs a handler for one event type sent to a target, through an event filter parented
 * to that target, so it is destroyed with the target.
 */
#include "ui/framework/Events.h"

#include <QObject>

namespace {

class Hook : public QObject
{
public:
    Hook(QObject *target, QEvent::Type type, std::function<void(QEvent *)> handler)
        : QObject(target), m_type(type), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_handler(event);
        // The event is never consumed.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent *)> m_handler;
};

} // namespace

void Events::on(QObject *target, QEvent::Type type, std::function<void(QEvent *)> handler)
{
    new Hook(target, type, std::move(handler));
}
