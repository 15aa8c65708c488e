/*
 * Screens the values that a wireguard record would put into the configuration file. The record is
 * read with the same TunnelConfig rules as the file, and a control character in any one value
 * rejects the whole record.
 */
#include "vpn/wireguard/tunnel_value_check.h"

#include "vpn/bridge_error.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/tunnel_config.h"

#include <algorithm>

namespace WireGuard {

bool hasControlCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

void checkTunnelValues(const QJsonObject &wireguard)
{
    const QStringList values = TunnelConfig::fromRecord(wireguard).fileValues();
    if (std::any_of(values.cbegin(), values.cend(), hasControlCharacter))
        throw BridgeError(BridgeTexts::kInvalidNodeConfig);
}

} // namespace WireGuard
