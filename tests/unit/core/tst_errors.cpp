/*
 * Checks how failures become the single line of text a user sees. fromApi maps an ApiException's
 * code and message to a catalogue text. friendlyError takes either an exception_ptr or a
 * std::exception reference and sends service failures to fromApi, network kinds and network words
 * to the network text, and everything else to the generic text. English, Simplified and
 * Traditional catalogues are passed in turn to show that the catalogue argument alone picks the
 * language. The two local error classes exist only to give a kind and a text form that disagree.
 */
#include "core/api_exception.h"
#include "core/errors.h"
#include "core/invalid_argument_error.h"
#include "core/malformed_reply_error.h"
#include "core/timeout_error.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_zh.h"

#include <QTest>
#include <new>
#include <stdexcept>

// Registers std::exception_ptr with the meta-type system so it can be a QTest data column in
// friendlyErrorByKind_data.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The two fallback texts that most English expectations end in; a change to the catalogue's
// wording has to be matched here.
const QString kNetworkEn = QStringLiteral("Network error. Check your connection and try again.");
const QString kGenericEn = QStringLiteral("Something went wrong. Please try again.");

// E is deduced from the argument, so the stored object keeps its concrete type (SocketError,
// LimitExceeded) rather than a base. A string literal decays to const char *, which the row "a
// thrown text is no exception object" relies on.
template<typename E>
std::exception_ptr failure(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// An error of the client whose text form says more than its message.
class SocketError : public AppError
{
public:
    using AppError::AppError;
    // The prefix puts "Socket" into the text form while the message "closed" carries no network
    // word, so only reading toString() can give the network text expected by the row "text form,
    // not message, is read".
    QString toString() const override { return QStringLiteral("SocketError: ") + message(); }
};

// A time-out whose text form names none of the network words: only its kind makes it a
// network failure.
class LimitExceeded : public TimeoutError
{
public:
    using TimeoutError::TimeoutError;
    QString toString() const override { return QStringLiteral("limit exceeded: ") + message(); }
};

}  // namespace

class TestErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromApiByCode_data();
    void fromApiByCode();
    void fromApiFollowsTheCatalogue_data();
    void fromApiFollowsTheCatalogue();
    void friendlyErrorByKind_data();
    void friendlyErrorByKind();
    void networkAndGenericInEveryLanguage();
};

