// A bwCommon.so whose answers the tests script, for results the real one cannot give
// on demand (a fixed database date, a picker error).
#include "FillDictionaryToItems.h"
#include "GetDatabaseDate.h"
#include "ReadExcelFile.h"
#include "SelectCounterpartyForm.h"
#include "BwCommonScript.h"

// The function-local static gives the loaded library one script, shared by the functions below and
// by whoever resolves this name. Its values last until they are overwritten, so they can carry
// over from one test to the next. C linkage keeps the name unmangled for lookup.
extern "C" Q_DECL_EXPORT BwCommonScript *bwCommonScript()
{
    static BwCommonScript script;
    return &script;
}

// Either list may be null. The return value counts the scripted keys even then, and ignores the
// number of labels.
int FillDictionaryToItems(const QString &name, QStringList *keys, QStringList *labels)
{
    BwCommonScript &s = *bwCommonScript();
    s.dictionaryAsked = name;
    if (keys)
        *keys = s.dictionaryKeys;
    if (labels)
        *labels = s.dictionaryLabels;
    return static_cast<int>(s.dictionaryKeys.size());
}

double GetDatabaseDate()
{
    return bwCommonScript()->databaseDate;
}

int SelectCounterpartyForm(int reserved, const QString &params, QVariant &result, QString &errorText)
{
    BwCommonScript &s = *bwCommonScript();
    s.pickReserved = reserved;
    s.pickParams = params;
    result = s.pickResult;
    errorText = s.pickError;
    return s.pickAnswer;
}

// Recordset and error text are overwritten whatever the scripted answer is.
quint8 ReadExcelFile(const QString &query, const QString &fileName, bool firstRowNames, RecordsetPtr &recordset,
                     QString &errorText)
{
    BwCommonScript &s = *bwCommonScript();
    s.readQuery = query;
    s.readFile = fileName;
    s.readOption = firstRowNames;
    recordset = s.readRecordset;
    errorText = s.readError;
    return s.readAnswer;
}
