/*
 * Turns a workbook's records into the XML text of one import call and sends it through the host.
 * ImportRecords runs BuildRequest, which hands each record to ProcessPass once per filled date,
 * then asks about earlier identical content and calls Send. CheckRecords takes the same build but
 * collects every row's failure and adds the service's own refusals. Codes and numbers are looked
 * up in the caller's lists, with the answers remembered in the object. Item numbers are tied back
 * to sheet rows by request.itemRows, so a build must finish before refusals can be placed.
 */
#include "UnderwriteImport.h"

#include "EntryCodes.h"
#include "UnderwriteImportCodes.h"

#include "ImportDigest.h"
#include "MoneyRule.h"

#include "DataError.h"
#include "DateTime.h"
#include "Variant.h"
#include "BussinessMethod.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "MsgBoxFlags.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Rows between two progress reports.
constexpr int kProgressStep = 256;

// Columns of the workbook, by position.
enum Column {
    // The order is that of the sheet, and it also indexes the titles in columnTitle and the
    // buffers in ProcessPass. Both use ColO as their upper bound, so a column added here has to be
    // added there too.
    ColA, // 发生日期
    ColB, // 到账日期
    ColC, // 证券代码
    ColD, // 证券名称
    ColE, // 市场
    ColF, // 承销
    ColG, // 类型
    ColH, // 途径
    ColI, // 交收方式
    ColJ, // 金额
    ColK, // 手续费
    ColL, // 数量
    ColM, // 交易对手
    ColN, // 本方账号
    ColO, // 备注
};

// The columns that may not be empty, with the titles their message names.
QStringView requiredTitle(int column)
{
    // ColG is called 业务类别 here but 类型 in columnTitle; columnOfTitle accepts both names, so either
    // message leads back to the column.
    switch (column) {
    case ColC: return u"证券代码";
    case ColD: return u"证券名称";
    case ColE: return u"市场";
    case ColF: return u"承分销";
    case ColG: return u"业务类别";
    case ColJ: return u"金额";
    default: return {};
    }
}

// The kind settles which date a pass reads and whether the business type is mapped: AOnly and
// SecondOfTwo read ColA, the other two ColB, and only SecondOfTwo sends its type through
// SecondItemBusinessType.
enum class PassKind { AOnly, BOnly, FirstOfTwo, SecondOfTwo };

// Makes a text literal for a filter criterion. Apostrophes are doubled so that one inside a name
// does not end the literal: O'Neil becomes 'O''Neil'.
QString quoted(QStringView value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    for (QChar c : value) {
        out += c;
        if (c == u'\'')
            out += c;
    }
    out += u'\'';
    return out;
}

// The first record the filter leaves, its field as text; the filter is empty again
// afterwards, whatever happens.
QString lookup(const RecordsetPtr &list, const QString &criteria, QStringView field, const QString &fallback)
{
    // Without a list there is nothing to search, and the result is the same as for a value that
    // was not found.
    if (!list)
        return fallback;
    // The destructor clears the filter on every way out, an exception included. The returned text
    // is built before it runs, so the field is still read under the filter.
    struct Reset
    {
        Recordset &list;
        ~Reset() { list.setFilter(QString()); }
    } reset{*list};
    list->setFilter(criteria);
    if (list->eof())
        return fallback;
    return Variant::toText(list->value(field));
}

// A failure raised while a cell's value was converted, with the cell's column.
struct CellFailure
{
    int column;
    QString message;
};

// Runs one cell's read and rethrows a DataError as a CellFailure, because the error alone does not
// say which column it came from. BuildRequest catches it and adds the row.
template <typename Read>
auto readCell(int column, Read read)
{
    try {
        return read();
    } catch (const DataError &e) {
        throw CellFailure{column, e.message()};
    }
}

// The title a message gives a column.
QStringView columnTitle(int column)
{
    static const QStringView titles[] = {u"发生日期", u"到账日期", u"证券代码", u"证券名称", u"市场",
                                         u"承分销",   u"类型",     u"途径",     u"交收方式", u"金额",
                                         u"手续费",   u"数量",     u"交易对手", u"本方账号", u"备注"};
    return column >= 0 && column <= ColO ? titles[column] : QStringView();
}

