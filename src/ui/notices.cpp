/*
 * Keeps a queue of notice texts and shows them one at a time. show appends a text, and next moves
 * the head into current and starts the timer. The timer's timeout or an explicit dismiss clears
 * current and moves on to the next text.
 */
#include "notices.h"

#include "vpn_app.h"

Notices *Notices::create(QQmlEngine *engine, QJSEngine *)
{
    VpnApp *root = VpnApp::of(engine);
    Q_ASSERT_X(root, "Notices::create", "no VpnApp attached to this engine");
    Notices *notices = root ? root->notices() : nullptr;
    if (notices)
        QJSEngine::setObjectOwnership(notices, QJSEngine::CppOwnership);
    return notices;
}

Notices::Notices(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowFor);
    connect(&m_timer, &QTimer::timeout, this, &Notices::dismiss);
}

void Notices::show(const QString &text)
{
    if (text.isEmpty())
        return;
    m_queue.append(text);
    // While a notice is up, only the waiting count has changed, and that count shares the
    // currentChanged signal.
    if (m_current.isEmpty())
        next();
    else
        Q_EMIT currentChanged();
}

void Notices::dismiss()
{
    m_timer.stop();
    m_current.clear();
    next();
}

void Notices::next()
{
    if (!m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        m_timer.start();
    }
    Q_EMIT currentChanged();
}
