#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>
#include <chrono>

// The one queue of short notices shown at the bottom of the window. A notice stays for a few
// seconds (or until dismissed) and the next one follows; a notice shown while another is up waits
// its turn. Pages call Notices.show(text) from QML; C++ reaches the same queue through VpnApp.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The notice on screen; empty when none is.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    // Notices waiting behind the current one.
    Q_PROPERTY(int waiting READ waiting NOTIFY currentChanged)

public:
    static constexpr std::chrono::milliseconds kShowFor{4000};

    // The queue of the engine's VpnApp.
    static Notices *create(QQmlEngine *engine, QJSEngine *);

    // No default constructor: QML must take the instance from create().
    explicit Notices(QObject *parent);

    QString current() const { return m_current; }
    int waiting() const { return int(m_queue.size()); }

    Q_INVOKABLE void show(const QString &text);
    // Ends the current notice at once; the next one, if any, takes its place.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void currentChanged();

private:
    void next();

    QString m_current;
    QStringList m_queue;
    QTimer m_timer;
};