// Every row of the code table, both sides of each condition.
void TestErrors::fromApiByCode_data()
{
    // Per code the rows expect the following. 40001 gives the credential text when the message
    // contains "credential" in any case, and the session text otherwise. 40100 splits the same way
    // on "weak". 50000 gives the generic text only when the message contains "invalid response" or
    // is exactly "internal", in any case, and gives the network text otherwise, even when empty.
    // -1, 0 and codes outside the table give the generic text whatever the message says.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const QString c1 = QStringLiteral("Incorrect email or password");
    const QString c2 = QStringLiteral("Session expired. Please sign in again.");
    const QString c4 = QStringLiteral("Password must be at least 8 characters");
    const QString c5 = QStringLiteral("Please check what you entered");

    QTest::newRow("40001 credential") << 40001 << "invalid credentials" << c1;
    QTest::newRow("40001 CREDENTIAL in capitals") << 40001 << "Bad CREDENTIAL" << c1;
    QTest::newRow("40001 expired token") << 40001 << "token expired" << c2;
    QTest::newRow("40001 empty message") << 40001 << "" << c2;
    QTest::newRow("40004") << 40004 << "node not found" << "Not found or no longer available";
    QTest::newRow("40004 ignores credential") << 40004 << "credential" << "Not found or no longer available";
    QTest::newRow("40100 weak") << 40100 << "password too weak" << c4;
    QTest::newRow("40100 Weak in capitals") << 40100 << "WEAK_PASSWORD" << c4;
    QTest::newRow("40100 other input") << 40100 << "email malformed" << c5;
    QTest::newRow("40201") << 40201 << "subscription expired" << "Premium expired. Renew to continue.";
    QTest::newRow("40202") << 40202 << "" << "Device limit reached. Remove an old device in My devices.";
    QTest::newRow("40203") << 40203 << "" << "Data allowance used up for this period";
    QTest::newRow("40901") << 40901 << "email exists" << "This email is already registered. Please sign in.";
    QTest::newRow("42901") << 42901 << "slow down" << "Too many attempts. Please wait a moment.";
    QTest::newRow("50000 network error") << 50000 << "network error" << kNetworkEn;
    QTest::newRow("50000 connection refused") << 50000 << "Connection refused" << kNetworkEn;
    QTest::newRow("50000 empty message") << 50000 << "" << kNetworkEn;
    QTest::newRow("50000 invalid response") << 50000 << "invalid response" << kGenericEn;
    QTest::newRow("50000 contains Invalid Response") << 50000 << "Invalid Response: <html>" << kGenericEn;
    QTest::newRow("50000 internal") << 50000 << "internal" << kGenericEn;
    QTest::newRow("50000 INTERNAL") << 50000 << "INTERNAL" << kGenericEn;
    // "internal" must be the whole message: a longer message, or one with a trailing blank, falls
    // back to the network text, so the message is not trimmed before this check.
    QTest::newRow("50000 starts with internal") << 50000 << "internal server error" << kNetworkEn;
    QTest::newRow("50000 internal with a blank") << 50000 << "internal " << kNetworkEn;
    QTest::newRow("-1 envelope without code") << -1 << "" << kGenericEn;
    QTest::newRow("0") << 0 << "network" << kGenericEn;
    // 40002 sits beside a listed code and carries a word that 40001 reacts to, showing that the
    // match is by exact code.
    QTest::newRow("other service code") << 40002 << "credential" << kGenericEn;
    QTest::newRow("50001") << 50001 << "network error" << kGenericEn;
}

void TestErrors::fromApiByCode()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    const AppLocalizationsEn en;
    const ApiException error(code, message);
    QCOMPARE(fromApi(en, error), expected);
    // friendlyError hands every service failure to fromApi, whatever its message says.
    QCOMPARE(friendlyError(en, error), expected);
    // Wrapped in an exception_ptr, the ApiException still reaches fromApi, so its kind survives
    // being stored and rethrown.
    QCOMPARE(friendlyError(en, failure(error)), expected);
}

// The language is the catalogue's, not the system's.
void TestErrors::fromApiFollowsTheCatalogue_data()
{
    // Each row gives the Simplified and the Traditional text for one case; the English side is
    // covered by fromApiByCode.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("hant");

    QTest::newRow("40001 credential") << 40001 << "credential" << "邮箱或密码错误" << "信箱或密碼錯誤";
    QTest::newRow("40202") << 40202 << "" << "设备数已达上限，请在「我的设备」中移除旧设备"
                           << "裝置數已達上限，請在「我的裝置」中移除舊裝置";
    QTest::newRow("40901") << 40901 << "" << "该邮箱已注册，请直接登录" << "此信箱已註冊，請直接登入";
    QTest::newRow("50000 network") << 50000 << "network error" << "网络连接失败，请检查网络后重试"
                                   << "網路連線失敗，請檢查網路後重試";
    QTest::newRow("-1") << -1 << "" << "出了点问题，请稍后重试" << "發生問題，請稍後重試";
}

void TestErrors::fromApiFollowsTheCatalogue()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, zh);
    QFETCH(QString, hant);
    const ApiException error(code, message);
    // Both catalogues are checked in the same process with nothing about the process locale
    // changed, so only the catalogue argument can account for two different answers.
    QCOMPARE(friendlyError(AppLocalizationsZh(), failure(error)), zh);
    QCOMPARE(friendlyError(AppLocalizationsZhHant(), failure(error)), hant);
}

