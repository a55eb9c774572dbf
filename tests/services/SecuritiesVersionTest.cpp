// The count of changes of the securities that the screens compare before they use the
// securities they loaded: every change counts, whoever makes it, and nothing else does.

#include "ServiceFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using SecuritiesVersion = BackendFixture;

qint64 versionOf(const Answer &answer)
{
    EXPECT_EQ(answer.error, QString());
    EXPECT_EQ(answer.count(), 1);
    return answer.value(0, "l_version").toLongLong();
}

} // namespace

TEST_P(SecuritiesVersion, countsEveryChangeOfTheSecuritiesAndNothingElse)
{
    const auto version = [this] { return versionOf(call(u"Stock_Version"_s, u"<Param/>"_s, u"reader"_s)); };
    const qint64 start = version();
    EXPECT_EQ(version(), start);

    // Entries and counterparties are not securities.
    addEntry(uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="x" fy="0" sl="0" je="1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s);
    EXPECT_EQ(version(), start);

    exec({u"INSERT INTO securities (l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_zqlb, vc_isin, vc_creator, d_created, "
          "vc_changer, d_changed) VALUES (77, '600777', '新股', 1, 1, '600777', 'x', '2024-01-01 00:00:00', 'x', "
          "'2024-01-01 00:00:00')"_s});
    const qint64 added = version();
    EXPECT_GT(added, start);
    exec({u"UPDATE securities SET vc_zqmc = '新股更名' WHERE l_zqnm = 77"_s});
    const qint64 renamed = version();
    EXPECT_GT(renamed, added);
    exec({u"DELETE FROM securities WHERE l_zqnm = 77"_s});
    EXPECT_GT(version(), renamed);
}

INSTANTIATE_ON_BOTH_BACKENDS(SecuritiesVersion);
