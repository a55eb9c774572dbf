#pragma once

#include "FrameworkDataGlobal.h"
#include "Recordset.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class DataSet;

// A field of an open data set: one visible column of its record set.
class FRAMEWORKDATA_EXPORT Field
{
public:
    Field(DataSet *dataSet, int column);

    const QString &fieldName() const;
    FieldType dataType() const;
    int column() const { return m_column; } // column of the record set
    DataSet *dataSet() const { return m_dataSet; }
    bool isNumeric() const;

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    // Current record; Null at BOF or EOF.
    QVariant value() const;
    bool isNull() const;
    QString asString() const; // plain text of the value, numbers unformatted
    int asInteger() const;    // Variant::toInt rules; Null gives 0
    double asFloat() const;   // Null gives 0
    // What a grid shows: the display format applied to numbers, dates as the system shows them.
    QString displayText() const;

    // The same for any row of the record set.
    QString displayTextAt(Bookmark row) const;
    QString asStringAt(Bookmark row) const;

private:
    DataSet *m_dataSet; // Not owned.
    int m_column;
    QString m_displayFormat;
};

// The data set that grids and forms bind to: opens on a record set and shares its
// cursor, filter and sort.
class FRAMEWORKDATA_EXPORT DataSet : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Opens on the record set (Null closes). Display formats of the former fields go.
    void setRecordset(RecordsetPtr recordset);
    const RecordsetPtr &recordset() const { return m_recordset; }
    bool active() const { return m_recordset != nullptr; }
    void close();

    // Field definitions: every column of the record set, hidden ones included.
    const FieldDef *findFieldDef(QStringView name) const;
    // Fields: the columns that are not hidden, in column order.
    int fieldCount() const;
    Field *field(int index) const;
    Field *findField(QStringView name) const;   // ignoring case; null when none
    Field *fieldByName(QStringView name) const; // raises DataError "字段“x”不存在"

    bool isEmpty() const;
    qsizetype recordCount() const;
    // 1-based number of the current record; 0 when closed or empty.
    qsizetype recNo() const;
    // Moves to the record number, clamped to 1..recordCount.
    void setRecNo(qsizetype recNo);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(qsizetype count);
    bool eof() const;
    bool bof() const;

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);

    // Key fields separated by ',' or ';'; one value, or a list of one value per key
    // field. Moves to the first matching record in the current order and answers true;
    // answers false and stays put when none matches. Unknown fields raise DataError.
    bool locate(const QString &keyFields, const QVariant &values, bool caseInsensitive);

    QString sort() const;
    void setSort(const QString &sort);
    QString filter() const;
    void setFilter(const QString &criteria);

    // Nested: while disabled no notification goes out; the last EnableControls sends
    // one dataChanged, so views repaint once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    // Rows, order or fields changed: views reset.
    void dataChanged();
    // Only the current record moved.
    void currentChanged();

private:
    void rebuildFields();
    void notifyData();
    void notifyCurrent();

    RecordsetPtr m_recordset;
    std::vector<std::unique_ptr<Field>> m_fields;
    // The framework keeps the cursor on the last (first) record when Next (Prior)
    // runs past it and only raises the flag.
    bool m_eof = true;
    bool m_bof = true;
    int m_disableCount = 0;
};
