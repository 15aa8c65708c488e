#include "core/locale_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_zh.h"
#include "l10n/unsupported_locale_error.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <typeinfo>
#include <vector>

Q_DECLARE_METATYPE(LocaleId)
Q_DECLARE_METATYPE(OptionalLocale)

namespace {

LocaleId loc(const QString &language, const QString &script = {}, const QString &country = {})
{
    return {language, script, country};
}

std::unique_ptr<AppLocalizations> catalogue(const QString &localeName)
{
    if (localeName == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    if (localeName == QLatin1String("zh"))
        return std::make_unique<AppLocalizationsZh>();
    return std::make_unique<AppLocalizationsZhHant>();
}

}  // namespace

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupChoosesVariant_data();
    void lookupChoosesVariant();
    void lookupRejectsOtherLanguages_data();
    void lookupRejectsOtherLanguages();
    void catalogueAfterReduction_data();
    void catalogueAfterReduction();
    void delegateSupportsOnlyEnglishAndChinese_data();
    void delegateSupportsOnlyEnglishAndChinese();
    void delegateLoadsAtOnceAndNeverReloads();

    void variantsAreDistinctTypes();
    void everyPlainTextIsPresentInEveryVariant();
    void traditionalDoesNotFallBackToSimplified();
    void textsWithValues_data();
    void textsWithValues();
    void payMethodNames_data();
    void payMethodNames();
    void qmlSeesTextsAndValueEntries();
};

// Lookup on its own: language and script decide, the region does not.
void TestAppLocalizations::lookupChoosesVariant_data()
{
    QTest::addColumn<LocaleId>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en") << loc("en") << "en";
    QTest::newRow("en_GB") << loc("en", {}, "GB") << "en";
    QTest::newRow("en_Latn_US") << loc("en", "Latn", "US") << "en";
    QTest::newRow("zh") << loc("zh") << "zh";
    QTest::newRow("zh_Hans") << loc("zh", "Hans") << "zh";
    QTest::newRow("zh_Hant") << loc("zh", "Hant") << "zh_Hant";
    QTest::newRow("zh_Hant_CN: the script decides") << loc("zh", "Hant", "CN") << "zh_Hant";
    QTest::newRow("zh_TW without script: region ignored here") << loc("zh", {}, "TW") << "zh";
    QTest::newRow("zh_hant: script compared exactly") << loc("zh", "hant") << "zh";
    QTest::newRow("upper-case language code") << loc("ZH", "Hant") << "zh_Hant";
}

void TestAppLocalizations::lookupChoosesVariant()
{
    QFETCH(LocaleId, locale);
    QFETCH(QString, expected);
    const auto l10n = lookupAppLocalizations(locale);
    QVERIFY(l10n);
    QCOMPARE(l10n->localeName(), expected);
}

void TestAppLocalizations::lookupRejectsOtherLanguages_data()
{
    QTest::addColumn<LocaleId>("locale");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("fr_FR") << loc("fr", {}, "FR") << "\"fr_FR\"";
    QTest::newRow("ja") << loc("ja") << "\"ja\"";
    QTest::newRow("sr_Latn_RS") << loc("sr", "Latn", "RS") << "\"sr_Latn_RS\"";
    QTest::newRow("no locale at all") << LocaleId{} << "\"\"";
}

void TestAppLocalizations::lookupRejectsOtherLanguages()
{
    QFETCH(LocaleId, locale);
    QFETCH(QString, quoted);
    try {
        lookupAppLocalizations(locale);
        QFAIL("lookup of an unsupported language must fail");
    } catch (const UnsupportedLocaleError &e) {
        const QString first = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale ")
            + quoted + QStringLiteral(". ");
        QVERIFY2(e.message().startsWith(first), qPrintable(e.message()));
        // A second sentence follows, for the developer.
        const QString rest = e.message().mid(first.size());
        QVERIFY(rest.size() > 20);
        QVERIFY(rest.endsWith(QLatin1Char('.')));
        QCOMPARE(e.locale(), locale);
        QCOMPARE(e.toString(), e.message());
    }
}

