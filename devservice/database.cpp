/*
 * Owns one named SQLite connection and the statement helpers that every service uses. The
 * constructor opens the file, turns on foreign keys and, when user_version is 0, creates the
 * schema inside a transaction and marks the database fresh. run() prepares, binds and executes,
 * scalar() reads a single value, and begin, commit and rollback are plain statements issued
 * through run().
 */
#include "database.h"

#include "service_error.h"

#include <QSqlError>
#include <QTextStream>
#include <QUuid>

#include <stdexcept>

namespace {

// The statements run in array order, so users comes before every table whose foreign key refers to
// it.
const char *const kSchema[] = {
    "CREATE TABLE users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " email TEXT NOT NULL UNIQUE,"
    " display_name TEXT NOT NULL DEFAULT '',"
    " password_salt BLOB NOT NULL,"
    " password_key BLOB NOT NULL,"
    " password_iterations INTEGER NOT NULL,"
    " created_at TEXT NOT NULL)",
    "CREATE TABLE subscriptions ("
    " user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
    " plan_name TEXT,"
    " device_limit INTEGER NOT NULL,"
    " expires_at TEXT NOT NULL)",
    "CREATE TABLE tokens ("
    " token_digest TEXT PRIMARY KEY,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " created_at TEXT NOT NULL)",
    "CREATE TABLE plans ("
    " id TEXT PRIMARY KEY,"
    " position INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " duration_days INTEGER NOT NULL,"
    " price_cents INTEGER NOT NULL,"
    " currency TEXT NOT NULL,"
    " device_limit INTEGER NOT NULL,"
    " traffic_limit_bytes INTEGER)",
    "CREATE TABLE pay_channels ("
    " method TEXT PRIMARY KEY,"
    " position INTEGER NOT NULL)",
    "CREATE TABLE orders ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " order_no TEXT UNIQUE,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " plan_id TEXT NOT NULL,"
    " plan_name TEXT NOT NULL,"
    " duration_days INTEGER NOT NULL,"
    " device_limit INTEGER NOT NULL,"
    " amount_cents INTEGER NOT NULL,"
    " currency TEXT NOT NULL,"
    " pay_channel TEXT NOT NULL,"
    " status TEXT NOT NULL,"
    " created_at TEXT NOT NULL,"
    " paid_at TEXT)",
    "CREATE TABLE devices ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " device_uid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " wg_public_key TEXT NOT NULL,"
    " node_id TEXT NOT NULL,"
    " address TEXT NOT NULL,"
    " created_at TEXT NOT NULL,"
    " last_online_at TEXT,"
    " heartbeat_count INTEGER NOT NULL DEFAULT 0,"
    " last_heartbeat TEXT,"
    " UNIQUE (user_id, device_uid))",
};

} // namespace

Database::Database(const QString &path)
    : m_connection(QStringLiteral("devservice-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        throw std::runtime_error(("cannot open database: " + db.lastError().text()).toStdString());
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    // user_version is 0 on a new database, so the schema is created once. The version is set
    // inside the same transaction as the tables.
    if (scalar(QStringLiteral("PRAGMA user_version")).toInt() == 0) {
        begin();
        createSchema();
        run(QStringLiteral("PRAGMA user_version = 1"));
        commit();
        m_fresh = true;
    }
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void Database::createSchema()
{
    for (const char *statement : kSchema)
        run(QString::fromLatin1(statement));
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Forward-only suits callers that read rows once in order with next().
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        // Values bind positionally to the "?" placeholders, in list order.
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    // A prepare or exec failure goes to stderr, while the caller gets only the generic internal
    // error.
    if (!ok) {
        // The statement text holds no request values (they are bound), so it is safe to log.
        QTextStream(stderr) << "database error: " << query.lastError().text() << " in: " << sql << Qt::endl;
        throw ServiceError(ServiceError::kInternal, QStringLiteral("internal"));
    }
    return query;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    // An empty result gives an invalid QVariant, and toInt() on it is 0.
    return query.next() ? query.value(0) : QVariant();
}

void Database::begin()
{
    run(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    run(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    run(QStringLiteral("ROLLBACK"));
}
