#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

// The file a report is written to. The writer writes an unnamed file in the target's
// folder, which the system removes with the process, whatever ends it; only a complete
// file is given the target's name, in one step, so that the target is the former file
// or the whole new one. Where the folder cannot hold an unnamed file, the file has a
// hidden name with the host and process in it, and a later report to the same target
// removes those of processes that are gone.
//
// A new file gets the permissions any program's new file gets (0666 less the umask); a
// file that is replaced keeps its own.
class ReportTarget
{
public:
    explicit ReportTarget(QString fileName);
    ~ReportTarget(); // the file goes unless committed
    ReportTarget(const ReportTarget &) = delete;
    ReportTarget &operator=(const ReportTarget &) = delete;

    // Checks that the target can be replaced and opens the file to write; false with
    // the reason when it cannot.
    bool open(QString &errorText);
    // Where a writer that opens a path writes: the open file itself. Valid after open().
    QString writePath() const { return m_writePath; }
    // The open file as a device, for writers that take one; records why a write failed.
    QIODevice &device();
    // Writes out what the device holds; false with the reason when a write failed.
    bool finishWriting(QString &errorText);
    // Finishes writing, syncs the file to the disk and puts it in the target's place;
    // false with the reason.
    bool commit(QString &errorText);

    QString fileName() const { return m_fileName; }

    // Why a writer failed, in Chinese: the device's or the system's error `error` (an
    // errno taken right after the failure) where it names one, a full disk where the
    // folder has no room left, else `fallback`.
    QString failureReason(int error, const QString &fallback) const;

    // "无法写入文件“NAME”：REASON"
    static QString writeError(const QString &fileName, const QString &reason);
    // The system's error number in Chinese words.
    static QString systemReason(int error);

private:
    class Device;

    bool openUnnamed(const QByteArray &folder);
    bool openNamed(const QByteArray &folder, QString &errorText);
    void removeAbandoned(const QString &folder) const;
    QString hiddenPrefix() const;

    QString m_fileName;
    QString m_writePath;
    QByteArray m_namedPath; // the hidden file's, when the file has a name
    int m_fd = -1;
    bool m_committed = false;
    std::unique_ptr<Device> m_device;
};
