#pragma once

#include "core/app_error.h"

// A failed service call: the service's business code and message, or 50000 for failures on
// the client's side (no reply, a reply that is not an envelope).
class ApiException : public AppError
{
public:
    static constexpr int kClientSide = 50000;

    ApiException(int code, QString message) : AppError(std::move(message)), m_code(code) {}

    int code() const { return m_code; }
    QString toString() const override
    {
        return QStringLiteral("ApiException(%1, %2)").arg(m_code).arg(message());
    }

private:
    int m_code;
};
