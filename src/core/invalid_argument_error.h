#pragma once

#include "core/app_error.h"

// An argument that failed validation; the message is the validation text shown to the user.
class InvalidArgumentError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("Invalid argument(s): ") + message(); }
};
