#pragma once

#include "platform/file_access.h"

#include <QCoroTask>
#include <QString>

class ProcessRunner;
class SystemEnvironment;

// The device's WireGuard key pair: "private.key" and "public.key" in one folder, each holding
// the trimmed key with no line end. A pair is made once and kept, so the public key the
// service knows the device by stays the same.
class KeyPairFiles
{
public:
    // `separator` joins the folder and the file names in the platform's path form.
    KeyPairFiles(SystemEnvironment &environment, QString folder, QChar separator, FileAccess access);

    QString privateKeyPath() const;
    QString publicKeyPath() const;
    // Both files exist and both hold non-blank content.
    bool isComplete() const;
    // A file's trimmed content; empty when it is missing or blank.
    QString privateKey() const;
    QString publicKey() const;

    // Makes a new pair with the wg program (`genkey`, then `pubkey` fed the private key) and
    // replaces both files, the private one first. Fails with the setup text when the program
    // gives no key, and with the data-folder text when a file cannot be written.
    QCoro::Task<void> generate(ProcessRunner &runner, QString wgProgram);

private:
    QString trimmedContent(const QString &path) const;

    SystemEnvironment &m_environment;
    QString m_folder;
    QChar m_separator;
    FileAccess m_access;
};
