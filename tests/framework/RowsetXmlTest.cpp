/*
 * Checks that ADO rowset XML becomes a record set, and that a record set written out reads back
 * the same. Input comes from files by other programs, which are skipped when absent, from files
 * kept beside the tests, and from documents joined out of a fixed head, column declarations and
 * rows. Reader tests cover namespaces, types, encodings, references and pending changes; bad input
 * must end in a DataError whose message is often compared. The writer is tested both by round trip
 * and against literal output.
 */
#include "DataTestSupport.h"

#include "RowsetXml.h"

#include "DataError.h"
#include "DateTime.h"
#include "Variant.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The files other programs wrote, in ../shared; the tests skip where it is absent.
class RowsetXmlRealFiles : public ::testing::Test
{
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies can read their files
    // without checking for them.
    void SetUp() override
    {
        if (sharedTestData(u"ado-rowsets"_s).isEmpty())
            GTEST_SKIP() << "../shared/testdata/ado-rowsets is not there (BW_SHARED_DIR)";
    }

    static QByteArray sharedFile(const QString &name)
    {
        QFile file(sharedTestData(u"ado-rowsets/"_s + name));
        // ADD_FAILURE records the failure and goes on. ASSERT and FAIL return without a value and
        // would not compile in a function that returns one.
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot open " << name.toStdString();
        return file.readAll();
    }
};

// Reads by row and column without needing the cursor. The index counts in the current view, so a
// sort or filter changes which record it means.
QVariant at(const RecordsetPtr &rs, qsizetype index, QStringView name)
{
    return rs->valueAt(rs->rowAt(index), rs->requireField(name));
}

QString textAt(const RecordsetPtr &rs, qsizetype index, QStringView name)
{
    return at(rs, index, name).toString();
}

DateTime dateAt(const RecordsetPtr &rs, qsizetype index, QStringView name)
{
    return at(rs, index, name).value<DateTime>();
}

// Opens the document up to the inside of the row type, where the column declarations go. The head
// has no line break, and neither has the middle part, so line numbers in error messages depend on
// the breaks a test puts into its own rows.
const char kHead[] = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                     " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                     " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                     "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>";
// Closes the row type and the schema and opens the data section; the tail closes the rest.
const char kMiddle[] = "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema><rs:data>";
const char kTail[] = "</rs:data></xml>";

// A document from the column declarations and the rows, in the form ADO writes.
QByteArray rowset(const QByteArray &columns, const QByteArray &rows)
{
    return kHead + columns + kMiddle + rows + kTail;
}

// The datatype argument is pasted in as raw attributes, so one argument can carry a type, a
// length, a dbtype and a scale together.
QByteArray column(const char *name, int number, const char *datatype)
{
    // The _ba literal makes the first operand a QByteArray; without it this would try to add two
    // character pointers.
    return "<s:AttributeType name='"_ba + name + "' rs:number='" + QByteArray::number(number) + "'><s:datatype "
           + datatype + "/></s:AttributeType>";
}

// The message of the DataError that reading raises; empty (and a failure) when none.
QString readError(const QByteArray &xml)
{
    // Catches DataError alone. Another exception type escapes and fails the test, which is part of
    // what these tests check.
    try {
        RowsetXml::read(xml);
    } catch (const DataError &error) {
        return error.message();
    }
    // Cut to 300 bytes because some inputs run to a megabyte.
    ADD_FAILURE() << "no DataError for: " << xml.left(300).toStdString();
    return QString();
}

} // namespace

// ---- real files -------------------------------------------------------------------

TEST_F(RowsetXmlRealFiles, readsJetCurrencyDatesAndTextsResavedByMsxml)
{
    const RecordsetPtr rs = RowsetXml::read(sharedFile(u"vb6-soap-debtors-jet-currency.xml"_s));
    ASSERT_EQ(rs->fieldCount(), 6);
    const QStringList names = {u"DebtorKey"_s,  u"DebtorCode"_s,   u"DebtorDesc"_s,
                               u"DebtorDate"_s, u"DebtorAmount"_s, u"StatusCode"_s};
    const FieldType types[] = {FieldType::Integer,  FieldType::Text,     FieldType::Text,
                               FieldType::DateTime, FieldType::Currency, FieldType::Text};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(rs->field(c).name, names[c]);
        EXPECT_EQ(rs->field(c).type, types[c]) << c;
        EXPECT_FALSE(rs->field(c).hidden);
    }
    EXPECT_EQ(rs->field(1).size, 50);
    EXPECT_EQ(rs->field(2).size, 100);

    ASSERT_EQ(rs->recordCount(), 9);
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(rs->value(0).toInt(), 1);
    EXPECT_EQ(rs->value(u"DebtorCode").toString(), u"Kakaa"_s);
    EXPECT_EQ(rs->value(u"DebtorDesc").toString(), u"Kak Pinjam buat beli kayu buat rumah"_s);
    EXPECT_EQ(rs->value(u"DebtorDate").value<DateTime>(), DateTime::fromParts(2001, 9, 1));
    EXPECT_EQ(rs->value(u"DebtorAmount").toDouble(), 2000);
    EXPECT_EQ(at(rs, 3, u"DebtorAmount").toDouble(), 2635.23);
    EXPECT_EQ(at(rs, 4, u"DebtorAmount").toDouble(), 895.556);
    EXPECT_EQ(textAt(rs, 6, u"DebtorCode"), u"Azhan ?"_s);
    // The keys have a gap: the ninth record carries key 10, so record index and key must not be
    // mixed up.
    EXPECT_EQ(at(rs, 8, u"DebtorKey").toInt(), 10);
    EXPECT_EQ(dateAt(rs, 8, u"DebtorDate"), DateTime::fromParts(2002, 2, 2, 2, 2, 2));
    EXPECT_EQ(at(rs, 8, u"DebtorAmount").toDouble(), 12.12);
}

TEST_F(RowsetXmlRealFiles, readsSqlServerExportWithEntitiesPaddingAndNullColumn)
{
    const RecordsetPtr rs = RowsetXml::read(sharedFile(u"refworks-export-sqlserver.xml"_s));
    ASSERT_EQ(rs->fieldCount(), 65);
    ASSERT_EQ(rs->recordCount(), 34);
    EXPECT_EQ(rs->field(0).name, u"UserID"_s);
    EXPECT_EQ(rs->field(64).name, u"Comments"_s);
    EXPECT_EQ(rs->field(rs->requireField(u"Created")).type, FieldType::DateTime);
    EXPECT_EQ(rs->field(rs->requireField(u"AuthorPrimary")).size, 2000);
    EXPECT_EQ(rs->field(rs->requireField(u"Abstract")).size, 1073741823);
    // Several columns can be marked as key at once; Marked is the counter-check that the flag is
    // not set across the board.
    for (const char16_t *key : {u"UserID", u"InternalRefID", u"UserRefID"})
        EXPECT_TRUE(rs->field(rs->requireField(key)).key) << QString::fromUtf16(key).toStdString();
    EXPECT_FALSE(rs->field(rs->requireField(u"Marked")).key);

    EXPECT_EQ(at(rs, 0, u"UserID").toInt(), 10852);
    EXPECT_EQ(dateAt(rs, 0, u"Created"), DateTime::fromParts(2006, 6, 27, 11, 10, 5));
    EXPECT_EQ(dateAt(rs, 0, u"LastModified"), DateTime::fromParts(2006, 8, 21, 7, 29, 54));
    // char(10) keeps its padding.
    EXPECT_EQ(textAt(rs, 0, u"Marked"), u"0         "_s);
    // An empty text is not Null; a column absent from every row is.
    EXPECT_FALSE(at(rs, 0, u"AuthorSecondary").isNull());
    // QString compares a null and an empty string as equal, so this line alone could not tell Null
    // from empty; the isNull check before it does.
    EXPECT_EQ(textAt(rs, 0, u"AuthorSecondary"), QString());
    const int linkVendorData = rs->requireField(u"LinkVendorData");
    for (qsizetype i = 0; i < rs->recordCount(); ++i)
        EXPECT_TRUE(rs->isNullAt(rs->rowAt(i), linkVendorData)) << i;
    // Character references are decoded once: "&#x26;copy;" is the text "&copy;".
    EXPECT_TRUE(textAt(rs, 0, u"Abstract").endsWith(u"caveats. &copy; 2004 Published by Elsevier B.V."_s));
    EXPECT_TRUE(textAt(rs, 15, u"Abstract").contains(u"specific \"nominal\" distributed"_s));
    EXPECT_EQ(textAt(rs, 16, u"TitlePrimary"),
              u"Why are TLR's inefficient and how to correct them with locational prices"_s);
    EXPECT_EQ(textAt(rs, 33, u"Keyword"),
              u"Automation & Control Systems|Engineering, Electrical & Electronic|Instruments & Instrumentation"_s);
    EXPECT_EQ(at(rs, 33, u"InternalRefID").toInt(), 212);
    EXPECT_EQ(dateAt(rs, 33, u"Created"), DateTime::fromParts(2006, 7, 17, 7, 5, 37));
}

