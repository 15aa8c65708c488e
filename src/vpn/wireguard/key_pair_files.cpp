/*
 * Keeps the device's WireGuard key pair as two files in one folder and makes a new pair by running
 * the wg program. Reads go through the system environment and are trimmed, so a missing file and a
 * blank file both read as empty. generate() runs genkey, then runs pubkey with the private key as
 * input, and writes the files only after both runs have given a key.
 */
#include "vpn/wireguard/key_pair_files.h"

#include "platform/process_runner.h"
#include "platform/system_environment.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/bridge_texts.h"

KeyPairFiles::KeyPairFiles(SystemEnvironment &environment, QString folder, QChar separator, FileAccess access)
    : m_environment(environment), m_folder(std::move(folder)), m_separator(separator), m_access(access)
{
}

QString KeyPairFiles::privateKeyPath() const
{
    return m_folder + m_separator + QStringLiteral("private.key");
}

QString KeyPairFiles::publicKeyPath() const
{
    return m_folder + m_separator + QStringLiteral("public.key");
}

QString KeyPairFiles::trimmedContent(const QString &path) const
{
    if (!m_environment.isFile(path))
        return {};
    // A read that fails after the file check yields an empty byte array, so it also reads as
    // empty.
    return QString::fromUtf8(m_environment.readFile(path).value_or(QByteArray())).trimmed();
}

QString KeyPairFiles::privateKey() const
{
    return trimmedContent(privateKeyPath());
}

QString KeyPairFiles::publicKey() const
{
    return trimmedContent(publicKeyPath());
}

bool KeyPairFiles::isComplete() const
{
    // Each call reads both files again and nothing is cached, so a pair written by generate() is
    // seen at once.
    return !privateKey().isEmpty() && !publicKey().isEmpty();
}

QCoro::Task<void> KeyPairFiles::generate(ProcessRunner &runner, QString wgProgram)
{
    ProcessRequest genkey;
    genkey.program = wgProgram;
    genkey.arguments = QStringList{QStringLiteral("genkey")};
    const ProcessResult made = co_await runner.run(genkey);
    const QString privateKey = QString::fromUtf8(made.standardOutput).trimmed();
    // A failed run and a successful run with blank output both count as no key.
    if (!made.succeeded() || privateKey.isEmpty())
        throw BridgeError(BridgeTexts::kSetupFailed);

    ProcessRequest pubkey;
    pubkey.program = wgProgram;
    pubkey.arguments = QStringList{QStringLiteral("pubkey")};
    pubkey.standardInput = privateKey.toUtf8();
    const ProcessResult derived = co_await runner.run(pubkey);
    const QString publicKey = QString::fromUtf8(derived.standardOutput).trimmed();
    if (!derived.succeeded() || publicKey.isEmpty())
        throw BridgeError(BridgeTexts::kSetupFailed);

    // Nothing is written until both keys exist, so a failed program run leaves the earlier files
    // as they were.
    if (!m_environment.writeFile(privateKeyPath(), privateKey.toUtf8(), m_access)
        || !m_environment.writeFile(publicKeyPath(), publicKey.toUtf8(), m_access))
        throw BridgeError(BridgeTexts::kDataFolderUnavailable);
}
