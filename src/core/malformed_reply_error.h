#pragma once

#include "core/app_error.h"

// A reply that is an envelope but carries a member of the wrong type, or lacks a required one.
class MalformedReplyError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("MalformedReplyError: ") + message(); }
};
