// Business services against the floor of the same work, measured in the same run:
// the entry list through the gateway and the rowset reader against stepping the same
// SELECT with the sqlite3 C API, the bulk import against plain prepared inserts in
// one transaction, and the import on PostgreSQL against COPY of the same rows through
// libpq; `bwctl call UnderwriteTrade_List --rows` against the sqlite3 shell and psql
// printing the same rows; and the import against itself on a database that keeps no
// history of the entries. Prints `ratio NAME VALUE` (our median time over the floor's).
//
// Targets: list_service <= 1.5, list_rows_vs_shell <= 1.3, list_rows_vs_psql <= 1.3,
// import_history <= 1.2, import_history_pg <= 1.2.

#include "EntryCodes.h"
#include "BussinessMethod.h"
#include "Decimal.h"
#include "EntryTable.h"
#include "Recordset.h"
#include "RowStatement.h"
#include "GatewaySession.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "ServiceError.h"
#include "Session.h"
#include "UnderwriteTradeServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "BenchBook.h"
#include "RatioReporter.h"
#include "TemporaryPostgres.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// insertListEntries takes its rows from the front of items(), so this may not exceed kImportItems.
constexpr int kListRows = 100000;
constexpr int kImportItems = 130000;
constexpr int kSecurities = 200;

// Covers all of 2023, where every item's date falls, so the list gives exactly kListRows rows.
// list_service_floor binds the same three values and literalListQuery writes them into the SQL:
// change all three together.
const QString kListParams = uR"(<Param fundid="1001" ksrq="2023-01-01" jsrq="2023-12-31" zqnm=""/>)"_s;

QTemporaryDir &folder()
{
    // Made on the first call and removed with the databases in it when the program ends normally.
    static QTemporaryDir dir;
    return dir;
}

QString listFile()
{
    return folder().filePath(u"list.sqlite"_s);
}
QString importFile()
{
    return folder().filePath(u"import.sqlite"_s);
}
QString floorFile()
{
    return folder().filePath(u"floor.sqlite"_s);
}
// Has the same book and securities as the import's file but no history triggers, so the difference
// between the two is the history's cost.
QString plainFile()
{
    return folder().filePath(u"plain.sqlite"_s);
}

// The items of the bulk import: the same rows for our side and the floor's.
struct Item
{
    int date;
    int security;
    int type;
    // Money in ten-thousandths, as the entries keep it.
    qint64 amount;
    qint64 fee;
    qint64 quantity;
    QString memo;
};

// Everything follows from the index, so both sides see identical rows on every run. Item 1 is
// dated 20230102, has security 2, amount 10000000 + 12500 = 10012500 (1001.25), fee 5000 (0.5),
// quantity 1000000 (100) and no memo.
const std::vector<Item> &items()
{
    static const std::vector<Item> list = [] {
        std::vector<Item> v;
        v.reserve(kImportItems);
        for (int i = 0; i < kImportItems; ++i) {
            const QDate d = QDate(2023, 1, 1).addDays(i % 365);
            v.push_back(Item{d.year() * 10000 + d.month() * 100 + d.day(), 1 + i % kSecurities,
                             EntryCodes::kBusinessTypes[size_t(i) % std::size(EntryCodes::kBusinessTypes)].code.number(),
                             10000000 + qint64(i) * 12500, qint64(i % 7) * 5000, qint64(i % 1000 * 100) * 10000,
                             i % 3 == 0 ? u"导入备注 <%1> & \"x\""_s.arg(i) : QString()});
        }
        return v;
    }();
    return list;
}

// Built once and kept, because the text holds all 130,000 items; main calls this before the
// benchmarks so that no run includes the work.
const QString &importRequest()
{
    static const QString request = [] {
        QString text = u"<Param ztbh=\"1001\" >"_s;
        text.reserve(kImportItems * 260);
        for (const Item &it : items()) {
            const QString code = QString::number(600000 + it.security);
            // One arg() call with all nine values replaces the markers in a single pass, so a
            // percent sign inside a value is not taken for a marker. jsfs stays empty, and the
            // floors write a null for it.
            text +=
                u"<Item date=\"%1\" zqnm=\"%2\" zqdm=\"%3\" zqmc=\"%4\" sclb=\"1\" cxs=\"1\" ywlb=\"%5\" tj=\"3\" "
                "jsfs=\"\" je=\"%6\" fy=\"%7\" sl=\"%8\" jyds=\"100001\" bfzh=\"B881001001\" memo=\"%9\"/>"_s.arg(
                    QString::number(it.date), QString::number(it.security), code, u"证券名称%1号"_s.arg(it.security),
                    QString::number(it.type), Decimal::fromCurrencyUnits(it.amount).toString(),
                    Decimal::fromCurrencyUnits(it.fee).toString(), Decimal::fromCurrencyUnits(it.quantity).toString(),
                    XmlEscapeAttr(it.memo));
        }
        text += u"</Param>"_s;
        return text;
    }();
    return request;
}

