/*
 * Checks how strictly parameter text is read, first on ServiceParams alone, then through the
 * services. The table of texts pairs each input with its exact error, or with none. The fixture
 * tests then show that a refused text leaves the tables untouched, and that long values are
 * shortened by ServiceError::excerpt before they reach an error message.
 */
#include "ServiceError.h"
#include "ServiceParams.h"

#include "ServiceFixture.h"
#include "CaseName.h"

using namespace Qt::StringLiterals;

namespace {

// Parsing happens in the constructor, so building the object is the whole check; an empty result
// means the text was accepted.
QString errorOf(const QString &text)
{
    try {
        ServiceParams params(text);
    } catch (const ServiceError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// One parameter text and the outcome of reading it.
struct ParamText
{
    const char *name;
    QString text;
    QString error; // empty: accepted
};

class ParameterText : public ::testing::TestWithParam<ParamText>
{};

TEST_P(ParameterText, isOneParamElementWithNothingButWhiteSpaceOrADeclarationAround)
{
    EXPECT_EQ(errorOf(GetParam().text), GetParam().error);
}

// Positions in the errors count characters from 1. In UndefinedEntity the opening quote is the
// 13th, a the 14th and the & the 15th. ErrorPositionInCharacters has two Chinese letters before
// the fault: it is at 18 in characters, where UTF-8 bytes would give 22. A reference to a
// forbidden character is located at its &.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParameterText,
    ::testing::Values(
        ParamText{"Plain", u"<Param id=\"3\" />"_s, QString()},
        ParamText{"LowerCase", u"<param id=\"3\"/>"_s, QString()},
        ParamText{"WhiteSpaceAndDeclaration", u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n  <Param id=\"3\"/>\r\n"_s,
                  QString()},
        ParamText{"CharacterReferences", u"<Param memo=\"&#x4e2d;&#65;&#9;&amp;&lt;&gt;&quot;&apos;\"/>"_s, QString()},
        ParamText{"JunkBefore", u"junk<Param id=\"3\"/>"_s, u"参数的根元素Param前后只能有空白"_s},
        ParamText{"JunkAfter", u"<Param id=\"3\"/>junk"_s, u"参数的根元素Param前后只能有空白"_s},
        ParamText{"SecondRoot", u"<Param id=\"3\" /><Param id=\"4\" />"_s, u"参数只能有一个根元素Param"_s},
        ParamText{"CommentAround", u"<!-- x --><Param id=\"3\"/>"_s, u"参数的根元素Param前后只能有空白"_s},
        ParamText{"ProcessingInstructionAfter", u"<Param id=\"3\"/><?x y?>"_s, u"参数的根元素Param前后只能有空白"_s},
        ParamText{"DeclarationAfterTheElement", u"<Param id=\"3\"/><?xml version=\"1.0\"?>"_s,
                  u"参数中的XML声明只能写在开头"_s},
        ParamText{"NoElement", u"just text"_s, u"参数的根元素Param前后只能有空白"_s},
        ParamText{"RepeatedAttribute", u"<Param id=\"3\" id=\"4\"/>"_s, u"参数的元素“Param”中属性“id”重复"_s},
        ParamText{"DocumentType", u"<!DOCTYPE p [<!ENTITY c \"zz\">]><Param memo=\"&c;\"/>"_s,
                  u"参数中不能有文档类型声明"_s},
        ParamText{"UndefinedEntity", u"<Param memo=\"a&c;b\"/>"_s, u"参数中有未定义的实体“&c;”（第15个字符）"_s},
        ParamText{"BareAmpersand", u"<Param memo=\"a & b\"/>"_s, u"参数中的“&”应写作“&amp;”（第16个字符）"_s},
        ParamText{"NulReference", u"<Param memo=\"短&#0;截\"/>"_s, u"参数中有XML不允许的字符U+0000（第15个字符）"_s},
        ParamText{"ControlReference", u"<Param memo=\"&#x1B;\"/>"_s, u"参数中有XML不允许的字符U+001B（第14个字符）"_s},
        ParamText{"SurrogateReference", u"<Param memo=\"&#xD800;\"/>"_s,
                  u"参数中有XML不允许的字符U+D800（第14个字符）"_s},
        ParamText{"RawControlCharacter", u"<Param memo=\"a\u0001b\"/>"_s,
                  u"参数中有XML不允许的字符U+0001（第15个字符）"_s},
        ParamText{"RawNul", u"<Param memo=\"a"_s + QChar(0) + u"b\"/>"_s,
                  u"参数中有XML不允许的字符U+0000（第15个字符）"_s},
        ParamText{"NonCharacter", u"<Param memo=\"\uFFFE\"/>"_s, u"参数中有XML不允许的字符U+FFFE（第14个字符）"_s},
        ParamText{"UnpairedSurrogate", u"<Param memo=\""_s + QChar(0xD800) + u"\"/>"_s, u"参数不是有效的UTF-8文本"_s},
        ParamText{"ErrorPositionInCharacters", u"<Param memo=\"中文\" <"_s,
                  u"参数不是有效的XML文本（第18个字符附近有误）"_s},
        ParamText{"OtherRoot", u"<Item/>"_s, u"参数的根元素应为Param，而不是“Item”"_s}),
    caseName);

// Fifty characters pass unchanged and the 51st brings the ellipsis, which comes on top of the
// fifty.
TEST(ServiceErrorTest, anExcerptKeepsTheFirstFiftyCharactersWhole)
{
    EXPECT_EQ(ServiceError::excerpt(QStringView(u"短文本")), u"短文本"_s);
    const QString fifty(50, u'中');
    EXPECT_EQ(ServiceError::excerpt(QStringView(fifty)), fifty);
    const QString longer = fifty + u'x';
    EXPECT_EQ(ServiceError::excerpt(QStringView(longer)), fifty + u'…');
    // A character outside the basic plane is two UTF-16 units and stays whole.
    const QString wide = QString(49, u'a') + u"😀😀"_s;
    // 51 characters in 53 UTF-16 units. A cut after 50 units would leave half of the first emoji;
    // counting characters keeps it and drops the second.
    EXPECT_EQ(ServiceError::excerpt(QStringView(wide)), QString(49, u'a') + u"😀…"_s);
    const QByteArray utf8 = QString(300, u'中').toUtf8();
    // The UTF-8 overload counts characters too: 50 of the 300 are kept, which is 150 of 900 bytes.
    EXPECT_EQ(ServiceError::excerpt(std::string_view(utf8.constData(), size_t(utf8.size()))), fifty + u'…');
}

class ParameterTextOfServices : public ServiceFixture
{
protected:
    // Adds a plain valid entry and returns its id, for tests that need something to delete.
    qint64 entry()
    {
        return addEntry(
            uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s);
    }
};

TEST_F(ParameterTextOfServices, aSecondElementDeletesNothing)
{
    const qint64 first = entry();
    const qint64 second = entry();
    // Both ids exist, so a reader that took either element would delete a row; the count of 2
    // below shows that neither was used.
    const Answer a = call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" /><Param id=\"%2\" />"_s.arg(first).arg(second));
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.error, u"参数只能有一个根元素Param"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2);
    // The same with two ids in one element: neither the first nor the last wins.
    EXPECT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" id=\"%2\" />"_s.arg(first).arg(second)).error,
              u"参数的元素“Param”中属性“id”重复"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2);
}

