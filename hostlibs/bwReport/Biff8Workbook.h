#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>

// A workbook of one worksheet in the binary format of Excel 97-2003 (BIFF8 records in a
// compound document, written through libgsf). Cells are added row by row, left to right;
// texts go to the shared string table, each distinct text once.
class Biff8Workbook
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;
    // The format of cells that name none.
    static constexpr int kDefaultFormat = 15;

    struct Font
    {
        QString name = QStringLiteral("Arial");
        double points = 10;
        bool bold = false;
    };

    enum class Align { General = 0, Left = 1, Centre = 2, Right = 3 };

    struct CellFormat
    {
        int font = 0;         // from addFont; 0 is the workbook's default font
        int numberFormat = 0; // from addNumberFormat; 0 is general
        Align align = Align::General;
        bool border = false; // a thin line on every side
        bool wrap = false;   // lines break at the column's width and at line breaks
    };

    explicit Biff8Workbook(QString sheetName);
    ~Biff8Workbook();
    Biff8Workbook(const Biff8Workbook &) = delete;
    Biff8Workbook &operator=(const Biff8Workbook &) = delete;

    int addFont(const Font &font);
    // The index of a number format code ("#,##0.00", "yyyy-mm-dd"); the same code twice
    // gives the same index.
    int addNumberFormat(const QString &code);
    int addCellFormat(const CellFormat &format);

    void setColumnWidth(int column, int pixels); // at 96 dots per inch
    void setRowHeight(int row, double points);
    // The rows above and the columns left of the cell stay in view while scrolling.
    void freezePanes(int rows, int columns);

    // Rows below kMaxRows, columns below kMaxColumns, texts of at most kMaxTextLength
    // characters: the caller keeps to them.
    void addText(int row, int column, QStringView text, int format = kDefaultFormat);
    void addNumber(int row, int column, double value, int format = kDefaultFormat);
    void addBoolean(int row, int column, bool value, int format = kDefaultFormat);

    // Writes the workbook to `path`; false with the reason (and the system's error
    // number, where it failed on one).
    bool save(const QString &path, QString &errorText, int *systemError = nullptr) const;

    // The bytes of the workbook stream (the compound document's "Workbook").
    QByteArray workbookStream() const;

private:
    struct Hash
    {
        std::size_t operator()(std::u16string_view text) const noexcept;
    };

    void extend(int row, int column);
    quint32 stringIndex(QStringView text);
    QByteArray globals() const;
    QByteArray sheet() const;

    QString m_sheetName;
    QList<Font> m_fonts;
    QMap<QString, int> m_formatIndex;
    QList<QString> m_formats;
    QList<CellFormat> m_cellFormats;
    QMap<int, int> m_columnWidths; // column: pixels
    QMap<int, double> m_rowHeights;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;

    QByteArray m_cells; // the cell records, in the order added
    std::deque<QString> m_strings;
    std::unordered_map<std::u16string_view, quint32, Hash> m_stringIndex; // views into m_strings
    quint32 m_stringRefs = 0;
    int m_firstRow = -1;
    int m_lastRow = -1;
    int m_firstColumn = -1;
    int m_lastColumn = -1;
};