TEST_F(RowsetXmlRealFiles, readsOracleSchemaWithHiddenRowidsAndAliases)
{
    const RecordsetPtr rs = RowsetXml::read(sharedFile(u"oracle-hidden-rowid-c-alias.schema.xml"_s));
    ASSERT_EQ(rs->fieldCount(), 13);
    // The file has a schema and no records. Such a set opens at eof with position 0, and its
    // fields can still be inspected.
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), 0);

    const FieldDef &item = rs->field(0);
    EXPECT_EQ(item.name, u"ECI_ITEM_CD"_s);
    EXPECT_EQ(item.type, FieldType::Text);
    EXPECT_EQ(item.size, 20);
    const FieldDef &sortSq = rs->field(1);
    EXPECT_EQ(sortSq.type, FieldType::Numeric);
    EXPECT_EQ(sortSq.precision, 10);
    EXPECT_EQ(sortSq.scale, 0);
    const FieldDef &unconstrained = rs->field(5);
    EXPECT_EQ(unconstrained.name, u"ITEM_JC"_s);
    EXPECT_EQ(unconstrained.type, FieldType::Numeric);
    EXPECT_EQ(unconstrained.precision, 38);
    // The declared scale is kept as read, even though it exceeds the precision of 38.
    EXPECT_EQ(unconstrained.scale, 255);

    // Three fields end up with the same name, which is allowed for real names. A repeated name
    // attribute on the column declarations is refused, as a later test shows.
    for (int c = 10; c < 13; ++c) {
        const FieldDef &rowid = rs->field(c);
        EXPECT_EQ(rowid.name, u"ROWID"_s) << c; // c11 and c12 carry the real name in rs:name
        EXPECT_EQ(rowid.type, FieldType::Text);
        EXPECT_EQ(rowid.size, 18);
        EXPECT_TRUE(rowid.hidden);
        EXPECT_TRUE(rowid.key);
    }
    for (int c = 0; c < 10; ++c)
        EXPECT_FALSE(rs->field(c).hidden) << c;
}

// ---- own files: the same format features, kept beside the tests ------------------------

TEST(RowsetXmlOwnFiles, readsAResavedFileWithCurrencyDatesPaddingEntitiesAndANullColumn)
{
    const RecordsetPtr rs = RowsetXml::read(ownRowset(u"msxml-resaved.xml"_s));
    ASSERT_EQ(rs->fieldCount(), 7);
    EXPECT_EQ(rs->field(0).type, FieldType::Integer);
    EXPECT_TRUE(rs->field(0).key);
    EXPECT_EQ(rs->field(1).size, 50);
    EXPECT_EQ(rs->field(2).size, 1073741823);
    EXPECT_EQ(rs->field(3).type, FieldType::DateTime);
    EXPECT_EQ(rs->field(4).type, FieldType::Currency);
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(textAt(rs, 0, u"AccountName"), u"North Desk"_s);
    // Character references are decoded once: "&#x26;copy;" is the text "&copy;".
    EXPECT_EQ(textAt(rs, 0, u"Remark"), u"Opened &copy; 2001 \"main\" 'desk' & more"_s);
    EXPECT_EQ(dateAt(rs, 0, u"OpenedOn"), DateTime::fromParts(2001, 9, 1));
    EXPECT_EQ(dateAt(rs, 2, u"OpenedOn"), DateTime::fromParts(2002, 2, 2, 2, 2, 2));
    // Compared through the decimal's text, so the digits must match exactly and not just within a
    // double.
    EXPECT_EQ(rs->decimalAt(rs->rowAt(1), 4).toString(), u"2635.23"_s);
    EXPECT_EQ(rs->decimalAt(rs->rowAt(2), 4).toString(), u"895.556"_s);
    EXPECT_EQ(textAt(rs, 0, u"Grade"), u"A         "_s); // char(10) keeps its padding
    EXPECT_EQ(textAt(rs, 1, u"AccountName"), u"South ?"_s);
    EXPECT_FALSE(at(rs, 1, u"Remark").isNull()); // an empty text is no Null
    EXPECT_TRUE(at(rs, 2, u"Remark").isNull());
    for (qsizetype i = 0; i < rs->recordCount(); ++i)
        EXPECT_TRUE(at(rs, i, u"Unused").isNull()) << i; // absent from every row
}

TEST(RowsetXmlOwnFiles, keepsHiddenRowIdsUnderTheirRealNamesAndUnconstrainedNumbersWhole)
{
    const RecordsetPtr rs = RowsetXml::read(ownRowset(u"hidden-rowid.xml"_s));
    ASSERT_EQ(rs->fieldCount(), 5);
    EXPECT_EQ(rs->field(1).type, FieldType::Numeric);
    EXPECT_EQ(rs->field(1).precision, 10);
    EXPECT_EQ(rs->field(2).scale, 255);
    for (int c = 3; c < 5; ++c) {
        EXPECT_EQ(rs->field(c).name, u"ROWID"_s) << c; // c4 carries the real name in rs:name
        EXPECT_TRUE(rs->field(c).hidden) << c;
        EXPECT_TRUE(rs->field(c).key) << c;
    }
    EXPECT_EQ(textAt(rs, 1, u"ROWID"), u"AAAR3sAAEAAAACXAAB"_s);
    // Two fields are called ROWID here, so the second one is addressed by its index.
    EXPECT_EQ(rs->textAt(rs->rowAt(0), 4), u"AAAR3tAAEAAAACfAAA");
    // The text must be the plain decimal with its zeros, not an exponent form.
    EXPECT_EQ(rs->decimalAt(rs->rowAt(1), 2).toString(), u"0.000000000000000000000000000000000001"_s);
}