// The column a message names by its title.
int columnOfTitle(QStringView title)
{
    // Has to know each title that is passed to the rowFailure taking a title; an unlisted one
    // gives a failure with column -1.
    static const std::pair<QStringView, int> titles[] = {
        {u"发生日期", ColA}, {u"到账日期", ColB}, {u"证券代码", ColC}, {u"证券名称", ColD},
        {u"市场", ColE},     {u"承分销", ColF},   {u"业务类别", ColG}, {u"类型", ColG},
        {u"途径", ColH},     {u"交收方式", ColI}, {u"金额", ColJ},     {u"手续费", ColK},
        {u"数量", ColL},     {u"交易对手", ColM}, {u"本方账号", ColN}, {u"备注", ColO}};
    for (const auto &[name, column] : titles) {
        if (name == title)
            return column;
    }
    return -1;
}

// The column an attribute of an item comes from; the date's may be either of two.
int columnOfAttribute(QStringView attribute)
{
    // Both zqnm and zqdm lead to ColC because the security number is itself looked up from the
    // code in that cell. The date is not listed, so a refusal of it is reported for the row
    // without a column.
    static const std::pair<QStringView, int> attributes[] = {
        {u"zqnm", ColC}, {u"zqdm", ColC}, {u"zqmc", ColD}, {u"sclb", ColE}, {u"cxs", ColF},
        {u"ywlb", ColG}, {u"tj", ColH},   {u"jsfs", ColI}, {u"je", ColJ},   {u"fy", ColK},
        {u"sl", ColL},   {u"jyds", ColM}, {u"bfzh", ColN}, {u"memo", ColO}};
    for (const auto &[name, column] : attributes) {
        if (name == attribute)
            return column;
    }
    return -1;
}

// "第n行[title]列" + rest, the form every row message has.
QString rowMessage(int row, QStringView title, QStringView rest)
{
    return u"第"_s + QString::number(row) + u"行["_s + title + u"]列"_s + rest;
}

// A row's stop with the message that names it by its column's title.
UnderwriteImportFailure rowFailure(int row, QStringView title, QStringView rest,
                                   const QString &messageTitle = UnderwriteImport::kImportTitle)
{
    return UnderwriteImportFailure{row, columnOfTitle(title), rowMessage(row, title, rest), messageTitle};
}

// A row's stop whose message names no column: the row goes in front.
UnderwriteImportFailure rowFailure(int row, int column, const QString &reason)
{
    // The reason is joined on after arg() has run, so a percent sign in it is not taken for a
    // placeholder.
    return UnderwriteImportFailure{row, column, u"第%1行："_s.arg(row) + reason, UnderwriteImport::kImportTitle};
}

// The head is written as it stands, since it is markup; only the value is escaped.
void appendAttribute(QString &out, QStringView head, QStringView value)
{
    out += head;
    AppendXmlEscapedAttr(out, value);
}

// Units are ten-thousandths, so 15000 stands for 1.5. The number is formatted into a stack buffer
// and needs no escaping.
void appendMoney(QString &out, QStringView head, qint64 units)
{
    out += head;
    char text[Decimal::kMaxTextLength];
    out += QLatin1StringView(text, Decimal::fromCurrencyUnits(units).format(text));
}

// What the rule says of a money cell, and its ten-thousandths when it keeps it.
struct MoneyCheck
{
    MoneyRule::Problem problem = MoneyRule::Problem::None;
    qint64 units = 0;
};

} // namespace

const QString UnderwriteImport::kReadingText = u"读取承分销数据开始，请稍候..."_s;
const QString UnderwriteImport::kImportingText = u"导入承分销数据开始，请稍候..."_s;
const QString UnderwriteImport::kDoneText = u"数据导入完成"_s;
const QString UnderwriteImport::kImportTitle = u"导入承分销数据"_s;
const QString UnderwriteImport::kAlreadyImportedQuestion = u"当前日期已经存在承分销数据，确认是否导入？"_s;
const QString UnderwriteImport::kConfirmTitle = u"确认导入"_s;

UnderwriteImportHost::~UnderwriteImportHost() = default;

QStringView UnderwriteImport::ColumnTitle(int column)
{
    return columnTitle(column);
}

