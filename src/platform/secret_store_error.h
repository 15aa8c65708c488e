#pragma once

#include "core/app_error.h"

// The protected secret store could not read, write or remove an entry. The message names the
// entry and the cause, never the secret itself.
class SecretStoreError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("SecretStoreError: ") + message(); }
};