namespace {

// pending-changes.xml as a record set: what every encoding of it must give. The
// update is its original with the changed column over it and the rs:forcenull columns
// Null; decimals keep every digit, currency its range ends, unsigned 64-bit its top,
// times their milliseconds; bin.hex wrapped over two lines reads as one run of digits;
// the insert is a record and the delete is gone. Null: nullptr.
void expectPendingChangesApplied(const RecordsetPtr &rs)
{
    ASSERT_EQ(rs->fieldCount(), 9);
    EXPECT_EQ(rs->field(1).name, u"Fund Name"_s);
    EXPECT_EQ(rs->field(5).type, FieldType::Numeric); // ui8 beyond 64-bit signed
    // A row per expected record and a column per field, given as the text that Variant::toText
    // produces. A date at midnight shows no time, and milliseconds appear when they are not zero.
    // The sequence 9223372036854775808 is one more than a signed 64-bit integer holds, and the
    // longest binary value covers the bytes 00 to 3f.
    const char16_t *expected[4][9] = {
        {u"1", nullptr, u"1500000.25", u"0.0000000000000000000000000001", nullptr, u"1", u"2026-03-02 09:30:00",
         u"0102", u"True"},
        {u"2", u"Sample Bond Fund", u"922337203685477.5807", u"0.9999999999999999999999999999", u"999999999999.999999",
         u"18446744073709551615", u"2026-03-02 09:30:00.125",
         u"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
         u"202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f",
         u"False"},
        {u"3", u"Sample & Co 'A'", u"-922337203685477.5808", u"-0.9999999999999999999999999999",
         u"-999999999999.999999", u"9223372036854775808", u"2026-03-02 09:30:00.987", nullptr, u"True"},
        {u"4", u"Sample Index Fund", u"0.0001", u"0", u"1.000001", u"0", u"2026-03-03", nullptr, nullptr},
    };
    // Stops here when the count is off, since the loop below reads four rows by index.
    ASSERT_EQ(rs->recordCount(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        for (int c = 0; c < 9; ++c) {
            const Bookmark row = rs->rowAt(i);
            SCOPED_TRACE("record " + std::to_string(i + 1) + " column " + std::to_string(c));
            // nullptr demands Null; an empty text would not pass.
            if (!expected[i][c]) {
                EXPECT_TRUE(rs->isNullAt(row, c));
            } else {
                EXPECT_EQ(Variant::toText(rs->valueAt(row, c)), QString::fromUtf16(expected[i][c]));
            }
        }
    }
}

} // namespace

TEST(RowsetXmlOwnFiles, appliesPendingChangesWithForceNullAndKeepsEveryDigit)
{
    expectPendingChangesApplied(RowsetXml::read(ownRowset(u"pending-changes.xml"_s)));
}

TEST(RowsetXmlOwnFiles, readsTheSameFromTheUtf16StreamsAdoSaves)
{
    const QString text = QString::fromUtf8(ownRowset(u"pending-changes.xml"_s));
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "UTF-16LE" : "UTF-16BE");
        // A fresh encoder for each byte order, because the byte order mark is written once, at the
        // start of an encoder's output.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        // The encoder returns a lazy result; the explicit QByteArray selects the overload that
        // works out the encoding from the bytes.
        expectPendingChangesApplied(RowsetXml::read(QByteArray(encoder(text))));
    }
}

TEST(RowsetXmlOwnFiles, sortsAndFiltersDecimalsAndCurrencyByTheirExactValues)
{
    const RecordsetPtr rs = RowsetXml::read(ownRowset(u"pending-changes.xml"_s));
    // Reads by view position and not with the cursor, so it can be called again after each sort or
    // filter without repositioning.
    auto ids = [&] {
        QList<int> out;
        for (qsizetype i = 0; i < rs->recordCount(); ++i)
            out << rs->valueAt(rs->rowAt(i), 0).toInt();
        return out;
    };
    rs->setSort(u"EN_RATE DESC"_s); // 0.99…9, 0.0…01, 0, -0.99…9: one double holds none of them apart
    EXPECT_EQ(ids(), (QList<int>{2, 1, 4, 3}));
    // Record 1 has no name and leads. The rest begin with the same word, and then & comes before
    // B, and B before I, which gives 3, 2, 4. The second key never decides, as no two names are
    // equal.
    rs->setSort(u"[Fund Name], EN_JE DESC"_s);
    EXPECT_EQ(ids(), (QList<int>{1, 3, 2, 4})); // Null first, then by code point
    // Unsigned values beyond the signed range must not turn negative: 0, 1, 9223372036854775808,
    // 18446744073709551615 gives ids 4, 1, 3, 2.
    rs->setSort(u"L_SEQ"_s);
    EXPECT_EQ(ids(), (QList<int>{4, 1, 3, 2}));
    rs->setSort(QString());
    struct Case
    {
        QString criteria;
        QList<int> expected;
    };
    // A filter value is compared exactly and not first fitted to the column. Doubles near 10^12
    // are about 0.0001 apart, so 999999999999.999999 would become 1000000000000 and match wrongly.
    // Rounding 0.00005 up to four places would give 0.0001, the amount of record 4, so the
    // expected list is empty. Dates are accepted quoted in ISO form with a T as well as between
    // hashes.
    const Case cases[] = {
        {u"EN_SL=999999999999.999999"_s, {2}},
        {u"EN_SL=1000000000000"_s, {}}, // what a double would make of it
        {u"EN_RATE=0.9999999999999999999999999999"_s, {2}},
        {u"EN_RATE=1"_s, {}},
        {u"EN_JE=922337203685477.5807"_s, {2}},
        {u"EN_JE=-922337203685477.5808"_s, {3}},
        {u"EN_JE=1500000.25"_s, {1}},
        {u"EN_JE=0.00005"_s, {}}, // no currency holds it
        {u"L_SEQ=18446744073709551615"_s, {2}},
        {u"D_TIME='2026-03-02T09:30:00.125'"_s, {2}},
        {u"D_TIME=#2026-03-02 09:30:00.987#"_s, {3}},
        {u"D_TIME=#2026-03-03#"_s, {4}},
        {u"[Fund Name]='sample bond fund' and L_FLAG='false'"_s, {2}},
    };
    for (const Case &c : cases) {
        rs->setFilter(c.criteria);
        EXPECT_EQ(ids(), c.expected) << c.criteria.toStdString();
    }
}

TEST(RowsetXmlOwnFiles, refusesAHierarchicalRecordsetNamingItsChild)
{
    // The child's name appears in the message, so a user can see which part of the file is not
    // supported.
    const QString message = readError(ownRowset(u"hierarchical.xml"_s));
    EXPECT_EQ(message, u"不支持层次记录集（记录集 XML 的行类型中含有子记录集“Entries”）"_s);
}

TEST(RowsetXmlOwnFiles, roundTripThroughTheWriterKeepsEveryDigit)
{
    for (const QString &name : {u"msxml-resaved.xml"_s, u"pending-changes.xml"_s, u"hidden-rowid.xml"_s}) {
        SCOPED_TRACE(name.toStdString());
        const RecordsetPtr original = RowsetXml::read(ownRowset(name));
        // The first read has already applied the pending changes, so the writer receives plain
        // records, and the second read must yield the same ones without any change sections.
        const RecordsetPtr back = RowsetXml::read(RowsetXml::write(*original));
        ASSERT_EQ(back->recordCount(), original->recordCount());
        for (qsizetype i = 0; i < original->recordCount(); ++i) {
            for (int c = 0; c < original->fieldCount(); ++c) {
                // Texts are compared because they show all digits; going through a double could
                // hide a lost one.
                EXPECT_EQ(Variant::toText(back->valueAt(back->rowAt(i), c)),
                          Variant::toText(original->valueAt(original->rowAt(i), c)))
                    << "record " << i << " column " << c;
            }
        }
    }
}

// ---- inline fixtures --------------------------------------------------------------