// A negative code means failure. The rows are cleared first and filled only on success, so no
// earlier answer survives a failed call; callers test the code first and then still allow for null
// rows.
int UnderwriteImportHost::CallService(const QString &service, const QString &params, RecordsetPtr &rows,
                                      QString &errorText)
{
    rows.reset();
    QVariant result;
    const int code = BussinessMethod(service, params, result, errorText);
    if (code >= 0)
        XmlToRecordSet(result, rows);
    return code;
}

// One record of the workbook as the import reads it: cells by position, texts stripped.
struct UnderwriteImport::Record
{
    // Only a reference is held, so a Record must not outlive its recordset. BuildRequest makes a
    // new one for each row.
    const Recordset &rs;
    Bookmark row;
    int counter; // the row counter: 1 for the first record after the title

    // Columns count from 0 but the message counts from 1: on a sheet of five columns, asking for
    // column 5 reports the 6th as missing.
    void requireColumn(int column) const
    {
        if (column >= rs.fieldCount()) {
            throw DataError(u"导入文件的数据只有%1列，缺少第%2列"_s.arg(QString::number(rs.fieldCount()),
                                                                        QString::number(column + 1)));
        }
    }
    bool isNull(int column) const
    {
        requireColumn(column);
        return rs.isNullAt(row, column);
    }
    QVariant value(int column) const
    {
        requireColumn(column);
        return rs.valueAt(row, column);
    }
    // The stripped text of a cell: a view of a text cell, or of `buffer` holding the
    // text of another value.
    QStringView text(int column, QString &buffer) const
    {
        // A null cell gives an empty view. In the other cases the view points into the recordset
        // or into the buffer, so the buffer must stay alive and unchanged for as long as the view
        // is used.
        if (isNull(column))
            return {};
        if (rs.cellTypeAt(row, column) == FieldType::Text)
            return StripBlanks(rs.textAt(row, column));
        buffer = Variant::toText(rs.valueAt(row, column));
        return StripBlanks(buffer);
    }
    // Empty is 0; a number cell counts to 15 significant digits, a text must be a
    // decimal number; anything else converts or raises the conversion's message.
    MoneyCheck money(int column, MoneyRule::Field field) const
    {
        MoneyCheck out;
        if (isNull(column))
            return out;
        // Any verdict of the text reader other than NotANumber is final. After NotANumber the cell
        // goes on to the general conversion below, which either raises its own message or yields a
        // number to check.
        if (rs.cellTypeAt(row, column) == FieldType::Text) {
            const QByteArray text = StripBlanks(rs.textAt(row, column)).toUtf8();
            out.problem = MoneyRule::read(field, std::string_view(text.constData(), size_t(text.size())), out.units);
            if (out.problem != MoneyRule::Problem::NotANumber)
                return out;
        }
        const QVariant v = rs.valueAt(row, column);
        std::optional<Decimal> value;
        switch (rs.cellTypeAt(row, column)) {
        case FieldType::Integer:
        case FieldType::BigInt:
        case FieldType::Currency:
        case FieldType::Numeric: value = rs.decimalAt(row, column); break;
        default: value = ImportNumber(Variant::toDouble(v)); break; // raises for what is no number
        }
        // Called only for the exception it may raise. Should it return normally, the missing value
        // is reported as NotANumber.
        if (!value)
            Variant::toDecimal(v); // raises the conversion's message
        out.problem = value ? MoneyRule::check(field, *value) : MoneyRule::Problem::NotANumber;
        // Units are set only for a value the rule accepted; with any problem they stay 0, so
        // callers must look at the problem first.
        if (out.problem == MoneyRule::Problem::None)
            out.units = *MoneyRule::units(field, *value);
        return out;
    }
};

struct UnderwriteImport::Pass
{
    PassKind kind;
};

// The lookups set their filters on these lists directly and finish with an empty one, so a filter
// placed on a list beforehand does not survive the first search.
UnderwriteImport::UnderwriteImport(UnderwriteImportHost &host, UnderwriteImportLookups lookups)
    : m_host(host)
    , m_lookups(std::move(lookups))
{
}

// Asks the service whether the book has entries of that day. A failed call shows its text, if
// there is one, and counts as no, so ConfirmImport then goes on without a question.
bool UnderwriteImport::IsAlreadyImported(const QString &book, const QString &date, const QString &caption)
{
    const QString params =
        u"<Param ztbh=\""_s + XmlEscapeAttr(book) + u"\" date=\""_s + XmlEscapeAttr(date) + u"\"/>"_s;
    RecordsetPtr rows;
    QString errorText;
    if (m_host.CallService(u"UnderwriteTrade_IsImported"_s, params, rows, errorText) < 0) {
        if (!errorText.isEmpty())
            m_host.MessageBox(errorText, caption, MsgBoxFlag::IconWarning);
        return false;
    }
    return rows && rows->recordCount() >= 1;
}

