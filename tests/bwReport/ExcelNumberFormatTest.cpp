/*
 * Checks the translation of display format strings into sheet number formats, each case a pair of
 * input and the exact text expected back.
 */
#include "ExcelNumberFormat.h"
#include "CaseName.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FormatCase
{
    const char *name;
    QString display;
    QString sheet;
};

class ExcelNumberFormatTest : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(ExcelNumberFormatTest, showsNumbersAsTheDisplayFormatDoes)
{
    // Both sides become std::string so that a failure prints readable text.
    EXPECT_EQ(ExcelNumberFormat::fromDisplayFormat(GetParam().display).toStdString(), GetParam().sheet.toStdString());
}

// A comma among the integer digits asks for grouping, so #####,0.00 gives #,##0.00. Quoted text
// loses its quotes, with a backslash before ¥, 元 or a letter but none before / or -. An empty
// negative section becomes a minus and the first section if a third follows; trailing empty
// sections go.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExcelNumberFormatTest,
    ::testing::Values(FormatCase{"none", u""_s, u""_s}, FormatCase{"list_amount", u"#####,0.00"_s, u"#,##0.00"_s},
                      FormatCase{"editor_amount", u",0.00;-,0.00"_s, u"#,##0.00;-#,##0.00"_s},
                      FormatCase{"two_decimals", u"0.00"_s, u"0.00"_s}, FormatCase{"whole", u"0"_s, u"0"_s},
                      FormatCase{"optional_digits", u"0.##"_s, u"0.##"_s},
                      FormatCase{"leading_zeros", u"000"_s, u"000"_s},
                      FormatCase{"four_places_grouped", u"0,000.0"_s, u"0,000.0"_s},
                      FormatCase{"literal_text", u"\"¥\"#,##0.00\"元\""_s, u"\\¥#,##0.00\\元"_s},
                      FormatCase{"zero_section", u"#,##0.00;(#,##0.00);\"零\""_s, u"#,##0.00;(#,##0.00);\\零"_s},
                      FormatCase{"empty_negative_keeps_the_sign", u"0.00;;\"-\""_s, u"0.00;-0.00;-"_s},
                      FormatCase{"empty_sections_dropped", u"0.00;;"_s, u"0.00"_s},
                      FormatCase{"text_only", u"\"n/a\""_s, u"\\n/\\a"_s}),
    caseName);

} // namespace
