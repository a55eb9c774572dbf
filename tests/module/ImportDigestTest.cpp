// The digest an import batch keeps: the request's SHA-256 without the file name.
#include "ImportDigest.h"

#include "CaseName.h"

#include <QCryptographicHash>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reference value for the tests: hashes the UTF-8 bytes and returns them as hexadecimal digits.
QByteArray sha256Of(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// A request of `length` characters with a character outside the BMP (a pair of
// surrogates) starting at `pairAt`.
QString requestWithPairAt(qsizetype length, qsizetype pairAt)
{
    const QString head = u"<Param ztbh=\"1\" file=\"a.xlsx\" ><Item memo=\""_s;
    const QString tail = u"\"/></Param>"_s;
    // The filler takes what head and tail leave, so the request is exactly as long as asked. With
    // 43 and 11 characters around it, a length of 200000 leaves 199946.
    QString memo(length - head.size() - tail.size(), u'备');
    // The position counts from the start of the request, so it has to lie at or beyond the head's
    // 43 characters. Two code units replace two, which keeps the length.
    memo.replace(pairAt - head.size(), 2, u"😀"_s);
    return head + memo + tail;
}

struct DigestCase
{
    const char *name;
    QString request;
    QString digested; // the text whose SHA-256 the digest is
};

class ImportDigestOf : public ::testing::TestWithParam<DigestCase>
{};

TEST_P(ImportDigestOf, isTheSha256OfTheTextWithoutTheFileName)
{
    EXPECT_EQ(ImportContentDigest(GetParam().request), sha256Of(GetParam().digested));
}

// The memo contains the word file= as escaped text inside a value, which must survive in the
// digested text.
const QString kItem = uR"(<Item date="20240301" memo="a &quot;file=&quot;"/>)"_s;

// Only a file attribute of the opening Param element is dropped, together with the white space
// before it. In FileFirstInSingleQuotes the line break and blank go while the tab before ztbh
// stays. The long requests place the pair at 65534, 65535 and 65536, that is just before, across
// and just after index 65536. Converting the halves of a pair separately would give other bytes
// and so another digest.
INSTANTIATE_TEST_SUITE_P(
    ImportDigest, ImportDigestOf,
    ::testing::Values(
        DigestCase{"WithoutAFile", u"<Param ztbh=\"1001\" >"_s + kItem + u"</Param>"_s,
                   u"<Param ztbh=\"1001\" >"_s + kItem + u"</Param>"_s},
        DigestCase{"FileAfterTheBook", u"<Param ztbh=\"1001\" file=\"承销 1月.xlsx\" >"_s + kItem + u"</Param>"_s,
                   u"<Param ztbh=\"1001\" >"_s + kItem + u"</Param>"_s},
        DigestCase{"FileFirstInSingleQuotes", u"<Param\n file = 'a\"b.xls'\tztbh=\"1001\">"_s + kItem + u"</Param>"_s,
                   u"<Param\tztbh=\"1001\">"_s + kItem + u"</Param>"_s},
        DigestCase{"AfterADeclaration", u"<?xml version=\"1.0\"?> <Param ztbh=\"1\" file=\"x\"/>"_s,
                   u"<?xml version=\"1.0\"?> <Param ztbh=\"1\"/>"_s},
        DigestCase{"AnItemsFileStays", u"<Param ztbh=\"1\"><Item file=\"x\"/></Param>"_s,
                   u"<Param ztbh=\"1\"><Item file=\"x\"/></Param>"_s},
        DigestCase{"ALongerNameIsNoFile", u"<Param files=\"x\" ztbh=\"1\"/>"_s, u"<Param files=\"x\" ztbh=\"1\"/>"_s},
        DigestCase{"NotAnElement", u"file=\"x\""_s, u"file=\"x\""_s}, DigestCase{"Empty", QString(), QString()},
        // Texts longer than a part of the conversion, a pair on either side of a part's
        // end and across it.
        DigestCase{"PairBeforeAPartsEnd", requestWithPairAt(200000, 65534),
                   requestWithPairAt(200000, 65534).remove(u" file=\"a.xlsx\""_s)},
        DigestCase{"PairAcrossAPartsEnd", requestWithPairAt(200000, 65535),
                   requestWithPairAt(200000, 65535).remove(u" file=\"a.xlsx\""_s)},
        DigestCase{"PairAfterAPartsEnd", requestWithPairAt(200000, 65536),
                   requestWithPairAt(200000, 65536).remove(u" file=\"a.xlsx\""_s)}),
    caseName);

TEST(ImportDigest, theSameRowsUnderAnotherNameGiveTheSameDigestAndAnotherBookAnother)
{
    // Varies only the book and the file name, so any difference between two digests comes from one
    // of these.
    const auto request = [](const QString &book, const QString &file) {
        return QString(u"<Param ztbh=\""_s + book + u"\" file=\""_s + file + u"\" >"_s + kItem + u"</Param>"_s);
    };
    EXPECT_EQ(ImportContentDigest(request(u"1001"_s, u"a.xlsx"_s)),
              ImportContentDigest(request(u"1001"_s, u"b.xls"_s)));
    EXPECT_NE(ImportContentDigest(request(u"1001"_s, u"a.xlsx"_s)),
              ImportContentDigest(request(u"1002"_s, u"a.xlsx"_s)));
    // SHA-256 has 32 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(ImportContentDigest(u"<Param/>"_s).size(), 64);
}

} // namespace
