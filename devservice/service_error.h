#pragma once

#include <QString>
#include <exception>

// A business failure of the service: its code and message travel to the client in the
// reply envelope. Handlers throw it; the server turns it into the reply.
class ServiceError : public std::exception
{
public:
    static constexpr int kBadCredentials = 40001;
    static constexpr int kNotFound = 40004;
    static constexpr int kInvalidInput = 40100;
    static constexpr int kMembershipNeeded = 40201;
    static constexpr int kDeviceLimit = 40202;
    static constexpr int kAlreadyRegistered = 40901;
    static constexpr int kTooManyAttempts = 42901;
    static constexpr int kInternal = 50000;

    ServiceError(int code, QString message) : m_code(code), m_message(std::move(message)) { }

    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "ServiceError"; }

    // The HTTP status that goes with a business code.
    static int httpStatusFor(int code);

private:
    int m_code;
    QString m_message;
};