// The entries of the list, written as the import writes them.
void insertListEntries(Session &s)
{
    using EntryTable::Cell;
    // One transaction holds all the rows; finish() has to come before the commit so that rows the
    // statement may still hold belong to it.
    s.begin();
    const auto insert = RowStatement::insertMany(s, QLatin1StringView(EntryTable::kTable), EntryTable::insertColumns(),
                                                 EntryTable::insertStatement(s.dialect(), false));
    // The cells are views into these byte arrays, so the texts are kept past finish() in case rows
    // are still waiting to be sent.
    std::vector<QByteArray> texts;
    auto text = [&texts](const QString &value) {
        texts.push_back(value.toUtf8());
        return Cell::of(std::string_view(texts.back().constData(), size_t(texts.back().size())));
    };
    texts.reserve(size_t(3 * kListRows));
    for (int i = 0; i < kListRows; ++i) {
        const Item &it = items()[size_t(i)];
        EntryTable::Row row;
        // Cells are placed by column name, so this does not depend on the column order; a column
        // not set here keeps its default cell. l_jsfs is default on even rows and 1 + i % 4 on odd
        // ones, which gives 2 for row 1 and 4 for row 3.
        auto set = [&row](const char *name, Cell cell) { row[size_t(EntryTable::indexOf(name))] = cell; };
        set("l_ztbh", Cell::of(qint64(1001)));
        set("d_rq", Cell::of(qint64(it.date)));
        set("l_zqnm", Cell::of(qint64(it.security)));
        set("vc_zqdm", text(QString::number(600000 + it.security)));
        set("vc_zqmc", text(u"证券名称%1号"_s.arg(it.security)));
        set("l_sclb", Cell::of(qint64(1)));
        set("l_cxs", Cell::of(qint64(1)));
        set("l_ywlb", Cell::of(qint64(it.type)));
        set("l_tj", Cell::of(qint64(3)));
        set("l_jsfs", i % 2 ? Cell::of(qint64(1 + i % 4)) : Cell());
        set("en_je", Cell::money(it.amount));
        set("en_fy", Cell::money(it.fee));
        set("l_sl", Cell::money(it.quantity));
        set("vc_jyds", Cell::of(std::string_view("100001")));
        set("vc_bfzh", Cell::of(std::string_view("B881001001")));
        set("vc_memo", text(it.memo.isNull() ? u""_s : it.memo));
        EntryTable::markBatch(row, std::nullopt);
        EntryTable::bindInsert(*insert, row);
        insert->step();
    }
    insert->finish();
    s.commit();
}

void prepareDatabases()
{
    {
        Session s(DatabaseUrl::sqlite(listFile()), u"bench"_s, Session::Open::Create);
        InsertBenchBook(s, kSecurities);
        insertListEntries(s);
    }
    for (const QString &file : {importFile(), floorFile(), plainFile()}) {
        Session s(DatabaseUrl::sqlite(file), u"bench"_s, Session::Open::Create);
        InsertBenchBook(s, kSecurities);
        if (file == plainFile())
            DropHistoryTriggers(s);
    }
}

// The caller owns the handle and closes it. Foreign keys and the synchronous level are settings of
// a connection, not of the file, so every reopening has to go through here.
sqlite3 *openRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // The same settings as the services' connections.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                 nullptr, nullptr);
    return db;
}

void clearEntries(const QString &file)
{
    EmptyEntries(file);
}