// Answers true at once when nothing was found for the day; otherwise only the Ok answer lets the
// import go on.
bool UnderwriteImport::ConfirmImport(const QString &book, const QString &date, const QString &caption)
{
    if (!IsAlreadyImported(book, date, caption))
        return true;
    return m_host.MessageBox(kAlreadyImportedQuestion, kConfirmTitle, MsgBoxFlag::Confirm) == MsgBoxAnswer::Ok;
}

// Compares a digest of the finished request text with the hash of each earlier batch of the book.
// It therefore needs a request that BuildRequest has completed. No match, no rows and a failed
// call all give an empty result.
std::optional<UnderwriteImportBatch>
UnderwriteImport::FindSameRows(const QString &book, const UnderwriteImportRequest &request, const QString &caption)
{
    RecordsetPtr batches;
    QString errorText;
    if (m_host.CallService(u"UnderwriteTrade_Batch_List"_s, u"<Param ztbh=\""_s + XmlEscapeAttr(book) + u"\"/>"_s,
                           batches, errorText)
        < 0) {
        if (!errorText.isEmpty())
            m_host.MessageBox(errorText, caption, MsgBoxFlag::IconWarning);
        return std::nullopt;
    }
    if (!batches)
        return std::nullopt;
    const QString digest = QString::fromLatin1(ImportContentDigest(request.text));
    const int hash = batches->requireField(u"vc_hash");
    const int revoked = batches->requireField(u"d_revoked");
    // Newest first: the first match is the latest.
    for (qsizetype i = 0; i < batches->recordCount(); ++i) {
        const Bookmark row = batches->rowAt(i);
        // A batch with a revocation date is passed over, so content whose import was revoked can
        // be imported again without the question.
        if (!batches->isNullAt(row, revoked) || Variant::toText(batches->valueAt(row, hash)) != digest)
            continue;
        const auto text = [&](QStringView field) {
            const int column = batches->requireField(field);
            return batches->isNullAt(row, column) ? QString() : Variant::toText(batches->valueAt(row, column));
        };
        // The time stays empty here and is filled below, since it needs its own formatting when
        // the value is a DateTime.
        UnderwriteImportBatch batch{text(u"L_ID"), text(u"vc_user"), QString(), text(u"vc_file"),
                                    Variant::toIntDef(text(u"l_count"), 0)};
        const QVariant imported = batches->valueAt(row, batches->requireField(u"d_imported"));
        batch.time = imported.metaType() == QMetaType::fromType<DateTime>()
                         ? imported.value<DateTime>().toQDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)
                         : Variant::toText(imported);
        return batch;
    }
    return std::nullopt;
}

// The file part brings its own leading comma, so it can drop out cleanly: 导入批次12，文件“a.xlsx”，5条
// with a file name and 导入批次12，5条 without one.
QString UnderwriteImport::SameRowsQuestion(const UnderwriteImportBatch &batch)
{
    const QString file = batch.file.isEmpty() ? QString() : u"，文件“"_s + batch.file + u"”"_s;
    return u"该文件的内容已于%1由%2导入（导入批次%3%4，%5条），是否再次导入？"_s
        .arg(batch.time, batch.user, batch.id, file)
        .arg(batch.count);
}

// True means carry on: either no matching batch was found, which includes a failed listing, or the
// user confirmed.
bool UnderwriteImport::ConfirmSameRows(const QString &book, const UnderwriteImportRequest &request,
                                       const QString &caption)
{
    const std::optional<UnderwriteImportBatch> earlier = FindSameRows(book, request, caption);
    if (!earlier)
        return true;
    return m_host.MessageBox(SameRowsQuestion(*earlier), kConfirmTitle, MsgBoxFlag::Confirm) == MsgBoxAnswer::Ok;
}

