/*
 * Checks how PowerShellScript builds text for an elevated PowerShell run. literal wraps a value in
 * single quotes and doubles every single-quote character, the ASCII apostrophe and the four
 * Unicode single quotation marks alike. startProcessArgument additionally wraps an argument in
 * double quotes when it holds a blank, a double quote or nothing, escaping for the started
 * program's command line, and then passes the result through literal. The script rows show both in
 * use: literal for -FilePath and startProcessArgument for each -ArgumentList item, inside one
 * fixed Start-Process template.
 */
#include "vpn/powershell_script.h"

#include <QTest>

// The elevated PowerShell scripts: exact text for ordinary paths, and paths that must stay
// literals whatever they contain.
class TestPowerShellScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("C:\\a\\b.exe") << QStringLiteral("'C:\\a\\b.exe'");
        QTest::newRow("apostrophe doubled") << QStringLiteral("C:\\O'Brien\\x") << QStringLiteral("'C:\\O''Brien\\x'");
        // The apostrophe is doubled, so the text after it stays inside the literal; the final
        // input quote becomes two quotes followed by the closing one.
        QTest::newRow("script after a quote stays text")
            << QStringLiteral("x'; Remove-Item C:\\ -Recurse; '") << QStringLiteral("'x''; Remove-Item C:\\ -Recurse; '''");
        // PowerShell also ends a single-quoted string at these typographic quotes, so each one is
        // doubled like the apostrophe.
        QTest::newRow("right single quotation mark doubled") << QStringLiteral("C:\\O\u2019Brien") << QStringLiteral("'C:\\O\u2019\u2019Brien'");
        QTest::newRow("left single quotation mark doubled") << QStringLiteral("\u2018x") << QStringLiteral("'\u2018\u2018x'");
        QTest::newRow("low-9 and reversed quotes doubled") << QStringLiteral("\u201A\u201B") << QStringLiteral("'\u201A\u201A\u201B\u201B'");
        // Single-quoted PowerShell strings expand nothing, so "$" and the backtick pass through
        // unchanged.
        QTest::newRow("dollar and backtick are inert in single quotes") << QStringLiteral("$env:x `n") << QStringLiteral("'$env:x `n'");
        // A null QString still gives a pair of quotes, never an empty script fragment.
        QTest::newRow("empty") << QString() << QStringLiteral("''");
    }
    void literal()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PowerShellScript::literal(text), expected);
    }

    void startProcessArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        // Arguments without blanks get single quotes only, with no double quotes inside.
        QTest::newRow("switch") << QStringLiteral("/installtunnelservice") << QStringLiteral("'/installtunnelservice'");
        QTest::newRow("path without blanks") << QStringLiteral("C:\\Users\\Ann\\Tavrin.conf") << QStringLiteral("'C:\\Users\\Ann\\Tavrin.conf'");
        QTest::newRow("path with a blank is one argument")
            << QStringLiteral("C:\\Users\\Ann Lee\\Tavrin.conf") << QStringLiteral("'\"C:\\Users\\Ann Lee\\Tavrin.conf\"'");
        QTest::newRow("blank and apostrophe") << QStringLiteral("C:\\O'Brien Files\\x.msi") << QStringLiteral("'\"C:\\O''Brien Files\\x.msi\"'");
        // Under the Windows command-line rules a backslash before a double quote escapes it, so
        // the trailing backslash is doubled to keep the closing quote.
        QTest::newRow("trailing backslash before the closing quote doubled")
            << QStringLiteral("C:\\Program Files\\") << QStringLiteral("'\"C:\\Program Files\\\\\"'");
        QTest::newRow("double quote escaped") << QStringLiteral("a\"b") << QStringLiteral("'\"a\\\"b\"'");
        // An empty argument becomes a pair of double quotes, so it is still passed as an argument.
        QTest::newRow("empty argument kept") << QString() << QStringLiteral("'\"\"'");
    }
    void startProcessArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(PowerShellScript::startProcessArgument(argument), expected);
    }

    void scripts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("msi")
            << PowerShellScript::msiInstall(QStringLiteral("D:\\Tavrin\\wireguard\\wireguard-amd64.msi"))
            << QStringLiteral("$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList @('/i','D:\\Tavrin\\wireguard\\wireguard-amd64.msi','/qn','/norestart','DO_NOT_LAUNCH=1') -Verb RunAs -Wait -PassThru\n"
                              "if ($null -eq $p) { exit 1223 }\n"
                              "exit $p.ExitCode\n");
        // -FilePath goes through literal alone: a path with a blank gets no inner double quotes,
        // unlike an -ArgumentList item.
        QTest::newRow("exe")
            << PowerShellScript::exeInstall(QStringLiteral("C:\\Program Files\\Tavrin\\wireguard-installer.exe"))
            << QStringLiteral("$p = Start-Process -FilePath 'C:\\Program Files\\Tavrin\\wireguard-installer.exe' -ArgumentList @('/S') -Verb RunAs -Wait -PassThru\n"
                              "if ($null -eq $p) { exit 1223 }\n"
                              "exit $p.ExitCode\n");
        // Each item in the list becomes its own quoted entry, in the given order, separated by
        // commas.
        QTest::newRow("wireguard.exe elevated")
            << PowerShellScript::elevatedRun(QStringLiteral("C:\\Program Files\\WireGuard\\wireguard.exe"),
                                             QStringList{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")})
            << QStringLiteral("$p = Start-Process -FilePath 'C:\\Program Files\\WireGuard\\wireguard.exe' -ArgumentList @('/uninstalltunnelservice','Tavrin') -Verb RunAs -Wait -PassThru\n"
                              "if ($null -eq $p) { exit 1223 }\n"
                              "exit $p.ExitCode\n");
    }
    void scripts()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        // The comparison covers the whole script, including each line feed and the final one.
        QCOMPARE(script, expected);
    }
};

QTEST_GUILESS_MAIN(TestPowerShellScript)
#include "tst_powershell_script.moc"
