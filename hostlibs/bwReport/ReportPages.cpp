#include "ReportPages.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QFont font(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

Qt::Alignment horizontal(Qt::Alignment alignment)
{
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}

} // namespace

ReportPages::ReportPages(const ReportContent &content, bool fitToWidth, const QString &family)
    : m_content(content)
    , m_fit(fitToWidth)
    , m_body(font(family, 9, false))
    , m_header(font(family, 9, true))
    , m_title(font(family, 14, true))
    , m_footer(font(family, 8, false))
{
}

QPageLayout::Orientation ReportPages::preferredOrientation(const QPageLayout &layout) const
{
    QPageLayout portrait = layout;
    portrait.setOrientation(QPageLayout::Portrait);
    const double available = portrait.paintRect(QPageLayout::Point).width() * 96.0 / 72.0;
    double natural = 0;
    for (const ReportColumn &column : m_content.columns)
        natural += column.width;
    return natural > available ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void ReportPages::layout(QPagedPaintDevice &device)
{
    const int dpi = device.logicalDpiY();
    const double point = dpi / 72.0;
    m_page = QRectF(QPointF(0, 0), device.pageLayout().paintRectPixels(dpi).size());
    m_padding = 2 * point;
    m_line = 0.5 * point;

    const QFontMetricsF body(m_body, &device);
    const QFontMetricsF header(m_header, &device);
    const QFontMetricsF title(m_title, &device);
    const QFontMetricsF footer(m_footer, &device);
    m_rowHeight = body.height() + 2 * m_padding;
    m_headerHeight = header.height() + 2 * m_padding;
    m_footerHeight = footer.height() + 6 * point;
    m_titleHeight = m_content.title.isEmpty() ? 0 : title.height() + 6 * point;
    const QString filters = m_content.filterLine();
    m_filterHeight =
        filters.isEmpty()
            ? 0
            : body.boundingRect(QRectF(0, 0, m_page.width(), 1e9), Qt::TextWordWrap, filters).height() + 6 * point;

    // Columns: pixels at 96 dots per inch in the device's units.
    m_widths.clear();
    double natural = 0;
    for (const ReportColumn &column : m_content.columns) {
        m_widths.append(std::max(column.width, 1) * dpi / 96.0);
        natural += m_widths.last();
    }
    m_scale = 1;
    m_bands.clear();
    if (m_content.columns.isEmpty()) {
        m_bands.append({0, -1});
    } else if (m_fit) {
        // Wider than the page: the whole table shrinks; narrower: the columns widen.
        if (natural > m_page.width())
            m_scale = m_page.width() / natural;
        else
            for (double &w : m_widths)
                w *= m_page.width() / natural;
        m_bands.append({0, int(m_widths.size()) - 1});
    } else {
        int first = 0;
        double used = 0;
        for (int c = 0; c < m_widths.size(); ++c) {
            // A column wider than the page alone gets the page's width.
            m_widths[c] = std::min(m_widths[c], m_page.width());
            if (c > first && used + m_widths[c] > m_page.width()) {
                m_bands.append({first, c - 1});
                first = c;
                used = 0;
            }
            used += m_widths[c];
        }
        m_bands.append({first, int(m_widths.size()) - 1});
    }

    const double rowHeight = m_rowHeight * m_scale;
    const double table = m_page.height() - m_footerHeight - m_headerHeight * m_scale;
    m_pageRows = std::max<qsizetype>(1, qsizetype(table / rowHeight));
    m_firstPageRows = std::max<qsizetype>(1, qsizetype((table - m_titleHeight - m_filterHeight) / rowHeight));
    const qsizetype rows = m_content.rows ? m_content.rows->count() : 0;
    m_rowPages = 1;
    if (rows > m_firstPageRows)
        m_rowPages += (rows - m_firstPageRows + m_pageRows - 1) / m_pageRows;
}

qsizetype ReportPages::firstRowOf(int page) const
{
    const qsizetype rowPage = page / m_bands.size();
    return rowPage == 0 ? 0 : m_firstPageRows + (rowPage - 1) * m_pageRows;
}

qsizetype ReportPages::rowCountOf(int page) const
{
    const qsizetype rows = m_content.rows ? m_content.rows->count() : 0;
    const qsizetype first = firstRowOf(page);
    const qsizetype room = page / m_bands.size() == 0 ? m_firstPageRows : m_pageRows;
    return std::clamp<qsizetype>(rows - first, 0, room);
}

QList<int> ReportPages::columnsOf(int page) const
{
    const Band &band = m_bands[page % m_bands.size()];
    QList<int> columns;
    for (int c = band.first; c <= band.last; ++c)
        columns.append(c);
    return columns;
}

void ReportPages::paintPage(QPainter &painter, int page)
{
    const QPaintDevice *device = painter.device();
    const bool firstRowPage = page / m_bands.size() == 0;
    double y = m_page.top();
    painter.setPen(QPen(Qt::black, m_line));

    if (firstRowPage) {
        // Every page across the first rows keeps the room, so their rows line up.
        if (page == 0 && !m_content.title.isEmpty()) {
            painter.setFont(QFont(m_title, device));
            painter.drawText(QRectF(m_page.left(), y, m_page.width(), m_titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                             m_content.title);
        }
        y += m_titleHeight;
        if (page == 0 && m_filterHeight > 0) {
            painter.setFont(QFont(m_body, device));
            painter.drawText(QRectF(m_page.left(), y, m_page.width(), m_filterHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_content.filterLine());
        }
        y += m_filterHeight;
    }

    const QList<int> columns = columnsOf(page);
    painter.save();
    painter.translate(m_page.left(), y);
    painter.scale(m_scale, m_scale);
    const QPen grid(Qt::black, m_line / m_scale);
    painter.setPen(grid);

    // Column titles.
    painter.setFont(QFont(m_header, device));
    const QFontMetricsF headerMetrics(painter.font(), device);
    double x = 0;
    for (int c : columns) {
        const QRectF cell(x, 0, m_widths[c], m_headerHeight);
        painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
        painter.drawRect(cell);
        const QRectF inner = cell.adjusted(m_padding, 0, -m_padding, 0);
        painter.drawText(inner, horizontal(m_content.columns[c].titleAlignment) | Qt::AlignVCenter,
                         headerMetrics.elidedText(m_content.columns[c].title, Qt::ElideRight, inner.width()));
        x += m_widths[c];
    }

    // Rows.
    painter.setFont(QFont(m_body, device));
    const QFontMetricsF bodyMetrics(painter.font(), device);
    const qsizetype first = firstRowOf(page);
    const qsizetype count = rowCountOf(page);
    double rowTop = m_headerHeight;
    for (qsizetype r = first; r < first + count; ++r, rowTop += m_rowHeight) {
        m_content.rows->shownRow(r, m_texts);
        x = 0;
        for (int c : columns) {
            const QRectF cell(x, rowTop, m_widths[c], m_rowHeight);
            painter.drawRect(cell);
            const QRectF inner = cell.adjusted(m_padding, 0, -m_padding, 0);
            painter.drawText(inner, horizontal(m_content.columns[c].alignment) | Qt::AlignVCenter,
                             bodyMetrics.elidedText(m_texts.value(c), Qt::ElideRight, inner.width()));
            x += m_widths[c];
        }
    }
    painter.restore();

    painter.setFont(QFont(m_footer, device));
    painter.drawText(QRectF(m_page.left(), m_page.bottom() - m_footerHeight, m_page.width(), m_footerHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, u"第 %1 页 / 共 %2 页"_s.arg(page + 1).arg(pageCount()));
}

bool ReportPages::print(QPagedPaintDevice &device, QString &errorText)
{
    layout(device);
    QPainter painter;
    if (!painter.begin(&device)) {
        errorText = u"无法在打印机或文件上开始绘制。"_s;
        return false;
    }
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            errorText = u"无法开始新的一页。"_s;
            return false;
        }
        paintPage(painter, page);
    }
    if (!painter.end()) {
        errorText = u"打印输出没有完成。"_s;
        return false;
    }
    return true;
}
