#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// Reading a JSON object's text as written, which QJsonObject (it sorts its keys) cannot do.
// Both functions give an empty result for anything that is not a well-formed JSON object.
namespace JsonText {

// The names of the top-level members, in the order they were written.
QStringList topLevelKeys(const QByteArray &json);

// The same text with the values of the named top-level members replaced by "***", everything
// else (member order, spacing) unchanged.
QByteArray redactTopLevel(const QByteArray &json, const QSet<QString> &names);

} // namespace JsonText
