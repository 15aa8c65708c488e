#pragma once

#include <QJsonObject>
#include <optional>

// The signed-in user's membership, as the connect view, the member card and the shell show it.
// Screens test `active` first, then `expired`, and treat anything else as `none`.
enum class MemberStatus { none, expired, active };

// From the `subscription` member of the user record (absent when the user has none).
MemberStatus memberStatusOf(const std::optional<QJsonObject> &subscription);
