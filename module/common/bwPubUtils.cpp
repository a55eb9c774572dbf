/*
 * Gives the screens their shared lookups: dictionaries, dates, securities, counterparties,
 * workbooks and the host's file names. Most go through commonFunction, which finds an export of
 * the common library by name, while the securities come from a business method whose answer is
 * read as a recordset. The path functions share one override string, and GetAccountDate relies on
 * them to find the ini file that moves the server date.
 */
#include "bwPubUtils.h"

#include "Variant.h"
#include "bwCommonDll.h"
#include "BussinessMethod.h"
#include "GetLibProcAddress.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "ReadIniValue.h"
#include "bwMsgBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

const QString kCommonDll = u"bwCommon.dll"_s;

// The function type and the name are chosen separately by the caller and must belong together,
// since the call is made through that type.
template <typename Function>
Function *commonFunction(const QString &name)
{
    return GetLibProcAddressAs<Function *>(kCommonDll, name);
}

bool isBookDictionary(const QString &name)
{
    return name == u"用户账套"_s || name == u"基金账套"_s || name == u"管理账套"_s;
}

// Holds the one path shared by the setter and the getter. As a local static it is built on first
// use, and the returned reference lets the setter assign to it.
QString &executableOverride()
{
    static QString path;
    return path;
}

// Text that is no number or has no label here comes back unchanged, so "7" stays "7".
QString partyKindLabel(const QString &kind)
{
    switch (Variant::toIntDef(kind, 0)) {
    case 1: return u"交易对手"_s;
    case 2: return u"投资客户"_s;
    case 3: return u"受益人"_s;
    case 4: return u"发行机构"_s;
    case 5: return u"代持方"_s;
    default: return kind;
    }
}

// A market code wins over the number: market 1 without a code gives "(SH)", with code X it gives
// "(X)", and an unlisted market 9 gives "(9)".
QString marketLabel(const QVariant &market, const QVariant &marketCode)
{
    if (!Variant::isNull(marketCode))
        return u'(' + Variant::toText(marketCode) + u')';
    switch (Variant::toInt(market)) {
    case 1: return u"(SH)"_s;
    case 2: return u"(SZ)"_s;
    case 3: return u"(YH)"_s;
    default: return u'(' + Variant::toText(market) + u')';
    }
}

} // namespace

int LoadDictionary(const QString &name, QStringList *keys, QStringList *labels, const QVariant &prefix, bool addAll)
{
    const auto fill = commonFunction<bwCommonDll::FillDictionaryToItems>(u"FillDictionaryToItems"_s);
    if (!fill)
        return 0;
    const int count = fill(name, keys, labels);
    if (count <= 0)
        return count;

    // Only a real Boolean decides; an integer 1, for instance, falls through to the rule by name.
    const bool prefixed = prefix.typeId() == QMetaType::Bool ? prefix.toBool() : isBookDictionary(name);
    if (prefixed && keys && labels) {
        // The lists may be shorter than the reported count, so the loop stops at the shortest of
        // the three.
        const qsizetype n = std::min<qsizetype>({count, keys->size(), labels->size()});
        for (qsizetype i = 0; i < n; ++i)
            (*labels)[i] = keys->at(i) + u'_' + labels->at(i);
    }
    // A single entry gets no row for all. The added row is not counted in the answer: five entries
    // leave six rows and still answer 5.
    if (addAll && count > 1) {
        if (keys)
            keys->prepend(u"0"_s);
        if (labels)
            labels->prepend(u"<全部>"_s);
    }
    return count;
}

int LoadDictionary(const QString &name, QStringList *keys, QStringList *labels)
{
    return LoadDictionary(name, keys, labels, QVariant(), false);
}

DateTime GetServerDate()
{
    if (const auto databaseDate = commonFunction<bwCommonDll::GetDatabaseDate>(u"GetDatabaseDate"_s))
        return DateTime(databaseDate());
    return DateTime::fromDateTime(QDateTime::currentDateTime());
}

DateTime GetAccountDate()
{
    int step = 0;
    ReadIniValue(HostIniFileName(), u"SysInfo"_s, u"AccountDateStep"_s, step);
    // The time is cut off after the shift: at 14:30 a step of -1 gives 00:00 of the day before.
    return GetServerDate().addDays(step).truncated();
}