TEST(RowsetXmlRead, readsChineseTextNumericScaleNullsRealNamesAndHiddenColumns)
{
    // The second column is declared as c1 with its real name in rs:name: rows use c1, while the
    // record set knows the field by the real name. The second row omits two attributes, which
    // makes those cells Null; the third has an empty vc_name, which is an empty text.
    const QByteArray xml =
        rowset(column("vc_name", 1, "dt:type='string' dt:maxLength='40'")
                   + "<s:AttributeType name='c1' rs:name='证券 代码' rs:number='2'>"
                     "<s:datatype dt:type='string' dt:maxLength='10'/></s:AttributeType>"
                   + column("en_amount", 3,
                            "dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:precision='18' rs:scale='4'")
                   + "<s:AttributeType name='l_id' rs:number='4' rs:keycolumn='true' rs:hidden='true'>"
                     "<s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>",
               "<z:row vc_name='青岚银行股份有限公司' c1='600036' en_amount='1234567.8912' l_id='7'/>"
               "<z:row c1='000001' l_id='8'/>"
               "<z:row vc_name='' en_amount='-0.0001' l_id='9'/>");
    const RecordsetPtr rs = RowsetXml::read(xml);
    ASSERT_EQ(rs->fieldCount(), 4);
    EXPECT_EQ(rs->field(1).name, u"证券 代码"_s);
    EXPECT_EQ(rs->field(2).precision, 18);
    EXPECT_EQ(rs->field(2).scale, 4);
    EXPECT_TRUE(rs->field(3).hidden);
    EXPECT_TRUE(rs->field(3).key);
    ASSERT_EQ(rs->recordCount(), 3);

    EXPECT_EQ(textAt(rs, 0, u"vc_name"), u"青岚银行股份有限公司"_s);
    EXPECT_EQ(textAt(rs, 0, u"证券 代码"), u"600036"_s);
    EXPECT_EQ(at(rs, 0, u"en_amount").toDouble(), 1234567.8912);
    EXPECT_TRUE(at(rs, 1, u"vc_name").isNull());
    EXPECT_TRUE(at(rs, 1, u"en_amount").isNull());
    EXPECT_EQ(at(rs, 1, u"l_id").toInt(), 8);
    EXPECT_FALSE(at(rs, 2, u"vc_name").isNull());
    EXPECT_TRUE(at(rs, 2, u"证券 代码").isNull());
    EXPECT_EQ(at(rs, 2, u"en_amount").toDouble(), -0.0001);
}

TEST(RowsetXmlRead, ordersColumnsByNumberNotByDocumentOrder)
{
    // Declared as b, c, a with numbers 2, 3, 1. Field indices follow the numbers, and the order of
    // attributes in the row does not matter either.
    const QByteArray xml = rowset(column("b", 2, "dt:type='int'") + column("c", 3, "dt:type='string'")
                                      + column("a", 1, "dt:type='boolean'"),
                                  "<z:row c='x' a='True' b='2'/>");
    const RecordsetPtr rs = RowsetXml::read(xml);
    ASSERT_EQ(rs->fieldCount(), 3);
    EXPECT_EQ(rs->field(0).name, u"a"_s);
    EXPECT_EQ(rs->field(1).name, u"b"_s);
    EXPECT_EQ(rs->field(2).name, u"c"_s);
    EXPECT_EQ(rs->value(0), QVariant(true));
    EXPECT_EQ(rs->value(1), QVariant(2));
    EXPECT_EQ(rs->value(2), QVariant(u"x"_s));
}

TEST(RowsetXmlRead, matchesPrefixesByNamespaceUri)
{
    // The customary prefixes are all replaced, and the one for rows is itself called row. The
    // reader has to go by the URIs, as comparing prefixes would find neither schema nor records.
    const QByteArray xml =
        "<xml xmlns:a='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:b='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:r='urn:schemas-microsoft-com:rowset' xmlns:row='#RowsetSchema'>"
        "<a:Schema id='RowsetSchema'><a:ElementType name='row'>"
        "<a:AttributeType name='n' r:number='1'><a:datatype b:type='float'/></a:AttributeType>"
        "</a:ElementType></a:Schema>"
        "<r:data><row:row n='1.5'/><row:row n='-2E3'/></r:data></xml>";
    const RecordsetPtr rs = RowsetXml::read(xml);
    ASSERT_EQ(rs->fieldCount(), 1);
    EXPECT_EQ(rs->field(0).type, FieldType::Double);
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(at(rs, 0, u"n").toDouble(), 1.5);
    EXPECT_EQ(at(rs, 1, u"n").toDouble(), -2000);
}

TEST(RowsetXmlRead, rejectsTheRightPrefixesBoundToOtherNamespaces)
{
    // The counterpart: the usual prefix s is bound to another URI, so its Schema element does not
    // count as one, and the message asks for s:Schema.
    const QByteArray xml = "<xml xmlns:s='urn:other' xmlns:rs='urn:schemas-microsoft-com:rowset'>"
                           "<s:Schema><s:ElementType name='row'/></s:Schema><rs:data/></xml>";
    EXPECT_TRUE(readError(xml).contains(u"s:Schema"_s));
}

TEST(RowsetXmlRead, takesTypeOnTheAttributeTypeAndSharedAttributeTypes)
{
    // Two columns are declared at schema level and pulled into the row type by reference, a third
    // is declared in place, and the type sits directly on the declaration instead of in a datatype
    // child. None has rs:number, so the fields keep the order of the row type.
    const QByteArray xml =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'>"
        "<s:AttributeType name='ShipperID' dt:type='i2'/>"
        "<s:AttributeType name='Phone' dt:type='string' dt:maxLength='24'/>"
        "<s:ElementType name='row' content='eltOnly'>"
        "<s:attribute type='ShipperID'/><s:attribute type='Phone'/><s:AttributeType name='Plain'/>"
        "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>"
        "<rs:data><z:row ShipperID='3' Phone='(503) 555-9931' Plain='p'/></rs:data></xml>";
    const RecordsetPtr rs = RowsetXml::read(xml);
    ASSERT_EQ(rs->fieldCount(), 3);
    EXPECT_EQ(rs->field(0).type, FieldType::Integer);
    EXPECT_EQ(rs->field(1).type, FieldType::Text);
    EXPECT_EQ(rs->field(1).size, 24);
    EXPECT_EQ(rs->field(2).type, FieldType::Text); // no dt:type: a text
    EXPECT_EQ(rs->value(0).toInt(), 3);
    EXPECT_EQ(rs->value(1).toString(), u"(503) 555-9931"_s);
    EXPECT_EQ(rs->value(2).toString(), u"p"_s);
}