// The gateway works on one open session that the calls do not name, so it is opened before the
// timing and closed at the end, letting the next benchmark open another database.
void list_service_ours(benchmark::State &state)
{
    QString error;
    if (!OpenGatewaySession(u"sqlite:"_s + listFile(), u"bench"_s, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QVariant result;
        const int n = BussinessMethod(u"UnderwriteTrade_List"_s, kListParams, result, error);
        RecordsetPtr rs;
        XmlToRecordSet(result, rs);
        if (n != kListRows || !rs || rs->recordCount() != kListRows) {
            state.SkipWithError("the list did not give every entry");
            break;
        }
        benchmark::DoNotOptimize(rs);
    }
    CloseGatewaySession();
}

// Reads every cell of every row but keeps none, from a statement prepared once outside the loop,
// so the ratio shows what the gateway's result and the record set built from it add to the query
// itself.
void list_service_floor(benchmark::State &state)
{
    sqlite3 *db = openRaw(listFile());
    const QByteArray sql = UnderwriteTradeServices::listQuery().toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    for (auto _ : state) {
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, 1001);
        sqlite3_bind_int64(stmt, 2, 20230101);
        sqlite3_bind_int64(stmt, 3, 20231231);
        const int columns = sqlite3_column_count(stmt);
        qint64 sum = 0;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_bytes(stmt, c);
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    break;
                default: break;
                }
            }
            ++rows;
        }
        if (rows != kListRows) {
            state.SkipWithError("the floor did not read every entry");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// One run of a program whose standard output is thrown away; false when it failed.
bool runPrinter(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // False from the wait covers a program that could not start as well as one still running after
    // ten minutes; a crash and a non-zero exit code are caught separately.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        state.SkipWithError(QString(program + u" failed"_s).toStdString().c_str());
        return false;
    }
    return true;
}

QString bwctl()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"bwctl"_s);
}

// The list's SELECT with the parameters of kListParams written in, for the shells.
QString literalListQuery()
{
    // Each pass replaces the first question mark left, so the values land in the order fund, first
    // day, last day. The query must hold at least three marks, in that order.
    QString sql = UnderwriteTradeServices::listQuery();
    for (const char *value : {"1001", "20230101", "20231231"})
        sql.replace(sql.indexOf(u'?'), 1, QLatin1StringView(value));
    return sql;
}

// Each iteration starts a new process, so program start, connecting and printing are all within
// the time, as they are for the shells it is compared with.
void list_rows_ours(benchmark::State &state, const QString &url)
{
    const QStringList arguments{u"call"_s, u"UnderwriteTrade_List"_s, kListParams, u"--rows"_s,
                                u"--database"_s, url, u"--user"_s, u"bench"_s};
    for (auto _ : state) {
        if (!runPrinter(state, bwctl(), arguments))
            break;
    }
}

void list_rows_sqlite_ours(benchmark::State &state)
{
    list_rows_ours(state, u"sqlite:"_s + listFile());
}

void list_rows_sqlite_shell(benchmark::State &state)
{
    const QStringList arguments{u"-tabs"_s, u"-header"_s, listFile(), literalListQuery()};
    for (auto _ : state) {
        if (!runPrinter(state, u"sqlite3"_s, arguments))
            break;
    }
}