// The cache key is the criterion alone, without list or field. That holds because the three
// callers filter on different fields (vc_isin, vc_name, vc_zh); a new caller must not produce a
// criterion that another one uses. Fallbacks are remembered too, so a missing name is searched for
// once.
QString UnderwriteImport::Lookup(const RecordsetPtr &list, const QString &criteria, QStringView field,
                                 const QString &fallback)
{
    // Rows repeat their securities and parties: each criterion is filtered once a run.
    if (const auto known = m_found.constFind(criteria); known != m_found.cend())
        return *known;
    const QString found = lookup(list, criteria, field, fallback);
    m_found.insert(criteria, found);
    return found;
}

// The code is quoted as text while the market goes in bare, as a code. ProcessPass refuses the row
// when this answers "-1".
QString UnderwriteImport::GetSecurityNo(QStringView code, QStringView market)
{
    return Lookup(m_lookups.stocks, u"vc_isin="_s + quoted(code) + u" and l_sclb="_s + market, u"l_zqnm", u"-1"_s);
}

// Unlike a missing security, a counterparty that is not found does not stop the row; "-1" is sent
// as its number.
QString UnderwriteImport::GetCounterpartyNo(QStringView name)
{
    return Lookup(m_lookups.counterparties, u"vc_name="_s + quoted(name), u"vc_dsbh", u"-1"_s);
}

// Answers the account as the list holds it, or an empty text when it is not listed. The row goes
// on either way.
QString UnderwriteImport::GetOwnAccount(QStringView account)
{
    return Lookup(m_lookups.ownAccounts, u"vc_zh="_s + quoted(account), u"vc_zh", QString());
}

// True means the row must be refused: the security may only go off-exchange and the row names
// another channel. The tests that need no service come first. The channel is tested before the
// cache because the cache stores a fact about the security, whatever channel a row gives.
bool UnderwriteImport::IsOffExchangeOnly(QStringView market, QStringView channel, QStringView securityNo)
{
    if (!EntryCodes::MayBeOffExchangeOnly(market) || channel == EntryCodes::kOffExchange)
        return false;
    const int id = Variant::toIntDef(securityNo.toString(), 0);
    // A security's categories do not change within one import: asked once per security.
    if (const auto known = m_offExchangeOnly.constFind(id); known != m_offExchangeOnly.cend())
        return *known;
    RecordsetPtr info;
    QString errorText;
    // A failure is not cached, so the next row with this security asks again, and the row at hand
    // is not refused on this ground.
    if (m_host.CallService(u"Stock_Info_Item"_s, u"<param ItemID=\"%1\"/>"_s.arg(id), info, errorText) < 0) {
        if (!errorText.isEmpty())
            m_host.MessageBox(errorText, u"获取证券信息"_s, MsgBoxFlag::IconWarning);
        return false;
    }
    bool offExchangeOnly = false;
    if (info && info->recordCount() >= 1) {
        info->moveFirst();
        offExchangeOnly =
            EntryCodes::OffExchangeOnly(Variant::toText(info->value(u"l_sclb")), Variant::toText(info->value(u"l_zqlb")),
                                        Variant::toText(info->value(u"l_zqlbmx1")));
    }
    m_offExchangeOnly.insert(id, offExchangeOnly);
    return offExchangeOnly;
}

// Takes the record counter and adds the title row itself. Only a null cell counts as empty. A
// column the sheet lacks ends the check quietly, leaving the later read in ProcessPass to raise
// the message about it.
std::optional<UnderwriteImportFailure> UnderwriteImport::CheckRequiredColumns(const Record &record,
                                                                              int rowCounter) const
{
    // The record's columns from the first, the first empty required one named.
    for (const int column : {ColC, ColD, ColE, ColF, ColG, ColJ}) {
        if (column >= record.rs.fieldCount())
            break;
        if (record.isNull(column)) {
            const QStringView title = requiredTitle(column);
            return rowFailure(rowCounter + 1, title, QString(u"为空，请检查[" + title + u']'), u"校验是否为空"_s);
        }
    }
    return std::nullopt;
}

