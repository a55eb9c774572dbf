#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QString>

#include <utility>
#include <vector>

struct hb_face_t;
struct hb_font_t;

// An object of a PDF file: the object itself, or for a stream the entries of its
// dictionary and the bytes it holds (the writer compresses them and adds /Length and
// /Filter).
struct PdfObject
{
    QByteArray dictionary;
    QByteArray stream;
    bool isStream = false;
};

// A font as a PDF embeds it: a Type 0 font over a CID-keyed CFF program cut down to the
// glyphs drawn (HarfBuzz's subsetter), the glyphs' widths, and a map from each glyph to
// the character drawn with it, so that the text is searched and copied as it was. The
// codes of the text are the font's own glyph numbers, which the cut-down program keeps
// as its CIDs, so that pages can be written before the font.
class PdfFont
{
public:
    // `font` at any size. Not owned.
    explicit PdfFont(const QRawFont &font);
    ~PdfFont();
    PdfFont(const PdfFont &) = delete;
    PdfFont &operator=(const PdfFont &) = delete;

    bool isFont(const QRawFont &font) const;
    // Glyph `glyph` drawn for character `c`.
    void use(quint32 glyph, char32_t c);

    static constexpr int kObjects = 5;
    // The font's objects, numbered from `first`: the font itself (first), its CID font
    // (first + 1), the descriptor, the program and the map to the characters. False with
    // the reason when the font cannot be embedded.
    bool objects(int first, QList<PdfObject> &objects, QString &errorText) const;
    // The name the objects give the font (its tag and PostScript name), once written.
    const QByteArray &baseName() const { return m_name; }

    // A map from codes to characters (a ToUnicode CMap).
    static QByteArray toUnicode(const std::vector<std::pair<quint32, char32_t>> &codes);
    // A Type 0 font over the CID font `descendant` whose codes are mapped by `toUnicode`.
    static QByteArray type0(const QByteArray &name, int descendant, int toUnicode);
    // A CID font of the program described by `descriptor`, its codes `widths` wide
    // (a W array).
    static QByteArray cidFont(const QByteArray &name, int descriptor, const QByteArray &widths);

private:
    QByteArray postScriptName() const;

    QRawFont m_raw;
    hb_face_t *m_face; // Owned.
    hb_font_t *m_font; // Owned.
    std::vector<char32_t> m_drawn; // by glyph: the character drawn with it, 0 when unused
    mutable QByteArray m_name;
};
