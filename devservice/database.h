#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The service's SQLite database. Every statement is prepared and its values bound: no value
// from a request ever becomes part of the SQL text.
class Database
{
public:
    // path: a file, or ":memory:". Creates the schema on a fresh database. Throws
    // std::runtime_error when the database cannot be opened.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Prepares sql, binds values in order and runs it; the query is positioned before the first
    // row. Throws ServiceError 50000 ("internal") when the statement fails.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // True the first time the database was opened (the schema was just created).
    bool isFresh() const { return m_fresh; }

    void begin();
    void commit();
    void rollback();

private:
    void createSchema();

    QString m_connection;
    bool m_fresh = false;
};
