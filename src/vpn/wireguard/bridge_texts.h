#pragma once

#include <QString>

// The tunnel bridges' own texts: status texts and the messages of their failures. Simplified
// Chinese only; the screens show the connection controller's texts instead.
namespace BridgeTexts {

// System permission was not granted; the VPN cannot start.
inline const QString kPermissionDenied = QStringLiteral("未获得系统权限，无法加速");
// System permission is needed; answer Yes in the prompt.
inline const QString kAnswerYesInPrompt = QStringLiteral("需要系统权限才能加速，请在弹出窗口点「是」");
// The VPN component is not ready and is being prepared.
inline const QString kComponentPreparing = QStringLiteral("加速组件未就绪，正在准备…");
// The VPN component is not ready; reinstall the client.
inline const QString kComponentReinstall = QStringLiteral("加速组件未就绪，请重新安装Tavrin");
// The node's configuration is invalid; try again later.
inline const QString kInvalidNodeConfig = QStringLiteral("节点配置无效，请稍后重试");
// The key is not ready; connect again.
inline const QString kKeyNotReady = QStringLiteral("密钥未就绪，请重试连接");
// Setting up the VPN failed; try again.
inline const QString kSetupFailed = QStringLiteral("加速初始化失败，请重试");
// The local data folder cannot be set up.
inline const QString kDataFolderUnavailable = QStringLiteral("无法初始化本地数据目录");

} // namespace BridgeTexts
