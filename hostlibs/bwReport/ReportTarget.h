#pragma once

#include <QString>

// A report file is written under a temporary name in the target's folder and put in
// place by a rename only once it is complete: a failed or abandoned write leaves
// neither a half-written file under the target's name nor a stray temporary file.
class ReportTarget
{
public:
    explicit ReportTarget(QString fileName);
    ~ReportTarget(); // removes the temporary file unless committed
    ReportTarget(const ReportTarget &) = delete;
    ReportTarget &operator=(const ReportTarget &) = delete;

    // Checks that the target can be replaced and reserves the temporary file; false
    // with the reason (the system's words included) when it cannot.
    bool open(QString &errorText);
    // Where the writer writes; valid after open().
    QString temporaryPath() const { return m_temporary; }
    // Puts the written file in the target's place with the permissions a new file gets
    // (or those of the file it replaces); false with the reason.
    bool commit(QString &errorText);

    QString fileName() const { return m_fileName; }

    // "无法写入文件“NAME”：REASON"
    static QString writeError(const QString &fileName, const QString &reason);

private:
    QString m_fileName;
    QString m_temporary;
    bool m_committed = false;
};
