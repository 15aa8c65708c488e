#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace JsonText {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// From an opening quote to just after its closing quote.
qsizetype stringEnd(const QByteArray &json, qsizetype i)
{
    for (++i; i < json.size(); ++i) {
        if (json.at(i) == '\\')
            ++i;
        else if (json.at(i) == '"')
            return i + 1;
    }
    return json.size();
}

// From the first character of a value to just after it.
qsizetype valueEnd(const QByteArray &json, qsizetype i)
{
    if (i >= json.size())
        return i;
    const char first = json.at(i);
    if (first == '"')
        return stringEnd(json, i);
    if (first == '{' || first == '[') {
        int depth = 0;
        while (i < json.size()) {
            const char c = json.at(i);
            if (c == '"') {
                i = stringEnd(json, i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    while (i < json.size() && !isBlank(json.at(i)) && json.at(i) != ',' && json.at(i) != '}')
        ++i;
    return i;
}

struct Member
{
    QString name;
    qsizetype valueStart;
    qsizetype valueEnd;
};

// The top-level members of a valid JSON object text, with where their values lie.
QList<Member> members(const QByteArray &json)
{
    QList<Member> found;
    qsizetype i = json.indexOf('{') + 1;
    while (i > 0 && i < json.size()) {
        while (i < json.size() && (isBlank(json.at(i)) || json.at(i) == ','))
            ++i;
        if (i >= json.size() || json.at(i) != '"')
            break; // the closing brace
        const qsizetype nameEnd = stringEnd(json, i);
        // Let the JSON parser decode the name's escapes by reading it inside a list.
        const QByteArray wrapped = '[' + json.mid(i, nameEnd - i) + ']';
        const QString name = QJsonDocument::fromJson(wrapped).array().at(0).toString();
        i = nameEnd;
        while (i < json.size() && (isBlank(json.at(i)) || json.at(i) == ':'))
            ++i;
        const qsizetype end = valueEnd(json, i);
        found.append({name, i, end});
        i = end;
    }
    return found;
}

bool isObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).isObject();
}

} // namespace

QStringList topLevelKeys(const QByteArray &json)
{
    if (!isObject(json))
        return {};
    QStringList keys;
    for (const Member &m : members(json))
        keys.append(m.name);
    return keys;
}

QByteArray redactTopLevel(const QByteArray &json, const QSet<QString> &names)
{
    if (!isObject(json))
        return {};
    QByteArray out = json;
    const QList<Member> found = members(json);
    // From the back, so earlier positions stay valid.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (names.contains(it->name))
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QByteArrayLiteral("\"***\""));
    }
    return out;
}

} // namespace JsonText