// What the user gets: the reduction of the locale controller, then the lookup.
void TestAppLocalizations::catalogueAfterReduction_data()
{
    QTest::addColumn<OptionalLocale>("inForce");
    QTest::addColumn<QString>("expected");

    QTest::newRow("English (United Kingdom)") << OptionalLocale(loc("en", {}, "GB")) << "en";
    QTest::newRow("English (United States)") << OptionalLocale(loc("en", {}, "US")) << "en";
    QTest::newRow("English with a script") << OptionalLocale(loc("en", "Latn", "AU")) << "en";
    QTest::newRow("Chinese (Taiwan)") << OptionalLocale(loc("zh", {}, "TW")) << "zh_Hant";
    QTest::newRow("Chinese (Hong Kong)") << OptionalLocale(loc("zh", {}, "HK")) << "zh_Hant";
    QTest::newRow("Chinese (Macao)") << OptionalLocale(loc("zh", {}, "MO")) << "zh_Hant";
    QTest::newRow("Chinese Hans in Taiwan") << OptionalLocale(loc("zh", "Hans", "TW")) << "zh_Hant";
    QTest::newRow("Chinese Hant") << OptionalLocale(loc("zh", "Hant")) << "zh_Hant";
    QTest::newRow("Chinese Hant in China") << OptionalLocale(loc("zh", "Hant", "CN")) << "zh_Hant";
    QTest::newRow("Chinese (China)") << OptionalLocale(loc("zh", {}, "CN")) << "zh";
    QTest::newRow("Chinese (Singapore)") << OptionalLocale(loc("zh", {}, "SG")) << "zh";
    QTest::newRow("Chinese Hans") << OptionalLocale(loc("zh", "Hans")) << "zh";
    QTest::newRow("Chinese alone") << OptionalLocale(loc("zh")) << "zh";
    QTest::newRow("Chinese, another region") << OptionalLocale(loc("zh", {}, "US")) << "zh";
    QTest::newRow("French") << OptionalLocale(loc("fr", {}, "FR")) << "zh";
    QTest::newRow("German") << OptionalLocale(loc("de", {}, "DE")) << "zh";
    QTest::newRow("Japanese") << OptionalLocale(loc("ja", {}, "JP")) << "zh";
    QTest::newRow("obsolete code (iw)") << OptionalLocale(loc("iw", {}, "IL")) << "zh";
    QTest::newRow("no locale at all") << OptionalLocale() << "zh";
    // A stored choice is what is in force; Traditional chosen on an English system stays Traditional.
    QTest::newRow("stored Traditional choice") << LocaleController::parse(QStringLiteral("zh_Hant")) << "zh_Hant";
    QTest::newRow("stored English choice") << LocaleController::parse(QStringLiteral("en")) << "en";
    QTest::newRow("stored Simplified choice") << LocaleController::parse(QStringLiteral("zh")) << "zh";
}

void TestAppLocalizations::catalogueAfterReduction()
{
    QFETCH(OptionalLocale, inForce);
    QFETCH(QString, expected);
    const LocaleId reduced = LocaleController::resolve(inForce, LocaleController::supportedLocales());
    const auto l10n = lookupAppLocalizations(reduced);
    QCOMPARE(l10n->localeName(), expected);
}

void TestAppLocalizations::delegateSupportsOnlyEnglishAndChinese_data()
{
    QTest::addColumn<LocaleId>("locale");
    QTest::addColumn<bool>("supported");

    QTest::newRow("zh") << loc("zh") << true;
    QTest::newRow("zh_Hant_TW") << loc("zh", "Hant", "TW") << true;
    QTest::newRow("zh_Hans_SG") << loc("zh", "Hans", "SG") << true;
    QTest::newRow("zh_CN") << loc("zh", {}, "CN") << true;
    QTest::newRow("en") << loc("en") << true;
    QTest::newRow("en_GB") << loc("en", {}, "GB") << true;
    QTest::newRow("en_US") << loc("en", {}, "US") << true;
    QTest::newRow("fr_FR") << loc("fr", {}, "FR") << false;
    QTest::newRow("ja_JP") << loc("ja", {}, "JP") << false;
    QTest::newRow("de") << loc("de") << false;
    QTest::newRow("empty") << LocaleId{} << false;
}