// Checks one record for one of its dates and appends a single Item when everything holds. Nothing
// is written before the last check, so a refused pass leaves the text untouched. The order of the
// checks decides which message a row with several mistakes gets. Failures come back as the result,
// except conversion errors and missing columns, which leave as exceptions for BuildRequest.
std::optional<UnderwriteImportFailure> UnderwriteImport::ProcessPass(const Record &record, const Pass &pass,
                                                                     QString &items)
{
    // The title is sheet row 1, so the first record, with counter 1, is row 2 in messages.
    const int n = record.counter + 1;

    const bool fromA = pass.kind == PassKind::AOnly || pass.kind == PassKind::SecondOfTwo;
    const std::optional<QDate> date = ImportDate(record.value(fromA ? ColA : ColB));
    if (!date) {
        const QStringView title = fromA ? u"发生日期" : u"到账日期";
        return rowFailure(n, title, QString(u"不正确，请检查[" + title + u"]列内容"));
    }

    // Texts of values other than text cells live in these.
    QString buffers[ColO + 1];
    // Each column has a buffer of its own because the views are held until the item is written; a
    // shared buffer would be overwritten by the next cell that is not text.
    const auto text = [&](int column) { return record.text(column, buffers[column]); };

    // The occurrence date's item of a row with two dates gets a mapped type. The test for "-1"
    // follows the mapping, so it covers the outcome of both steps.
    QStringView type = GetBusinessTypeCode(text(ColG));
    if (pass.kind == PassKind::SecondOfTwo)
        type = SecondItemBusinessType(type);
    if (type == u"-1")
        return rowFailure(n, u"类型", u"不正确，请先检查[类型]列内容");

    // Passes the plain counter and not n, since the callee adds the title row itself. A bad type
    // has already been reported by now, so it wins over an empty cell.
    if (std::optional<UnderwriteImportFailure> empty = CheckRequiredColumns(record, record.counter))
        return empty;

    const QStringView market = GetMarketCode(text(ColE));
    const QStringView code = text(ColC);
    const QString security = GetSecurityNo(code, market);
    const QStringView name = text(ColD);
    const QStringView role = GetUnderwriterRoleCode(text(ColF));
    const QStringView channel = GetChannelCode(text(ColH));
    const QStringView settlement = GetSettlementCode(text(ColI));

    if (IsOffExchangeOnly(market, channel, security))
        return rowFailure(n, u"途径", EntryCodes::kOffExchangeOnlyRefusal);

    // The reads only record what the rule says; refusals for it follow after the security and role
    // checks. A cell that cannot be converted at all raises here and so comes before those checks.
    const MoneyCheck amount = readCell(ColJ, [&] { return record.money(ColJ, MoneyRule::Field::Amount); });
    const MoneyCheck fee = readCell(ColK, [&] { return record.money(ColK, MoneyRule::Field::Fee); });
    const MoneyCheck quantity = readCell(ColL, [&] { return record.money(ColL, MoneyRule::Field::Quantity); });
    const QString counterparty = GetCounterpartyNo(text(ColM));
    const QString account = GetOwnAccount(text(ColN));
    const QStringView memo = text(ColO);

    if (security == u"-1")
        return rowFailure(n, u"证券代码", u"不正确，请先维护[证券代码]");
    if (role == u"-1")
        return rowFailure(n, u"承分销", u"不正确，请检查[承分销]列内容");
    // The one rule of the editor and the services, each refusal naming the column.
    for (const auto &[check, title] : {std::pair{amount, u"金额"}, {fee, u"手续费"}, {quantity, u"数量"}}) {
        if (check.problem != MoneyRule::Problem::None)
            return rowFailure(n, title, QString(MoneyRule::reason(check.problem) + u"，请检查[" + title + u"]列内容"));
    }

    // Each head closes the value before it.
    items += u"<Item date=\"";
    items += date->toString(u"yyyyMMdd"_s);
    appendAttribute(items, u"\" zqnm=\"", security);
    appendAttribute(items, u"\" zqdm=\"", code);
    appendAttribute(items, u"\" zqmc=\"", name);
    appendAttribute(items, u"\" sclb=\"", market);
    appendAttribute(items, u"\" cxs=\"", role);
    appendAttribute(items, u"\" ywlb=\"", type);
    appendAttribute(items, u"\" tj=\"", channel);
    appendAttribute(items, u"\" jsfs=\"", settlement);
    appendMoney(items, u"\" je=\"", amount.units);
    appendMoney(items, u"\" fy=\"", fee.units);
    appendMoney(items, u"\" sl=\"", quantity.units);
    appendAttribute(items, u"\" jyds=\"", counterparty);
    appendAttribute(items, u"\" bfzh=\"", account);
    appendAttribute(items, u"\" memo=\"", memo);
    // Closes the memo value together with the element.
    items += u"\"/>";
    return std::nullopt;
}

