/*
 * Loads the built plug-in at run time and uses it through the one function it looks up by name.
 * The fixture opens the library before each test and closes it afterwards, so a test has to
 * destroy the forms it got before it ends, while their code is still loaded. The forms are handled
 * as plain widgets and data sets. A last test without the fixture reads the symbol table of the
 * same file with nm.
 */
#include "UnderwriteFormFixture.h"

#include "DataSet.h"
#include "GatewayScript.h"
#include "HostMessageEvent.h"

#include <QCoreApplication>
#include <QWidget>
#include <QDir>
#include <QPointer>
#include <QProcess>

#include <dlfcn.h>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

using EntryFunction = QWidget *(*)(const char16_t *, int32_t, int32_t *);

QString pluginPath()
{
    // Relative to the test program, so the current directory does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"ziVoduzuzazaDarad.so"_s);
}

} // namespace

class PluginEntry : public UnderwriteFormFixture
{
protected:
    void SetUp() override
    {
        UnderwriteFormFixture::SetUp();
        // RTLD_NOW resolves the functions at once, so a missing one fails here and not in the
        // middle of a test.
        m_handle = dlopen(pluginPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        // dlsym knows no types: EntryFunction has to match the signature in the plug-in by hand.
        m_entry = reinterpret_cast<EntryFunction>(dlsym(m_handle, "UnderwriteTradeForm"));
        ASSERT_NE(m_entry, nullptr);
    }
    void TearDown() override
    {
        // The forms go before the plug-in's code does.
        if (m_handle)
            dlclose(m_handle);
        UnderwriteFormFixture::TearDown();
    }

    // Stays null if loading failed. GoogleTest runs TearDown even then, which is why it asks
    // first.
    void *m_handle = nullptr;
    EntryFunction m_entry = nullptr;
};

TEST_F(PluginEntry, givesAnIndependentFormOnEachCall)
{
    // Starts away from 0, as does the -1 below, so a 0 afterwards shows that the call wrote it.
    int32_t out = 12345;
    QWidget *first = m_entry(u"任意文本", 77, &out);
    EXPECT_EQ(out, 0);
    out = -1;
    QWidget *second = m_entry(nullptr, 0, &out);
    EXPECT_EQ(out, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->parent(), nullptr);

    // The plug-in holds its own copy of the form's code, so the test reaches the forms
    // through the shared framework types only.
    auto *a = first->findChild<DataSet *>();
    auto *b = second->findChild<DataSet *>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_TRUE(a->active());
    const qsizetype rows = b->recordCount();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(a->recordCount(), rows);
    delete first;
    // The other form still answers the host.
    GatewayScript script;
    // Sent after the first form is deleted: one list call and an unchanged row count show that the
    // second form shared nothing that went with it.
    HostMessageEvent select(HostMessageEvent::BookChanged, 9999, 0);
    QCoreApplication::sendEvent(second, &select);
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s).size(), 1);
    EXPECT_EQ(b->recordCount(), rows);
    delete second;
}

TEST_F(PluginEntry, acceptsANullOutPointer)
{
    QWidget *form = m_entry(u"", -5, nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"承分销业务"_s);
    delete form;
}

TEST_F(PluginEntry, formsLeaveWithTheApplication)
{
    QPointer<QWidget> form = m_entry(u"", 0, nullptr);
    ASSERT_FALSE(form.isNull());
    // Announces the end without ending the test program. No event loop runs here, so deletions
    // that were put off have to be carried out by the next call.
    emit QCoreApplication::instance()->aboutToQuit({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(PluginExports, exportsOnlyTheEntryFunction)
{
    QProcess nm;
    // Global symbols only: a sanitized build keeps a few local ones in the dynamic table,
    // which no one can look up.
    nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, u"--extern-only"_s, pluginPath()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList symbols;
    // The name is the last field of an nm line, behind address and type.
    for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        symbols << line.section(u' ', -1);
    EXPECT_EQ(symbols, QStringList{u"UnderwriteTradeForm"_s});
}
