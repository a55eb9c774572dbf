/*
 * Lays a report out on A4 pages and paints them on a canvas, painter or paged device. layout()
 * measures the texts, chooses orientation, scale, column widths and bands, then fixes the heights
 * and deals the rows out to row pages. A page number combines both splits: its quotient by the
 * band count is the row page and its remainder the band. Painting repeats the line counts of the
 * layout, so both must use the same fonts, widths and wrap marks. Title, filters and footer are in
 * page dots, while the table is in units that m_scale turns into page dots.
 */
#include "ReportPages.h"

#include "PageCanvas.h"
#include "PainterPageCanvas.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

// Sans rather than the screen's Song face: its even strokes stay clear at the 7 points
// a shrunk table comes down to, and on copies of the paper.
const QString ReportPages::kFontFamily = u"Noto Sans CJK SC"_s;

namespace {

constexpr double kDotsPerPoint = ReportPages::kDotsPerInch / 72.0;
constexpr double kDotsPerMillimetre = ReportPages::kDotsPerInch / 25.4;
// A text column narrows to this many CJK characters before the table shrinks to the
// limit, and widens to no more than kWidestText.
constexpr double kNarrowestText = 8;
constexpr double kWidestText = 20;
// The table shrinks this far (9 points to 8) before its texts wrap further.
constexpr double kShrinkBeforeWrapping = 8.0 / 9.0;

// The size is set in pixels, rounded to a whole dot, so that a text measures the same whatever the
// resolution of the device it is later painted on.
QFont pageFont(double points, bool bold)
{
    QFont font(ReportPages::kFontFamily);
    font.setPixelSize(int(std::lround(points * kDotsPerPoint)));
    font.setBold(bold);
    // No shaping: a PDF's text gives back each character drawn, and widths add up.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// With 10 mm margins the paint area is 190 by 277 mm upright and 277 by 190 mm across.
QPageLayout a4(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

QSizeF paintSize(bool landscape)
{
    return a4(landscape).paintRect(QPageLayout::Millimeter).size() * kDotsPerMillimetre;
}

// Drops the vertical flags; an alignment without a horizontal one counts as left.
Qt::Alignment horizontal(Qt::Alignment alignment)
{
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}

double total(const std::vector<double> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// Widths between the least and the natural ones that together take `room`.
std::vector<double> share(const std::vector<double> &least, const std::vector<double> &natural, double room)
{
    // Each column gets the same part of the way from its least to its natural width. With least
    // {40, 60}, natural {100, 80} and room 140, spare is 40 of the 80 wanted, so the part is 0.5
    // and the widths are {70, 70}. More room than the natural widths need is left over, and with
    // less than the least ones need these are returned as they are, wider than the room.
    const double spare = room - total(least);
    const double wanted = total(natural) - total(least);
    std::vector<double> widths = least;
    if (wanted <= 0 || spare <= 0)
        return widths;
    const double part = std::min(1.0, spare / wanted);
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] += (natural[c] - least[c]) * part;
    return widths;
}

} // namespace

ReportPages::ReportPages(const ReportContent &content, bool stretch)
    : m_content(content)
    , m_stretch(stretch)
    , m_body(pageFont(9, false))
    , m_bold(pageFont(9, true))
    , m_title(pageFont(14, true))
    , m_footer(pageFont(8, false))
{
}

ReportPages::~ReportPages() = default;

// The orientation is chosen by layout(), so the answer holds only after it.
QPageLayout ReportPages::pageLayout() const
{
    return a4(m_landscape);
}

// The order matters: measure() needs the padding, chooseWidths() the measured widths, the heights
// below the chosen widths and bands, and paginate() all of them. Title and filters wrap at the
// page's width in page dots; the column titles and totals wrap at column widths before the scale.
void ReportPages::layout()
{
    m_padding = 2 * kDotsPerPoint;
    m_line = 0.5 * kDotsPerPoint;
    std::vector<double> natural;
    std::vector<double> least;
    measure(natural, least);
    chooseWidths(natural, least);

    // Heights that every page shares.
    const double vertical = kDotsPerPoint;
    const QString filters = m_content.filterLine();
    m_titleHeight = m_content.title.isEmpty()
                        ? 0
                        : m_title.lineCount(m_content.title, m_pageWidth) * m_title.lineHeight() + 6 * kDotsPerPoint;
    m_filterHeight =
        filters.isEmpty() ? 0 : m_body.lineCount(filters, m_pageWidth) * m_body.lineHeight() + 4 * kDotsPerPoint;
    // The highest title of all columns sets the header's height on every band, so that the same
    // rows stand at the same height on each band's page.
    int headerLines = 1;
    for (int c = 0; c < m_content.columns.size(); ++c)
        headerLines = std::max(headerLines, m_bold.lineCount(m_content.columns[c].title, m_widths[c] - 2 * m_padding));
    m_headerHeight = headerLines * m_bold.lineHeight() + 2 * vertical;
    int labelLines = 1;
    // The labels are measured with the count of all rows, as no page's or running count is larger.
    // The height then suits the band whose label needs the most lines.
    const qsizetype rows = m_content.rowCount();
    for (const Band &band : m_bands) {
        double span = 0;
        for (int i = 0; i < band.labelColumns; ++i)
            span += band.widths[i];
        for (const auto line : {ReportTotals::Line::Page, ReportTotals::Line::Running, ReportTotals::Line::Whole}) {
            labelLines =
                std::max(labelLines, m_bold.lineCount(ReportTotals::label(line, rows), std::max(span - 2 * m_padding, 1.0)));
        }
    }
    m_totalsHeight = m_content.hasTotals() ? labelLines * m_bold.lineHeight() + 2 * vertical : 0;
    m_footerHeight = m_footer.lineHeight() + 4 * kDotsPerPoint;

    paginate();
    m_laidOut = true;
}

// Finds for each column its natural width, with each text on one line, and its least width, which
// keeps unbreakable pieces whole. It reads every row once and marks in m_wraps those that may take
// more than one line; paginate() and paintPage() take the others for one line without measuring
// them, unless m_measureEveryRow is set.
void ReportPages::measure(std::vector<double> &natural, std::vector<double> &least)
{
    const int columns = int(m_content.columns.size());
    natural.assign(std::size_t(columns), 0);
    least.assign(std::size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const QString &title = m_content.columns[c].title;
        natural[c] = m_bold.width(title) + 2 * m_padding;
        least[c] = m_bold.widestUnbreakable(title) + 2 * m_padding;
    }

    // A text no wider than the narrowest text column never wraps; wider ones may, and
    // their rows are measured again once the widths are known.
    const double narrowest = kNarrowestText * m_body.width(u"中");
    const qsizetype rows = m_content.rowCount();
    m_wraps = QBitArray(rows);
    ReportTotals magnitudes(m_content.columns, true);
    const bool sums = std::any_of(m_content.columns.cbegin(), m_content.columns.cend(),
                                  [](const ReportColumn &column) { return column.summed; });
    for (qsizetype r = 0; r < rows; ++r) {
        m_content.rows->shownRow(r, m_texts);
        for (int c = 0; c < columns && c < m_texts.size(); ++c) {
            const QString &text = m_texts[c];
            const double width = m_body.width(text);
            natural[c] = std::max(natural[c], width + 2 * m_padding);
            // An unbreakable text needs its full width. A breakable one needs only its widest
            // piece, and its row is marked when it is wider than the narrowest text column or
            // holds a line break.
            if (!PageText::breakable(text)) {
                least[c] = std::max(least[c], width + 2 * m_padding);
            } else if (width > narrowest || text.contains(u'\n') || text.contains(u'\r')) {
                least[c] = std::max(least[c], m_body.widestUnbreakable(text) + 2 * m_padding);
                m_wraps.setBit(r);
            }
        }
        if (sums)
            magnitudes.add(m_content.rows->typedRow(r));
    }
    for (int c = 0; c < columns; ++c) {
        // This keeps the unmarked rows to one line: a short breakable text didn't raise the least
        // width above, so the column must keep the narrowest text width, or its natural width if
        // that is smaller. With 200 for the narrowest column and its padding, a natural width of
        // 300 gives at least 200, and one of 150 gives 150.
        least[c] = std::max(least[c], std::min(natural[c], narrowest + 2 * m_padding));
        if (!magnitudes.isSummed(c))
            continue;
        // No total is wider than the sum of the magnitudes, with a sign.
        QString widest = magnitudes.text(c);
        if (magnitudes.anyNegative())
            widest.prepend(u'-');
        // The least width is raised too, because paintTotals() draws only the first line of an
        // amount and a narrower column could push digits onto a second one.
        const double width =
            std::max(m_bold.width(widest), m_bold.width(ReportTotals::overflowText())) + 2 * m_padding;
        natural[c] = std::max(natural[c], width);
        least[c] = std::max(least[c], width);
    }
}

void ReportPages::chooseWidths(const std::vector<double> &measured, const std::vector<double> &least)
{
    // A long text wraps at this width rather than widen its column further.
    const double widestText = kWidestText * m_body.width(u"中") + 2 * m_padding;
    std::vector<double> natural = measured;
    // The least width wins over the cap, so natural is never below least, as share() expects.
    for (std::size_t c = 0; c < natural.size(); ++c)
        natural[c] = std::max(least[c], std::min(natural[c], widestText));
    const double upright = paintSize(false).width();
    const double across = paintSize(true).width();
    const double naturalWidth = total(natural);
    const double leastWidth = total(least);
    m_scale = 1;
    m_measureEveryRow = false;
    m_bands.clear();
    const int columns = int(natural.size());

    // Upright, across, shrunk a little, texts wrapped further, shrunk to the limit, bands.
    bool banded = false;
    // Every step after the second has a natural width beyond the page across, so it is across as
    // well. Say the page is 800 wide across. A natural width of 880 gives a scale of 0.91, above
    // 8/9, and is simply shrunk. One of 1000 would need 0.8, so with a least width of 850 the
    // scale stops at 8/9 and the columns share 800 / (8/9) = 900. With a least width of 1000 the
    // table shrinks to 0.8 if kMinScale allows it; otherwise it is split into bands, which keep
    // the scale of 1.
    m_landscape = naturalWidth > upright;
    if (naturalWidth <= across) {
        m_widths = natural;
    } else if (across / naturalWidth >= kShrinkBeforeWrapping) {
        m_scale = across / naturalWidth;
        m_widths = natural;
    } else if (leastWidth * kShrinkBeforeWrapping <= across) {
        m_scale = kShrinkBeforeWrapping;
        m_widths = share(least, natural, across / m_scale);
    } else if (across / leastWidth >= kMinScale) {
        m_scale = across / leastWidth;
        m_widths = least;
    } else {
        banded = true;
    }
    const QSizeF page = paintSize(m_landscape);
    m_pageWidth = page.width();
    m_pageHeight = page.height();

    if (!banded) {
        // Compared after the scale, since the widths are in table units. Columns totalling 600 on
        // a page of 800 at scale 1 grow by 4/3. They only get wider, so rows taken for one line
        // still fit on one.
        if (m_stretch && columns > 0 && total(m_widths) * m_scale < m_pageWidth) {
            const double grow = m_pageWidth / (total(m_widths) * m_scale);
            for (double &w : m_widths)
                w *= grow;
        }
        Band band;
        for (int c = 0; c < columns; ++c) {
            band.columns.append(c);
            band.widths.append(m_widths[c]);
        }
        m_bands.push_back(band);
    } else {
        // The columns that name a row go on every band, unless they alone take half the page.
        int repeated = std::clamp(m_content.repeatedColumns, 0, columns);
        double repeatedWidth = std::accumulate(least.begin(), least.begin() + repeated, 0.0);
        if (repeatedWidth > across / 2) {
            repeated = 0;
            repeatedWidth = 0;
        }
        const double room = across - repeatedWidth;
        m_widths = least;
        // Starting with one empty part gives a band even when every column is a repeated one.
        std::vector<std::vector<int>> parts(1);
        double used = 0;
        for (int c = repeated; c < columns; ++c) {
            double width = least[c];
            if (width > room) {
                // Wider than a page: its texts break anywhere, so every row is measured.
                width = room;
                m_measureEveryRow = true;
            }
            // Columns fill a band in order, and one that doesn't fit opens the next: with a room
            // of 500, widths of 200, 250 and 100 give {200, 250} and {100}. An empty part takes
            // its first column unasked, so no band is left without one.
            if (!parts.back().empty() && used + width > room) {
                parts.emplace_back();
                used = 0;
            }
            parts.back().push_back(c);
            used += width;
            m_widths[c] = width;
        }
        for (const std::vector<int> &part : parts) {
            std::vector<double> partLeast;
            std::vector<double> partNatural;
            for (int c : part) {
                partLeast.push_back(m_widths[c]);
                partNatural.push_back(std::max(natural[c], m_widths[c]));
            }
            // Each band spreads its own spare room, so a band with few columns can give them their
            // natural widths while a full one stays at the least.
            const std::vector<double> shared = share(partLeast, partNatural, room);
            Band band;
            for (int c = 0; c < repeated; ++c) {
                band.columns.append(c);
                band.widths.append(m_widths[c]);
            }
            for (std::size_t i = 0; i < part.size(); ++i) {
                m_widths[part[i]] = std::min(shared[i], room);
                band.columns.append(part[i]);
                band.widths.append(m_widths[part[i]]);
            }
            m_bands.push_back(band);
        }
    }
    // Counts the columns before the band's first summed one; the label of the totals spans them.
    // It is 0 when the band begins with an amount, and then no label is drawn.
    for (Band &band : m_bands) {
        band.labelColumns = 0;
        while (band.labelColumns < band.columns.size() && !m_content.columns[band.columns[band.labelColumns]].summed)
            ++band.labelColumns;
    }
}

// One point of space above the lines and one below, in table units before the scale.
double ReportPages::rowHeight(int lines) const
{
    return lines * m_body.lineHeight() + 2 * kDotsPerPoint;
}

// Takes all the report's columns rather than one band's, so that a row is equally high on each
// band. A row without texts still has one line.
int ReportPages::rowLines(const QStringList &texts) const
{
    int lines = 1;
    for (int c = 0; c < int(m_widths.size()) && c < texts.size(); ++c)
        lines = std::max(lines, m_body.lineCount(texts[c], m_widths[c] - 2 * m_padding));
    return lines;
}

// Deals the rows out to row pages. m_rowPages, m_pageTotals and m_running grow together in close()
// and share one index; each row page is later painted once for each band.
void ReportPages::paginate()
{
    m_rowPages.clear();
    m_pageTotals.clear();
    m_running.clear();
    const qsizetype rows = m_content.rowCount();
    const bool sums = std::any_of(m_content.columns.cbegin(), m_content.columns.cend(),
                                  [](const ReportColumn &column) { return column.summed; });
    // Room for rows on a page, before the scale: the column titles and two lines of
    // totals come on every page.
    const auto room = [this](bool first) {
        // Title, filters and footer are in page dots and come off before the division by the
        // scale; the rest is in table units. With a page of 1000, a footer of 40, title and
        // filters of 160 and a scale of 0.8, the first page has 800 / 0.8 = 1000 units, less the
        // header and totals.
        const double height = m_pageHeight - m_footerHeight - (first ? m_titleHeight + m_filterHeight : 0);
        return height / m_scale - m_headerHeight - 2 * m_totalsHeight;
    };
    ReportTotals running(m_content.columns);
    RowPage page;
    ReportTotals totals(m_content.columns);
    double used = 0;
    const auto close = [&] {
        // The page is added before the copy is stored, so a page's running totals include its own
        // rows.
        running.add(totals);
        m_rowPages.push_back(page);
        m_pageTotals.push_back(totals);
        m_running.push_back(running);
        page = RowPage{page.end, page.end};
        totals = ReportTotals(m_content.columns);
        used = 0;
    };
    for (qsizetype r = 0; r < rows; ++r) {
        int lines = 1;
        if (m_measureEveryRow || m_wraps.testBit(r)) {
            m_content.rows->shownRow(r, m_texts);
            lines = rowLines(m_texts);
        }
        const ReportCell *cells = sums ? m_content.rows->typedRow(r) : nullptr;
        const double height = rowHeight(lines);
        // An empty page isn't closed, or a row too tall for any page would leave a blank one
        // before it.
        if (used + height > room(m_rowPages.empty()) && page.end > page.first)
            close();
        // Asked again because close() may have ended the first page, and the next ones have more
        // room without title and filters.
        const double available = room(m_rowPages.empty());
        if (height <= available) {
            used += height;
            page.end = r + 1;
            totals.add(cells);
            continue;
        }
        // Taller than a page: its lines go on over pages of its own.
        const int perPage = std::max(1, int((available - 2 * kDotsPerPoint) / m_body.lineHeight()));
        for (int from = 0; from < lines; from += perPage) {
            page = RowPage{r, r + 1, from, std::min(lines, from + perPage)};
            // Added with the first part only, or the row's amounts would count once for each page
            // it covers.
            if (from == 0)
                totals.add(cells);
            close();
        }
        page = RowPage{r + 1, r + 1};
    }
    // A report without rows still gets one page, with its headings.
    if (page.end > page.first || m_rowPages.empty())
        close();
}

// The bands of the same rows are consecutive pages: with 3 bands, page 7 is row page 2 and band 1.
// This and the methods below need layout() to have run.
QList<int> ReportPages::columnsOf(int page) const
{
    return m_bands[std::size_t(page % bandCount())].columns;
}

// In table units, before the scale; 0 for a column that isn't on the page's band.
double ReportPages::columnWidth(int page, int column) const
{
    const Band &band = m_bands[std::size_t(page % bandCount())];
    const qsizetype at = band.columns.indexOf(column);
    return at < 0 ? 0 : band.widths[at];
}

qsizetype ReportPages::firstRowOf(int page) const
{
    return m_rowPages[std::size_t(page / bandCount())].first;
}

// A row spread over several pages counts on its first one and as 0 on the others, so the counts of
// a band's pages add up to the report's rows.
qsizetype ReportPages::rowCountOf(int page) const
{
    const RowPage &rows = m_rowPages[std::size_t(page / bandCount())];
    if (rows.lineTo >= 0)
        return rows.lineFrom == 0 ? 1 : 0;
    return rows.end - rows.first;
}

const ReportTotals &ReportPages::pageTotals(int page) const
{
    return m_pageTotals[std::size_t(page / bandCount())];
}

const ReportTotals &ReportPages::runningTotals(int page) const
{
    return m_running[std::size_t(page / bandCount())];
}

// Draws the lines `from` up to but not including `to`, which is how a row too tall for a page is
// continued. A text missing from the row leaves its cell blank.
void ReportPages::paintRow(PageCanvas &canvas, const Band &band, double y, const QStringList &texts, int from, int to)
{
    // The lines between the columns are drawn once for the page's rows.
    const double height = rowHeight(to - from);
    double x = 0;
    for (qsizetype i = 0; i < band.columns.size(); ++i) {
        const int c = band.columns[i];
        const double width = band.widths[i];
        const QString text = texts.value(c);
        if (!text.isEmpty()) {
            m_body.draw(canvas, QPointF(x + m_padding, y + kDotsPerPoint), text, width - 2 * m_padding,
                        horizontal(m_content.columns[c].alignment), from, to);
        }
        x += width;
    }
    canvas.drawLine(QPointF(0, y + height), QPointF(x, y + height));
}

void ReportPages::paintTotals(PageCanvas &canvas, const Band &band, double y, const ReportTotals &totals,
                              ReportTotals::Line line)
{
    double x = 0;
    double span = 0;
    for (int i = 0; i < band.labelColumns; ++i)
        span += band.widths[i];
    if (band.labelColumns > 0) {
        canvas.drawRect(QRectF(x, y, span, m_totalsHeight));
        m_bold.draw(canvas, QPointF(x + m_padding, y + kDotsPerPoint), ReportTotals::label(line, totals.rows()),
                    std::max(span - 2 * m_padding, 1.0), Qt::AlignLeft, 0, 1 << 20);
        x += span;
    }
    // A column after the label that isn't summed still gets its box, left blank, so that the grid
    // has no gaps.
    for (qsizetype i = band.labelColumns; i < band.columns.size(); ++i) {
        const int c = band.columns[i];
        const double width = band.widths[i];
        canvas.drawRect(QRectF(x, y, width, m_totalsHeight));
        if (totals.isSummed(c)) {
            m_bold.draw(canvas, QPointF(x + m_padding, y + kDotsPerPoint), totals.text(c), width - 2 * m_padding,
                        Qt::AlignRight, 0, 1);
        }
        x += width;
    }
}

// Layout runs here if it hasn't yet. The transform is set three times: page dots for title and
// filters, the scaled table below them, and page dots again for the footer.
void ReportPages::paintPage(PageCanvas &canvas, int page)
{
    if (!m_laidOut)
        layout();
    const std::size_t rowPage = std::size_t(page / bandCount());
    const Band &band = m_bands[std::size_t(page % bandCount())];
    canvas.setTransform(QPointF(0, 0), 1);
    canvas.setLineWidth(m_line);
    double y = 0;
    if (rowPage == 0) {
        // Every band of the first rows keeps the room, so that their rows line up.
        if (page == 0 && m_titleHeight > 0)
            m_title.draw(canvas, QPointF(0, y), m_content.title, m_pageWidth, Qt::AlignHCenter, 0, 1 << 20);
        y += m_titleHeight;
        if (page == 0 && m_filterHeight > 0)
            m_body.draw(canvas, QPointF(0, y), m_content.filterLine(), m_pageWidth, Qt::AlignLeft, 0, 1 << 20);
        y += m_filterHeight;
    }

    canvas.setTransform(QPointF(0, y), m_scale);
    double x = 0;
    for (qsizetype i = 0; i < band.columns.size(); ++i) {
        const int c = band.columns[i];
        const QRectF cell(x, 0, band.widths[i], m_headerHeight);
        // Filled before the border is drawn, as the fill would otherwise cover part of it.
        canvas.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
        canvas.drawRect(cell);
        m_bold.draw(canvas, QPointF(x + m_padding, kDotsPerPoint), m_content.columns[c].title,
                    band.widths[i] - 2 * m_padding, horizontal(m_content.columns[c].titleAlignment), 0, 1 << 20);
        x += band.widths[i];
    }

    const RowPage &rows = m_rowPages[rowPage];
    double top = m_headerHeight;
    for (qsizetype r = rows.first; r < rows.end; ++r) {
        m_content.rows->shownRow(r, m_texts);
        // The same test as in paginate(); a different line count here would run the rows past the
        // room kept for them.
        const int lines = (m_measureEveryRow || m_wraps.testBit(r)) ? rowLines(m_texts) : 1;
        const int from = rows.lineTo >= 0 ? rows.lineFrom : 0;
        const int to = rows.lineTo >= 0 ? rows.lineTo : lines;
        paintRow(canvas, band, top, m_texts, from, to);
        top += rowHeight(to - from);
    }
    x = 0;
    canvas.drawLine(QPointF(0, m_headerHeight), QPointF(0, top));
    for (const double width : band.widths) {
        x += width;
        canvas.drawLine(QPointF(x, m_headerHeight), QPointF(x, top));
    }
    // On a single row page the page's totals are those of the whole report, so one line is enough.
    // Otherwise the second line carries the running totals, which on the last row page cover all
    // rows and are labelled as the whole.
    if (m_content.hasTotals() && m_rowPages.size() == 1) {
        paintTotals(canvas, band, top, m_running[rowPage], ReportTotals::Line::Whole);
    } else if (m_content.hasTotals()) {
        paintTotals(canvas, band, top, m_pageTotals[rowPage], ReportTotals::Line::Page);
        const bool last = rowPage + 1 == m_rowPages.size();
        paintTotals(canvas, band, top + m_totalsHeight, m_running[rowPage],
                    last ? ReportTotals::Line::Whole : ReportTotals::Line::Running);
    }
    canvas.setTransform(QPointF(0, 0), 1);
    m_footer.draw(canvas, QPointF(0, m_pageHeight - m_footer.lineHeight()),
                  u"第 %1 页 / 共 %2 页"_s.arg(page + 1).arg(pageCount()), m_pageWidth, Qt::AlignHCenter, 0, 1);
}

void ReportPages::paintPage(QPainter &painter, int page)
{
    PainterPageCanvas canvas(painter);
    paintPage(canvas, page);
}

bool ReportPages::print(QPagedPaintDevice &device, QString &errorText, const Progress &progress)
{
    if (!m_laidOut)
        layout();
    // Set before painting begins, so that the first page already has the chosen orientation.
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        errorText = u"无法在打印机或文件上开始绘制。"_s;
        return false;
    }
    // Turns the layout's dots into the device's: a device with twice the dots per inch gets a
    // factor of 2.
    const double sx = device.logicalDpiX() / kDotsPerInch;
    const double sy = device.logicalDpiY() / kDotsPerInch;
    for (int page = 0; page < pageCount(); ++page) {
        // begin() has opened the first page already, so a new one is asked for only from the
        // second on.
        if (page > 0 && !device.newPage()) {
            painter.end();
            errorText = u"无法开始新的一页。"_s;
            return false;
        }
        // Restored after each page, or the scale would multiply from page to page.
        painter.save();
        painter.scale(sx, sy);
        paintPage(painter, page);
        painter.restore();
        // Called with the number of pages done. A stop ends the painter and returns false without
        // touching errorText, which tells it from a failure.
        if (progress && !progress(page + 1, pageCount())) {
            painter.end();
            return false;
        }
    }
    if (!painter.end()) {
        errorText = u"打印输出没有完成。"_s;
        return false;
    }
    return true;
}