void TestAppLocalizations::delegateSupportsOnlyEnglishAndChinese()
{
    QFETCH(LocaleId, locale);
    QFETCH(bool, supported);
    const AppLocalizationsDelegate delegate;
    QCOMPARE(delegate.isSupported(locale), supported);
}

void TestAppLocalizations::delegateLoadsAtOnceAndNeverReloads()
{
    const AppLocalizationsDelegate delegate;
    QCOMPARE(delegate.load(loc("zh", "Hant", "TW"))->localeName(), QStringLiteral("zh_Hant"));
    QCOMPARE(delegate.load(loc("en", {}, "GB"))->localeName(), QStringLiteral("en"));
    QCOMPARE(delegate.load(loc("zh", "Hans"))->localeName(), QStringLiteral("zh"));
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, delegate.load(loc("fr", {}, "FR")));
    QVERIFY(!delegate.shouldReload(AppLocalizationsDelegate()));
    QVERIFY(!delegate.shouldReload(delegate));
}

void TestAppLocalizations::variantsAreDistinctTypes()
{
    AppLocalizationsZhHant hant;
    AppLocalizationsZh zh;
    AppLocalizationsEn en;

    // Traditional derives from Simplified but is its own type.
    QVERIFY(dynamic_cast<AppLocalizationsZh *>(&hant) != nullptr);
    QVERIFY(typeid(hant) != typeid(zh));
    QVERIFY(qobject_cast<AppLocalizationsZh *>(&hant) != nullptr);
    QVERIFY(qobject_cast<AppLocalizationsZhHant *>(&zh) == nullptr);
    QVERIFY(qobject_cast<AppLocalizationsZh *>(&en) == nullptr);
    QCOMPARE(QString::fromLatin1(hant.metaObject()->className()), QStringLiteral("AppLocalizationsZhHant"));
    QCOMPARE(QString::fromLatin1(zh.metaObject()->className()), QStringLiteral("AppLocalizationsZh"));

    QCOMPARE(en.localeName(), QStringLiteral("en"));
    QCOMPARE(zh.localeName(), QStringLiteral("zh"));
    QCOMPARE(hant.localeName(), QStringLiteral("zh_Hant"));
}

void TestAppLocalizations::everyPlainTextIsPresentInEveryVariant()
{
    const QStringList names = AppLocalizations::textNames();
    QVERIFY(names.size() > 100);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const QString &variant : {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("zh_Hant")}) {
        const auto l10n = catalogue(variant);
        const QVariantMap texts = l10n->texts();
        QCOMPARE(texts.size(), names.size());
        for (const QString &name : names) {
            const QString text = texts.value(name).toString();
            QVERIFY2(!text.isEmpty(), qPrintable(variant + QLatin1Char(':') + name));
            QVERIFY2(text == text.trimmed(), qPrintable(variant + QLatin1Char(':') + name));
            // A Chinese text in the English column means a column was swapped; the language rows
            // of the settings page are the one place where a Chinese name is meant in English.
            if (variant == QLatin1String("en") && !name.startsWith(QLatin1String("language")))
                QVERIFY2(!text.contains(han), qPrintable(name + QLatin1String(": ") + text));
        }
    }
}

// The Traditional catalogue must answer with its own column: with a fall-back to the Simplified
// one these texts would read as Simplified Chinese.
void TestAppLocalizations::traditionalDoesNotFallBackToSimplified()
{
    AppLocalizationsZh zh;
    AppLocalizationsZhHant hant;
    int differing = 0;
    const QVariantMap zhTexts = zh.texts();
    const QVariantMap hantTexts = hant.texts();
    for (auto it = zhTexts.cbegin(); it != zhTexts.cend(); ++it) {
        if (hantTexts.value(it.key()) != it.value())
            ++differing;
    }
    QVERIFY(differing > 80);
    QCOMPARE(hant.connectedTitle(), QStringLiteral("已連線"));
    QCOMPARE(hant.errorDeviceLimit(), QStringLiteral("裝置數已達上限，請在「我的裝置」中移除舊裝置"));
    QCOMPARE(zh.errorDeviceLimit(), QStringLiteral("设备数已达上限，请在「我的设备」中移除旧设备"));
}

