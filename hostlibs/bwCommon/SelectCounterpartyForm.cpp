/*
 * Turns a request in XML into a modal choice of one party and the choice back into XML. The root
 * element's attributes set up a CounterpartyPicker, which loads its parties before a number is
 * preselected and the dialog runs. The outputs are cleared first, so an exit that answers 0 leaves
 * `result` empty.
 */
#include "SelectCounterpartyForm.h"

#include "Variant.h"
#include "CounterpartyPicker.h"
#include "XmlEscapeAttr.h"
#include "bwExecModal.h"

#include <QApplication>

#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

// A kind outside 1 to 5 serves as its own label: "7" gives the title 选择7.
QString kindLabel(const QString &kind)
{
    switch (Variant::toIntDef(kind, 0)) {
    case 1: return u"交易对手"_s;
    case 2: return u"投资客户"_s;
    case 3: return u"受益人"_s;
    case 4: return u"发行机构"_s;
    case 5: return u"代持方"_s;
    default: return kind;
    }
}

// A missing attribute reads as an empty string, so callers cannot tell it from an empty one.
QString attribute(const pugi::xml_node &element, const char *name)
{
    return QString::fromUtf8(element.attribute(name).value());
}

} // namespace

int SelectCounterpartyForm(int, const QString &params, QVariant &result, QString &errorText)
{
    result.clear();
    errorText.clear();

    const QByteArray text = params.toUtf8();
    pugi::xml_document document;
    const pugi::xml_node element = document.load_buffer(text.constData(), static_cast<size_t>(text.size()))
                                       ? document.document_element()
                                       : pugi::xml_node();
    // Text that does not parse leaves a null node, which ends here. The element's name is not
    // checked.
    if (!element) {
        errorText = u"选择对手方的参数格式不正确"_s;
        return 0;
    }
    const QString number = attribute(element, "ID");
    const QString kind = attribute(element, "Type");
    const bool allowAdd = attribute(element, "AllowAdd").trimmed() == u"1"_s;
    const QString partyType = attribute(element, "PartyType");

    const QString label = kindLabel(kind);
    const QString title = u"选择"_s + label + (partyType.isEmpty() ? QString() : u'_' + partyType);
    CounterpartyPicker picker(kind, label, title, allowAdd, QApplication::activeWindow());
    if (!picker.loadParties(errorText))
        return 0;
    if (!number.isEmpty())
        picker.selectNumber(number);

    if (bwExecModal(picker) != QDialog::Accepted)
        return 0;
    const CounterpartyPicker::Party party = picker.currentParty();
    // Accepting without a party counts as a cancel: 0, with `result` still empty.
    if (party.number.isEmpty())
        return 0;
    result = QString(u"<party dsbh=\""_s + XmlEscapeAttr(party.number) + u"\" dsmc=\""_s + XmlEscapeAttr(party.name)
                     + u"\"/>"_s);
    return 1;
}
