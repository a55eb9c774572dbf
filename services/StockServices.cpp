/*
 * Answers the securities services: the list with optional filters, one security by its number, and
 * the change counter. Each handler runs a query from the session's cache, puts the record set in
 * call.rows and returns the number of rows. The list and the single security share kSelect and
 * columns(), so both answers have the same fields.
 */
#include "StockServices.h"

#include "ServiceError.h"
#include "ServiceParams.h"
#include "ServiceRegistry.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kSelect =
    u"SELECT l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_zqlb, l_zqlbmx1, vc_isin, vc_scbm FROM securities"_s;

// These stand in the order of kSelect, since SqlRowset::read goes by position: a column added to
// one must be added to the other at the same place.
const QList<SqlColumn> &columns()
{
    static const QList<SqlColumn> list = [] {
        const auto f = [](const QString &name, FieldType type, int size = 0) {
            return SqlRowset::column(name, type, size);
        };
        QList<SqlColumn> c{f(u"l_zqnm"_s, FieldType::Integer),    f(u"vc_zqdm"_s, FieldType::Text, 32),
                           f(u"vc_zqmc"_s, FieldType::Text, 100), f(u"l_sclb"_s, FieldType::Integer),
                           f(u"l_zqlb"_s, FieldType::Integer),    f(u"l_zqlbmx1"_s, FieldType::Integer),
                           f(u"vc_isin"_s, FieldType::Text, 32),  f(u"vc_scbm"_s, FieldType::Text, 16)};
        c[0].field.key = true;
        return c;
    }();
    return list;
}

// "1,2" or "1;2"; empty for no filter.
QSet<qint64> codeFilter(const ServiceParams &params, const char *name)
{
    QSet<qint64> codes;
    const QString text = params.text(name, QString());
    // Empty parts are dropped, so "1,,2;" gives {1, 2}, and a text of separators alone gives no
    // filter at all. Repeated codes fall together in the set.
    for (const QString &part : text.split(QRegularExpression(u"[,;，]"_s), Qt::SkipEmptyParts)) {
        const auto v = ServiceParams::parseInteger(part.trimmed().toStdString());
        if (!v)
            throw ServiceError(
                u"参数“%1”的值“%2”不是以逗号分隔的代码"_s.arg(QString::fromLatin1(name), ServiceError::excerpt(text)));
        codes.insert(*v);
    }
    return codes;
}

int stockList(ServiceCall &call)
{
    const QSet<qint64> kinds = codeFilter(call.params, "ZQLB");
    const QSet<qint64> markets = codeFilter(call.params, "SCLB");
    // The filters are applied to the rows afterwards, so a single cached statement serves every
    // combination of them.
    const auto q = call.session.cached(kSelect + u" ORDER BY l_zqnm"_s);
    Session::exec(*q);
    RecordsetPtr all = SqlRowset::read(*q, columns());
    if (kinds.isEmpty() && markets.isEmpty()) {
        call.rows = all;
        return int(all->recordCount());
    }
    RecordsetBuilder b(all->fields());
    const int n = all->fieldCount();
    for (qsizetype i = 0; i < all->recordCount(); ++i) {
        const Bookmark row = all->rowAt(i);
        // Positions 4 and 3 are l_zqlb and l_sclb in kSelect. A row has to pass both filters, and
        // an empty one lets everything through: with ZQLB "1,2" and SCLB empty, rows of kind 1 or
        // 2 stay whatever their market.
        if ((!kinds.isEmpty() && !kinds.contains(qint64(all->numberAt(row, 4))))
            || (!markets.isEmpty() && !markets.contains(qint64(all->numberAt(row, 3)))))
            continue;
        b.addRow();
        for (int c = 0; c < n; ++c)
            b.setValue(c, all->valueAt(row, c));
    }
    call.rows = b.build();
    return int(call.rows->recordCount());
}

int stockInfo(ServiceCall &call)
{
    const qint64 id = call.params.integer("ItemID");
    // The number is bound rather than written into the text, so one cached statement serves all
    // securities.
    const auto q = call.session.cached(kSelect + u" WHERE l_zqnm = ?"_s);
    q->bindValue(0, id);
    Session::exec(*q);
    call.rows = SqlRowset::read(*q, columns());
    return int(call.rows->recordCount());
}

// The count of changes of the securities: a holder of the list compares it with the
// count it loaded at.
int stockVersion(ServiceCall &call)
{
    const auto q = call.session.cached(u"SELECT l_version FROM securities_version"_s);
    Session::exec(*q);
    call.rows = SqlRowset::read(*q, {SqlRowset::column(u"l_version"_s, FieldType::BigInt)});
    return int(call.rows->recordCount());
}

} // namespace

void StockServices::registerAll(ServiceRegistry &registry)
{
    registry.add(u"Stock_List"_s, stockList);
    registry.add(u"Stock_Info_Item"_s, stockInfo);
    registry.add(u"Stock_Version"_s, stockVersion);
}
