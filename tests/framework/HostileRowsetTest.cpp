// Rowset documents made to hurt the reader: each is refused with a clear text (or read,
// where it is a valid rowset) within seconds and within the read's memory bound. The
// documents are made here, not stored.

#include "DataTestSupport.h"

#include "DataError.h"
#include "RowsetXml.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The text leaves xml, Schema and ElementType open, and document() closes them. It has to begin
// with "<xml", because one case inserts extra declarations at offset 4, just behind the tag name.
const char kHead[] = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                     " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                     " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                     "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>";

// With duplicateOf set, the last column takes an earlier name but keeps its own number:
// columns(100000, 0) ends with a second c0 at rs:number 100000. A count of 0 gives an empty array.
QByteArray columns(int count, int duplicateOf = -1)
{
    QByteArray out;
    out.reserve(count * 100);
    for (int i = 0; i < count; ++i) {
        const int name = (i == count - 1 && duplicateOf >= 0) ? duplicateOf : i;
        out += "<s:AttributeType name='c" + QByteArray::number(name) + "' rs:number='" + QByteArray::number(i + 1)
               + "' rs:nullable='true'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>";
    }
    return out;
}

QByteArray document(const QByteArray &columnDeclarations, const QByteArray &rows)
{
    return kHead + columnDeclarations + "</s:ElementType></s:Schema><rs:data>" + rows + "</rs:data></xml>";
}

QByteArray repeated(const QByteArray &piece, int count)
{
    QByteArray out;
    // The reserved size is exact, so even a million pieces are appended without regrowing the
    // array.
    out.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The document is held as a function that the test body calls, so registering the cases builds
// none of these large texts, and each one lives only as long as its own test.
struct HostileCase
{
    std::string name;
    std::function<QByteArray()> make;
    // An empty {} in the case table keeps the defaults of ReadLimits.
    RowsetXml::ReadLimits limits;
    QString expected; // a part of the refusal; empty: the document reads
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. A failing case is then printed by its name.
void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<HostileCase> &info)
{
    return info.param.name;
}

RowsetXml::ReadLimits smallMemory()
{
    RowsetXml::ReadLimits limits;
    // 24 << 20 is 25165824 bytes, which the expected refusals spell as 24 MB.
    limits.maxMemoryBytes = qsizetype(24) << 20;
    return limits;
}

class HostileRowset : public ::testing::TestWithParam<HostileCase>
{};

} // namespace

TEST_P(HostileRowset, isReadOrRefusedClearlyWithinSeconds)
{
    const HostileCase &c = GetParam();
    // The document is built before the timer starts, so only the read is measured.
    const QByteArray xml = c.make();
    QElapsedTimer timer;
    timer.start();
    // Stays empty unless the read throws a DataError; an exception of another type is not caught
    // here and fails the test.
    QString message;
    RecordsetPtr rs;
    try {
        rs = RowsetXml::read(xml, c.limits);
    } catch (const DataError &e) {
        message = e.message();
    }
    const qint64 elapsed = timer.elapsed();
    // Generous for the sanitizers; a quadratic step takes minutes here.
    EXPECT_LT(elapsed, 20000) << "ms for " << xml.size() << " bytes";
    if (c.expected.isEmpty()) {
        // Comparing the text instead of testing a flag makes a wrongly refused document show its
        // refusal in the failure output.
        EXPECT_EQ(message, QString());
        EXPECT_NE(rs, nullptr);
    } else {
        EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
        // The limit is in UTF-16 units. It catches a refusal that quotes a megabyte-long value or
        // type name in full.
        EXPECT_LT(message.size(), 120) << message.toStdString();
    }
}

// Small input can ask for much: 20000 rows of "<z:row/>" are only 160000 bytes, yet with 100000
// columns they stand for two billion cells. The first case sets just the first and last column,
// leaving those between absent in its ten rows.
INSTANTIATE_TEST_SUITE_P(
    Generated, HostileRowset,
    ::testing::Values(
        HostileCase{"hundredThousandColumns",
                    [] { return document(columns(100000), repeated("<z:row c0='1' c99999='2'/>", 10)); },
                    {},
                    QString()},
        HostileCase{"hundredThousandColumnsTheLastTwice",
                    [] { return document(columns(100000, 0), QByteArray()); },
                    {},
                    u"列名“c0”重复"_s},
        HostileCase{"manyColumnsTimesManyEmptyRows",
                    [] { return document(columns(100000), repeated("<z:row/>", 20000)); },
                    {},
                    u"记录集过大：20000 条记录 × 100000 个字段"_s},
        HostileCase{"millionNestedElements",
                    [] { return document(columns(1), repeated("<a>", 1000000) + repeated("</a>", 1000000)); },
                    {},
                    u"嵌套超过 64 层"_s},
        HostileCase{
            "nestingNeverClosed", [] { return document(columns(1), repeated("<a>", 1000000)); }, {}, u"格式错误"_s},
        HostileCase{"manyDeclarationsAndColumns",
                    [] {
                        QByteArray declarations;
                        for (int i = 0; i < 50000; ++i)
                            declarations +=
                                " xmlns:p" + QByteArray::number(i) + "='urn:p" + QByteArray::number(i) + "'";
                        QByteArray xml = document(columns(50000), "<z:row c0='1'/>");
                        // Offset 4 lies between "<xml" and its first attribute. Each declaration
                        // starts with a blank, so the tag stays well formed and goes on as "<xml
                        // xmlns:p0='urn:p0' ...".
                        xml.insert(4, declarations);
                        return xml;
                    },
                    {},
                    QString()},
        HostileCase{"treeBeyondTheMemoryBound",
                    [] { return document(columns(1), "<z:row " + repeated(" a=''", 3000000) + "/>"); }, smallMemory(),
                    u"记录集过大：解析所需的内存超出上限（24 MB）"_s},
        HostileCase{"textBeyondTheMemoryBound",
                    [] {
                        // columns(0) adds nothing, so t is the sole column, and it has no
                        // datatype. Twelve values of 1 MiB make about 12 MiB of input, half the
                        // bound, but the same characters take 24 MiB as UTF-16. The expected text
                        // speaks of reading, where the case before speaks of parsing.
                        return document(columns(0) + "<s:AttributeType name='t'/>",
                                        repeated("<z:row t='" + QByteArray(1 << 20, 'x') + "'/>", 12));
                    },
                    smallMemory(), u"记录集过大：读取所需的内存超出上限（24 MB）"_s},
        HostileCase{"documentBeyondItsBound", [] { return document(columns(1), repeated("<z:row c0='1'/>", 100000)); },
                    [] {
                        RowsetXml::ReadLimits limits;
                        // The rows alone are 100000 times 15 bytes, 1500000 in total, which is
                        // beyond this bound of 1048576.
                        limits.maxDocumentBytes = 1 << 20;
                        return limits;
                    }(),
                    u"记录集 XML 过大"_s},
        HostileCase{
            "megabyteOfBadNumber",
            [] { return document(columns(1), "<z:row c0='" + QByteArray(1 << 20, '9') + "x'/>"); },
            {},
            u"第 1 条记录字段“c0”的值“99999999999999999999999999999999999999999999999999…”不是有效的32 位整数"_s},
        HostileCase{"megabyteTypeName",
                    [] {
                        // The expected part is short because the type name is a megabyte long; the
                        // length check in the test covers the rest of the message.
                        return document("<s:AttributeType name='a'><s:datatype dt:type='" + QByteArray(1 << 20, 'q')
                                            + "'/></s:AttributeType>",
                                        QByteArray());
                    },
                    {},
                    u"不受支持"_s}),
    caseName);
