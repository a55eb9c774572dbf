// A stand-in for the screen plug-in: its entry gives a small screen that notes every
// host message it receives, with the host's current book at that moment, and counts
// the runs of its list's 刷新 (acRefresh).

#include "CurrentAccountBook.h"
#include "HostMessageEvent.h"
#include "TAction.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariantList>
#include <QWidget>

#include <cstdint>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class TestScreen : public QWidget
{
public:
    TestScreen()
    {
        setWindowTitle(u"承分销业务"_s);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(u"测试窗口：承分销业务列表"_s, this));
        auto *refresh = new TAction(this);
        refresh->setObjectName(u"acRefresh"_s);
        refresh->OnExecute = [this](QObject *) { setProperty("refreshes", property("refreshes").toInt() + 1); };
        resize(962, 566);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == HostMessageEvent::Type) {
            const auto *m = static_cast<HostMessageEvent *>(e);
            QVariantList received = property("hostMessages").toList();
            received.append(QVariant(QVariantList{qlonglong(m->msg()), qlonglong(m->wParam()), qlonglong(m->lParam()),
                                                  CurrentAccountBook()}));
            setProperty("hostMessages", received);
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget *UnderwriteTradeForm(const char16_t *, int32_t, int32_t *out)
{
    if (out)
        *out = 0;
    if (qEnvironmentVariableIsSet("BWHOST_TEST_SCREEN_FAIL"))
        throw std::runtime_error("测试窗口无法创建");
    return new TestScreen;
}
