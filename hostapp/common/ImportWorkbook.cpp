#include "ImportWorkbook.h"

#include "BussinessMethod.h"
#include "GetLibProcAddress.h"
#include "ReadExcelFile.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"

using namespace Qt::StringLiterals;

namespace {

bool loadList(const QString &service, const QString &params, RecordsetPtr &list, QString &reason)
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(service, params, result, errorText) < 0) {
        reason = u"%1失败：%2"_s.arg(service, errorText);
        return false;
    }
    if (result.metaType() == QMetaType::fromType<RecordsetPtr>())
        list = result.value<RecordsetPtr>();
    else
        XmlToRecordSet(result, list);
    return true;
}

} // namespace

bool ReadImportWorkbook(const QString &file, RecordsetPtr &rows, QString &reason)
{
    const auto read = GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
    if (!read) {
        reason = u"在%1中找不到bwCommon.so的ReadExcelFile"_s.arg(HostLibraryFolder());
        return false;
    }
    rows.reset();
    if (read(u"select * from [$A1:IU65535]"_s, file, false, rows, reason) != 1 || !rows) {
        rows.reset();
        return false;
    }
    return true;
}

bool LoadImportLookups(const QString &book, UnderwriteImportLookups &lookups, QString &reason)
{
    return loadList(u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s, lookups.stocks, reason)
           && loadList(u"GetJyds_List"_s, u"<Param dsbh=\"\" lb=\"1\"/>"_s, lookups.counterparties, reason)
           && loadList(u"UnderwriteTrade_AccountCode_List"_s, u"<param FundID=\"%1\"/>"_s.arg(XmlEscapeAttr(book)),
                       lookups.ownAccounts, reason);
}