void TestAppLocalizations::textsWithValues_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    struct Row { const char *entry; std::function<QString(const AppLocalizations &)> call; const char *en, *zh, *hant; };
    const std::vector<Row> rows = {
        {"daysLeft(5)", [](const AppLocalizations &l) { return l.daysLeft(5); },
         "5 days of Premium left", "会员剩余 5 天", "會員剩餘 5 天"},
        {"daysLeft(1): no singular", [](const AppLocalizations &l) { return l.daysLeft(1); },
         "1 days of Premium left", "会员剩余 1 天", "會員剩餘 1 天"},
        {"daysLeft(12345): no grouping", [](const AppLocalizations &l) { return l.daysLeft(12345); },
         "12345 days of Premium left", "会员剩余 12345 天", "會員剩餘 12345 天"},
        {"expiresOn", [](const AppLocalizations &l) { return l.expiresOn(QStringLiteral("D")); },
         "Expires D", "D 到期", "D 到期"},
        {"lineCount(1)", [](const AppLocalizations &l) { return l.lineCount(1); },
         "1 lines", "1 条线路", "1 條線路"},
        {"lineCount(1000)", [](const AppLocalizations &l) { return l.lineCount(1000); },
         "1000 lines", "1000 条线路", "1000 條線路"},
        {"selectedNotice", [](const AppLocalizations &l) { return l.selectedNotice(QStringLiteral("N")); },
         "Selected N", "已选择 N", "已選擇 N"},
        {"autoWithCountry", [](const AppLocalizations &l) { return l.autoWithCountry(QStringLiteral("N")); },
         "Auto · N", "自动选择 · N", "自動選擇 · N"},
        {"joinWithDots", [](const AppLocalizations &l) {
             return l.joinWithDots({l.planDays(30), l.planDevices(3), l.planUnlimitedData()}); },
         "30 days · 3 devices · Unlimited data", "30 天 · 3 台设备 · 不限流量", "30 天 · 3 台裝置 · 不限流量"},
        {"planData", [](const AppLocalizations &l) { return l.planData(QStringLiteral("100 GB")); },
         "100 GB data", "100 GB 流量", "100 GB 流量"},
        {"payButton", [](const AppLocalizations &l) { return l.payButton(QStringLiteral("¥30")); },
         "Pay ¥30", "立即支付 ¥30", "立即付款 ¥30"},
        {"perDayPrice", [](const AppLocalizations &l) { return l.perDayPrice(QStringLiteral("¥"), QStringLiteral("1.00")); },
         "≈ ¥1.00/day", "约 ¥1.00/天", "約 ¥1.00/天"},
        {"usdtExplanation", [](const AppLocalizations &l) { return l.usdtExplanation(QStringLiteral("12.5")); },
         "Send 12.5 USDT to the address below and include the order number in the memo.",
         "请向以下地址转账 12.5 USDT，并在备注中填写订单号。", "請向以下地址轉帳 12.5 USDT，並在備註中填寫訂單號。"},
        {"usdtExplanation without amount", [](const AppLocalizations &l) { return l.usdtExplanation(QString()); },
         "Send  USDT to the address below and include the order number in the memo.",
         "请向以下地址转账  USDT，并在备注中填写订单号。", "請向以下地址轉帳  USDT，並在備註中填寫訂單號。"},
        {"orderNumber", [](const AppLocalizations &l) { return l.orderNumber(QStringLiteral("A1")); },
         "Order A1", "订单号 A1", "訂單號 A1"},
        {"memberNumber", [](const AppLocalizations &l) { return l.memberNumber(QStringLiteral("10086")); },
         "Member #10086", "会员号 10086", "會員號 10086"},
        {"deviceUsage", [](const AppLocalizations &l) { return l.deviceUsage(2, 3); },
         "2/3 used", "已用 2/3 台", "已用 2/3 台"},
        {"lastOnline", [](const AppLocalizations &l) { return l.lastOnline(QStringLiteral("—")); },
         "Last online —", "最近在线 —", "最近在線 —"},
        {"removeDeviceMessage", [](const AppLocalizations &l) { return l.removeDeviceMessage(QStringLiteral("Office PC")); },
         "Remove \"Office PC\"? It will need to connect again.",
         "确定移除「Office PC」吗？移除后该设备需要重新连接。", "確定移除「Office PC」嗎？移除後該裝置需要重新連線。"},
    };
    for (const Row &row : rows) {
        for (const QString &variant : {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("zh_Hant")}) {
            const auto l10n = catalogue(variant);
            const char *expected = variant == QLatin1String("en") ? row.en
                : variant == QLatin1String("zh")                  ? row.zh
                                                                  : row.hant;
            QTest::addRow("%s %s", row.entry, qPrintable(variant))
                << variant << QString::fromUtf8(row.entry) << row.call(*l10n) << QString::fromUtf8(expected);
        }
    }
}