TEST(RowsetXmlRead, mapsEveryDataTypeToItsFieldType)
{
    struct Case
    {
        const char *datatype;
        FieldType type;
        const char *value;
        QVariant expected;
    };
    // Where rs:dbtype says currency it outranks dt:type, so an i8 becomes Currency as well.
    // Integers accept a plus sign and 5.0. Currency is rounded to four places, which turns 1.00005
    // into 1.0001. A zone suffix is accepted and dropped: 06:07:08+08:00 stays 06:07:08. A bare
    // time is a fraction of a day, so 18:00 is 0.75.
    const Case cases[] = {
        {"dt:type='int'", FieldType::Integer, "-2147483648", QVariant(std::numeric_limits<int>::min())},
        {"dt:type='i4'", FieldType::Integer, "42", QVariant(42)},
        {"dt:type='i2'", FieldType::Integer, "-7", QVariant(-7)},
        {"dt:type='i1'", FieldType::Integer, "5.0", QVariant(5)},
        {"dt:type='ui1'", FieldType::Integer, "255", QVariant(255)},
        {"dt:type='ui2'", FieldType::Integer, "+65535", QVariant(65535)},
        {"dt:type='i8'", FieldType::BigInt, "9007199254740993", QVariant(qlonglong(9007199254740993LL))},
        {"dt:type='ui4'", FieldType::BigInt, "4294967295", QVariant(qlonglong(4294967295LL))},
        {"dt:type='ui8'", FieldType::Numeric, "18446744073709551615",
         QVariant::fromValue(*Decimal::fromParts(DecimalMantissa(18446744073709551615ull), 0))},
        {"dt:type='float'", FieldType::Double, "-123.456E+10", QVariant(-123.456e10)},
        {"dt:type='r8'", FieldType::Double, "0.1", QVariant(0.1)},
        {"dt:type='r4'", FieldType::Double, "1.5", QVariant(1.5)},
        {"dt:type='number' rs:dbtype='currency'", FieldType::Currency, "1.00005", QVariant(1.0001)},
        {"dt:type='i8' rs:dbtype='currency'", FieldType::Currency, "12", QVariant(12.0)},
        {"dt:type='number' rs:dbtype='numeric'", FieldType::Numeric, "3.25", QVariant(3.25)},
        {"dt:type='number' rs:dbtype='decimal'", FieldType::Numeric, "-1", QVariant(-1.0)},
        {"dt:type='number' rs:dbtype='varnumeric'", FieldType::Numeric, ".5", QVariant(0.5)},
        {"dt:type='number'", FieldType::Numeric, "1e-7", QVariant(1e-7)},
        {"dt:type='string'", FieldType::Text, " a b ", QVariant(u" a b "_s)},
        {"dt:type='char'", FieldType::Text, "x", QVariant(u"x"_s)},
        {"dt:type='uuid'", FieldType::Text, "{8AC68D3D-0000-4000-8000-000000000001}",
         QVariant(u"{8AC68D3D-0000-4000-8000-000000000001}"_s)},
        {"dt:type='bin.hex'", FieldType::Text, "00ffA1", QVariant(u"00ffA1"_s)},
        {"dt:type='boolean'", FieldType::Boolean, "False", QVariant(false)},
        {"dt:type='boolean'", FieldType::Boolean, "1", QVariant(true)},
        {"dt:type='boolean'", FieldType::Boolean, "TRUE", QVariant(true)},
        {"dt:type='dateTime'", FieldType::DateTime, "2001-09-01T00:00:00",
         QVariant::fromValue(DateTime::fromParts(2001, 9, 1))},
        {"dt:type='dateTime.tz'", FieldType::DateTime, "2003-04-05T06:07:08.5Z",
         QVariant::fromValue(DateTime::fromParts(2003, 4, 5, 6, 7, 8, 500))},
        {"dt:type='dateTime'", FieldType::DateTime, "2003-04-05T06:07:08+08:00",
         QVariant::fromValue(DateTime::fromParts(2003, 4, 5, 6, 7, 8))},
        {"dt:type='date'", FieldType::DateTime, "1850-05-06", QVariant::fromValue(DateTime::fromParts(1850, 5, 6))},
        {"dt:type='time'", FieldType::DateTime, "18:00:00", QVariant::fromValue(DateTime(0.75))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.datatype) + " " + c.value);
        const RecordsetPtr rs = RowsetXml::read(rowset(column("v", 1, c.datatype), "<z:row v='"_ba + c.value + "'/>"));
        ASSERT_EQ(rs->fieldCount(), 1);
        EXPECT_EQ(rs->field(0).type, c.type);
        ASSERT_EQ(rs->recordCount(), 1);
        // The comparison depends on the expected value. Dates go by their serial day number. A
        // Numeric column returns a Decimal, so where a double is expected both sides are brought
        // to double first. The rest must match in value through QVariant, including the ui8 case,
        // whose digits a double would lose.
        const QVariant value = rs->value(0);
        if (c.type == FieldType::DateTime)
            EXPECT_EQ(value.value<DateTime>().days(), c.expected.value<DateTime>().days());
        else if (c.expected.typeId() == QMetaType::Double)
            EXPECT_EQ(value.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(value, c.expected) << value.toString().toStdString();
    }
}

TEST(RowsetXmlRead, decodesReferencesOnceAndNormalisesRawWhitespace)
{
    // Written as character references, carriage return, line feed and tab survive in an attribute;
    // written raw they turn into blanks. That is why the writer has to escape them. One pass of
    // decoding turns &amp;amp; into &amp; and stops there.
    const RecordsetPtr rs = RowsetXml::read(rowset(
        column("t", 1, "dt:type='string'"), "<z:row t='a&#xD;&#xA;b&#x9;c &amp;amp; &lt;&gt;&apos;&quot;&#x4E2D;'/>"
                                            "<z:row t='line\none\ttab'/>"));
    EXPECT_EQ(textAt(rs, 0, u"t"), u"a\r\nb\tc &amp; <>'\"中"_s);
    // Raw line feeds and tabs inside an attribute are blanks after XML normalisation.
    EXPECT_EQ(textAt(rs, 1, u"t"), u"line one tab"_s);
}

TEST(RowsetXmlRead, appliesPendingInsertsUpdatesAndDeletes)
{
    // An update holds the original row and a row with just the changed attributes: the phone
    // becomes 334 and the name is taken from the original. In an insert there is no original, so
    // the missing phone of id 12 is Null.
    const QByteArray xml =
        rowset(column("id", 1, "dt:type='int'") + column("name", 2, "dt:type='string'")
                   + column("phone", 3, "dt:type='string'"),
               "<z:row id='1' name='Speedy' phone='111'/>"
               "<rs:update><rs:original><z:row id='3' name='Federal' phone='333'/></rs:original>"
               "<z:row phone='334'/></rs:update>"
               "<rs:insert><z:row id='12' name='新公司'/><z:row id='13' name='Other' phone='1313'/></rs:insert>"
               "<rs:delete><z:row id='2' name='United' phone='222'/></rs:delete>");
    const RecordsetPtr rs = RowsetXml::read(xml);
    // One plain row, one updated and two inserted make four, in document order; the deleted id 2
    // does not appear.
    ASSERT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(at(rs, 0, u"id").toInt(), 1);
    EXPECT_EQ(at(rs, 1, u"id").toInt(), 3);
    EXPECT_EQ(textAt(rs, 1, u"name"), u"Federal"_s);
    EXPECT_EQ(textAt(rs, 1, u"phone"), u"334"_s);
    EXPECT_EQ(at(rs, 2, u"id").toInt(), 12);
    EXPECT_EQ(textAt(rs, 2, u"name"), u"新公司"_s);
    EXPECT_TRUE(at(rs, 2, u"phone").isNull());
    EXPECT_EQ(at(rs, 3, u"id").toInt(), 13);
}

TEST(RowsetXmlRead, ignoresUndeclaredAttributesAndElements)
{
    // The unknown element between the rows must not end the data section or count as a record.
    const RecordsetPtr rs = RowsetXml::read(
        rowset(column("a", 1, "dt:type='int'"), "<z:row extra='x' a='1'/><other/><z:row a='2' b='y'/>"));
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(at(rs, 1, u"a").toInt(), 2);
}

