#pragma once

#include "Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What the import needs of the screen or the command line around it. The service
// call goes through the gateway unless a host answers it otherwise.
class UnderwriteImportHost
{
public:
    virtual ~UnderwriteImportHost();

    // A message box with the host's flags (48 warning, 289 a question); answers the
    // button pressed, 1 for OK.
    virtual int MessageBox(const QString &text, const QString &title, int flags) = 0;
    // The text of the wait window.
    virtual void ShowWaitText(const QString &text) = 0;
    // Data rows of the file checked so far, of `total`; called every few hundred rows.
    virtual void ShowProgress(qsizetype done, qsizetype total) = 0;
    // Runs a business service: below 0 it failed with `errorText` (possibly empty);
    // otherwise `rows` is its answer, null when it answered nothing.
    virtual int CallService(const QString &service, const QString &params, RecordsetPtr &rows, QString &errorText);
};

// The lists the import resolves names against, as the list window holds them; any may
// be null (not loaded). Each lookup narrows one with a filter and sets the filter back
// to empty text.
struct UnderwriteImportLookups
{
    RecordsetPtr stocks;         // Stock_List: l_zqnm, vc_isin, l_sclb
    RecordsetPtr counterparties; // GetJyds_List: vc_dsbh, vc_name
    RecordsetPtr ownAccounts;    // UnderwriteTrade_AccountCode_List of the book: vc_zh
};

// A row that stops the import, with the message that says why.
struct UnderwriteImportFailure
{
    int row = 0;     // the sheet row (the row counter plus 1); 0 for the whole file
    int column = -1; // the sheet column the message names, 0 for A; -1 for none
    QString text;    // names the row, as the sheet shows it
    QString title;

    bool operator==(const UnderwriteImportFailure &) const = default;
};

// What the rows of a workbook make: the parameter text of UnderwriteTrade_Import with
// its number of items, and the rows that stop the import. Only a request that passed
// is sent; the text of one that did not holds the items of the rows before the stop
// (of every passing row when every row was checked).
struct UnderwriteImportRequest
{
    QString text;
    int items = 0;
    QList<int> itemRows; // the sheet row of each item of the text, in order
    QList<UnderwriteImportFailure> failures;

    bool passed() const { return failures.isEmpty(); }
};

// A batch of the book, as UnderwriteTrade_Batch_List answers it.
struct UnderwriteImportBatch
{
    QString id;
    QString user;
    QString time; // yyyy-MM-dd HH:mm:ss
    QString file; // empty when the import named none
    int count = 0;

    bool operator==(const UnderwriteImportBatch &) const = default;
};

// The import of underwrite entries from the first sheet of a workbook: every row
// becomes one or two items or stops the import with a message naming the row; all
// items go in one request, sent only when every row passed.
class UnderwriteImport
{
public:
    enum class Checking {
        StopAtFirst, // the first failure is shown and ends the walk
        EveryRow,    // every failing row is collected and nothing is shown for it
    };

    // `host` is not owned.
    UnderwriteImport(UnderwriteImportHost &host, UnderwriteImportLookups lookups);

    // Whether the book holds entries of `date` (bwDateToStr text). A failed call shows
    // its error text titled `caption` and answers false.
    bool IsAlreadyImported(const QString &book, const QString &date, const QString &caption);
    // Asks whether to go on when the book holds entries of `date`; true to go on.
    bool ConfirmImport(const QString &book, const QString &date, const QString &caption);

    // Walks the records after the title row; `book` goes into the request, and so does
    // `fileName` when given, for the import's batch record.
    UnderwriteImportRequest BuildRequest(Recordset &workbook, const QString &book, Checking checking,
                                         const QString &fileName = QString());
    // Every row that would stop the import, in the order of the sheet: those the walk
    // finds and, of the rest, those whose items the import service would refuse (asked
    // of UnderwriteTrade_Import_Check). A check the service refuses as a whole gives a
    // failure of row 0 with its text. Nothing is shown and nothing is written.
    UnderwriteImportRequest CheckRecords(Recordset &workbook, const QString &book);
    // The newest batch of the book, not revoked, that imported the same rows (the same
    // digest, whatever the file was called). A failed call shows its error text titled
    // `caption` and answers none.
    std::optional<UnderwriteImportBatch> FindSameRows(const QString &book, const UnderwriteImportRequest &request,
                                                      const QString &caption);
    // Asks whether to import rows that a batch of the book already holds; true to go on.
    bool ConfirmSameRows(const QString &book, const UnderwriteImportRequest &request, const QString &caption);
    // The question that names the earlier batch.
    static QString SameRowsQuestion(const UnderwriteImportBatch &batch);
    // Sends a request that passed; nothing when it has no items. True when imported.
    // An item the service refuses is named by its sheet row.
    bool Send(const UnderwriteImportRequest &request);
    // BuildRequest, the question of the same rows and Send as the screen runs them, with
    // the wait window's texts; `fileName` is recorded with the batch.
    bool ImportRecords(Recordset &workbook, const QString &book, const QString &fileName, const QString &caption);

    // The lookups: the first matching record's field as text, else the fallback
    // ("-1", "-1", empty).
    QString GetSecurityNo(QStringView code, QStringView market);
    QString GetCounterpartyNo(QStringView name);
    QString GetOwnAccount(QStringView account);
    // Whether the security may only be sold off-exchange while the row names another
    // channel (the Beijing exchange's directed convertibles).
    bool IsOffExchangeOnly(QStringView market, QStringView channel, QStringView securityNo);

    // The title a message gives sheet column `column` (0 for A; the fifteen columns of
    // the layout); empty for any other.
    static QStringView ColumnTitle(int column);

    static const QString kReadingText;
    static const QString kImportingText;
    static const QString kDoneText;
    static const QString kImportTitle;
    static const QString kAlreadyImportedQuestion;
    static const QString kConfirmTitle;

private:
    struct Record;
    struct Pass;

    // Steps of one pass over a record; a failure is the row's stop.
    std::optional<UnderwriteImportFailure> ProcessPass(const Record &record, const Pass &pass, QString &items);
    std::optional<UnderwriteImportFailure> CheckRequiredColumns(const Record &record, int rowCounter) const;
    // The rows of the items the import service would refuse, one failure a row; false
    // with `errorText` when the service refused the check.
    bool ServiceRefusals(const UnderwriteImportRequest &request, QList<UnderwriteImportFailure> &refusals,
                         QString &errorText);
    QString Lookup(const RecordsetPtr &list, const QString &criteria, QStringView field, const QString &fallback);

    UnderwriteImportHost &m_host;
    UnderwriteImportLookups m_lookups;
    // Answers by filter criteria: the lists do not change while an import runs.
    QHash<QString, QString> m_found;
    // Securities whose Stock_Info_Item answered, by internal number: off-exchange only.
    QHash<int, bool> m_offExchangeOnly;
};
