#pragma once

#include <QString>

// Every key the client reads or writes in the preference store.
namespace PreferenceKeys {
inline const QString apiBaseOverride = QStringLiteral("api_base_override");
inline const QString deviceUid = QStringLiteral("device_uid");
inline const QString favoriteCountryCodes = QStringLiteral("favorite_country_codes_v1");
inline const QString themeMode = QStringLiteral("app_theme_mode_v1");
inline const QString locale = QStringLiteral("app_locale_v1");
// Not a preference: the token lives in the secret store. A plain entry under this key is a
// leftover of an earlier installation and is moved there on first read.
inline const QString accessToken = QStringLiteral("access_token");

// Entries an earlier installation may have left. They are read once at start and not used.
inline const QString legacyBooleans[] = {
    QStringLiteral("boot_auto_start_v1"), QStringLiteral("disconnect_on_proxy_switch_v1"),
    QStringLiteral("vpn_ipv6_v1"),        QStringLiteral("vpn_fake_ip_v1"),
    QStringLiteral("vpn_tun_mode_v1"),    QStringLiteral("vpn_system_proxy_v1"),
};
inline const QString legacyTexts[] = {
    QStringLiteral("vpn_local_dns_v1"),
    QStringLiteral("vpn_remote_dns_v1"),
    QStringLiteral("vpn_dedicated_line_mode_v1"),
    QStringLiteral("vpn_direct_domains_text_v1"),
    QStringLiteral("vpn_force_proxy_domains_text_v1"),
    QStringLiteral("vpn_app_direct_text_v1"),
    QStringLiteral("vpn_app_proxy_text_v1"),
};
inline const QString proxyMode = QStringLiteral("proxy_mode_v1");
} // namespace PreferenceKeys
