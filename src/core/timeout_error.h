#pragma once

#include "core/app_error.h"

// An awaited operation exceeded its time limit; the message names the limit
// ("connect_timeout", "handshake_timeout").
class TimeoutError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("TimeoutError: ") + message(); }
};
