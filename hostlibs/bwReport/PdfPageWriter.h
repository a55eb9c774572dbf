#pragma once

#include "PageCanvas.h"
#include "PdfFont.h"

#include <QByteArray>
#include <QHash>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QRawFont;

// A PDF file written a page at a time, as the pages draw on it: each page's content
// goes to the file, compressed, when the page ends, so that memory stays the same for
// any number of pages; the fonts, cut down to the glyphs drawn, follow the last page.
// A cell's text is one string of glyph codes (its glyphs placed by the font's widths).
// A character the report's font lacks is drawn as the outline of its fallback's glyph,
// with the character as invisible text, so that it is still searched and copied.
class PdfPageWriter : public PageCanvas
{
public:
    // Writes to `device` (not owned), open for writing.
    PdfPageWriter(QIODevice &device, const QString &title);
    ~PdfPageWriter() override;

    // A page of `layout`: drawing is in dots of its paint area.
    void beginPage(const QPageLayout &layout, double dotsPerInch);
    // False when the device failed.
    bool endPage();
    // Writes the fonts and the file's tables; false with the reason (empty when the
    // device failed).
    bool finish(QString &errorText);

    void setTransform(const QPointF &offset, double scale) override;
    void setLineWidth(double width) override;
    void drawLine(const QPointF &from, const QPointF &to) override;
    void drawRect(const QRectF &rect) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void drawText(const PageText &font, const QPointF &origin, QStringView text) override;

private:
    int newObject();
    void startObject(int number);
    void write(const QByteArray &bytes);
    void writeObject(int number, const PdfObject &object);
    void number(double value);
    void point(const QPointF &point); // transformed
    void endText();
    void moveText(const QPointF &at);
    void useFont(int font, double size);
    void hiddenText(const QPointF &at, double size, char32_t c, double width);
    void outline(const QRawFont &font, quint32 glyph, const QPointF &at);
    int fontFor(const QRawFont &font);

    QIODevice &m_device; // Not owned.
    QString m_title;
    bool m_failed = false;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number; 0 is none
    std::vector<int> m_pages;
    QByteArray m_content;
    QByteArray m_mediaBox;

    QPointF m_offset;
    double m_scale = 1;
    double m_lineWidth = -1;
    double m_dotsPerPoint = 1;
    bool m_inText = false;
    QPointF m_lineStart;
    int m_font = -1;
    double m_fontSize = 0;

    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    struct Hidden
    {
        quint32 code;
        double width; // thousandths of the font's size
    };
    QHash<char32_t, Hidden> m_hidden; // character: its code in the invisible text's font
    QHash<quint64, QByteArray> m_outlines;
    QList<QRawFont> m_outlineFonts;
};
