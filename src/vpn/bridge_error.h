#pragma once

#include "core/app_error.h"

// A failure of a tunnel bridge; the message is one of the bridge's fixed texts. Its text form
// carries the prefix the bridge's own failure mapping strips again ("Bad state: ").
class BridgeError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("Bad state: ") + message(); }
};