TEST(RowsetXmlRead, readsEveryEncoding)
{
    const QString text = u"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                         " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                         " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                         "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                         "<s:AttributeType name='名称' rs:number='1'><s:datatype dt:type='string'/></s:AttributeType>"
                         "</s:ElementType></s:Schema><rs:data><z:row 名称='中文 Ünïcode'/></rs:data></xml>"_s;
    const QString expected = u"中文 Ünïcode"_s;
    // An ASSERT inside this lambda leaves the lambda alone, so the remaining encodings are still
    // checked after one fails.
    auto check = [&](const QByteArray &bytes, const char *what) {
        SCOPED_TRACE(what);
        const RecordsetPtr rs = RowsetXml::read(bytes);
        ASSERT_EQ(rs->recordCount(), 1);
        EXPECT_EQ(rs->field(0).name, u"名称"_s);
        EXPECT_EQ(rs->value(0).toString(), expected);
    };
    check(text.toUtf8(), "UTF-8");
    // The mark must be stripped before parsing, since it is not part of the document's text.
    check("\xEF\xBB\xBF" + text.toUtf8(), "UTF-8 with BOM");
    check("<?xml version='1.0' encoding='UTF-8'?>\n" + text.toUtf8(), "UTF-8 declared");

    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The declaration names UTF-16 without a byte order, so the order comes from the mark.
    check(le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + text), "UTF-16LE with BOM");
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    // No declaration here: the mark alone has to identify the encoding.
    check(be(text), "UTF-16BE with BOM");

    // Ünïcode has no GB2312 form; keep to what the code page holds.
    const QString chinese = QString(text).replace(u"中文 Ünïcode"_s, u"中文文本"_s);
    // GB2312 is not among the encodings built into QStringEncoder, so its availability is asserted
    // before it is used.
    QStringEncoder gb("GB2312");
    ASSERT_TRUE(gb.isValid());
    const QByteArray gbBytes = gb(u"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"_s + chinese);
    const RecordsetPtr rs = RowsetXml::read(gbBytes);
    EXPECT_EQ(rs->field(0).name, u"名称"_s);
    EXPECT_EQ(rs->value(0).toString(), u"中文文本"_s);

    // The QString overload takes decoded text whatever its declaration says.
    const RecordsetPtr fromString = RowsetXml::read(u"<?xml version=\"1.0\" encoding=\"gb2312\"?>"_s + text);
    // Had the reader decoded this text a second time as gb2312, as its declaration suggests, the
    // characters would come out wrong.
    EXPECT_EQ(fromString->value(0).toString(), expected);
}

TEST(RowsetXmlRead, rejectsAnUnknownEncoding)
{
    // The message must repeat the encoding's name, so that the cause can be seen from the text
    // alone.
    const QString message = readError("<?xml version='1.0' encoding='x-no-such-code-page'?><xml/>");
    EXPECT_TRUE(message.contains(u"x-no-such-code-page"_s)) << message.toStdString();
}

// ---- bad input --------------------------------------------------------------------

TEST(RowsetXmlBadInput, malformedXmlRaisesDataErrorWithTheLine)
{
    const QString message = readError(rowset(column("a", 1, "dt:type='int'"), "<z:row a='1'>\n<z:row a='2'/>"));
    EXPECT_TRUE(message.contains(u"格式错误"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"第 2 行"_s)) << message.toStdString();
    // A bare ampersand does not start a valid reference.
    readError(rowset(column("a", 1, "dt:type='int'"), "<z:row a='1 & 2'/>"));
    // Cutting six bytes removes exactly the closing </xml>, so everything is complete except the
    // root.
    readError(rowset(column("a", 1, "dt:type='int'"), "<z:row a='1'/>").chopped(6));
}

TEST(RowsetXmlBadInput, saysInChineseWhatIsWrongWithTheXmlAndWhere)
{
    struct Case
    {
        QByteArray xml;
        QString message;
    };
    const Case cases[] = {
        {"<xml><a></b></xml>", u"记录集 XML 格式错误（第 1 行）：结束标记与开始标记不一致"_s},
        {"<xml>\n<a b=1/></xml>", u"记录集 XML 格式错误（第 2 行）：属性不完整或引号不配对"_s},
        {"<xml>\n<a b='1 c='2'/></xml>", u"记录集 XML 格式错误（第 2 行）：元素的开始标记不完整"_s},
        {"<xml>\n\n<!-- open", u"记录集 XML 格式错误（第 3 行）：注释不完整"_s},
        {"<xml><a", u"记录集 XML 格式错误（第 1 行）：标记不完整或无法识别"_s},
        {"<xml><![CDATA[ open", u"记录集 XML 格式错误（第 1 行）：CDATA 段不完整"_s},
        {"", u"记录集 XML 格式错误（第 1 行）：没有根元素"_s},
        {QByteArray("<xml>\n<a t='x\0y'/></xml>", 22),
         u"记录集 XML 格式错误（第 2 行）：含有 XML 不允许的字符 U+0000"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readError(c.xml), c.message) << c.xml.toStdString();
}

TEST(RowsetXmlBadInput, quotesAtMostFiftyCharactersOfAValueOrName)
{
    // A megabyte of one letter, so a message that copied its input whole would be enormous. It is
    // used as a value, as a repeated column name and as the root element's name, since each of
    // these is quoted by a different message.
    const QByteArray huge(1 << 20, 'z');
    EXPECT_EQ(readError(rowset(column("amount", 1, "dt:type='float'"), "<z:row amount='" + huge + "'/>")),
              u"记录集 XML 第 1 条记录字段“amount”的值“"_s + QString(50, u'z') + u"…”不是有效的浮点数"_s);
    EXPECT_EQ(readError(rowset(
                  column(huge.constData(), 1, "dt:type='int'") + column(huge.constData(), 2, "dt:type='int'"), "")),
              u"记录集 XML 中列名“"_s + QString(50, u'z') + u"…”重复"_s);
    EXPECT_EQ(readError("<" + huge + "/>"), u"不是记录集 XML：根元素是“"_s + QString(50, u'z') + u"…”，应为“xml”"_s);
}

TEST(RowsetXmlBadInput, unknownDataTypeNamesTheTypeAndTheColumn)
{
    const QString message = readError(rowset(column("pic", 1, "dt:type='bin.uuencode'"), ""));
    EXPECT_TRUE(message.contains(u"bin.uuencode"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"pic"_s)) << message.toStdString();
}

TEST(RowsetXmlBadInput, valueThatDoesNotParseNamesRecordAndColumn)
{
    struct Case
    {
        const char *datatype;
        const char *good;
        const char *bad;
    };
    // Limits are probed just past their ends: 2147483648 for int and 9223372036854775808 for i8.
    // 1e999 overflows a double, and nan is not accepted as a number. An empty value is an error
    // for a number or a date, although it is valid for a text. Hex needs hex digits and an even
    // number of them, so abc fails.
    const Case cases[] = {
        {"dt:type='int'", "10", "12a"},
        {"dt:type='int'", "10", "2147483648"},
        {"dt:type='int'", "10", "1.5"},
        {"dt:type='int'", "10", ""},
        {"dt:type='i8'", "10", "9223372036854775808"},
        {"dt:type='float'", "1.5", "abc"},
        {"dt:type='float'", "1.5", "1e999"},
        {"dt:type='float'", "1.5", "nan"},
        {"dt:type='number'", "1.5", "1,5"},
        {"dt:type='number' rs:dbtype='currency'", "1.5", "12.3.4"},
        {"dt:type='dateTime'", "2001-01-01", "2001-02-30T00:00:00"},
        {"dt:type='dateTime'", "2001-01-01", "2001-09-01T25:00:00"},
        {"dt:type='dateTime'", "2001-01-01", "2001-09-01T"},
        {"dt:type='dateTime'", "2001-01-01", "01/09/2001"},
        {"dt:type='dateTime'", "2001-01-01", ""},
        {"dt:type='boolean'", "True", "yes"},
        {"dt:type='bin.hex'", "0a", "0g"},
        {"dt:type='bin.hex'", "0a", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.datatype) + " '" + c.bad + "'");
        // The good value comes first, so the error cannot come from the type itself. The row
        // without attributes counts as a record too, which makes the bad one number 3.
        const QString message =
            readError(rowset(column("amount", 1, c.datatype),
                             "<z:row amount='"_ba + c.good + "'/><z:row/><z:row amount='" + c.bad + "'/>"));
        EXPECT_TRUE(message.contains(u"第 3 条记录"_s)) << message.toStdString();
        EXPECT_TRUE(message.contains(u"“amount”"_s)) << message.toStdString();
    }
}

