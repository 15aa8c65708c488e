// The text form of a record member: what the screens show for an identifier, an order number or
// an amount that the service may send as a text, a number or a boolean.
#include "core/record.h"

#include <QJsonDocument>
#include <QTest>

class TestRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForm_data()
    {
        QTest::addColumn<QByteArray>("record");  // one member "v", or none
        QTest::addColumn<QString>("expected");
        QTest::newRow("text as is") << QByteArray(R"({"v":" A-7 "})") << " A-7 ";
        QTest::newRow("integer") << QByteArray(R"({"v":25})") << "25";
        QTest::newRow("negative integer") << QByteArray(R"({"v":-3})") << "-3";
        QTest::newRow("whole real without fraction") << QByteArray(R"({"v":100.0})") << "100";
        QTest::newRow("real 12.3") << QByteArray(R"({"v":12.3})") << "12.3";
        QTest::newRow("real 0.1") << QByteArray(R"({"v":0.1})") << "0.1";
        QTest::newRow("19-digit integer keeps every digit") << QByteArray(R"({"v":2024121512345678901})")
                                                            << "2024121512345678901";
        QTest::newRow("true") << QByteArray(R"({"v":true})") << "true";
        QTest::newRow("false") << QByteArray(R"({"v":false})") << "false";
        QTest::newRow("null") << QByteArray(R"({"v":null})") << "";
        QTest::newRow("absent") << QByteArray(R"({})") << "";
    }
    void textForm()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, expected);
        const QJsonObject object = QJsonDocument::fromJson(record).object();
        QCOMPARE(Record::textForm(object, QStringLiteral("v")), expected);
    }
};

QTEST_APPLESS_MAIN(TestRecord)
#include "tst_record.moc"
