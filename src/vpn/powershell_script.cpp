/*
 * Builds PowerShell text for elevated runs. literal makes single-quoted PowerShell literals.
 * commandLineQuoted applies Windows command-line quoting to arguments that hold blanks, tabs or
 * double quotes. elevatedRun wraps program and arguments in a Start-Process script, and the two
 * installer helpers feed fixed arguments into it.
 */
#include "vpn/powershell_script.h"

namespace PowerShellScript {

namespace {

bool isSingleQuote(QChar c)
{
    return c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
}

// The Windows command-line rules (CommandLineToArgvW): backslashes are literal except before a
// double quote, where they are doubled, and the quote itself is escaped.
QString commandLineQuoted(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    // Backslashes are only counted here; how many are written depends on the character that ends
    // the run.
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Example: a\"b has one backslash before the quote, so three backslashes and the quote
            // are written, giving "a\\\"b".
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
            quoted += c;
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
            quoted += c;
        }
        backslashes = 0;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

} // namespace

QString literal(const QString &text)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        quoted += c;
        if (isSingleQuote(c))
            quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}

QString startProcessArgument(const QString &argument)
{
    // An empty argument is quoted so that it survives as an argument of its own.
    const bool needsQuotes = argument.isEmpty() || argument.contains(QLatin1Char(' '))
        || argument.contains(QLatin1Char('\t')) || argument.contains(QLatin1Char('"'));
    // Two layers: Windows quoting inside, where needed, then a PowerShell literal around it.
    return literal(needsQuotes ? commandLineQuoted(argument) : argument);
}

QString elevatedRun(const QString &program, const QStringList &arguments)
{
    QStringList items;
    for (const QString &argument : arguments)
        items << startProcessArgument(argument);
    return QStringLiteral("$p = Start-Process -FilePath ") + literal(program) + QStringLiteral(" -ArgumentList @(")
        + items.join(QLatin1Char(',')) + QStringLiteral(") -Verb RunAs -Wait -PassThru\n")
        + QStringLiteral("if ($null -eq $p) { exit 1223 }\n") + QStringLiteral("exit $p.ExitCode\n");
}

QString msiInstall(const QString &msiPath)
{
    // msiPath goes through startProcessArgument, so a path with spaces stays one argument.
    return elevatedRun(QStringLiteral("msiexec.exe"),
                       QStringList{QStringLiteral("/i"), msiPath, QStringLiteral("/qn"), QStringLiteral("/norestart"),
                                   QStringLiteral("DO_NOT_LAUNCH=1")});
}

QString exeInstall(const QString &exePath)
{
    return elevatedRun(exePath, QStringList{QStringLiteral("/S")});
}

} // namespace PowerShellScript
