/*
 * Exercises TempFolderEnvironment, which places paths written in another machine's form (Windows
 * drive paths, Unix paths, relative paths) under a temporary root, so code written against
 * SystemEnvironment can work on real files. Each test builds its own QTemporaryDir, so no state is
 * shared between them. Several tests reach the object through a SystemEnvironment reference, so
 * the base interface is what gets checked. The remaining checks cover variables that are set,
 * empty or unset, owner-only replacement of files and folders, and failures when a file stands
 * where a folder must be.
 */
#include "platform/temp_folder_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The temporary-folder view tests rely on to stand for another machine's paths, and the file
// operations it shares with the real view: whole replacements and owner-only files.
class TestTempFolderEnvironment : public QObject
{
    Q_OBJECT

    static constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

private Q_SLOTS:
    void hostPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        // A drive letter becomes a top-level folder in upper case and backslashes become slashes:
        // C:\Program Files\WireGuard\wg.exe maps to root + /C/Program Files/WireGuard/wg.exe.
        QTest::newRow("windows drive path") << QStringLiteral("C:\\Program Files\\WireGuard\\wg.exe")
                                            << QStringLiteral("/C/Program Files/WireGuard/wg.exe");
        QTest::newRow("lower-case drive, forward slashes") << QStringLiteral("d:/x/y") << QStringLiteral("/D/x/y");
        QTest::newRow("unix path") << QStringLiteral("/usr/bin/wg") << QStringLiteral("/usr/bin/wg");
        // A relative path is anchored at the root as if it began with a slash.
        QTest::newRow("relative path") << QStringLiteral("bin/wg") << QStringLiteral("/bin/wg");
    }
    void hostPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QTemporaryDir dir;
        TempFolderEnvironment environment(dir.path());
        QCOMPARE(environment.hostPath(path), environment.root() + relative);
        // Mapping a second time gives the same result, so callers may pass either an original path
        // or one that is already mapped.
        QCOMPARE(environment.hostPath(environment.hostPath(path)), environment.root() + relative);
    }

    void filesStayInsideTheRoot()
    {
        QTemporaryDir dir;
        TempFolderEnvironment temp(dir.path());
        // Calls go through the SystemEnvironment reference, so the base interface is exercised
        // rather than only the derived class.
        SystemEnvironment &environment = temp;
        QVERIFY(environment.makeFolders(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg")));
        QVERIFY(environment.writeFile(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg\\private.key"), "k"));
        // The written file exists under the real temporary folder at the mapped location, so the
        // write stayed inside the root.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("C/Users/Ann/AppData/Local/Tavrin/wg/private.key"))));
        QVERIFY(environment.isFile(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg\\private.key")));
        QVERIFY(!environment.isFile(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg")));
        QVERIFY(environment.isFolder(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg")));
        QCOMPARE(environment.readFile(QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg\\private.key")),
                 std::optional<QByteArray>("k"));
        // A missing file reads as an empty optional, not as an empty array.
        QVERIFY(!environment.readFile(QStringLiteral("C:\\missing")));
    }

    void variables()
    {
        QTemporaryDir dir;
        TempFolderEnvironment environment(dir.path());
        QVERIFY(!environment.variable(QStringLiteral("LOCALAPPDATA")));
        // An empty value still counts as set: variable returns an engaged optional holding an
        // empty string, which differs from the unset case.
        environment.setVariable(QStringLiteral("LOCALAPPDATA"), QString());
        QCOMPARE(environment.variable(QStringLiteral("LOCALAPPDATA")), std::optional<QString>(QString()));
        environment.unsetVariable(QStringLiteral("LOCALAPPDATA"));
        QVERIFY(!environment.variable(QStringLiteral("LOCALAPPDATA")));
    }

    // An existing readable file replaced with owner-only content: the new content is never
    // readable by others, and nothing of the old content is left.
    void ownerOnlyReplacement()
    {
        QTemporaryDir dir;
        TempFolderEnvironment environment(dir.path());
        const QString path = QStringLiteral("/home/ann/.local/share/Tavrin/wg/Tavrin.conf");
        QVERIFY(environment.putFile(path, "old content that is longer than the new one"));
        // The old file is first opened to group and others, so the test shows that writeFile
        // tightens permissions on an existing file and not only on a new one.
        QVERIFY(QFile::setPermissions(environment.hostPath(path), kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));

        QVERIFY(environment.writeFile(path, "new", FileAccess::OwnerOnly));

        QCOMPARE(environment.readFile(path), std::optional<QByteArray>("new"));
        // The User bits are masked off before comparing, because Qt can report them alongside the
        // Owner bits for a file the current user owns; only ReadOwner and WriteOwner may remain.
        QCOMPARE(environment.permissions(path).value() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kOwnerFile);
        // Only the target name is left in its folder, hidden files included, so no helper file
        // from the replacement survives.
        QCOMPARE(QDir(QFileInfo(environment.hostPath(path)).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Tavrin.conf")});
    }

    void ownerOnlyFolder()
    {
        QTemporaryDir dir;
        TempFolderEnvironment temp(dir.path());
        SystemEnvironment &environment = temp;
        const QString folder = QStringLiteral("/home/ann/.local/share/Tavrin/wg");
        QVERIFY(environment.makeFolders(folder));
        // A second call on a folder that already exists still succeeds and narrows its
        // permissions.
        QVERIFY(environment.makeFolders(folder, FileAccess::OwnerOnly));
        const auto permissions = environment.permissions(folder).value();
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The owner keeps the execute bit, which is needed to enter a folder.
        QVERIFY(permissions.testFlag(QFileDevice::ExeOwner));
    }

    void failedWriteReported()
    {
        QTemporaryDir dir;
        TempFolderEnvironment temp(dir.path());
        SystemEnvironment &environment = temp;
        QVERIFY(temp.putFile(QStringLiteral("/a/file"), "x"));
        // /a/file is a regular file, so nothing can be created beneath it; both calls must report
        // the failure as false.
        QVERIFY2(!environment.writeFile(QStringLiteral("/a/file/inside"), "y"), "a file where a folder should be");
        QVERIFY(!environment.makeFolders(QStringLiteral("/a/file/sub")));
    }
};

QTEST_GUILESS_MAIN(TestTempFolderEnvironment)
#include "tst_temp_folder_environment.moc"
