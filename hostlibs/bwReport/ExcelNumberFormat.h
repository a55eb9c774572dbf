#pragma once

#include <QString>
#include <QStringView>

// Number format codes of the workbooks written, from the framework's display formats.
namespace ExcelNumberFormat {

// The spreadsheet code that shows numbers as the framework's display format does
// ("#####,0.00" gives "#,##0.00"); empty (general) for an empty format. Sections the
// framework leaves empty fall back to the positive one, as the framework shows them.
QString fromDisplayFormat(QStringView format);

// Dates as the list shows them, with and without a time of day.
inline constexpr char16_t kDate[] = u"yyyy-mm-dd";
inline constexpr char16_t kDateTime[] = u"yyyy-mm-dd hh:mm:ss";

} // namespace ExcelNumberFormat