// Walks the workbook once and gathers the text, the item count, the sheet row of each item and the
// failures. Checking decides whether the first bad row is shown and ends the walk, or is only
// recorded while the walk goes on. The closing tag is written in both cases.
UnderwriteImportRequest UnderwriteImport::BuildRequest(Recordset &workbook, const QString &book, Checking checking,
                                                       const QString &fileName)
{
    UnderwriteImportRequest request;
    // The title row is not counted, and the lower bound keeps an empty workbook from giving -1.
    const qsizetype total = std::max<qsizetype>(workbook.recordCount() - 1, 0);
    m_host.ShowProgress(0, total);

    QString &text = request.text;
    // Only a capacity estimate that saves reallocations; 100 records reserve 32064 characters, and
    // longer text still grows.
    text.reserve(64 + total * 320);
    text += u"<Param ztbh=\"";
    AppendXmlEscapedAttr(text, book);
    if (!fileName.isEmpty()) {
        text += u"\" file=\"";
        AppendXmlEscapedAttr(text, fileName);
    }
    // Closes whichever attribute came last, the book or the file name.
    text += u"\" >";

    workbook.moveFirst();
    // The title row, when the sheet has one.
    if (!workbook.eof())
        workbook.moveNext();
    int counter = 0;
    for (; !workbook.eof(); workbook.moveNext()) {
        // Records without either date are counted as well, though they yield no item and no
        // failure. Otherwise the row numbers in later messages would drift from the sheet.
        ++counter;
        if (counter % kProgressStep == 0)
            m_host.ShowProgress(counter, total);
        std::optional<UnderwriteImportFailure> stop;
        // Marks where this row's text begins. When the first of two items is written and the
        // second is refused, both have to go.
        const qsizetype textBefore = text.size();
        int added = 0;
        try {
            // Made inside the try because the date tests below raise a DataError on a sheet that
            // lacks those columns.
            const Record record{workbook, workbook.bookmark(), counter};
            const bool hasA = !record.isNull(ColA);
            const bool hasB = !record.isNull(ColB);
            // Both dates: the arrival date's item first, then the occurrence date's.
            PassKind passes[2] = {};
            int count = 0;
            if (hasA && hasB) {
                passes[count++] = PassKind::FirstOfTwo;
                passes[count++] = PassKind::SecondOfTwo;
            } else if (hasA) {
                passes[count++] = PassKind::AOnly;
            } else if (hasB) {
                passes[count++] = PassKind::BOnly;
            }
            for (int i = 0; i < count; ++i) {
                stop = ProcessPass(record, Pass{passes[i]}, text);
                if (stop)
                    break;
                ++added;
            }
        } catch (const CellFailure &e) {
            // A CellFailure knows its column; the two handlers below can name only the row and
            // pass -1.
            stop = rowFailure(counter + 1, e.column, e.message);
        } catch (const DataError &e) {
            stop = rowFailure(counter + 1, -1, e.message());
        } catch (const std::exception &e) {
            stop = rowFailure(counter + 1, -1, QString::fromUtf8(e.what()));
        }
        if (stop) {
            request.failures.append(*stop);
            if (checking == Checking::StopAtFirst) {
                m_host.MessageBox(stop->text, stop->title, MsgBoxFlag::IconWarning);
                break;
            }
            // The request holds the items of the rows that passed.
            text.truncate(textBefore);
            continue;
        }
        request.items += added;
        // One entry per item, so that item k has its row at index k - 1. If sheet row 2 has both
        // dates and row 3 has one, the list is 2, 2, 3.
        request.itemRows.insert(request.itemRows.size(), added, counter + 1);
    }
    if (request.passed())
        m_host.ShowProgress(total, total);
    text += u"</Param>";
    return request;
}

