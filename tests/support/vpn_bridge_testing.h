#pragma once

#include "platform/process_result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <exception>

// What the WireGuard bridge tests share: the bridge texts spelled out (so a wrong text in the
// bridge is caught, not copied), a minimal tunnel record, the Windows PC the Windows bridge
// tests pretend to be, and small readers of results and failures.
namespace VpnBridgeTesting {

inline const QString kDenied = QStringLiteral("未获得系统权限，无法加速");
inline const QString kAnswerYes = QStringLiteral("需要系统权限才能加速，请在弹出窗口点「是」");
inline const QString kPreparing = QStringLiteral("加速组件未就绪，正在准备…");
inline const QString kReinstall = QStringLiteral("加速组件未就绪，请重新安装Tavrin");
inline const QString kInvalid = QStringLiteral("节点配置无效，请稍后重试");
inline const QString kSetupFailed = QStringLiteral("加速初始化失败，请重试");
inline const QString kNoDataFolder = QStringLiteral("无法初始化本地数据目录");

// An interface address, a peer key and an endpoint: nothing else.
inline const QByteArray kMinimalRecord =
    R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"PEERKEY=","endpoint":"192.0.2.1:51820"}})";

// The Windows PC: where the client runs, its user's local data folder and the tunnel's file.
inline const QString kProgramFolder = QStringLiteral("C:\\Apps\\Tavrin");
inline const QString kLocalAppData = QStringLiteral("C:\\Users\\Ann\\AppData\\Local");
inline const QString kWindowsWgDir = QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg");
inline const QString kWindowsConf = QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg\\Tavrin.conf");
inline const QString kInstalledFolder = QStringLiteral("C:\\Program Files\\WireGuard");

// A program that ran and exited with `code`.
ProcessResult exited(int code, QByteArray out = {}, QByteArray err = {});
// A `wireguard` record from its JSON text.
QJsonObject record(const QByteArray &json);
// The message of a client failure; "<not an AppError>" for anything else.
QString failureMessage(const std::exception_ptr &failure);
// The message of a time-out; "<not a time-out>" for any other failure, "<no failure>" for none.
QString timeoutMessage(const std::exception_ptr &failure);

} // namespace VpnBridgeTesting