TEST_F(ParameterTextOfServices, aNulInAValueStoresNothing)
{
    const Answer a = call(
        u"UnderwriteTrade_Add"_s,
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo="前&#0;后"/>)"_s);
    EXPECT_EQ(a.code, -1);
    // The & of the reference is the 137th character of the whole text. Refusing it while reading
    // keeps a memo cut short at the NUL out of the table.
    EXPECT_EQ(a.error, u"参数中有XML不允许的字符U+0000（第137个字符）"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
}

TEST_F(ParameterTextOfServices, anImportItemIsOneElementWithDistinctAttributes)
{
    const QString item =
        uR"(<Item date="20240305" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="5" fy="0" sl="0" jyds="-1" bfzh="" memo=""/>)"_s;
    // The first item is good and the second is not. The error gives the position and security code
    // of the bad one, and the good one is not kept either.
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" >"_s + item
                                                    + QString(item).replace(u"je=\"5\""_s, u"je=\"5\" je=\"6\""_s)
                                                    + u"</Param>"_s)
                  .error,
              u"第2条导入数据（证券代码600000）不正确：参数的元素“Item”中属性“je”重复，未导入任何数据"_s);
    // x is no attribute the other items use, yet repeating it is refused just the same.
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" >"_s + item
                                                    + QString(item).replace(u"/>"_s, u" x=\"1\" x=\"2\"/>"_s)
                                                    + u"</Param>"_s)
                  .error,
              u"第2条导入数据（证券代码600000）不正确：参数的元素“Item”中属性“x”重复，未导入任何数据"_s);
    EXPECT_EQ(
        call(u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" >"_s + item + u"多余"_s + item + u"</Param>"_s).error,
        u"导入数据的Item元素之间只能有空白，未导入任何数据"_s);
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 0);
    // Line breaks and indentation between items are allowed, and the code is the number of items
    // imported.
    const Answer spaced = call(u"UnderwriteTrade_Import"_s,
                               u"<Param ztbh=\"1001\" >\n  "_s + item + u"\n  "_s + item + u"\n</Param>\n"_s);
    EXPECT_EQ(spaced.error, QString());
    EXPECT_EQ(spaced.code, 2);
}

TEST_F(ParameterTextOfServices, errorTextsQuoteTheFirstFiftyCharactersOfAValue)
{
    // About a million characters, so an error that quoted the value whole would be as long.
    const QString huge(1 << 20, u'x');
    const QString start = QString(50, u'x') + u'…';
    EXPECT_EQ(call(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(huge)).error,
              u"参数“id”的值“%1”不是整数"_s.arg(start));
    EXPECT_EQ(call(u"Dictionary_Items"_s, u"<Param name=\"%1\"/>"_s.arg(huge)).error, u"字典“%1”不存在"_s.arg(start));
    EXPECT_EQ(
        call(
            u"UnderwriteTrade_Import"_s,
            uR"(<Param ztbh="1001"><Item date="20240305" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="5" fy="0" sl="0" jyds="%1" bfzh="" memo=""/></Param>)"_s
                .arg(huge))
            .error,
        u"第1条导入数据（证券代码600000）不正确：交易对手编号不能超过32个字符，未导入任何数据"_s);
    // The error on jyds above states the limit of 32 and does not quote the value; a bad date is
    // quoted, and therefore shortened.
    EXPECT_EQ(
        call(
            u"UnderwriteTrade_Import"_s,
            uR"(<Param ztbh="1001"><Item date="%1" zqnm="1" zqdm="600000" zqmc="x" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="5" fy="0" sl="0" jyds="-1" bfzh="" memo=""/></Param>)"_s
                .arg(huge))
            .error,
        u"第1条导入数据（证券代码600000）不正确：日期“%1”不正确，未导入任何数据"_s.arg(start));
    // The limit covers the whole service name: UnderwriteTrade_Nope has 20 characters, which
    // leaves room for 30 of the x.
    EXPECT_EQ(call(u"UnderwriteTrade_Nope"_s + huge, u"<Param/>"_s).error,
              u"业务服务“UnderwriteTrade_Nope%1”不存在"_s.arg(QString(30, u'x') + u'…'));
}
