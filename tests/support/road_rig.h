#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The whole road of a connection on this machine, for the real end-to-end tests and the VPN
// benchmarks. On top of the tunnel rig of tests/e2e/rig (a node namespace with a wireguard-go
// interface, a client namespace, a veth pair between them) it runs the development service
// inside the node namespace, listening on all of that namespace's addresses: the client reaches
// it over the veth pair at the node's own address, the way a client reaches a service on the
// internet, and the service adds and removes the devices' peers on the node's interface itself.
// The calling process then moves into the client namespace (enterClientNamespace), so that the
// client's own HTTP traffic starts there; its outside programs go through NetnsProcessRunner so
// that they also get the namespace's own /etc files (wg-quick's DNS never reaches the machine's
// resolv.conf).
//
// The rig is shared machine-wide (the client tunnel's name and wireguard-go's socket folder are
// global), so up() takes the rig lock first. Everything made is removed by down(), which the
// destructor also runs; leftovers of a killed run are removed by name before a new rig is built.
class RoadRig
{
public:
    struct Outcome
    {
        int exitCode = -1;
        QString output;
    };

    // `rigDir`: the folder of the rig scripts; `prefix`: letters and digits, at most 10, unique to
    // the caller.
    RoadRig(QString rigDir, QString prefix);
    ~RoadRig();

    RoadRig(const RoadRig &) = delete;
    RoadRig &operator=(const RoadRig &) = delete;

    // Builds the rig. Exit code 77 means the machine cannot host it; the output says why.
    Outcome up();
    // Starts the service with these nodes (the nodes file's list); false when it did not come up
    // (serviceLog() tells why).
    bool startService(const QJsonArray &nodes);
    // Moves the calling thread (call it from the main thread before any network object or other
    // thread exists) into the client namespace, and back.
    bool enterClientNamespace();
    void leaveClientNamespace();
    // Removes everything; safe to call more than once.
    void down();

    QString nodeNamespace() const { return m_facts.value(QStringLiteral("NODE_NS")); }
    QString clientNamespace() const { return m_facts.value(QStringLiteral("CLIENT_NS")); }
    QString nodeInterface() const { return m_facts.value(QStringLiteral("NODE_INTERFACE")); }
    QString nodePublicKey() const { return m_facts.value(QStringLiteral("NODE_PUBLIC_KEY")); }
    // "<underlay address>:<port>".
    QString nodeEndpoint() const { return m_facts.value(QStringLiteral("NODE_ENDPOINT")); }
    QString nodeTunnelAddress() const { return m_facts.value(QStringLiteral("NODE_TUNNEL_ADDRESS")); }
    // "http://<node's underlay address>:<port>", as the client reaches the service.
    QString serviceBase() const { return m_serviceBase; }
    QString serviceLog() const;

    // The data of a development endpoint's reply (GET), asked from inside the node namespace:
    // those endpoints answer loopback callers only. An empty object when there is no answer.
    QJsonObject devGet(const QString &path) const;

    // A program run in the client namespace; wait limited to 30 seconds.
    Outcome inClient(const QStringList &command) const;
    // Whether the client tunnel's interface exists in the client namespace.
    bool tunnelInterfacePresent() const;
    // Takes the node off the air: its WireGuard interface is removed.
    Outcome nodeDown() const;

    static Outcome run(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

private:
    Outcome script(const QString &name, const QStringList &arguments = {}) const;
    void removeLeftovers() const;
    void stopService();

    QString m_rigDir;
    QString m_prefix;
    std::unique_ptr<QLockFile> m_lock;
    bool m_built = false;
    QMap<QString, QString> m_facts;
    QTemporaryDir m_serviceDir;
    QProcess m_service;
    QString m_serviceBase;
    quint16 m_servicePort = 0;
    int m_originalNamespace = -1;
};
