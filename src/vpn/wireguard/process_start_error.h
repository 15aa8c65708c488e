#pragma once

#include "core/app_error.h"

// An outside program that could not be run at all (missing, not executable, refused).
class ProcessStartError : public AppError
{
public:
    ProcessStartError(QString program, QString reason)
        : AppError(std::move(reason)), m_program(std::move(program))
    {
    }

    const QString &program() const { return m_program; }
    QString toString() const override
    {
        return QStringLiteral("ProcessStartError: %1: %2").arg(m_program, message());
    }

private:
    QString m_program;
};
