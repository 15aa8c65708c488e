#pragma once

#include <QCoroTask>
#include <QObject>

class PreferenceStore;

// The theme mode: follow the system, light or dark, kept across runs.
class ThemeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
public:
    enum class Mode { system, light, dark };
    Q_ENUM(Mode)

    explicit ThemeController(PreferenceStore &store, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> setMode(Mode mode);

    static QString encode(Mode mode);

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &m_store;
    Mode m_mode = Mode::system;
};
