// The connection state machine against the development service, a real process on a free loopback
// port in strict mode (it refuses unknown members and wrong types), with a scripted bridge.
#include "core/api_client.h"
#include "core/locale_controller.h"
#include "core/ordered_json_object.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "platform/memory_secret_store.h"
#include "support/dev_service_process.h"
#include "support/fake_vpn_bridge.h"
#include "support/test_support.h"
#include "vpn/node_scorer.h"
#include "vpn/vpn_controller.h"

#include <QJsonArray>

using namespace std::chrono_literals;
using Op = FakeVpnBridge::Operation;

namespace {

// The same password is used for every account the tests sign in with.
const QString kPassword = QStringLiteral("demo12345");

// A signed-in client of the service and a controller over a scripted bridge.
struct Rig
{
    // Members are built in declaration order, so the service has started before api reads its base
    // URL, and prefs exists before ApiClient, LocaleController and VpnController take references
    // to it.
    DevServiceProcess service{{QStringLiteral("--strict")}};
    QTemporaryDir dir;
    // The preference file lives in dir, which must therefore be declared above this member.
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::openFileNow(dir.filePath(QStringLiteral("prefs.ini")));
    MemorySecretStore secrets;
    ApiClient api{service.baseUrl(), *prefs, secrets};
    LocaleController locale{*prefs};
    // Ownership passes to the controller through the unique_ptr on the next line; this raw pointer
    // is kept only for inspection and is valid only while the controller is.
    FakeVpnBridge *bridge = new FakeVpnBridge;
    VpnController controller{api, locale, *prefs, std::unique_ptr<VpnBridge>(bridge)};
    // Names of distinct consecutive phases, appended by the changed handler connected in the
    // constructor.
    QStringList phases;

    explicit Rig(const QString &account = QStringLiteral("demo@tavrin.example"))
    {
        // An empty base URL means the service did not start, so the constructor stops here and the
        // tests can report the service log instead of failing on a request.
        if (service.baseUrl().isEmpty())
            return;
        // English is forced so that the refusal texts compared in refusals match.
        runTask(locale.setOverride(LocaleId::en()));
        OrderedJsonObject credentials;
        credentials.insert(QStringLiteral("account"), account).insert(QStringLiteral("password"), kPassword);
        // Signs in and stores the access token, so every later api call and the controller are
        // authenticated.
        const QJsonObject reply = runTask(api.post(QStringLiteral("/api/v1/auth/login"), credentials));
        runTask(api.saveToken(reply.value(QStringLiteral("access_token")).toString()));
        // The node list is loaded before any test selects or scores a node.
        runTask(controller.refreshNodes());
        // changed can fire several times within one phase; only a change of phase name is
        // appended, so phases reads as a plain sequence of phases.
        QObject::connect(&controller, &VpnController::changed, &controller, [this] {
            const QString phase = vpnPhaseName(controller.state().phase());
            if (phases.isEmpty() || phases.last() != phase)
                phases.append(phase);
        });
    }

    // The service's development view of what it received.
    QJsonObject dev(const QString &path) { return runTask(api.get(path)); }
    // Filters the service's log of received requests to those for one path; each entry's
    // body_members lists the member names, which the tests compare in order.
    QJsonArray requestsTo(const QString &path)
    {
        QJsonArray out;
        for (const QJsonValue &entry : dev(QStringLiteral("/dev/requests")).value(QStringLiteral("items")).toArray()) {
            if (entry.toObject().value(QStringLiteral("path")).toString() == path)
                out.append(entry);
        }
        return out;
    }
    // Another device of the signed-in account, registered behind the controller's back.
    void registerOtherDevice(const QString &uid, char keyByte)
    {
        OrderedJsonObject body;
        body.insert(QStringLiteral("device_uid"), uid)
            .insert(QStringLiteral("platform"), QStringLiteral("windows"))
            .insert(QStringLiteral("name"), QStringLiteral("Windows PC"))
            .insert(QStringLiteral("wg_public_key"), QString::fromLatin1(QByteArray(32, keyByte).toBase64()))
            .insert(QStringLiteral("node_id"), QStringLiteral("jp-tyo-1"));
        runTask(api.post(QStringLiteral("/api/v1/device/register"), body));
    }
};

using Setup = std::function<void(Rig &)>;

} // namespace

// Registered so a setup function can be a QTest data column in refusals_data.
Q_DECLARE_METATYPE(Setup)