int LoadStockList(const QString &kinds, const QString &markets, QStringList *keys, QStringList *labels,
                  QStringList *names)
{
    // Clearing comes first so that the early returns leave empty lists, which StockChoices takes
    // as the sign to load again.
    if (keys)
        keys->clear();
    if (labels)
        labels->clear();
    if (names)
        names->clear();

    const QString params =
        u"<param ZQLB=\""_s + XmlEscapeAttr(kinds) + u"\" SCLB=\""_s + XmlEscapeAttr(markets) + u"\"/>"_s;
    QVariant result;
    QString errorText;
    if (BussinessMethod(u"Stock_List"_s, params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            bwMsgBox(errorText, u"获取证券列表"_s, MsgBoxFlag::IconWarning);
        return 0;
    }

    // The answer may already hold a recordset; anything else goes through the XML conversion.
    RecordsetPtr stocks;
    if (result.metaType() == QMetaType::fromType<RecordsetPtr>())
        stocks = result.value<RecordsetPtr>();
    else
        XmlToRecordSet(result, stocks);
    if (!stocks || stocks->recordCount() <= 0)
        return 0;

    // Field positions are looked up once here and reused for each row.
    const int number = stocks->requireField(u"l_zqnm");
    const int code = stocks->requireField(u"vc_zqdm");
    const int name = stocks->requireField(u"vc_zqmc");
    const int market = stocks->requireField(u"l_sclb");
    const int kind = stocks->requireField(u"l_zqlb");
    const int isin = stocks->requireField(u"vc_isin");
    const int marketCode = stocks->requireField(u"vc_scbm");
    for (stocks->moveFirst(); !stocks->eof(); stocks->moveNext()) {
        const QVariant marketValue = stocks->value(market);
        // Rows with market 3 and kind 2 show their ISIN in place of the code.
        const bool interbankBill = Variant::toInt(marketValue) == 3 && Variant::toInt(stocks->value(kind)) == 2;
        // Padding to 7 aligns the names: "600000" gets one space here and another before the name.
        // A longer code is not cut, and the ISIN is not padded.
        const QString shownCode = interbankBill ? Variant::toText(stocks->value(isin))
                                                : Variant::toText(stocks->value(code)).leftJustified(7, u' ');
        // The label first, so that a row that fails adds to neither list.
        const QString ownName = Variant::toText(stocks->value(name));
        const QString label = shownCode + u' ' + ownName + marketLabel(marketValue, stocks->value(marketCode));
        if (keys)
            keys->append(Variant::toText(stocks->value(number)));
        if (labels)
            labels->append(label);
        if (names)
            names->append(ownName);
    }
    return static_cast<int>(stocks->recordCount());
}

// Number and name are written only after the answer has been parsed, so on false they keep their
// old values.
bool SelectCounterparty(QString &number, QString &name, const QString &kind, bool allowAdd, const QString &partyType)
{
    const auto select = commonFunction<bwCommonDll::SelectCounterpartyForm>(u"SelectCounterpartyForm"_s);
    if (!select)
        return false;

    const QString params = u"<Param ID=\""_s + XmlEscapeAttr(number) + u"\" Type=\""_s + XmlEscapeAttr(kind)
                           + u"\" AllowAdd=\""_s + (allowAdd ? u"1"_s : u"0"_s) + u"\" PartyType=\""_s
                           + XmlEscapeAttr(partyType) + u"\"/>"_s;
    QVariant result;
    QString errorText;
    // An answer below 1 means no choice; a message appears only when the host gave an error text.
    if (select(0, params, result, errorText) < 1) {
        if (!errorText.isEmpty()) {
            const QString suffix = partyType.isEmpty() ? QString() : u'_' + partyType;
            bwMsgBox(errorText, u"选择"_s + partyKindLabel(kind) + suffix, MsgBoxFlag::IconWarning);
        }
        return false;
    }

    const QByteArray xml = Variant::toText(result).toUtf8();
    pugi::xml_document document;
    if (!document.load_buffer(xml.constData(), static_cast<size_t>(xml.size())))
        return false;
    const pugi::xml_node element = document.document_element();
    if (!element)
        return false;
    // pugixml gives an empty string for an absent attribute, so a choice without one of them
    // empties that value.
    number = QString::fromUtf8(element.attribute("dsbh").value());
    name = QString::fromUtf8(element.attribute("dsmc").value());
    return true;
}

bool LoadExcelFile(const QString &query, const QString &fileName, bool option, RecordsetPtr &recordset,
                   QString &errorText, bool *valuesBelowRange)
{
    // The outputs are reset first, so without the reader function the caller gets false, no
    // recordset and an empty error text.
    recordset.reset();
    errorText.clear();
    if (valuesBelowRange)
        *valuesBelowRange = false;
    const auto read = commonFunction<bwCommonDll::ReadExcelFile>(u"ReadExcelFile"_s);
    if (!read)
        return false;
    const quint8 answer = read(query, fileName, option, recordset, errorText);
    // Only 1 counts as success; 2 reports values below the range, and other answers are plain
    // failures.
    if (answer == 2 && valuesBelowRange)
        *valuesBelowRange = true;
    return answer == 1;
}

QString HostExecutablePath()
{
    if (!executableOverride().isEmpty())
        return executableOverride();
    return QCoreApplication::applicationFilePath();
}

void SetHostExecutablePath(const QString &path)
{
    executableOverride() = path;
}

QString HostIniFileName()
{
    const QString path = HostExecutablePath();
    const QFileInfo info(path);
    // Without an extension ".ini" is appended, so "host" gives "host.ini". Otherwise only the last
    // extension is replaced: "host.v2.exe" gives "host.v2.ini".
    if (info.suffix().isEmpty())
        return path + u".ini"_s;
    return QDir(info.path()).filePath(info.completeBaseName() + u".ini"_s);
}
