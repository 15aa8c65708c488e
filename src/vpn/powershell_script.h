#pragma once

#include <QString>
#include <QStringList>

// PowerShell scripts that start a program elevated (through the Windows elevation prompt),
// built only from literals, so no path or argument can change what a script does.
namespace PowerShellScript {

// A single-quoted PowerShell literal holding `text` exactly. Every character PowerShell reads
// as a single quote is doubled: the apostrophe and also the typographic quotes U+2018 to
// U+201B, which PowerShell treats the same way.
QString literal(const QString &text);

// One item of Start-Process's -ArgumentList. Start-Process joins the items with blanks and
// adds no quotes, so an item with a blank (a path under "C:\Program Files", a user folder with
// a space in its name) is wrapped in double quotes by the Windows command-line rules to stay
// one argument. Items without blanks stay as they are.
QString startProcessArgument(const QString &argument);

// "$p = Start-Process -FilePath '<program>' -ArgumentList @('<a>','<b>') -Verb RunAs -Wait
// -PassThru", then exit 1223 when no process was started (the prompt was refused), else exit
// with the program's exit code. Three lines, each ended by a line feed.
QString elevatedRun(const QString &program, const QStringList &arguments);

// The scripts of the WireGuard installer files: an MSI through msiexec (quiet, no restart,
// without starting WireGuard's own window afterwards); an installer executable with /S.
QString msiInstall(const QString &msiPath);
QString exeInstall(const QString &exePath);

} // namespace PowerShellScript