TEST(RowsetXmlBadInput, textThatIsNotARowsetRaisesDataError)
{
    // These calls check just that a DataError is raised: readError records a failure when none is,
    // and its returned text is dropped.
    readError("");
    readError("just text");
    // The length is given because the bytes begin with a zero.
    readError(QByteArray("\x00\x01\x02\xFF\xFE", 5));
    readError("<html><body/></html>");
    readError("<xml/>");
    readError("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema/></xml>");
    // Forty bytes of the middle part end inside the closing tag of the row type, before the data
    // section opens.
    readError(kHead + QByteArray(kMiddle).left(40));                                          // no rs:data
    readError(rowset("<s:AttributeType rs:number='1'/>", ""));                                // a column without a name
    // Different numbers do not help: the attribute name identifies the value in a row, so it must
    // be unique.
    readError(rowset(column("a", 1, "dt:type='int'") + column("a", 2, "dt:type='int'"), "")); // twice
    readError(rowset(column("a", 1, "dt:type='int' dt:maxLength='many'"), ""));
    // A row type nested inside the row type is a child record set, and is refused by name.
    const QString hierarchical =
        readError(rowset(column("a", 1, "dt:type='int'") + "<s:ElementType name='rsSales' rs:relation='0102'/>", ""));
    EXPECT_TRUE(hierarchical.contains(u"rsSales"_s)) << hierarchical.toStdString();
    // A little-endian mark and the start of a tag, then D800, the first half of a surrogate pair
    // whose second half never comes.
    readError(QByteArray("\xFF\xFE<\x00x\x00", 6) + QByteArray("\x00\xD8", 2)); // broken UTF-16
}

TEST(RowsetXmlBadInput, truncatedOrCorruptedFilesReadOrRaiseDataErrorNeverCrash)
{
    // Reading successfully and raising DataError both pass, since some damage leaves a readable
    // document. Another exception would escape and fail the test.
    auto attempt = [](const QByteArray &xml) {
        try {
            RowsetXml::read(xml);
        } catch (const DataError &) {
        }
    };
    for (const QString &name : {u"msxml-resaved.xml"_s, u"pending-changes.xml"_s, u"hidden-rowid.xml"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = ownRowset(name);
        ASSERT_FALSE(original.isEmpty());
        // Cuts every 37 bytes, starting with nothing at all, so the breaks fall inside tags,
        // names, values and references alike.
        for (qsizetype length = 0; length < original.size(); length += 37)
            attempt(original.left(length));
        // A fixed seed repeats the same damage in each run, so a failure can be reproduced. The
        // unsigned arithmetic wraps modulo 2^32, which is well defined.
        quint32 seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        // Mostly characters with a meaning in XML, plus a zero byte and E4, which opens a
        // three-byte UTF-8 sequence and so usually leaves it incomplete. The braces add no
        // terminator, so sizeof is the number of entries.
        const char bytes[] = {'<', '>', '\'', '"', '&', '=', ':', '\0', 'x', char(0xE4), ' '};
        for (int round = 0; round < 200; ++round) {
            // Each round starts from the intact file, so the damage is at most four bytes and does
            // not pile up.
            QByteArray xml = original;
            for (int flips = 0; flips < 4; ++flips)
                xml[qsizetype(next() % quint32(xml.size()))] = bytes[next() % sizeof bytes];
            attempt(xml);
        }
    }
}

// ---- writing ----------------------------------------------------------------------

namespace {

// The columns of the writer tests. Their order matters: everyTypeRecordset fills them by index,
// and the aliases the writer makes up contain the index.
QList<FieldDef> everyType()
{
    QList<FieldDef> fields;
    auto add = [&](const QString &name, FieldType type, int size = 0, int precision = 0, int scale = 0) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.size = size;
        f.precision = precision;
        f.scale = scale;
        fields.append(f);
    };
    add(u"l_id"_s, FieldType::Integer);
    add(u"l_big"_s, FieldType::BigInt);
    add(u"en_rate"_s, FieldType::Double);
    add(u"en_amount"_s, FieldType::Currency);
    add(u"en_price"_s, FieldType::Numeric, 0, 18, 4);
    add(u"vc_name"_s, FieldType::Text, 100);
    add(u"d_date"_s, FieldType::DateTime);
    add(u"l_flag"_s, FieldType::Boolean);
    // Contains a blank, so it is written under the alias c8, made from its index, with the real
    // name in rs:name.
    add(u"证券 名称"_s, FieldType::Text, 20); // not an XML name
    // Begins with a digit and needs an alias too. c9 is already the name of the next column, so
    // the writer has to move on to c9_.
    add(u"1st"_s, FieldType::Integer);        // not an XML name
    add(u"c9"_s, FieldType::Text);            // collides with the alias of column 9
    add(u"ROWID"_s, FieldType::Text, 18);
    fields[0].key = true;
    fields[11].hidden = true;
    fields[11].key = true;
    return fields;
}

// Four rows: upper values with all columns set, all Null, lower and negative values, and a last
// one with further extremes and gaps. Together they put values, empty text and Null into the round
// trip.
RecordsetPtr everyTypeRecordset()
{
    RecordsetBuilder b(everyType());
    b.addRow();
    b.setInt(0, std::numeric_limits<int>::max());
    b.setInt(1, 9007199254740993LL);
    b.setDouble(2, 0.1);
    b.setDouble(3, 895.556);
    b.setDouble(4, 1234567.8912);
    // Holds the characters that need escaping in an attribute, along with tab, line feed and
    // carriage return, which would be lost if written raw, and an emoji that takes two UTF-16
    // units.
    b.setText(5, u"青岚银行 & <Co> 'q' \"d\"\ttab\nline\r\\ 😀"_s);
    b.setDateTime(6, DateTime::fromParts(2001, 9, 1));
    b.setBool(7, true);
    b.setText(8, u"中文"_s);
    b.setInt(9, -1);
    b.setText(10, u"x"_s);
    b.setText(11, u"AAAR3sAAEAAAACXAAA"_s);
    b.addRow(); // every column Null
    b.addRow();
    b.setInt(0, std::numeric_limits<int>::min());
    b.setInt(1, std::numeric_limits<qint64>::min());
    b.setDouble(2, 1e-7);
    b.setDouble(3, -922337203685.4775);
    b.setDouble(4, -0.0001);
    // A null QString set as text is stored as an empty text, not as Null; the writer test expects
    // vc_name='' for this row.
    b.setText(5, QString());
    // A date before 1900 with milliseconds, so both the sign of the serial day and its fraction
    // are put to the test.
    b.setDateTime(6, DateTime::fromParts(1850, 5, 6, 6, 30, 15, 250));
    b.setBool(7, false);
    b.addRow();
    b.setInt(1, std::numeric_limits<qint64>::max());
    b.setDouble(2, 1.7976931348623157e308);
    b.setDouble(3, 0.0001);
    b.setDateTime(6, DateTime::fromParts(9999, 12, 31, 23, 59, 59));
    return b.build();
}

// Compares field definitions as well as values, so a lost size, scale or hidden flag also counts
// as a difference. Rows are read by view position; both sets are expected to be unfiltered and
// unsorted.
void expectSameRecordsets(const RecordsetPtr &expected, const RecordsetPtr &actual)
{
    // The two count checks come before the loops that index by them. On failure they return from
    // this helper, not from the calling test.
    ASSERT_EQ(actual->fieldCount(), expected->fieldCount());
    for (int c = 0; c < expected->fieldCount(); ++c)
        EXPECT_EQ(actual->field(c), expected->field(c)) << c << " " << expected->field(c).name.toStdString();
    ASSERT_EQ(actual->recordCount(), expected->recordCount());
    for (qsizetype i = 0; i < expected->recordCount(); ++i) {
        for (int c = 0; c < expected->fieldCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(i).arg(expected->field(c).name).toStdString());
            const QVariant e = expected->valueAt(expected->rowAt(i), c);
            const QVariant a = actual->valueAt(actual->rowAt(i), c);
            // Checked on its own so that a Null and an empty or zero value are reported as
            // different whatever the value comparison makes of them.
            EXPECT_EQ(a.isNull(), e.isNull());
            if (expected->field(c).type == FieldType::DateTime)
                EXPECT_EQ(a.value<DateTime>().days(), e.value<DateTime>().days());
            else
                EXPECT_EQ(a, e) << a.toString().toStdString() << " vs " << e.toString().toStdString();
        }
    }
}

} // namespace

