#include "XmlEscapeAttr.h"

using namespace Qt::StringLiterals;

QString XmlEscapeAttr(QStringView value)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'&' || u == u'<' || u == u'>' || u == u'"' || u < 0x20;
    };
    while (i < n && !special(value[i]))
        ++i;
    if (i == n)
        return value.toString();

    QString out;
    out.reserve(n + 16);
    out.append(value.left(i));
    for (; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'&': out.append(u"&amp;"_s); break;
        case u'<': out.append(u"&lt;"_s); break;
        case u'>': out.append(u"&gt;"_s); break;
        case u'"': out.append(u"&quot;"_s); break;
        default:
            if (c.unicode() < 0x20)
                out.append(u"&#"_s + QString::number(c.unicode()) + u';');
            else
                out.append(c);
        }
    }
    return out;
}
