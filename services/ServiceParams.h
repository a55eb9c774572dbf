#pragma once

#include "ServicesGlobal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <pugixml.hpp>

#include <optional>

// The parameter text of one call: a single element `Param` (the name in any case)
// whose attributes carry the values, with nothing but white space or an XML
// declaration around it. Attribute names are matched exactly. Every getter raises
// ServiceError with a text naming the attribute when the value is missing or does not
// parse.
class SERVICES_EXPORT ServiceParams
{
public:
    // An empty text is an element without attributes. Raises ServiceError for text
    // that is not such an element: not well formed, a second element, other content
    // around it, a repeated attribute, a document type declaration, an entity nobody
    // defined or a character XML cannot carry.
    explicit ServiceParams(const QString &text);
    ServiceParams(const ServiceParams &) = delete;
    ServiceParams &operator=(const ServiceParams &) = delete;

    pugi::xml_node root() const { return m_root; }
    bool has(const char *name) const;

    QString text(const char *name) const;
    QString text(const char *name, const QString &fallback) const; // when absent
    qint64 integer(const char *name) const;
    // Absent or empty: nullopt.
    std::optional<qint64> optionalInteger(const char *name) const;
    double number(const char *name) const;
    double number(const char *name, double fallback) const; // when absent or empty
    QDate date(const char *name) const;

    // The value rules on their own, for the items of bulk requests: answer nullopt
    // when the text does not parse. Blanks around the value are allowed.
    static std::optional<qint64> parseInteger(std::string_view text);
    static std::optional<double> parseNumber(std::string_view text);
    // "yyyymmdd", or year, month and day separated by '-' or '/', optionally
    // followed by a time of day, which is ignored.
    static std::optional<QDate> parseDate(std::string_view text);

    // The text as it came (the parser works on a copy it changes); safe to read from
    // another thread while the parameters are read.
    const QString &sourceText() const { return m_text; }

    // Raises ServiceError when two attributes of the element have one name.
    static void requireDistinctAttributes(pugi::xml_node element);

private:
    pugi::xml_attribute required(const char *name) const;

    QString m_text;      // as it came
    QByteArray m_buffer; // parsed in place
    pugi::xml_document m_document;
    pugi::xml_node m_root;
};