TEST(RowsetXmlWrite, roundTripsEveryFieldTypeNullChineseRealNamesAndHiddenColumns)
{
    const RecordsetPtr original = everyTypeRecordset();
    const QByteArray xml = RowsetXml::write(*original);
    expectSameRecordsets(original, RowsetXml::read(xml));
    // And through the QString overload.
    expectSameRecordsets(original, RowsetXml::read(QString::fromUtf8(xml)));
}

TEST(RowsetXmlWrite, writesAdoLikeSchemaAndValues)
{
    const QByteArray xml = RowsetXml::write(*everyTypeRecordset());
    // The expected parts contain Chinese text, so both sides are decoded from UTF-8 before the
    // search.
    const QString text = QString::fromUtf8(xml);
    EXPECT_FALSE(xml.startsWith("<?xml")) << "ADO writes no declaration";
    EXPECT_TRUE(xml.startsWith("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"));
    // Fragments of the output, which may stand anywhere in it. The row of Nulls is written without
    // attributes, while an empty text gives vc_name=''. Doubles use the shortest digits that read
    // back the same, as in 1e-07. A time has milliseconds only when they are not zero. The made-up
    // names c8 and c9_ are used in the rows too.
    const char *expectedParts[] = {
        "<s:AttributeType name='l_id' rs:number='1' rs:keycolumn='true'>",
        "<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>",
        "<s:datatype dt:type='i8' dt:maxLength='8'",
        "<s:datatype dt:type='float' dt:maxLength='8'",
        "<s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8'",
        "<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='4' rs:precision='18'",
        "<s:datatype dt:type='string' dt:maxLength='100'/>",
        "<s:datatype dt:type='dateTime'",
        "<s:datatype dt:type='boolean'",
        "<s:AttributeType name='c8' rs:name='证券 名称' rs:number='9'>",
        "<s:AttributeType name='c9_' rs:name='1st' rs:number='10'>",
        "<s:AttributeType name='c9' rs:number='11'>",
        "<s:AttributeType name='ROWID' rs:number='12' rs:keycolumn='true' rs:hidden='true'>",
        "<s:extends type='rs:rowbase'/>",
        "<z:row l_id='2147483647' l_big='9007199254740993' en_rate='0.1' en_amount='895.556'"
        " en_price='1234567.8912' vc_name='青岚银行 &#x26; &lt;Co&gt; &#x27;q&#x27; "
        "&#x22;d&#x22;&#x9;tab&#xA;line&#xD;\\ 😀'"
        " d_date='2001-09-01T00:00:00' l_flag='True' c8='中文' c9_='-1' c9='x' ROWID='AAAR3sAAEAAAACXAAA'/>",
        "\t<z:row/>\n",
        " en_rate='1e-07' en_amount='-922337203685.4775' en_price='-0.0001' vc_name='' d_date='1850-05-06T06:30:15.250'"
        " l_flag='False'/>",
        "en_rate='1.7976931348623157e+308' en_amount='0.0001' d_date='9999-12-31T23:59:59'/>",
        "</rs:data>\n</xml>\n",
    };
    for (const char *part : expectedParts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n----\n" << xml.toStdString();
}

TEST(RowsetXmlWrite, writesExactlyThisForASmallRecordset)
{
    FieldDef id;
    id.name = u"id"_s;
    id.type = FieldType::Integer;
    FieldDef name;
    name.name = u"name"_s;
    name.type = FieldType::Text;
    name.size = 10;
    RecordsetBuilder b({id, name});
    b.addRow();
    b.setInt(0, 1);
    b.setText(1, u"a'b"_s);
    b.addRow();
    b.setInt(0, 2);
    // Whitespace, attribute order and line ends are all fixed here, so a change of layout in the
    // writer shows up in this test. Values stand between single quotes, hence the &#x27; for the
    // apostrophe, and the second row leaves out its Null name.
    const QByteArray expected =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
        "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
        "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
        "\txmlns:z='#RowsetSchema'>\n"
        "<s:Schema id='RowsetSchema'>\n"
        "\t<s:ElementType name='row' content='eltOnly'>\n"
        "\t\t<s:AttributeType name='id' rs:number='1'>\n"
        "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\n"
        "\t\t</s:AttributeType>\n"
        "\t\t<s:AttributeType name='name' rs:number='2'>\n"
        "\t\t\t<s:datatype dt:type='string' dt:maxLength='10'/>\n"
        "\t\t</s:AttributeType>\n"
        "\t\t<s:extends type='rs:rowbase'/>\n"
        "\t</s:ElementType>\n"
        "</s:Schema>\n"
        "<rs:data>\n"
        "\t<z:row id='1' name='a&#x27;b'/>\n"
        "\t<z:row id='2'/>\n"
        "</rs:data>\n"
        "</xml>\n";
    // Compared as std::string so that a failure prints both documents as readable text.
    EXPECT_EQ(RowsetXml::write(*b.build()).toStdString(), expected.toStdString());
}

TEST(RowsetXmlWrite, writesEveryRowInNaturalOrderWhateverFilterAndSort)
{
    FieldDef n;
    n.name = u"n"_s;
    n.type = FieldType::Integer;
    RecordsetBuilder b({n});
    for (int i : {3, 1, 2}) {
        b.addRow();
        b.setInt(0, i);
    }
    const RecordsetPtr rs = b.build();
    // The view would now show the single row 1. The writer must pass over filter, sort and cursor
    // and give all rows in the order they were added: 3, 1, 2.
    rs->setSort(u"n DESC"_s);
    rs->setFilter(u"n=1"_s);
    const RecordsetPtr back = RowsetXml::read(RowsetXml::write(*rs));
    ASSERT_EQ(back->recordCount(), 3);
    EXPECT_EQ(at(back, 0, u"n").toInt(), 3);
    EXPECT_EQ(at(back, 1, u"n").toInt(), 1);
    EXPECT_EQ(at(back, 2, u"n").toInt(), 2);
}

TEST_F(RowsetXmlRealFiles, roundTripThroughTheWriter)
{
    // The expected side is what the reader made of the real file, so this shows that writing loses
    // nothing the reader had taken in, not that the first read was right.
    for (const char16_t *name : {u"vb6-soap-debtors-jet-currency.xml", u"refworks-export-sqlserver.xml",
                                 u"oracle-hidden-rowid-c-alias.schema.xml"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        const RecordsetPtr original = RowsetXml::read(sharedFile(QString::fromUtf16(name)));
        expectSameRecordsets(original, RowsetXml::read(RowsetXml::write(*original)));
    }
}

TEST(RowsetXmlWrite, writesAnEmptyRecordset)
{
    FieldDef f;
    f.name = u"a"_s;
    // A set without rows still has to carry its schema through the file: the field returns and the
    // record count is 0.
    const RecordsetPtr back = RowsetXml::read(RowsetXml::write(*Recordset::empty({f})));
    EXPECT_EQ(back->fieldCount(), 1);
    EXPECT_EQ(back->recordCount(), 0);
}
