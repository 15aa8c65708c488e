#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <vector>

// The shape of a request body: which members it must have and of which JSON type.
// check() gives the parsed object, or throws ServiceError 40100 with a message that names
// the offending member.
class BodySchema
{
public:
    enum class Kind { Text, Number };
    struct Member
    {
        QString name;
        Kind kind;
    };

    BodySchema() = default; // no members: an empty body (or an empty object) only
    BodySchema(std::initializer_list<Member> members) : m_members(members) { }

    // strict: also reject members the operation does not know.
    QJsonObject check(const QByteArray &body, bool strict) const;

private:
    std::vector<Member> m_members;
};
