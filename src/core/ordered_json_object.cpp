#include "core/ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// QJsonDocument only writes arrays and objects: wrap the value in a one-element array and
// strip the brackets to get the value's own encoding.
QByteArray encodeValue(const QJsonValue &value)
{
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}
} // namespace

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out("{");
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first)
            out += ',';
        first = false;
        out += encodeValue(QJsonValue(key));
        out += ':';
        out += encodeValue(value);
    }
    out += '}';
    return out;
}