// The import through the gateway on the database at `url`, `clear` emptying the
// entries between runs, outside the timing.
void runImport(benchmark::State &state, const QString &url, const std::function<void()> &clear)
{
    // Opened before the loop so that connecting is not timed. The session stays open while `clear`
    // empties the entries through a connection of its own.
    QString error;
    if (!OpenGatewaySession(url, u"bench"_s, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString &request = importRequest();
    for (auto _ : state) {
        QVariant result;
        const int n = BussinessMethod(u"UnderwriteTrade_Import"_s, request, result, error);
        // The timer stops before the check and the clearing; clearing also follows the last
        // iteration, so the database is left empty for the next benchmark run.
        state.PauseTiming();
        if (n != kImportItems) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        clear();
        state.ResumeTiming();
    }
    CloseGatewaySession();
}

void import_service_ours(benchmark::State &state)
{
    runImport(state, u"sqlite:"_s + importFile(), [] { clearEntries(importFile()); });
}

void import_service_floor(benchmark::State &state)
{
    // The values as the floor would hold them: numbers and UTF-8 texts.
    struct Raw
    {
        std::string code, name, memo;
    };
    // Holds the texts for the whole function, because the binds below pass SQLITE_STATIC and
    // SQLite then reads the caller's memory instead of copying it. A null memo becomes an empty
    // string here, not a null.
    std::vector<Raw> raw;
    raw.reserve(items().size());
    for (const Item &it : items())
        raw.push_back(Raw{std::to_string(600000 + it.security), u"证券名称%1号"_s.arg(it.security).toStdString(),
                          it.memo.toStdString()});
    sqlite3 *db = openRaw(floorFile());
    // The database stamps and records the floor's rows as it does ours.
    RegisterStampFunctions(db);
    // The rows as the import stores them, stamped with a batch as its rows are.
    sqlite3_exec(db,
                 "INSERT INTO import_batches (l_ztbh, vc_user, d_imported, l_count, vc_hash) "
                 "VALUES (1001, bw_user(), bw_now(), 0, '')",
                 nullptr, nullptr, nullptr);
    const qint64 batch = sqlite3_last_insert_rowid(db);
    // The parameters are numbered in the order of EntryTable's insert columns, with the batch as
    // the seventeenth; a change to that list needs the same change in the binds here and in the
    // COPY rows of the PostgreSQL floor.
    const QByteArray sql = EntryTable::insertStatement(SqlDialect(DatabaseUrl::Kind::Sqlite), false).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        bool ok = true;
        for (size_t i = 0; i < items().size(); ++i) {
            const Item &it = items()[i];
            const Raw &r = raw[i];
            sqlite3_bind_int64(stmt, 1, 1001);
            sqlite3_bind_int64(stmt, 2, it.date);
            sqlite3_bind_int64(stmt, 3, it.security);
            sqlite3_bind_text(stmt, 4, r.code.c_str(), int(r.code.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, r.name.c_str(), int(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 6, 1);
            sqlite3_bind_int64(stmt, 7, 1);
            sqlite3_bind_int64(stmt, 8, it.type);
            sqlite3_bind_int64(stmt, 9, 3);
            sqlite3_bind_null(stmt, 10);
            sqlite3_bind_int64(stmt, 11, it.amount);
            sqlite3_bind_int64(stmt, 12, it.fee);
            sqlite3_bind_int64(stmt, 13, it.quantity);
            sqlite3_bind_text(stmt, 14, "100001", 6, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 15, "B881001001", 10, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 16, r.memo.c_str(), int(r.memo.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 17, batch);
            ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        // The connection is closed so that EmptyEntries can work on the file without it. A new
        // connection knows neither the stamp functions nor the statement, so both are made again
        // before the timer resumes.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        EmptyEntries(floorFile());
        db = openRaw(floorFile());
        RegisterStampFunctions(db);
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The PostgreSQL server of the run; null when none could start.
TemporaryPostgres *postgres = nullptr;
// Empty while all went well, otherwise the reason given for each skipped PostgreSQL benchmark.
QString postgresSkipped;

// Empties the entries and their history between runs, outside the timing (the
// superuser may set the history's guard aside).
void truncateEntries(PGconn *connection)
{
    // The server runs the statements of one PQexec as a single transaction, so a failure midway
    // also undoes the disabling of the trigger.
    PQclear(PQexec(connection, "TRUNCATE underwrite_trades; "
                               "ALTER TABLE entry_history DISABLE TRIGGER entry_history_kept_truncate; "
                               "TRUNCATE entry_history; "
                               "ALTER TABLE entry_history ENABLE TRIGGER entry_history_kept_truncate"));
}

// The import on the database `database` of the run's server.
void runImportOnPostgres(benchmark::State &state, const QString &database)
{
    if (!postgres) {
        state.SkipWithError(postgresSkipped.toStdString().c_str());
        return;
    }
    // A second connection, as the role bw, does the clearing while the import's session signs in
    // as bench. The lambda holds the bare pointer, so it is closed only after runImport has
    // returned.
    PGconn *raw = PQconnectdb(postgres->url(u"bw"_s, database).toUtf8().constData());
    runImport(state, postgres->url(u"bench"_s, database), [raw] { truncateEntries(raw); });
    PQfinish(raw);
}

void import_service_pg_ours(benchmark::State &state)
{
    runImportOnPostgres(state, QString());
}

// The same import on a database whose triggers write no history: what the history
// costs (target: ours at most 1.2 times this).
void import_service_pg_without_history(benchmark::State &state)
{
    runImportOnPostgres(state, u"bwbenchplain"_s);
}

void import_service_without_history(benchmark::State &state)
{
    runImport(state, u"sqlite:"_s + plainFile(), [] { clearEntries(plainFile()); });
}

// The COPY text of one field.
void appendCopyField(std::string &line, std::string_view text)
{
    // In COPY text a tab ends a field, a newline ends a row and a backslash starts an escape, so
    // these must be escaped: a\b goes out as a\\b. The null marker \N must not pass through here,
    // or it would arrive as text.
    for (char c : text) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

void import_service_pg_floor(benchmark::State &state)
{
    if (!postgres) {
        state.SkipWithError(postgresSkipped.toStdString().c_str());
        return;
    }
    PGconn *connection = PQconnectdb(postgres->url().toUtf8().constData());
    // A batch for the rows to name, as the import's rows name theirs.
    PGresult *made = PQexec(connection, "INSERT INTO import_batches (l_ztbh, l_count, vc_hash) "
                                        "VALUES (1001, 0, '') RETURNING L_ID");
    // The identity is kept as text since it goes into the COPY rows; 1 is used when the insert
    // gave no row back.
    const std::string batch = PQntuples(made) == 1 ? PQgetvalue(made, 0, 0) : "1";
    PQclear(made);
    // The rows as COPY takes them, made before the timing: the floor is sending them.
    std::string data;
    for (const Item &it : items()) {
        std::string line;
        auto field = [&line](std::string_view text) {
            // An empty line means the first field, which works because that field, 1001, is never
            // empty. A later empty field leaves two separators in a row, which COPY reads as an
            // empty string and not as a null.
            if (!line.empty())
                line += '\t';
            appendCopyField(line, text);
        };
        for (const std::string &value :
             {std::string("1001"), std::to_string(it.date), std::to_string(it.security),
              std::to_string(600000 + it.security), u"证券名称%1号"_s.arg(it.security).toStdString(), std::string("1"),
              std::string("1"), std::to_string(it.type), std::string("3")})
            field(value);
        // The tenth column is null, written past field() so that its backslash is not doubled.
        line += "\t\\N";
        // Money goes out as decimal text where the SQLite floor binds the integer units. format()
        // returns the end of what it wrote and the view is cut there, so no terminator is needed.
        for (qint64 units : {it.amount, it.fee, it.quantity}) {
            char text[Decimal::kMaxTextLength];
            char *const end = Decimal::fromCurrencyUnits(units).format(text);
            field(std::string_view(text, size_t(end - text)));
        }
        for (const std::string &value : {std::string("100001"), std::string("B881001001"), it.memo.toStdString(), batch})
            field(value);
        data += line;
        data += '\n';
    }
    const std::string copy =
        "COPY underwrite_trades (" + EntryTable::insertColumns().join(u", "_s).toStdString() + ") FROM STDIN";
    for (auto _ : state) {
        PQclear(PQexec(connection, "BEGIN"));
        PGresult *started = PQexec(connection, copy.c_str());
        // The copy has to be ended whenever it was started, so this is kept apart from ok.
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        PQclear(started);
        bool ok = copying;
        // Sent in blocks of 1 MiB: 2,500,000 bytes would go as two blocks of 1,048,576 and one of
        // 402,848. A failed block ends the loop.
        for (size_t at = 0; ok && at < data.size(); at += 1 << 20)
            ok = PQputCopyData(connection, data.data() + at, int(std::min<size_t>(1 << 20, data.size() - at))) == 1;
        // PQputCopyEnd stands before ok in the && so that it runs even after a failed block;
        // otherwise the connection would stay in copy mode.
        if (copying)
            ok = PQputCopyEnd(connection, nullptr) == 1 && ok;
        // Errors in the rows show up in these results rather than in the sends. They are read
        // until null, which libpq asks for before the next command.
        while (PGresult *result = PQgetResult(connection)) {
            ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        PQclear(PQexec(connection, "COMMIT"));
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(PQerrorMessage(connection));
            break;
        }
        truncateEntries(connection);
        state.ResumeTiming();
    }
    PQfinish(connection);
}

void list_rows_pg_ours(benchmark::State &state)
{
    if (!postgres) {
        state.SkipWithError(postgresSkipped.toStdString().c_str());
        return;
    }
    // This database is not touched by the imports, so its rows are there whatever order the
    // benchmarks run in.
    list_rows_ours(state, postgres->url(u"bench"_s, u"bwlist"_s));
}

void list_rows_pg_psql(benchmark::State &state)
{
    if (!postgres) {
        state.SkipWithError(postgresSkipped.toStdString().c_str());
        return;
    }
    // -X keeps a user's startup file from changing the output, and -A with a tab after -F gives
    // unaligned, tab-separated rows like the other shell's.
    const QStringList arguments{u"-X"_s, u"-A"_s, u"-F"_s, u"\t"_s, u"-c"_s, literalListQuery(),
                                postgres->url(u"bench"_s, u"bwlist"_s)};
    for (auto _ : state) {
        if (!runPrinter(state, u"psql"_s, arguments))
            break;
    }
}

// Each step leaves its error text in postgresSkipped and the first that is not empty stops the
// rest. The pointer is set at the very end, so a half-prepared server counts as none and the
// PostgreSQL benchmarks are skipped.
void preparePostgres()
{
    static TemporaryPostgres server;
    postgresSkipped = server.start(u"bwbench"_s);
    if (!postgresSkipped.isEmpty())
        return;
    // The services sign in as the role the server authenticated.
    postgresSkipped = server.exec(u"CREATE ROLE bench LOGIN SUPERUSER"_s);
    if (!postgresSkipped.isEmpty())
        return;
    postgresSkipped = server.exec(u"CREATE DATABASE bwbenchplain"_s);
    if (!postgresSkipped.isEmpty())
        return;
    for (const QString &database : {QString(), u"bwbenchplain"_s}) {
        Session s(DatabaseUrl::parse(server.url(u"bench"_s, database)), u"bench"_s, Session::Open::Create);
        InsertBenchBook(s, kSecurities);
        if (!database.isEmpty())
            DropHistoryTriggers(s);
    }
    // The list's entries in a database of their own: the import's runs empty theirs.
    postgresSkipped = server.exec(u"CREATE DATABASE bwlist OWNER bench"_s);
    if (!postgresSkipped.isEmpty())
        return;
    Session list(DatabaseUrl::parse(server.url(u"bench"_s, u"bwlist"_s)), u"bench"_s, Session::Open::Create);
    InsertBenchBook(list, kSecurities);
    insertListEntries(list);
    postgres = &server;
}

} // namespace

// printRatio is given these function names as strings, so renaming one means changing main as
// well.
BENCHMARK(list_service_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(list_service_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(list_rows_sqlite_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(list_rows_sqlite_shell)->Unit(benchmark::kMillisecond);
BENCHMARK(list_rows_pg_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(list_rows_pg_psql)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_without_history)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_pg_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_pg_without_history)->Unit(benchmark::kMillisecond);
BENCHMARK(import_service_pg_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, 3))
        return 1;

    // A failure to make the SQLite files ends the program, while a server that cannot start comes
    // back as text and skips its part. A ServiceError from a PostgreSQL session also ends it.
    try {
        prepareDatabases();
        preparePostgres();
    } catch (const ServiceError &e) {
        std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
        return 1;
    }
    importRequest();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("list_service", "list_service_ours", "list_service_floor");
    reporter.printRatio("list_rows_vs_shell", "list_rows_sqlite_ours", "list_rows_sqlite_shell");
    reporter.printRatio("import_service", "import_service_ours", "import_service_floor");
    // What each entry's history costs the import.
    reporter.printRatio("import_history", "import_service_ours", "import_service_without_history");
    // Without a server the three PostgreSQL ratios are still named, with the reason.
    if (postgres) {
        reporter.printRatio("list_rows_vs_psql", "list_rows_pg_ours", "list_rows_pg_psql");
        reporter.printRatio("import_service_pg", "import_service_pg_ours", "import_service_pg_floor");
        reporter.printRatio("import_history_pg", "import_service_pg_ours", "import_service_pg_without_history");
    } else {
        for (const char *name : {"list_rows_vs_psql", "import_service_pg", "import_history_pg"})
            std::printf("skipped %s: %s\n", name, postgresSkipped.toStdString().c_str());
    }
    return reporter.failed() ? 1 : 0;
}
