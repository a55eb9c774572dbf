/*
 * Runs the dictionary lookup and the counterparty picker against the real host library and a
 * gateway database, answering the picker's dialog from a callback.
 */
#include "bwPubUtils.h"

#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "GatewayDatabase.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The lookups over the real bwCommon.so beside the test and the services.
TEST(RealHostLibrary, dictionariesAndThePickerMeetTheModule)
{
    GatewayDatabase database;
    ASSERT_TRUE(database.isOpen()) << database.error().toStdString();
    ASSERT_TRUE(database.exec({u"INSERT INTO counterparties VALUES ('100001', '星河证券', 1, 't', 't', 't', 't')"_s,
                               u"INSERT INTO counterparties VALUES ('100002', '青岚银行', 1, 't', 't', 't', 't')"_s}));
    MsgBoxRecorder messages;

    QStringList keys;
    QStringList labels;
    // The count covers the three accounts only; the <全部> entry with key 0, asked for by the last
    // argument, is put in front without being counted. The next call reuses both lists and must
    // replace them.
    EXPECT_EQ(LoadDictionary(u"用户账套"_s, &keys, &labels, QVariant(), true), 3);
    EXPECT_EQ(keys, (QStringList{u"0"_s, u"1001"_s, u"1002"_s, u"1003"_s}));
    EXPECT_EQ(labels, (QStringList{u"<全部>"_s, u"1001_成长基金"_s, u"1002_债券基金"_s, u"1003_资管计划"_s}));
    EXPECT_EQ(LoadDictionary(u"交易市场"_s, &keys, &labels), 4);
    EXPECT_EQ(labels, (QStringList{u"上海"_s, u"深圳"_s, u"国内银行间"_s, u"北交所"_s}));

    QString title;
    ScopedModalRun run([&](QDialog &dialog) {
        title = dialog.windowTitle();
        dialog.show();
        dialog.findChild<QPushButton *>(u"btnOK"_s)->click();
        return dialog.result();
    });
    // The number goes in as the second counterparty and the name starts empty, so getting 青岚银行
    // back shows that OK took that row and not the first.
    QString number = u"100002"_s;
    QString name;
    EXPECT_TRUE(SelectCounterparty(number, name, u"1"_s, true, QString()));
    EXPECT_EQ(title, u"选择交易对手"_s);
    EXPECT_EQ(number, u"100002"_s);
    EXPECT_EQ(name, u"青岚银行"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}
