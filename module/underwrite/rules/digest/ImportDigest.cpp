#include "ImportDigest.h"

#include <QString>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace {

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Where the root's file attribute lies, the white space before it included: [first,
// last). Both 0 when it has none, or when the text does not begin as a parameter text
// does (an XML declaration may come first).
std::pair<qsizetype, qsizetype> fileAttribute(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < size && isXmlSpace(text[at]))
            ++at;
    };
    skipSpace();
    if (text.mid(at).startsWith(u"<?")) {
        const qsizetype end = text.indexOf(u"?>", at);
        if (end < 0)
            return {0, 0};
        at = end + 2;
        skipSpace();
    }
    if (at >= size || text[at] != u'<')
        return {0, 0};
    ++at;
    while (at < size && !isXmlSpace(text[at]) && text[at] != u'/' && text[at] != u'>')
        ++at;
    for (;;) {
        const qsizetype spaceStart = at;
        skipSpace();
        if (at >= size || text[at] == u'/' || text[at] == u'>' || at == spaceStart)
            return {0, 0};
        const qsizetype nameStart = at;
        while (at < size && !isXmlSpace(text[at]) && text[at] != u'=')
            ++at;
        const QStringView name = text.sliced(nameStart, at - nameStart);
        skipSpace();
        if (at >= size || text[at] != u'=')
            return {0, 0};
        ++at;
        skipSpace();
        if (at >= size || (text[at] != u'"' && text[at] != u'\''))
            return {0, 0};
        const qsizetype close = text.indexOf(text[at], at + 1);
        if (close < 0)
            return {0, 0};
        at = close + 1;
        if (name == u"file")
            return {spaceStart, at};
    }
}

using Context = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)>;

void addUtf8(EVP_MD_CTX *context, QStringView text)
{
    // Converted a part at a time: a request runs to tens of megabytes.
    constexpr qsizetype kPart = 1 << 16;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(kPart, text.size() - at);
        // A pair of surrogates stays in one part.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            ++length;
        const QByteArray utf8 = text.sliced(at, length).toUtf8();
        if (EVP_DigestUpdate(context, utf8.constData(), size_t(utf8.size())) != 1)
            throw std::runtime_error("SHA-256 failed");
        at += length;
    }
}

} // namespace

QByteArray ImportContentDigest(QStringView request)
{
    const auto [first, last] = fileAttribute(request);
    // libcrypto's SHA-256: many times faster here than Qt's own.
    const Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    addUtf8(context.get(), request.first(first));
    addUtf8(context.get(), request.sliced(last));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        throw std::runtime_error("SHA-256 failed");
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}
