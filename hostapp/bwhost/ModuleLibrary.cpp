/*
 * Opens a plug-in with dlopen, finds its entry function and calls it to make screens. load() has
 * to succeed before createScreen() can give one, and both leave the reason for a failure in the
 * same error text.
 */
#include "ModuleLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

const char kEntryName[] = "UnderwriteTradeForm";

QString lastDlError()
{
    const char *reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QString();
}

} // namespace

bool ModuleLibrary::load(const QString &path)
{
    // m_entry is set only at the end of a successful load, so a failed path does not match here
    // and is tried again.
    if (m_entry && path == m_path)
        return true;
    m_path = path;
    m_entry = nullptr;
    m_error.clear();
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        m_error = u"找不到模块 %1（%2）"_s.arg(name, QFileInfo(path).absoluteFilePath());
        return false;
    }
    // Clears an error left by earlier calls, so that lastDlError() reports the dlopen below. The
    // same is done before dlsym.
    dlerror();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = u"无法加载模块 %1：%2"_s.arg(name, lastDlError());
        return false;
    }
    dlerror();
    void *symbol = dlsym(m_handle, kEntryName);
    if (!symbol) {
        const QString reason = lastDlError();
        m_error = u"模块 %1 中没有入口函数 %2"_s.arg(name, QLatin1StringView(kEntryName));
        if (!reason.isEmpty())
            m_error += u"：%1"_s.arg(reason);
        return false;
    }
    m_entry = reinterpret_cast<EntryFunction>(symbol);
    return true;
}

QWidget *ModuleLibrary::createScreen()
{
    if (!m_entry) {
        if (m_error.isEmpty())
            m_error = u"模块尚未加载"_s;
        return nullptr;
    }
    m_error.clear();
    int32_t out = 0;
    QWidget *screen = nullptr;
    // The entry lets the framework's errors through; they stop this screen only.
    try {
        // The entry is called afresh each time, and no screen is kept here.
        screen = m_entry(u"", 0, &out);
    } catch (const std::exception &e) {
        m_error = u"打开窗口时出错：%1"_s.arg(QString::fromUtf8(e.what()));
        return nullptr;
    } catch (...) {
        m_error = u"打开窗口时出错：未知的异常"_s;
        return nullptr;
    }
    if (!screen)
        m_error = u"模块 %1 没有返回窗口"_s.arg(QFileInfo(m_path).fileName());
    return screen;
}
