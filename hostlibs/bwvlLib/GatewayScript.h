#pragma once

#include "BwvlLibGlobal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct GatewayCall
{
    QString service;
    QString params;

    bool operator==(const GatewayCall &) const = default;
};

// The gateway's seam for tests: while one lives, every BussinessMethod call is
// recorded, and a service given a scripted answer is answered by the script instead
// of the real service (to inject failures the services cannot produce).
class BWVLLIB_EXPORT GatewayScript
{
public:
    using Answer = std::function<int(const QString &params, QVariant &result, QString &errorText)>;

    GatewayScript();
    ~GatewayScript();
    GatewayScript(const GatewayScript &) = delete;
    GatewayScript &operator=(const GatewayScript &) = delete;

    void answer(const QString &service, const Answer &answer);
    // Every further call of the service answers `result` with the error text.
    void fail(const QString &service, const QString &errorText, int result = -1);
    // The real service again.
    void restore(const QString &service);

    const QList<GatewayCall> &calls() const { return m_calls; }
    QList<QString> services() const;
    QList<QString> paramsOf(const QString &service) const;
    void clear() { m_calls.clear(); }

    // For BussinessMethod: records the call and answers it when scripted.
    static std::optional<int> intercept(const QString &service, const QString &params, QVariant &result,
                                        QString &errorText);

private:
    QList<GatewayCall> m_calls;
    QHash<QString, Answer> m_answers;
    GatewayScript *m_previous;
};