void TestAppLocalizations::textsWithValues()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestAppLocalizations::payMethodNames_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("hant");

    QTest::newRow("alipay") << "alipay" << "Alipay" << "支付宝" << "支付寶";
    QTest::newRow("wechat") << "wechat" << "WeChat Pay" << "微信支付" << "微信支付";
    QTest::newRow("usdt") << "usdt" << "USDT" << "USDT" << "USDT";
    QTest::newRow("mock") << "mock" << "Simulate payment (dev only)" << "模拟支付（仅开发环境）"
                          << "模擬付款（僅開發環境）";
    QTest::newRow("compared case-sensitively") << "Alipay" << "Alipay" << "Alipay" << "Alipay";
    QTest::newRow("unknown shown as is") << "paypal" << "paypal" << "paypal" << "paypal";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestAppLocalizations::payMethodNames()
{
    QFETCH(QString, method);
    QFETCH(QString, en);
    QFETCH(QString, zh);
    QFETCH(QString, hant);
    QCOMPARE(AppLocalizationsEn().payMethodName(method), en);
    QCOMPARE(AppLocalizationsZh().payMethodName(method), zh);
    QCOMPARE(AppLocalizationsZhHant().payMethodName(method), hant);
}

// QML reaches the catalogue only through the meta-object: the `t` map, localeName and the
// invokable entries. A value entry missing Q_INVOKABLE would be invisible there.
void TestAppLocalizations::qmlSeesTextsAndValueEntries()
{
    AppLocalizationsZhHant hant;
    const QVariantMap t = hant.property("t").toMap();
    QCOMPARE(t.value(QStringLiteral("connectLabel")).toString(), QStringLiteral("連線"));
    QCOMPARE(t.value(QStringLiteral("settingsTitle")).toString(), QStringLiteral("設定"));
    QCOMPARE(hant.property("localeName").toString(), QStringLiteral("zh_Hant"));

    const QStringList invokables = {
        "lineCount(int)", "selectedNotice(QString)", "autoWithCountry(QString)",
        "joinWithDots(QStringList)", "payButton(QString)", "planDays(int)", "planDevices(int)",
        "planData(QString)", "perDayPrice(QString,QString)", "payMethodName(QString)",
        "usdtExplanation(QString)", "orderNumber(QString)", "memberNumber(QString)",
        "deviceUsage(int,int)", "lastOnline(QString)", "removeDeviceMessage(QString)",
        "daysLeft(int)", "expiresOn(QString)"};
    const QMetaObject *meta = hant.metaObject();
    for (const QString &signature : invokables)
        QVERIFY2(meta->indexOfMethod(signature.toLatin1().constData()) >= 0, qPrintable(signature));

    QString result;
    QVERIFY(QMetaObject::invokeMethod(&hant, "daysLeft", Q_RETURN_ARG(QString, result), Q_ARG(int, 7)));
    QCOMPARE(result, QStringLiteral("會員剩餘 7 天"));
}

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
