#pragma once

#include <QString>

#include <exception>

// Maps a failure of a tunnel bridge to one of the bridge's texts. Rules on the failure's text
// form, first match wins: permission wording, the component texts, the invalid-configuration
// texts, any mention of the WireGuard programs; anything else is the text form with a leading
// "Exception:", "StateError:" and "Bad state:" removed.
namespace WireGuard {

QString friendly(const QString &textForm);
QString friendly(const std::exception_ptr &failure);
// The text form the rules read: toString() of the client's own failures, what() of others.
QString failureTextForm(const std::exception_ptr &failure);

} // namespace WireGuard
