#pragma once

#include <QCoroTask>
#include <QObject>

class PreferenceStore;

// The shared holder of advanced connection settings. It carries no setting in this version;
// its bootstrap reads the entries an earlier installation may have left and announces itself.
class AppSettings : public QObject
{
    Q_OBJECT
public:
    explicit AppSettings(PreferenceStore &store, QObject *parent = nullptr);

    QCoro::Task<void> bootstrap();
    PreferenceStore &store() const { return m_store; }

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &m_store;
};