class TestVpnControllerService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // DEVSERVICE_PATH comes from the build; an empty value means there is no service
        // executable, so every test in the class is skipped.
        if (QStringLiteral(DEVSERVICE_PATH).isEmpty())
            QSKIP("the service executable is not part of this build");
    }

    void connectsAndBeats()
    {
        Rig rig;
        QVERIFY2(!rig.service.baseUrl().isEmpty(), qPrintable(rig.service.log()));
        QVERIFY(!rig.controller.nodes().isEmpty());
        const QString best =
            NodeScorer::best(rig.controller.nodes())->value(QStringLiteral("id")).toString();
        // A 150 ms heartbeat interval lets two heartbeats arrive well inside the 10 s wait below.
        rig.controller.setLimits({.connect = 18s, .handshake = 15s, .heartbeat = 150ms});

        runTask(rig.controller.connect());
        // No node was selected, so the controller must pick the one NodeScorer ranks best, as the
        // next check confirms.
        QCOMPARE(rig.phases, QStringList({"preparing", "connecting", "connected"}));
        QCOMPARE(rig.controller.state().nodeId(), std::optional<QString>(best));

        // The tunnel parameters reach the bridge as the service sent them.
        const QJsonObject wireguard = rig.bridge->tunnelsStarted().value(0);
        QVERIFY(!wireguard.value(QStringLiteral("interface")).toObject().value(QStringLiteral("address")).toString().isEmpty());
        QVERIFY(wireguard.value(QStringLiteral("peer")).toObject().value(QStringLiteral("endpoint")).toString().endsWith(":51820"));

        // One connect registers once and sends exactly these members in this order; the strict
        // service refuses any it does not know.
        const QJsonArray registrations = rig.requestsTo(QStringLiteral("/api/v1/device/register"));
        QCOMPARE(registrations.size(), 1);
        QCOMPARE(registrations.at(0).toObject().value(QStringLiteral("body_members")).toArray(),
                 QJsonArray({"device_uid", "platform", "name", "wg_public_key", "node_id"}));

        // The device uid the controller saved in preferences is the key to the service's record of
        // this device.
        const QString uid = rig.prefs->getString(PreferenceKeys::deviceUid).value_or(QString());
        const QString devicePath = QStringLiteral("/dev/devices/") + uid;
        // Polls the device record until at least two heartbeats have arrived, giving up after 10
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(rig.dev(devicePath).value(QStringLiteral("heartbeat_count")).toInt() >= 2, 10000);
        const QJsonObject device = rig.dev(devicePath);
        QCOMPARE(device.value(QStringLiteral("node_id")).toString(), best);
        QCOMPARE(device.value(QStringLiteral("wg_public_key")).toString(), rig.bridge->publicKey);
        const QJsonObject beat = device.value(QStringLiteral("last_heartbeat")).toObject();
        // The heartbeat carries fixed values here: 30 connected seconds, no bytes either way and
        // an empty client IP, however long the test has run.
        QCOMPARE(beat.value(QStringLiteral("connected_seconds")).toInt(), 30);
        QCOMPARE(beat.value(QStringLiteral("bytes_up")).toInt(), 0);
        QCOMPARE(beat.value(QStringLiteral("bytes_down")).toInt(), 0);
        QCOMPARE(beat.value(QStringLiteral("client_ip")).toString(), QString());
        // Every heartbeat, not only the last, must send this member list in this order.
        for (const QJsonValue &request : rig.requestsTo(QStringLiteral("/api/v1/device/heartbeat"))) {
            QCOMPARE(request.toObject().value(QStringLiteral("body_members")).toArray(),
                     QJsonArray({"device_uid", "node_id", "bytes_up", "bytes_down", "connected_seconds", "client_ip"}));
        }

        runTask(rig.controller.disconnect());
        // mid(3) skips the three connect phases, leaving only the disconnect sequence.
        QCOMPARE(rig.phases.mid(3), QStringList({"disconnecting", "disconnected"}));
        QVERIFY(!rig.bridge->tunnelUp());
    }

    // The service's refusals end the attempt with the matching text, the tunnel removed.
    void refusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("text");
        // Three other devices registered first leave no room, so the controller's own registration
        // is refused.
        QTest::newRow("device limit")
            << "demo@tavrin.example" << Setup([](Rig &rig) {
                   rig.registerOtherDevice(QStringLiteral("pc-a"), 'a');
                   rig.registerOtherDevice(QStringLiteral("pc-b"), 'b');
                   rig.registerOtherDevice(QStringLiteral("pc-c"), 'c');
               })
            << "Device limit reached. Remove an old device in My devices.";
        // An id the service does not know makes it refuse the connection as not found.
        QTest::newRow("selected node gone")
            << "demo@tavrin.example"
            << Setup([](Rig &rig) { rig.controller.selectNode(QStringLiteral("no-such-node")); })
            << "Not found or no longer available";
        // This account signs in but has no membership.
        QTest::newRow("no membership") << "free@tavrin.example" << Setup([](Rig &) {})
                                       << "Premium expired. Renew to continue.";
        // Stopping the service after sign-in makes the controller's next request fail at the
        // network level.
        QTest::newRow("service gone") << "demo@tavrin.example" << Setup([](Rig &rig) { rig.service.stop(); })
                                      << "Connection failed. Normal network restored.";
    }
    void refusals()
    {
        QFETCH(QString, account);
        QFETCH(Setup, setup);
        QFETCH(QString, text);
        Rig rig(account);
        QVERIFY2(!rig.service.baseUrl().isEmpty(), qPrintable(rig.service.log()));
        setup(rig);
        // Phases recorded during sign-in and setup are dropped, so only the connect attempt is
        // compared.
        rig.phases.clear();
        runTask(rig.controller.connect());
        QCOMPARE(rig.phases, QStringList({"preparing", "connecting", "error"}));
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(text));
        // In each refusal the bridge is prepared and asked for its key, is never asked to start a
        // tunnel, and still receives stopTunnel.
        QCOMPARE(rig.bridge->calls(), QStringList({"prepare", "getPublicKey", "stopTunnel"}));
    }
};

QTEST_GUILESS_MAIN(TestVpnControllerService)
#include "tst_vpn_controller_service.moc"
