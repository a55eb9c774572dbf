/*
 * Checks the window that explains the import format: its fixed read-only text, the two ways of
 * closing it and its fresh state at each showing. The first tests work on the form directly, while
 * the last goes through ShowUnderwriteImportMemo() and lets a scripted modal run take the user's
 * place.
 */
#include "bwExecModal.h"
#include "bwUnderwriteImportMemo.h"

#include "ui_bwUnderwriteImportMemo.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text split at its line breaks. Two long descriptions are broken in the text itself and so
// take two entries each, and the trailing blanks count in the comparison.
QStringList expectedLines()
{
    return {
        u"一、维护说明"_s,
        u"   1、要求数据放在第一个Sheet页。"_s,
        QString(),
        u"二、导入文件接口"_s,
        u"   第一行为标题，数据从第二行开始             "_s,
        u"      第01列 -----发生日期，格式为2014-03-03"_s,
        u"      第02列 -----到账日期，格式为2014-03-03"_s,
        u"      第03列 -----证券代码"_s,
        u"      第04列 -----证券名称"_s,
        u"      第05列 -----市场，内容为上海、深圳、国内银行间、北交所四个市场"_s,
        u"      第06列 -----承销，内容为主承销商、副主承销商、分销商"_s,
        u"      第07列 -----类型，内容为承销缴款、分销卖出、承销手续费到账、分销手续费支付、确认承销收益、承"_s,
        u"销手续费收款挂账、分销手续费付款挂账和承销转入"_s,
        u"      第08列 -----途径，内容为上交所、深交所和网下，默认为网下（北交所定向可转债目前只支持网下分"_s,
        u"销）"_s,
        u"      第09列 -----交收方式，内容为见券付款、见款付券、券款对付和纯券过户"_s,
        u"      第10列 -----金额（元），格式为数值"_s,
        u"      第11列 -----手续费（元），格式为数值"_s,
        u"      第12列 -----数量(张/股)，格式为数值"_s,
        u"      第13列 -----交易对手，内容为交易对手名称"_s,
        u"      第14列 -----本方账号"_s,
        u"      第15列 -----备注"_s,
    };
}

} // namespace

TEST(ImportMemo, showsTheFixedInstructionsReadOnly)
{
    TbwUnderwriteImportMemoForm form;
    EXPECT_EQ(form.windowTitle(), u"承分销业务导入接口说明"_s);
    EXPECT_EQ(form.ui()->lb_Caption->text(), u"承分销业务导入接口说明"_s);
    EXPECT_TRUE(form.ui()->lb_Caption->font().bold());
    EXPECT_EQ(form.ui()->lb_Content->text(), u"导入接口信息"_s);
    EXPECT_EQ(form.ui()->btnClose->text(), u"关闭"_s);
    EXPECT_EQ(form.ui()->RichEdit1->toPlainText().split(u'\n'), expectedLines());
    EXPECT_TRUE(form.ui()->RichEdit1->isReadOnly());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Typing changes nothing; selecting and copying works.
    form.show();
    // The form has to be shown first, so that the typed keys go to a visible editor that has the
    // focus.
    form.ui()->RichEdit1->setFocus();
    QTest::keyClicks(form.ui()->RichEdit1, u"abc"_s);
    EXPECT_EQ(form.ui()->RichEdit1->toPlainText().split(u'\n'), expectedLines());
    form.ui()->RichEdit1->selectAll();
    // Only the lengths are compared, because Qt puts a paragraph separator in selectedText() where
    // toPlainText() has a line feed.
    EXPECT_EQ(form.ui()->RichEdit1->textCursor().selectedText().size(), form.ui()->RichEdit1->toPlainText().size());
}

TEST(ImportMemo, closesOnEscapeAndOnTheCloseButton)
{
    // Way 0 presses Escape and way 1 clicks the button, each on a new form so that the first
    // closing cannot influence the second.
    for (int way = 0; way < 2; ++way) {
        TbwUnderwriteImportMemoForm form;
        form.show();
        QSignalSpy rejected(&form, &QDialog::rejected);
        if (way == 0)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.ui()->btnClose, Qt::LeftButton);
        // Both ways have to end as one rejection; a second signal would mean the form was closed
        // twice.
        EXPECT_EQ(rejected.count(), 1) << way;
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

TEST(ImportMemo, opensAFreshWindowEachTime)
{
    QList<QDialog *> shown;
    QList<QString> texts;
    // Called for each dialog as it becomes modal. The value it returns ends that dialog, so the
    // test does not wait for a user.
    ScopedModalRun run([&](QDialog &dialog) {
        shown << &dialog;
        auto *edit = dialog.findChild<QTextEdit *>(u"RichEdit1"_s);
        texts << edit->toPlainText();
        edit->selectAll(); // left behind on purpose: the next showing starts anew
        return int(QDialog::Rejected);
    });
    ShowUnderwriteImportMemo();
    ShowUnderwriteImportMemo();
    // Makes sure that two texts were collected before they are read by index.
    ASSERT_EQ(run.runs(), 2);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0].split(u'\n'), expectedLines());
}
