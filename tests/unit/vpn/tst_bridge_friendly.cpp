/*
 * Table-driven checks of both WireGuard::friendly overloads. The text overload turns a raw error
 * text into one of a fixed set of user texts, and the exception overload maps a captured failure
 * by its type. Leading prefixes are removed only at the start and only in one order. The remainder
 * is then matched against keywords, and permission wording wins over component wording. Text that
 * matches nothing passes through unchanged.
 */
#include "core/api_exception.h"
#include "core/timeout_error.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/friendly.h"
#include "vpn/wireguard/process_start_error.h"

#include <QTest>

#include <stdexcept>

// Lets std::exception_ptr be a QTest data column, which fromFailure_data needs.
Q_DECLARE_METATYPE(std::exception_ptr)

// The bridge's mapping of any failure to one of its texts.
class TestBridgeFriendly : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // These are the expected outputs; the rows feed them in bare, behind a prefix, or through
        // a keyword that selects them.
        const QString denied = QStringLiteral("未获得系统权限，无法加速");
        const QString answerYes = QStringLiteral("需要系统权限才能加速，请在弹出窗口点「是」");
        const QString preparing = QStringLiteral("加速组件未就绪，正在准备…");
        const QString reinstall = QStringLiteral("加速组件未就绪，请重新安装Tavrin");
        const QString invalid = QStringLiteral("节点配置无效，请稍后重试");

        QTest::newRow("denied") << QStringLiteral("Bad state: 未获得系统权限，无法加速") << denied;
        // A text that is already one of the fixed texts is kept once its prefix is stripped.
        QTest::newRow("answer yes kept") << QStringLiteral("Bad state: ") + answerYes << answerYes;
        QTest::newRow("UAC") << QStringLiteral("UAC prompt failed") << denied;
        QTest::newRow("administrator in Chinese") << QStringLiteral("需要管理员") << denied;
        QTest::newRow("permission with the prompt wording") << QStringLiteral("UAC: 请在弹出窗口确认") << answerYes;
        // A text with both the component and the permission keyword maps to denied, so the
        // permission check runs first.
        QTest::newRow("permission wins over component") << QStringLiteral("加速组件未就绪 UAC") << denied;
        QTest::newRow("preparing") << QStringLiteral("Bad state: 加速组件未就绪，正在准备…") << preparing;
        QTest::newRow("not ready") << QStringLiteral("加速组件未就绪") << reinstall;
        QTest::newRow("reinstall") << QStringLiteral("请重新安装") << reinstall;
        QTest::newRow("invalid config") << QStringLiteral("Bad state: 节点配置无效，请稍后重试") << invalid;
        QTest::newRow("config invalid short") << QStringLiteral("配置无效") << invalid;
        // A mention of WireGuard, wg.exe or a wireguard folder points at the component and gives
        // the preparing text.
        QTest::newRow("mentions WireGuard") << QStringLiteral("WireGuard service failed") << preparing;
        QTest::newRow("mentions wg.exe") << QStringLiteral("ProcessStartError: C:\\x\\wg.exe: gone") << preparing;
        QTest::newRow("mentions wireguard path") << QStringLiteral("ProcessStartError: C:\\w\\wireguard\\x: gone") << preparing;
        // Matching is case sensitive, so this casing matches no rule and passes through unchanged.
        QTest::newRow("other casing is not matched") << QStringLiteral("Wireguard") << QStringLiteral("Wireguard");
        QTest::newRow("key text through") << QStringLiteral("Bad state: 密钥未就绪，请重试连接") << QStringLiteral("密钥未就绪，请重试连接");
        // Prefixes are removed in a fixed sequence, each with its following spaces, so Exception:,
        // StateError: and Bad state: all go when they appear in that order.
        QTest::newRow("prefixes removed in order") << QStringLiteral("Exception: StateError:  Bad state:  x") << QStringLiteral("x");
        // Once a later prefix has been removed, an earlier one is not looked for again.
        QTest::newRow("prefix out of order stays") << QStringLiteral("Bad state: Exception: x") << QStringLiteral("Exception: x");
        // A prefix that appears in the middle of the text is left alone.
        QTest::newRow("prefix only at the start") << QStringLiteral("x Bad state: y") << QStringLiteral("x Bad state: y");
        QTest::newRow("plain text") << QStringLiteral("handshake_timeout") << QStringLiteral("handshake_timeout");
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(WireGuard::friendly(text), expected);
    }

    void fromFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("expected");
        // A BridgeError already carries a user text, and that text is used as it is.
        QTest::newRow("bridge error")
            << std::make_exception_ptr(BridgeError(QStringLiteral("加速初始化失败，请重试"))) << QStringLiteral("加速初始化失败，请重试");
        // Other known types are shown as their type name plus details, for example
        // ApiException(40001, x) for code 40001 and message x.
        QTest::newRow("time-out") << std::make_exception_ptr(TimeoutError(QStringLiteral("handshake_timeout")))
                                  << QStringLiteral("TimeoutError: handshake_timeout");
        QTest::newRow("service failure") << std::make_exception_ptr(ApiException(40001, QStringLiteral("x")))
                                         << QStringLiteral("ApiException(40001, x)");
        // The ProcessStartError path names wireguard.exe, so the path rule yields the preparing
        // text.
        QTest::newRow("wireguard.exe missing")
            << std::make_exception_ptr(ProcessStartError(QStringLiteral("C:\\Program Files\\WireGuard\\wireguard.exe"), QStringLiteral("gone")))
            << QStringLiteral("加速组件未就绪，正在准备…");
        // The what() text of a standard exception goes through the text rules, so its Exception:
        // prefix is stripped.
        QTest::newRow("standard exception") << std::make_exception_ptr(std::runtime_error("Exception: boom")) << QStringLiteral("boom");
    }
    void fromFailure()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, expected);
        QCOMPARE(WireGuard::friendly(failure), expected);
    }
};

QTEST_GUILESS_MAIN(TestBridgeFriendly)
#include "tst_bridge_friendly.moc"
