#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every failure the client raises on purpose. Failures travel through co_await as
// C++ exceptions; toString() is the failure's text form (what friendlyError reads).
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)) {}

    const QString &message() const { return m_message; }
    virtual QString toString() const { return m_message; }
    const char *what() const noexcept override
    {
        if (m_what.empty())
            m_what = toString().toStdString();
        return m_what.c_str();
    }

private:
    QString m_message;
    mutable std::string m_what;
};
