#include "features/home/member_status.h"

#include "core/format.h"

MemberStatus memberStatusOf(const std::optional<QJsonObject> &subscription)
{
    if (!subscription)
        return MemberStatus::none;
    // Status values are compared exactly. A missing or null status leaves the decision to the
    // expiry; any other value, text or not, means the subscription is not in force.
    const QJsonValue status = subscription->value(QStringLiteral("status"));
    const bool statusGiven = !status.isUndefined() && !status.isNull();
    if (statusGiven && status != QJsonValue(QStringLiteral("active")))
        return MemberStatus::expired;
    return Fmt::isExpired(subscription->value(QStringLiteral("expires_at"))) ? MemberStatus::expired
                                                                             : MemberStatus::active;
}