// Failures that are not the service's: read by kind, then by their text form.
void TestErrors::friendlyErrorByKind_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");

    // A TimeoutError gives the network text; the next row repeats this with a text form free of
    // network words.
    QTest::newRow("time-out") << failure(TimeoutError(QStringLiteral("connect_timeout"))) << kNetworkEn;
    QTest::newRow("time-out by kind alone") << failure(LimitExceeded(QStringLiteral("18 s"))) << kNetworkEn;
    QTest::newRow("malformed reply") << failure(MalformedReplyError(QStringLiteral("'items' is not a list")))
                                     << kGenericEn;
    // A malformed reply is generic by kind, yet "Connection" in its text makes it a network
    // failure, so the word search runs for this kind too.
    QTest::newRow("malformed reply mentioning Connection")
        << failure(MalformedReplyError(QStringLiteral("Connection header missing"))) << kNetworkEn;
    QTest::newRow("invalid argument") << failure(InvalidArgumentError(QStringLiteral("bad value"))) << kGenericEn;
    QTest::newRow("text form, not message, is read")
        << failure(SocketError(QStringLiteral("closed"))) << kNetworkEn;
    // For plain standard exceptions what() is searched for the network words; "Socket", "NETWORK",
    // "TimeOut" and "connection" all count, so case is ignored.
    QTest::newRow("what(): SocketException") << failure(std::runtime_error("SocketException: refused"))
                                             << kNetworkEn;
    QTest::newRow("what(): NETWORK") << failure(std::runtime_error("NETWORK is unreachable")) << kNetworkEn;
    QTest::newRow("what(): TimeOut") << failure(std::runtime_error("Operation TimeOut")) << kNetworkEn;
    QTest::newRow("what(): connection") << failure(std::logic_error("lost connection")) << kNetworkEn;
    // "time out" with a blank between the words does not match; only the joined "TimeOut" form
    // counted above.
    QTest::newRow("what(): time out, two words") << failure(std::runtime_error("time out")) << kGenericEn;
    QTest::newRow("what(): anything else") << failure(std::runtime_error("boom")) << kGenericEn;
    QTest::newRow("bad_alloc") << failure(std::bad_alloc()) << kGenericEn;
    // An int and a const char * are not std::exception objects, so their content is never read and
    // both give the generic text.
    QTest::newRow("not an exception object") << failure(42) << kGenericEn;
    QTest::newRow("a thrown text is no exception object") << failure("network down") << kGenericEn;
    // A null exception_ptr gives the generic text.
    QTest::newRow("no error at all") << std::exception_ptr() << kGenericEn;
}

void TestErrors::friendlyErrorByKind()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    const AppLocalizationsEn en;
    QCOMPARE(friendlyError(en, error), expected);

    // The overload for an exception object caught by reference answers the same.
    if (!error)
        return;
    // A null pointer cannot be rethrown, so the check above returns first for it. Rethrowing
    // recovers the object, and only std::exception-derived ones reach the reference overload. The
    // empty catch-all lets the int and const char * rows pass on the first comparison alone.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        QCOMPARE(friendlyError(en, e), expected);
    } catch (...) {
    }
}

void TestErrors::networkAndGenericInEveryLanguage()
{
    // One time-out and one unrelated error, each checked against all three catalogues so every
    // language's two fallback texts are pinned.
    const auto timeout = failure(TimeoutError(QStringLiteral("handshake_timeout")));
    const auto other = failure(std::runtime_error("boom"));
    QCOMPARE(friendlyError(AppLocalizationsEn(), timeout), kNetworkEn);
    QCOMPARE(friendlyError(AppLocalizationsZh(), timeout), QStringLiteral("网络连接失败，请检查网络后重试"));
    QCOMPARE(friendlyError(AppLocalizationsZhHant(), timeout), QStringLiteral("網路連線失敗，請檢查網路後重試"));
    QCOMPARE(friendlyError(AppLocalizationsEn(), other), kGenericEn);
    QCOMPARE(friendlyError(AppLocalizationsZh(), other), QStringLiteral("出了点问题，请稍后重试"));
    QCOMPARE(friendlyError(AppLocalizationsZhHant(), other), QStringLiteral("發生問題，請稍後重試"));
}

// Generates a main that runs TestErrors without a GUI application.
QTEST_GUILESS_MAIN(TestErrors)
#include "tst_errors.moc"
