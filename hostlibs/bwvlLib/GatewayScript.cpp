/*
 * Chains the living scripts as a stack, with g_current naming the newest and each script
 * remembering the one before it. A call is recorded in the newest script alone and answered from
 * its table; without an entry there, no value is returned and the caller goes on to the real
 * service.
 */
#include "GatewayScript.h"

namespace {
GatewayScript *g_current = nullptr;
}

GatewayScript::GatewayScript()
    : m_previous(g_current)
{
    g_current = this;
}

GatewayScript::~GatewayScript()
{
    // Scripts must end in the reverse order of their creation, or g_current would be left naming
    // one already destroyed.
    g_current = m_previous;
}

void GatewayScript::answer(const QString &service, const Answer &answer)
{
    m_answers.insert(service, answer);
}

void GatewayScript::fail(const QString &service, const QString &errorText, int result)
{
    // The text and the number are captured by value, because the answer outlives this call.
    answer(service, [errorText, result](const QString &, QVariant &, QString &error) {
        error = errorText;
        return result;
    });
}

void GatewayScript::restore(const QString &service)
{
    m_answers.remove(service);
}

QList<QString> GatewayScript::services() const
{
    QList<QString> out;
    for (const GatewayCall &call : m_calls)
        out << call.service;
    return out;
}

QList<QString> GatewayScript::paramsOf(const QString &service) const
{
    QList<QString> out;
    for (const GatewayCall &call : m_calls) {
        if (call.service == service)
            out << call.params;
    }
    return out;
}

std::optional<int> GatewayScript::intercept(const QString &service, const QString &params, QVariant &result,
                                            QString &errorText)
{
    if (!g_current)
        return std::nullopt;
    // Recorded before the look-up, so calls without a scripted answer are listed too.
    g_current->m_calls.append({service, params});
    const auto it = g_current->m_answers.constFind(service);
    if (it == g_current->m_answers.constEnd())
        return std::nullopt;
    return (*it)(params, result, errorText);
}
