#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object that keeps its members in insertion order. Request bodies are sent with their
// members in a fixed order, which QJsonObject (sorted keys) cannot give.
class OrderedJsonObject
{
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> members) : m_members(members) {}

    OrderedJsonObject &insert(const QString &key, const QJsonValue &value)
    {
        m_members.append({key, value});
        return *this;
    }
    const QList<QPair<QString, QJsonValue>> &members() const { return m_members; }

    // Compact JSON text, members in order.
    QByteArray toJson() const;

private:
    QList<QPair<QString, QJsonValue>> m_members;
};