// Has the service check the request and adds its refusals to the list, translated to sheet rows.
// False means only that the call failed, with the reason in errorText; true with nothing added
// means no refusal was given.
bool UnderwriteImport::ServiceRefusals(const UnderwriteImportRequest &request, QList<UnderwriteImportFailure> &refusals,
                                       QString &errorText)
{
    RecordsetPtr rows;
    if (m_host.CallService(u"UnderwriteTrade_Import_Check"_s, request.text, rows, errorText) < 0)
        return false;
    if (!rows)
        return true;
    const int item = rows->requireField(u"l_item");
    const int attribute = rows->requireField(u"vc_attribute");
    const int message = rows->requireField(u"vc_message");
    int lastRow = 0;
    for (qsizetype i = 0; i < rows->recordCount(); ++i) {
        const Bookmark r = rows->rowAt(i);
        // The service counts items from 1. With item rows 2, 2, 3, item 2 belongs to row 2 and
        // item 3 to row 3. A number that is unreadable or out of range gives row 0, a refusal tied
        // to no row.
        const qsizetype index = Variant::toIntDef(rows->valueAt(r, item), 0) - 1;
        const int row = index >= 0 && index < request.itemRows.size() ? request.itemRows[index] : 0;
        // The first refusal of a row's items speaks for the row.
        if (row != 0 && row == lastRow)
            continue;
        lastRow = row;
        const QString reason = Variant::toText(rows->valueAt(r, message));
        const int column = columnOfAttribute(Variant::toText(rows->valueAt(r, attribute)));
        if (row == 0)
            refusals.append({0, -1, reason, kImportTitle});
        else if (column < 0)
            refusals.append(rowFailure(row, -1, reason));
        else
            refusals.append(rowFailure(row, columnTitle(column), QString(u"不正确：" + reason)));
    }
    return true;
}

// Checks without importing. Rows refused here are already out of the request, so the service
// judges only the rest, and it is not called when no item is left.
UnderwriteImportRequest UnderwriteImport::CheckRecords(Recordset &workbook, const QString &book)
{
    UnderwriteImportRequest request = BuildRequest(workbook, book, Checking::EveryRow);
    if (request.items == 0)
        return request;
    QList<UnderwriteImportFailure> refused;
    QString errorText;
    if (!ServiceRefusals(request, refused, errorText)) {
        // When the check itself fails, its error joins the list under row 0, next to the failures
        // found so far.
        request.failures.append({0, -1, errorText, kImportTitle});
        return request;
    }
    request.failures.append(refused);
    // Puts the service's refusals among the local ones in sheet order, with row 0 in front. A
    // stable sort keeps several row 0 entries in the order the service gave them.
    std::stable_sort(request.failures.begin(), request.failures.end(),
                     [](const UnderwriteImportFailure &a, const UnderwriteImportFailure &b) { return a.row < b.row; });
    return request;
}

// True only when the service took the import. A request without items shows the finished text but
// answers false, since nothing was sent.
bool UnderwriteImport::Send(const UnderwriteImportRequest &request)
{
    if (!request.passed())
        return false;
    if (request.items == 0) {
        m_host.ShowWaitText(kDoneText);
        return false;
    }
    m_host.ShowWaitText(kImportingText);
    RecordsetPtr rows;
    QString errorText;
    // On failure the same text goes to the check service, and its first refusal is shown if it can
    // be tied to a row. Otherwise the import's own error text is shown, if there is one.
    if (m_host.CallService(u"UnderwriteTrade_Import"_s, request.text, rows, errorText) < 0) {
        // The service names the item it refused: its row is asked for.
        QList<UnderwriteImportFailure> refused;
        QString checkError;
        if (ServiceRefusals(request, refused, checkError) && !refused.isEmpty() && refused.first().row > 0)
            m_host.MessageBox(refused.first().text, refused.first().title, MsgBoxFlag::IconWarning);
        else if (!errorText.isEmpty())
            m_host.MessageBox(errorText, kImportTitle, MsgBoxFlag::IconWarning);
        return false;
    }
    m_host.ShowWaitText(kDoneText);
    return true;
}

// Builds with a stop at the first bad row, whose message is shown during the build. The question
// about identical content comes only for a passed request with items, and declining it ends the
// run before anything is sent.
bool UnderwriteImport::ImportRecords(Recordset &workbook, const QString &book, const QString &fileName,
                                     const QString &caption)
{
    m_host.ShowWaitText(kReadingText);
    const UnderwriteImportRequest request = BuildRequest(workbook, book, Checking::StopAtFirst, fileName);
    if (request.passed() && request.items > 0 && !ConfirmSameRows(book, request, caption))
        return false;
    return Send(request);
}
